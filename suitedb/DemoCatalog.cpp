/*
 * Supplies the constant vocabulary of a demo fleet: companies, vehicle types and models, workshop
 * sectors, maintenance plans, people's names, materials and stock phrases. Two lookup functions
 * choose the models and the tyre specification by Group; the rest is read straight from the
 * tables. Some tables refer to others by position and not by a stored key: the digits in the plans
 * match rows of kSectors, and the first number from tyreSpecOf matches rows of kTyreSizes.
 * Reordering or inserting rows there changes what the referring table means, without a compile
 * error.
 */
#include "suitedb/DemoCatalog.h"

#include <iterator>

namespace suitedb::catalog {

// The first value of each row is its position plus one, so company 3 is kCompanies[2]. The array
// size is written out, and a fifth row does not compile until it is raised.
const Company kCompanies[4] = {
    {1, "Transportes São João Ltda.", "São João Cargas", "12.345.678/0001-90", "Ribeirão Preto", "SP"},
    {2, "Expresso Araçatuba de Cargas S.A.", "Expresso Araçatuba", "23.456.789/0001-01", "Araçatuba", "SP"},
    {3, "Rodoviária Paraná Turismo e Fretamento Ltda.", "Paraná Turismo", "34.567.890/0001-12", "Maringá",
     "PR"},
    {4, "Agropecuária Três Irmãos Ltda.", "Três Irmãos", "45.678.901/0001-23", "Rio Verde", "GO"},
};

// The first value equals the row's position, 0 to 29, so a row can be found by indexing with its
// number; keep the rows in order. The string has one letter per axle, front to back: type 5, whose
// third axle is named as single, is SDS, while type 4 is SDD. The last value is the group that
// leads to models and tyres. It can't be worked out from the axles, since SSDD occurs in a truck,
// a tractor and a bus. No row uses a machine group.
const FleetType kFleetTypes[30] = {
    {0, "MOTOCICLETA", "UU", 0, Moto},
    {1, "AUTOMÓVEL / UTILITÁRIO", "SS", 1, Car},
    {2, "CAMINHÃO LEVE 2 EIXOS", "SS", 2, Light},
    {3, "CAMINHÃO TOCO 4X2", "SD", 2, Truck},
    {4, "CAMINHÃO TRUCADO 6X2", "SDD", 2, Truck},
    {5, "CAMINHÃO TRUCADO 3º EIXO SIMPLES", "SDS", 2, Truck},
    {6, "CAMINHÃO DIRECIONAL DUPLO 6X2", "SSD", 2, Truck},
    {7, "CAMINHÃO 8X4 FORA DE ESTRADA", "SDDD", 2, Truck},
    {8, "CAMINHÃO BITRUCK 8X2", "SSDD", 2, Truck},
    {9, "CAMINHÃO BITRUCK 4º EIXO SIMPLES", "SSDS", 2, Truck},
    {10, "CAMINHÃO GUINDAUTO 8X2", "SSSD", 2, Truck},
    {11, "CAVALO MECÂNICO 4X2", "SD", 2, Tractor},
    {12, "CAVALO MECÂNICO 6X4", "SDD", 2, Tractor},
    {13, "CAVALO MECÂNICO 6X2 3º EIXO SIMPLES", "SDS", 2, Tractor},
    {14, "CAVALO MECÂNICO 8X2", "SSDS", 2, Tractor},
    {15, "CAVALO MECÂNICO 8X4", "SSDD", 2, Tractor},
    {16, "SEMIRREBOQUE 1 EIXO", "D", 2, Trailer},
    {17, "SEMIRREBOQUE 2 EIXOS", "DD", 2, Trailer},
    {18, "SEMIRREBOQUE 3 EIXOS", "DDD", 2, Trailer},
    {19, "REBOQUE 2 EIXOS", "DD", 0, Trailer},
    {20, "REBOQUE 3 EIXOS", "DDD", 0, Trailer},
    {21, "REBOQUE 4 EIXOS", "DDDD", 0, Trailer},
    {22, "MICRO-ÔNIBUS", "SS", 2, Bus},
    {23, "ÔNIBUS URBANO", "SD", 2, Bus},
    {24, "ÔNIBUS RODOVIÁRIO 6X2", "SDD", 2, Bus},
    {25, "ÔNIBUS RODOVIÁRIO DIRECIONAL DUPLO", "SSD", 2, Bus},
    {26, "ÔNIBUS RODOVIÁRIO 3º EIXO SIMPLES", "SDS", 2, Bus},
    {27, "ÔNIBUS DOUBLE DECKER 8X2", "SSDD", 2, Bus},
    {28, "ÔNIBUS ARTICULADO", "SSSD", 2, Bus},
    {29, "ÔNIBUS DOUBLE DECKER 4º EIXO SIMPLES", "SSDS", 2, Bus},
};

namespace {
// The model lists have no written size: the compiler counts the rows and modelsOf passes that
// count on, so a row can be added without another edit. The unnamed namespace keeps the arrays
// local, which leaves modelsOf as the way in from other code.
const Model kMoto[] = {{"HONDA", "CG 160 CARGO"}, {"YAMAHA", "FACTOR 150"}, {"HONDA", "NXR 160 BROS"}};
const Model kCar[] = {{"FIAT", "STRADA ENDURANCE"},
                      {"VOLKSWAGEN", "SAVEIRO ROBUST"},
                      {"TOYOTA", "HILUX CD 4X4"},
                      {"CHEVROLET", "S10 LS"},
                      {"RENAULT", "MASTER FURGÃO"}};
const Model kLight[] = {{"IVECO", "DAILY 35-150"}, {"HYUNDAI", "HR 2.5"}, {"MERCEDES-BENZ", "ACCELO 815"}};
// Nothing in a row ties a model to one fleet type. The list stands for the whole Truck group,
// which covers types 3 to 10, from two axles to four.
const Model kTruck[] = {
    {"VOLKSWAGEN", "DELIVERY 11.180"},      {"FORD", "CARGO 1119"},   {"MERCEDES-BENZ", "ATEGO 2426"},
    {"VOLKSWAGEN", "CONSTELLATION 24.280"}, {"VOLVO", "VM 270"},      {"SCANIA", "P 320"},
    {"MERCEDES-BENZ", "AXOR 3131"},         {"VOLVO", "FMX 500 8X4"}, {"IVECO", "TECTOR 240E30"}};
// An axle formula inside a model text, such as 6X4, is plain text; no code here compares it with
// the axle letters in kFleetTypes.
const Model kTractor[] = {{"SCANIA", "R 450 A6X2"}, {"VOLVO", "FH 540 6X4"}, {"MERCEDES-BENZ", "ACTROS 2651"},
                          {"DAF", "XF 480 FTT"},    {"IVECO", "S-WAY 480"},  {"VOLKSWAGEN", "METEOR 28.460"}};
// One list serves both the semi-trailers, fleet types 16 to 18, and the full trailers, types 19 to
// 21, because they share the group Trailer.
const Model kTrailer[] = {{"RANDON", "SR GRANELEIRO"},
                          {"GUERRA", "SR CARGA SECA"},
                          {"FACCHINI", "SR SIDER"},
                          {"LIBRELATO", "SR BASCULANTE"},
                          {"NOMA", "REBOQUE GRANELEIRO"}};
// There are eight pairs here and eight bus types, 22 to 29, but nothing links them by position;
// the two counts can change independently.
const Model kBus[] = {{"MARCOPOLO", "PARADISO G8 1200"},
                      {"MARCOPOLO", "TORINO"},
                      {"MERCEDES-BENZ", "O-500 RS"},
                      {"VOLVO", "B450R"},
                      {"SCANIA", "K 360 IB"},
                      {"VOLKSWAGEN", "VOLKSBUS 17.230"},
                      {"CAIO", "APACHE VIP"},
                      {"IRIZAR", "I6"}};
// Both machine lists are absent from kFleetTypes, so no axle layout exists for them. The plans do
// name them: those measured in HR, numbers 5, 6 and 17, are for MachineH alone, while
// bit(MachineN) is written out in plan 12 only.
const Model kMachineH[] = {{"CATERPILLAR", "416F2 RETROESCAVADEIRA"}, {"JCB", "3CX RETROESCAVADEIRA"},
                           {"NEW HOLLAND", "W130 PÁ CARREGADEIRA"},   {"JOHN DEERE", "6110J TRATOR AGRÍCOLA"},
                           {"HYSTER", "H50FT EMPILHADEIRA"},          {"KOMATSU", "PC200 ESCAVADEIRA"}};
const Model kMachineN[] = {
    {"STEMAC", "GERADOR 180 KVA"}, {"SCHULZ", "COMPRESSOR DE AR"}, {"KÄRCHER", "LAVADORA HD 10/25"}};
} // namespace

// Hands out a pointer to the first row and the row count, without copying. The arrays have static
// storage, so the pointer stays valid while the program runs. std::size has to be applied here,
// where the array type is still known: from the pointer alone the count can't be recovered, and
// readers must stay below it.
GroupModels modelsOf(Group group)
{
    switch (group) {
    case Moto:
        return {kMoto, int(std::size(kMoto))};
    case Car:
        return {kCar, int(std::size(kCar))};
    case Light:
        return {kLight, int(std::size(kLight))};
    case Truck:
        return {kTruck, int(std::size(kTruck))};
    case Tractor:
        return {kTractor, int(std::size(kTractor))};
    case Trailer:
        return {kTrailer, int(std::size(kTrailer))};
    case Bus:
        return {kBus, int(std::size(kBus))};
    case MachineH:
        return {kMachineH, int(std::size(kMachineH))};
    // Covers MachineN and every value without a case of its own. A group added later would get
    // these models with no compile error until it has its own case.
    default:
        return {kMachineN, int(std::size(kMachineN))};
    }
}

namespace {
// In the item rows of all sectors the middle value is 1 exactly where the text says Trocar, which
// means replacing something, and 0 for the other work. Keep the two in step when a text changes.
const SectorItem kMotor[] = {{"Verificar nível do óleo do motor", 0, 10},
                             {"Trocar óleo do motor", 1, 40},
                             {"Trocar filtro de óleo", 1, 20},
                             {"Trocar filtro de combustível", 1, 25},
                             {"Verificar vazamentos no motor", 0, 15},
                             {"Verificar correia do alternador", 0, 10}};
const SectorItem kTransmissao[] = {{"Verificar óleo da caixa de câmbio", 0, 15},
                                   {"Trocar óleo do diferencial", 1, 40},
                                   {"Verificar folga da embreagem", 0, 20}};
// Adjusting the brakes and draining the air tanks are real work, yet they carry 0, since nothing
// is replaced; only the brake pads row has 1.
const SectorItem kFreios[] = {{"Verificar lonas e tambores", 0, 30},
                              {"Regular freios", 0, 40},
                              {"Trocar pastilhas de freio", 1, 60},
                              {"Drenar reservatórios de ar", 0, 10}};
const SectorItem kSuspensao[] = {{"Verificar molas e grampos", 0, 20},
                                 {"Verificar amortecedores", 0, 15},
                                 {"Lubrificar pinos e buchas", 0, 30}};
const SectorItem kEletrico[] = {{"Verificar bateria e terminais", 0, 10},
                                {"Verificar faróis e lanternas", 0, 10},
                                {"Verificar tacógrafo", 0, 15},
                                {"Trocar lâmpadas queimadas", 1, 15}};
const SectorItem kCabine[] = {{"Verificar cintos de segurança", 0, 5},
                              {"Verificar extintor de incêndio", 0, 5},
                              {"Verificar limpadores de para-brisa", 0, 5},
                              {"Verificar funcionamento do ar-condicionado", 0, 20}};
const SectorItem kCarroceria[] = {{"Verificar travas e dobradiças", 0, 15},
                                  {"Verificar lona e cordas", 0, 10},
                                  {"Verificar para-choque e protetor lateral", 0, 10}};
const SectorItem kRodas[] = {{"Verificar aperto das porcas de roda", 0, 20},
                             {"Verificar desgaste dos pneus", 0, 15},
                             {"Trocar válvulas dos pneus", 1, 25}};
const SectorItem kArrefecimento[] = {{"Verificar nível do líquido de arrefecimento", 0, 5},
                                     {"Verificar mangueiras do radiador", 0, 10},
                                     {"Trocar aditivo do radiador", 1, 45}};
const SectorItem kHidraulico[] = {{"Verificar nível do óleo hidráulico", 0, 10},
                                  {"Verificar mangueiras hidráulicas", 0, 20},
                                  {"Trocar filtro hidráulico", 1, 30}};
} // namespace

// Plans refer to these rows by position, 0 to 9, and not by the first value, which is (position +
// 1) * 10: position 2 is FREIOS with the number 30. A new sector in the middle would shift the
// meaning of the digits in kPlans. The pointer and the count in a row must come from the same
// array, or a reader would stop early or run past the end.
const Sector kSectors[10] = {
    {10, "MOTOR", kMotor, int(std::size(kMotor))},
    {20, "TRANSMISSÃO", kTransmissao, int(std::size(kTransmissao))},
    {30, "FREIOS", kFreios, int(std::size(kFreios))},
    {40, "SUSPENSÃO", kSuspensao, int(std::size(kSuspensao))},
    {50, "SISTEMA ELÉTRICO", kEletrico, int(std::size(kEletrico))},
    {60, "CABINE", kCabine, int(std::size(kCabine))},
    {70, "CARROCERIA", kCarroceria, int(std::size(kCarroceria))},
    {80, "PNEUS E RODAS", kRodas, int(std::size(kRodas))},
    {90, "ARREFECIMENTO", kArrefecimento, int(std::size(kArrefecimento))},
    {100, "SISTEMA HIDRÁULICO", kHidraulico, int(std::size(kHidraulico))},
};

// The digits of the last value match positions in kSectors, in the order written: 0285 is MOTOR,
// FREIOS, ARREFECIMENTO and CABINE, with 6 + 4 + 3 + 4 = 17 items. One digit can't go beyond
// position 9. The third value fits the interval: 1 comes with KM or HR, 3 with DIAS, 0 and 2 with
// a null unit, which readers must expect. Groups are bits joined with |, and plan 20 has none, so
// it fits no group. The fifth value is non-zero only in plans 13 to 15, which all use kWithTyres.
const Plan kPlans[20] = {
    {1, "REVISÃO PREVENTIVA 10.000 KM", 1, 1, 0, "KM", 10000, bit(Moto) | bit(Car) | bit(Light), "0285"},
    {2, "REVISÃO PREVENTIVA 20.000 KM", 1, 1, 0, "KM", 20000,
     bit(Light) | bit(Truck) | bit(Tractor) | bit(Bus), "01238"},
    {3, "REVISÃO GERAL 60.000 KM", 1, 0, 0, "KM", 60000, bit(Truck) | bit(Tractor) | bit(Bus), "0123489"},
    {4, "TROCA DE ÓLEO E FILTROS", 1, 1, 0, "KM", 15000, kPowered, "08"},
    {5, "REVISÃO 250 HORAS", 1, 1, 0, "HR", 250, bit(MachineH), "089"},
    {6, "REVISÃO 500 HORAS", 1, 0, 0, "HR", 500, bit(MachineH), "01389"},
    {7, "INSPEÇÃO DE SEGURANÇA", 0, -1, 0, nullptr, 0, kPowered | bit(Trailer) | bit(MachineH), "2457"},
    {8, "CHECK-LIST DE ENTRADA NA OFICINA", 2, 0, 0, nullptr, 0, kPowered | bit(MachineH), "0457"},
    {9, "LUBRIFICAÇÃO GERAL", 3, 0, 0, "DIAS", 30,
     bit(Truck) | bit(Tractor) | bit(Trailer) | bit(Bus) | bit(MachineH), "31"},
    {10, "REVISÃO DO SISTEMA DE FREIOS", 1, -1, 0, "KM", 30000,
     bit(Truck) | bit(Tractor) | bit(Bus) | bit(Trailer), "27"},
    {11, "REVISÃO DO AR-CONDICIONADO", 3, 0, 0, "DIAS", 90, bit(Bus) | bit(Car), "54"},
    {12, "REVISÃO ELÉTRICA", 0, -1, 0, nullptr, 0, kPowered | bit(MachineN), "4"},
    {13, "MEDIÇÃO DE SULCO DOS PNEUS", 3, 0, 1, "DIAS", 30, kWithTyres, ""},
    {14, "CALIBRAGEM DOS PNEUS", 2, 0, 2, nullptr, 0, kWithTyres, ""},
    {15, "RODÍZIO E POSIÇÃO DOS PNEUS", 1, 1, 3, "KM", 40000, kWithTyres, ""},
    {16, "INSPEÇÃO DO TACÓGRAFO", 3, 0, 0, "DIAS", 365, bit(Truck) | bit(Tractor) | bit(Bus), "4"},
    {17, "REVISÃO DO SISTEMA HIDRÁULICO", 1, 1, 0, "HR", 1000, bit(MachineH), "9"},
    {18, "LIMPEZA E HIGIENIZAÇÃO INTERNA", 0, -1, 0, nullptr, 0, bit(Bus) | bit(Car), "56"},
    {19, "VISTORIA ANUAL DE LICENCIAMENTO", 3, 0, 0, "DIAS", 365, kPowered | bit(Trailer), "2456"},
    {20, "PLANO DESATIVADO (SEM MODELO)", 0, -1, 0, nullptr, 0, 0, "0"},
};

// The order matters, because the first number returned by tyreSpecOf matches a position here.
// Positions 4 and 5 have the same dimensions and differ only in the added word LIVRE, so they
// remain two distinct texts. Position 6 is not returned by tyreSpecOf.
const char *const kTyreSizes[7] = {"100/80-18",    "205/60 R16",         "215/75 R17.5", "295/80 R22.5",
                                   "275/80 R22.5", "275/80 R22.5 LIVRE", "11.00 R22"};

// Chooses one specification for a whole group, whatever the fleet type: Car gives 1, which is
// 205/60 R16 in kTyreSizes, and Bus gives 4, which is 275/80 R22.5. The size is therefore the same
// on every axle of a vehicle as far as this function tells.
TyreSpec tyreSpecOf(Group group)
{
    switch (group) {
    case Moto:
        return {0, 1.6, 29, 33};
    case Car:
        return {1, 1.6, 30, 35};
    case Light:
        return {2, 2.0, 70, 80};
    // Truck shares the Tractor result, so a change to one of them needs a separate return.
    case Truck:
    case Tractor:
        return {3, 3.0, 100, 120};
    case Bus:
        return {4, 3.0, 110, 125};
    // Trailer lands here, and so do both machine groups and any value without a case. The function
    // has no answer for "no tyres"; a caller has to decide that before it asks.
    default:
        return {5, 3.0, 95, 115};
    }
}

// The written size and the number of names must agree. A 65th name does not compile, but a removed
// one leaves a null pointer at the end, which code that indexes up to 63 would then read as a
// text. The same holds for the other text arrays with a written size.
const char *const kFirstNames[64] = {
    "João",     "José",     "Antônio",   "Francisco", "Carlos",    "Paulo",   "Pedro",   "Lucas",
    "Luiz",     "Marcos",   "Luís",      "Gabriel",   "Rafael",    "Daniel",  "Marcelo", "Bruno",
    "Eduardo",  "Felipe",   "Raimundo",  "Rodrigo",   "Sebastião", "Márcio",  "Cláudio", "Fábio",
    "Sérgio",   "Vinícius", "Júlio",     "Otávio",    "Caio",      "Valdir",  "Ademir",  "Jair",
    "Maria",    "Ana",      "Francisca", "Antônia",   "Adriana",   "Juliana", "Márcia",  "Fernanda",
    "Patrícia", "Aline",    "Sandra",    "Camila",    "Amanda",    "Bruna",   "Jéssica", "Letícia",
    "Júlia",    "Luana",    "Mônica",    "Débora",    "Cecília",   "Lúcia",   "Inês",    "Conceição",
    "Vitória",  "Tânia",    "Gislaine",  "Rosângela", "Sônia",     "Jussara", "Iara",    "Élson",
};

// Conceição is both a surname here and a first name above, so a combined name can repeat the word.
const char *const kSurnames[60] = {
    "Silva",     "Santos",    "Oliveira",   "Souza",     "Rodrigues", "Ferreira", "Alves",      "Pereira",
    "Lima",      "Gomes",     "Costa",      "Ribeiro",   "Martins",   "Carvalho", "Almeida",    "Lopes",
    "Soares",    "Fernandes", "Vieira",     "Barbosa",   "Rocha",     "Dias",     "Nascimento", "Andrade",
    "Moreira",   "Nunes",     "Marques",    "Machado",   "Mendes",    "Freitas",  "Cardoso",    "Ramos",
    "Gonçalves", "Santana",   "Teixeira",   "Araújo",    "Magalhães", "Brandão",  "Simões",     "Guimarães",
    "Assunção",  "Falcão",    "Damião",     "Conceição", "Lourenço",  "Sampaio",  "Bragança",   "Patrício",
    "Estêvão",   "Romão",     "Fontes",     "Queiroz",   "Peixoto",   "Monteiro", "Camargo",    "Tavares",
    "Leão",      "Antunes",   "Cavalcanti", "Brito",
};

// The particle is part of the text and stays in lower case, so a first name, a blank and an entry
// give a full name such as Maria da Silva. Most of these also stand without a particle in
// kSurnames; Jesus and Reis do not.
const char *const kLinkedSurnames[12] = {"da Silva", "dos Santos",    "de Oliveira",  "de Souza",
                                         "da Costa", "de Almeida",    "da Conceição", "de Araújo",
                                         "de Jesus", "do Nascimento", "dos Reis",     "da Rocha"};

// The numbers in the second column add up to exactly 100: 46 for MOTORISTA, 18 for MECÂNICO and 36
// for the other eight rows. Raising one row without lowering another breaks that total.
const Function kFunctions[10] = {
    {"MOTORISTA", 46, false, true, true},
    {"MECÂNICO", 18, true, false, false},
    {"AUXILIAR DE MECÂNICO", 6, true, false, false},
    {"ELETRICISTA AUTOMOTIVO", 3, true, false, false},
    {"BORRACHEIRO", 3, true, false, false},
    {"ENCARREGADO DE MANUTENÇÃO", 5, true, true, false},
    {"SUPERVISOR DE FROTA", 4, false, true, false},
    {"ANALISTA DE MANUTENÇÃO", 4, false, true, false},
    {"PORTEIRO", 5, false, false, false},
    {"LAVADOR DE VEÍCULOS", 6, false, false, false},
};

// PREVENTIVA and CORRETIVA come first, at positions 0 and 1; code that picks by index depends on
// this order.
const char *const kMaintenanceTypes[9] = {
    "PREVENTIVA",          "CORRETIVA",   "PREDITIVA", "SOCORRO MECÂNICO",       "REVISÃO PROGRAMADA",
    "FUNILARIA E PINTURA", "BORRACHARIA", "ELÉTRICA",  "LAVAGEM E LUBRIFICAÇÃO",
};

const char *const kBulletinServices[14] = {
    "TROCA DE ÓLEO",
    "REGULAGEM DE FREIOS",
    "TROCA DE PASTILHAS",
    "ALINHAMENTO E BALANCEAMENTO",
    "REPARO ELÉTRICO",
    "TROCA DE PNEU",
    "LUBRIFICAÇÃO",
    "SOLDAGEM",
    "REVISÃO GERAL",
    "DIAGNÓSTICO ELETRÔNICO",
    "REPARO NA SUSPENSÃO",
    "TROCA DE EMBREAGEM",
    "LAVAGEM",
    "FUNILARIA",
};

const char *const kStopReasons[8] = {
    "AGUARDANDO PEÇA",
    "AGUARDANDO APROVAÇÃO DE ORÇAMENTO",
    "FALTA DE FERRAMENTA",
    "INTERVALO DE REFEIÇÃO",
    "AGUARDANDO SERVIÇO EXTERNO",
    "TROCA DE TURNO",
    "CHUVA",
    "FALTA DE ENERGIA",
};

const char *const kTyreBrands[6] = {"MICHELIN",    "PIRELLI",     "GOODYEAR",
                                    "BRIDGESTONE", "CONTINENTAL", "FIRESTONE"};
const char *const kTyreKinds[4] = {"DIRECIONAL", "TRAÇÃO", "LIVRE ROLAGEM", "MISTO"};

// The second text is the unit in which the material is counted, so a quantity means nothing
// without it: L for the oils, KG for the grease, UN for the filters. JG, used for brake pads and
// linings, counts sets and not single pieces.
const Material kMaterials[30] = {
    {"ÓLEO LUBRIFICANTE 15W40", "L"},
    {"FILTRO DE ÓLEO", "UN"},
    {"FILTRO DE COMBUSTÍVEL", "UN"},
    {"FILTRO DE AR", "UN"},
    {"PASTILHA DE FREIO", "JG"},
    {"LONA DE FREIO", "JG"},
    {"GRAXA PARA CHASSI", "KG"},
    {"LÂMPADA H4 12V", "UN"},
    {"LÂMPADA 24V 21W", "UN"},
    {"FLUIDO DE FREIO DOT 4", "L"},
    {"ADITIVO PARA RADIADOR", "L"},
    {"CORREIA DO ALTERNADOR", "UN"},
    {"PARAFUSO SEXTAVADO 1/2 X 2", "UN"},
    {"PORCA DE RODA", "UN"},
    {"AMORTECEDOR DIANTEIRO", "UN"},
    {"MANGUEIRA HIDRÁULICA", "M"},
    {"BATERIA 150AH", "UN"},
    {"ARLA 32", "L"},
    {"ESTOPA", "KG"},
    {"DESENGRAXANTE", "L"},
    {"CÂMARA DE AR 1000X20", "UN"},
    {"VÁLVULA DE PNEU", "UN"},
    {"REMENDO A FRIO", "CX"},
    {"ÓLEO DE CÂMBIO 80W90", "L"},
    {"DISCO DE EMBREAGEM", "UN"},
    {"ROLAMENTO DE RODA", "UN"},
    {"PALHETA DO LIMPADOR", "PC"},
    {"FUSÍVEL 10A", "UN"},
    {"ÓLEO HIDRÁULICO ISO 68", "L"},
    {"TINTA AUTOMOTIVA BRANCA", "L"},
};

const char *const kSuppliers[10] = {
    "Auto Peças Bandeirantes Ltda.",
    "Distribuidora de Lubrificantes São Jorge Ltda.",
    "Pneus Paraná Comércio de Pneumáticos Ltda.",
    "Retífica de Motores Goiânia Ltda.",
    "Elétrica Diesel Três Corações ME",
    "Comercial de Peças Itajaí Ltda.",
    "Recapadora Ipiranga Ltda.",
    "Casa do Caminhoneiro Peças e Serviços Ltda.",
    "Hidráulica Cerrado Ltda.",
    "Ferragens Açaí Comércio Ltda.",
};

// Some as a person types them: line breaks, doubled and surrounding blanks.
const char *const kRequestedServices[24] = {
    "Verificar barulho na suspensão dianteira",
    "Motor falhando em subida",
    "Trocar lâmpada do farol esquerdo",
    "Ar-condicionado não gela",
    "Vazamento de óleo no cárter",
    "Pneu traseiro murchando",
    "Freio puxando para a direita",
    "Luz de injeção acesa no painel",
    "Porta traseira não fecha",
    "Tacógrafo sem registro",
    "Embreagem patinando",
    "Ruído no diferencial",
    "Verificar sistema elétrico da carreta",
    "Trocar palheta do limpador",
    "Vazamento de ar\nno sistema de freio",
    "Buzina  não funciona",
    "Retrovisor direito quebrado.\r\nSubstituir.",
    "  Verificar nível de Arla 32  ",
    "Painel sem iluminação à noite",
    "Direção pesada\n\nverificar bomba hidráulica",
    "Trocar assento do motorista",
    "Para-brisa trincado",
    "Verificar superaquecimento do motor",
    "Cinto de segurança do passageiro não trava",
};

// Two of the texts, at positions 2 and 6, contain a line break, so a reader that shows or prints a
// remark must cope with more than one line.
const char *const kClosingRemarks[8] = {
    "Serviço executado conforme solicitado.",
    "Serviços concluídos. Veículo liberado.",
    "Peças substituídas conforme requisição.\nVeículo testado e liberado.",
    "Executado parcialmente; restante agendado para a próxima parada.",
    "Sem anomalias encontradas na inspeção.",
    "Serviço terceirizado concluído e conferido.",
    "Veículo liberado após teste de rodagem.\nAcompanhar nível de óleo.",
    "Ordem encerrada a pedido da supervisão.",
};

// Unlike the closing remarks, these have no line breaks and each fits a single-line field.
const char *const kBulletinRemarks[6] = {
    "Serviço concluído sem pendências", "Aguardando peça do fornecedor",
    "Retrabalho após teste de rodagem", "Executado com auxílio do eletricista",
    "Peça substituída em garantia",     "Parada para almoço",
};

// RECAPAGEM is also the start of RECAPAGEM A FRIO, so a search by prefix finds both; compare the
// whole text to tell them apart.
const char *const kExternalServices[4] = {"RECAPAGEM", "CONSERTO DE CARCAÇA", "VULCANIZAÇÃO",
                                          "RECAPAGEM A FRIO"};

} // namespace suitedb::catalog
