#pragma once

// Fixed reference data of the demo fleet: names, fleet types and their axle layouts, vehicle
// models, plans with their items, tyres, materials and the texts that orders and bulletins carry.

namespace suitedb::catalog {

enum Group { Moto, Car, Light, Truck, Tractor, Trailer, Bus, MachineH, MachineN, GroupCount };

constexpr unsigned bit(Group g)
{
    return 1u << g;
}
constexpr unsigned kWithTyres =
    bit(Moto) | bit(Car) | bit(Light) | bit(Truck) | bit(Tractor) | bit(Trailer) | bit(Bus);
constexpr unsigned kPowered = bit(Moto) | bit(Car) | bit(Light) | bit(Truck) | bit(Tractor) | bit(Bus);

struct Company
{
    int code;
    const char *razaoSocial;
    const char *fantasia;
    const char *cnpj;
    const char *cidade;
    const char *uf;
};
extern const Company kCompanies[4];

// Axle kinds front to back: 'S' single, 'D' dual, 'U' one wheel.
struct FleetType
{
    int tipo;
    const char *descricao;
    const char *axles;
    int spares;
    Group group;
};
extern const FleetType kFleetTypes[30];

struct Model
{
    const char *marca;
    const char *modelo;
};
struct GroupModels
{
    const Model *models;
    int count;
};
GroupModels modelsOf(Group group);

struct SectorItem
{
    const char *descricao;
    int tipoAcao; // 0 check, 1 replacement
    int minutes;
};
struct Sector
{
    int codigo;
    const char *descricao;
    const SectorItem *items;
    int itemCount;
};
extern const Sector kSectors[10];

struct Plan
{
    int code;
    const char *descricao;
    int gatilho;
    int gatilhoAutomatico; // -1: null
    int checklist;
    const char *unidade;
    int intervalo;
    unsigned groups;     // groups of equipment that its models list; 0: no model
    const char *sectors; // indices into kSectors of its items, as digits
};
extern const Plan kPlans[20];

struct TyreSpec
{
    int medida; // index into kTyreSizes
    double sulco, pressaoMin, pressaoMax;
};
TyreSpec tyreSpecOf(Group group);

extern const char *const kFirstNames[64];
extern const char *const kSurnames[60];
extern const char *const kLinkedSurnames[12]; // "dos Santos": taken whole

struct Function
{
    const char *name;
    int weight;
    bool mechanic;  // may be responsible for maintenance and work on bulletins
    bool requester; // may request orders
    bool driver;
};
extern const Function kFunctions[10];

extern const char *const kMaintenanceTypes[9];
extern const char *const kBulletinServices[14];
extern const char *const kStopReasons[8];
extern const char *const kTyreBrands[6];
extern const char *const kTyreSizes[7];
extern const char *const kTyreKinds[4];

struct Material
{
    const char *nome;
    const char *unidade;
};
extern const Material kMaterials[30];
extern const char *const kSuppliers[10];

extern const char *const kRequestedServices[24];
extern const char *const kClosingRemarks[8];
extern const char *const kBulletinRemarks[6];
extern const char *const kExternalServices[4];

} // namespace suitedb::catalog
