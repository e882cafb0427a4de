/*
 * Fills the master tables of the demo database and builds the in-memory lists of employees and
 * units that the rest of the generator draws from. Each step prepares insert statements and binds
 * the values in column order. employees() needs the time span and m_poweredCount set beforehand.
 * units() must come before plansAndModels() and tyres(), because both walk m_units, and
 * plansAndModels() also sets the plan bits in it. Keys are mostly a table index plus a fixed
 * offset, and several methods repeat the same offset, so an offset has to change everywhere at
 * once. Random choices share m_rng, so an added or moved draw shifts the values that follow.
 */
#include "suitedb/DemoGenerator.h"

#include "platform/db/DayCount.h"
#include "suitedb/Schema.h"

#include "suitedb/DemoLogos.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <string>

// Reference data of the demo fleet: companies, people, users and their rights, equipment with
// couplings and assets, plans with their models, tyres on the units' positions.

namespace suitedb::demo {

namespace {
// Both arrays share one index: 0 and 1 are the wheels of a single axle, 2 to 5 those of a dual
// axle, 6 the lone wheel. positions() turns that index into a key and tyres() picks wheels by the
// same ranges, so the order must not change.
const char *const kWheelSuffix[7] = {"E", "D", "EE", "EI", "DI", "DE", "U"};
const char *const kWheelName[7] = {"ESQUERDO",         "DIREITO",         "ESQUERDO EXTERNO",
                                   "ESQUERDO INTERNO", "DIREITO INTERNO", "DIREITO EXTERNO",
                                   "RODA ÚNICA"};
} // namespace

void Generator::companies()
{
    BulkInsert insert(m_db,
                      "INSERT INTO kelvo_fis__empresa(CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ,"
                      " CIDADE, UF, LOGOTIPO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // One logo behind the 8-byte header some tools write, one plain bitmap, one company without.
    const QByteArray logos[4] = {withOleHeader(demoLogoBitmap(0)), demoLogoBitmap(1), QByteArray(),
                                 demoLogoBitmap(2)};
    // Position c joins a company with its logo, so the third entry of kCompanies is the one
    // without a picture.
    for (int c = 0; c < 4; ++c) {
        const Company &company = kCompanies[c];
        insert.i(company.code)
            .t(company.razaoSocial)
            .t(company.fantasia)
            .t(company.cnpj)
            .t(company.cidade)
            .t(company.uf);
        if (logos[c].isEmpty())
            insert.null();
        else
            insert.blob(logos[c].constData(), int(logos[c].size()));
        insert.run();
    }
    BulkInsert parameter(m_db,
                         "INSERT INTO kelvo_fro__parametro_empresa(ID_PARAMETRO_EMPRESA, CODIGO_EMPRESA)"
                         " VALUES (?1, ?2)");
    // The parameter row's key is 100 plus the company code. users() builds the same keys from the
    // numbers 1 to 4, so the two must stay in step.
    for (const Company &company : kCompanies)
        parameter.i(100 + company.code).i(company.code).run();
}

void Generator::referenceData()
{
    BulkInsert fleet(m_db,
                     "INSERT INTO kelvo_fro__tipo_frota(CODIGO_TIPO, TIPO, DESCRICAO) VALUES (?1, ?2, ?3)");
    // The key is the type number plus one, so that type 16 has key 17; newUnit() computes it the
    // same way. This leaves 0 free to mean "no fleet type" in Unit::codigoTipo, and the keys must
    // stay clear of kMachineType and kUnnumberedType.
    for (const FleetType &type : kFleetTypes)
        fleet.i(type.tipo + 1).i(type.tipo).t(type.descricao).run();
    // Machines: a number outside the axle layouts, and a type without a number.
    fleet.i(kMachineType).i(99).t("MÁQUINA AUTOPROPELIDA").run();
    fleet.i(kUnnumberedType).null().t("EQUIPAMENTO ESTACIONÁRIO").run();

    BulkInsert maintenance(m_db, "INSERT INTO kelvo_fro__tipo_manutencao(CODIGO_TIPO_MANUTENCAO, DESCRICAO)"
                                 " VALUES (?1, ?2)");
    // Here and in the lookup tables below, the key is the array index plus one. plansAndModels()
    // and tyres() refer to sectors, brands, sizes, kinds and suppliers by that rule, so moving an
    // array entry also moves what those rows point to.
    for (int i = 0; i < int(std::size(kMaintenanceTypes)); ++i)
        maintenance.i(i + 1).t(kMaintenanceTypes[i]).run();

    BulkInsert sector(m_db,
                      "INSERT INTO kelvo_fro__setor_equipamento(ID_SETOR_EQUIPAMENTO, CODIGO, DESCRICAO)"
                      " VALUES (?1, ?2, ?3)");
    for (int i = 0; i < int(std::size(kSectors)); ++i)
        sector.i(i + 1).i(kSectors[i].codigo).t(kSectors[i].descricao).run();

    BulkInsert service(m_db, "INSERT INTO kelvo_fro__tipo_servico_bis(SEQUENCIAL_CODIGO_SERVICO, DESCRICAO)"
                             " VALUES (?1, ?2)");
    for (int i = 0; i < int(std::size(kBulletinServices)); ++i)
        service.i(i + 1).t(kBulletinServices[i]).run();
    BulkInsert stop(m_db, "INSERT INTO kelvo_fro__motivo_parada_bis(CODIGO_MOTIVO_PARADA_BIS, DESCRICAO)"
                          " VALUES (?1, ?2)");
    for (int i = 0; i < int(std::size(kStopReasons)); ++i)
        stop.i(i + 1).t(kStopReasons[i]).run();

    BulkInsert brand(m_db, "INSERT INTO kelvo_fro__marca_pneu(CODIGO_MARCA, DESCRICAO) VALUES (?1, ?2)");
    for (int i = 0; i < int(std::size(kTyreBrands)); ++i)
        brand.i(i + 1).t(kTyreBrands[i]).run();
    BulkInsert size(m_db, "INSERT INTO kelvo_fro__medida(CODIGO_MEDIDA, DESCRICAO) VALUES (?1, ?2)");
    for (int i = 0; i < int(std::size(kTyreSizes)); ++i)
        size.i(i + 1).t(kTyreSizes[i]).run();
    BulkInsert kind(m_db, "INSERT INTO kelvo_fro__tipo_pneu(CODIGO_TIPO, DESCRICAO) VALUES (?1, ?2)");
    for (int i = 0; i < int(std::size(kTyreKinds)); ++i)
        kind.i(i + 1).t(kTyreKinds[i]).run();

    positions();

    BulkInsert material(m_db, "INSERT INTO kelvo_mat__material(CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA)"
                              " VALUES (?1, ?2, ?3)");
    for (int i = 0; i < int(std::size(kMaterials)); ++i)
        material.i(1001 + i).t(kMaterials[i].nome).t(kMaterials[i].unidade).run();
    BulkInsert supplier(m_db, "INSERT INTO kelvo_mat__fornecedor(CODIGO_FORNECEDOR, RAZAO_SOCIAL, CNPJ)"
                              " VALUES (?1, ?2, ?3)");
    for (int i = 0; i < int(std::size(kSuppliers)); ++i) {
        char cnpj[24];
        // Made-up numbers derived from the index: i = 1 gives 61.137.253/0001-07. The groups keep
        // their width up to i = 14, where the last one is 98; from i = 15 on it would need three
        // digits.
        std::snprintf(cnpj, sizeof cnpj, "%02d.%03d.%03d/0001-%02d", 60 + i, 100 + i * 37, 200 + i * 53,
                      i * 7);
        supplier.i(i + 1).t(kSuppliers[i]).t(cnpj).run();
    }
}

void Generator::positions()
{
    BulkInsert insert(m_db, "INSERT INTO kelvo_fro__posicao(CODIGO_POSICAO, DESCRICAO_POSICAO, SIGLA_POSICAO)"
                            " VALUES (?1, ?2, ?3)");
    // Four axles with seven wheel places each give the codes 11 to 17, 21 to 27, 31 to 37 and 41
    // to 47; "2EE", for example, is 23. All combinations are stored, whether or not a layout uses
    // them, so tyres() can compute a code without looking it up. A layout with a fifth axle would
    // run into the spare codes 51 and 52.
    for (int axle = 1; axle <= 4; ++axle) {
        for (int wheel = 0; wheel < 7; ++wheel) {
            char sigla[8], name[48];
            std::snprintf(sigla, sizeof sigla, "%d%s", axle, kWheelSuffix[wheel]);
            std::snprintf(name, sizeof name, "EIXO %d - %s", axle, kWheelName[wheel]);
            insert.i(positionCode(axle, wheel)).t(name).t(sigla).run();
        }
    }
    insert.i(spareCode(1)).t("ESTEPE 1").t("0ET1").run();
    insert.i(spareCode(2)).t("ESTEPE 2").t("0ET2").run();
}

void Generator::employees()
{
    // Six employees for every ten powered units, but at least 60: 1000 units give 600 people, 50
    // units still give 60.
    const qint64 count = std::max<qint64>(60, m_poweredCount * 6 / 10);
    int totalWeight = 0;
    for (const Function &function : kFunctions)
        totalWeight += function.weight;
    BulkInsert insert(m_db, "INSERT INTO kelvo_rh__funcionario(CODIGO_FUNCIONARIO, NOME, CPF, CODIGO_EMPRESA,"
                            " FUNCAO, DATA_ADMISSAO, DATA_DEMISSAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (qint64 i = 0; i < count; ++i) {
        int function = 0;
        // The first two rounds through kFunctions give each function two people, and the dismissal
        // below skips the same range of i. That is what guarantees pickEmployee() an active person
        // in each list.
        if (i < 2 * qint64(std::size(kFunctions))) {
            function = int(i % qint64(std::size(kFunctions))); // every function, active, from the start
        } else {
            int roll = int(m_rng.below(totalWeight));
            // Weighted choice: the roll loses one weight after another until it falls inside the
            // current one. With weights 5 and 3, a roll of 6 leaves 1 after the first and selects
            // the second. As the roll is below totalWeight, the index cannot run past the table.
            while (roll >= kFunctions[function].weight)
                roll -= kFunctions[function++].weight;
        }
        // Everyone is admitted at least 30 days before m_start, which is why pickEmployee() checks
        // only the dismissal.
        Employee employee{300 + i, m_start - m_rng.range(30, 4000) * kDay, 0};
        // About nine percent of the others are dismissed, at a time with seconds. The exact time
        // stays in m_employees for comparisons, while the table below receives only the day.
        if (i >= 2 * qint64(std::size(kFunctions)) && m_rng.chance(0.09))
            employee.dismissed = m_now - m_rng.range(1, m_spanDays) * kDay - m_rng.range(0, kDay - 1);
        m_employees.push_back(employee);
        // The role lists hold indexes into m_employees, not employee codes, and one person can be
        // in several of them.
        const int index = int(m_employees.size() - 1);
        if (kFunctions[function].driver) m_drivers.push_back(index);
        if (kFunctions[function].mechanic) m_mechanics.push_back(index);
        if (kFunctions[function].requester) m_requesters.push_back(index);

        std::string name = m_rng.pick(kFirstNames);
        if (m_rng.chance(0.35)) name += std::string(" ") + m_rng.pick(kFirstNames);
        name += std::string(" ") + m_rng.pick(kSurnames);
        name += std::string(" ") + (m_rng.chance(0.3) ? m_rng.pick(kLinkedSurnames) : m_rng.pick(kSurnames));
        char cpf[16];
        std::snprintf(cpf, sizeof cpf, "%03d.%03d.%03d-%02d", int(m_rng.below(1000)), int(m_rng.below(1000)),
                      int(m_rng.below(1000)), int(m_rng.below(100)));
        // The remainder by kDay cuts a time down to its midnight; a dismissal of 0 is passed on as
        // 0.
        insert.i(employee.code)
            .t(name.c_str())
            .t(cpf)
            .i(1 + qint64(m_rng.below(4)))
            .t(kFunctions[function].name)
            .d(dayCount(employee.admitted - employee.admitted % kDay))
            .date(employee.dismissed ? dayCount(employee.dismissed - employee.dismissed % kDay) : 0)
            .run();
    }
}

// Someone of the list who worked for the company at time t; with t = 0, someone active now.
qint64 Generator::pickEmployee(const std::vector<int> &list, qint64 t)
{
    // Up to twelve random tries, so that the usual result is spread over the list. A dismissal
    // exactly at t already counts as gone. The list must not be empty.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const Employee &e = m_employees[list[m_rng.below(list.size())]];
        if (t == 0 ? e.dismissed == 0 : (e.dismissed == 0 || e.dismissed > t)) return e.code;
    }
    for (int index : list) // the first ones of each list are never dismissed
        if (m_employees[index].dismissed == 0) return m_employees[index].code;
    // Reached only if nobody on the list is active; the result then ignores both the list and t.
    return m_employees.front().code;
}

// Database users: DEMO may do everything everywhere; CONSULTA only reads; ENCERRADOR may only
// close orders; SUPERVISOR may pre-close. List entries vary in case and surrounding blanks, as
// people type them.
void Generator::users()
{
    // The columns are prohibitions: 1 forbids the action. ENCERRADOR may therefore update, but
    // neither insert nor delete.
    BulkInsert rights(m_db, "INSERT INTO kelvo__direito_usuario(USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE)"
                            " VALUES (?1, ?2, ?3, ?4)");
    rights.t("DEMO").i(0).i(0).i(0).run();
    rights.t("CONSULTA").i(1).i(1).i(1).run();
    rights.t("ENCERRADOR").i(1).i(0).i(1).run();
    rights.t("SUPERVISOR").i(0).i(0).i(0).run();

    BulkInsert companies(m_db, "INSERT INTO kelvo__usuario_empresa(USUARIO, CODIGO_EMPRESA) VALUES (?1, ?2)");
    const struct
    {
        const char *user;
        int companies[4];
    } grants[] = {{"DEMO", {1, 2, 3, 4}},
                  {"CONSULTA", {1, 2}},
                  {"ENCERRADOR", {1, 2, 3}},
                  {"SUPERVISOR", {1, 2, 3, 4}}};
    // Shorter company lists are padded with zeros by the initialisation, and the test for a
    // nonzero company skips that padding.
    for (const auto &grant : grants)
        for (int company : grant.companies)
            if (company) companies.t(grant.user).i(company).run();

    BulkInsert preClose(m_db,
                        "INSERT INTO kelvo_fro__parametro_usuario_pre_encer(ID_PARAMETRO_EMPRESA, USUARIO)"
                        " VALUES (?1, ?2)");
    const char *demoPre[4] = {" demo ", "Demo", "DEMO", "DEMO"};
    for (int c = 1; c <= 4; ++c) {
        // 100 + c is the parameter row that companies() wrote for company c.
        preClose.i(100 + c).t(demoPre[c - 1]).run();
        preClose.i(100 + c).t("supervisor ").run();
    }
    BulkInsert close(m_db,
                     "INSERT INTO kelvo_fro__parametro_usuario_encerramento(ID_PARAMETRO_EMPRESA, USUARIO)"
                     " VALUES (?1, ?2)");
    const char *demoClose[4] = {"demo", " DEMO", "Demo  ", "DEMO"};
    for (int c = 1; c <= 4; ++c) {
        close.i(100 + c).t(demoClose[c - 1]).run();
        // ENCERRADOR is left out for company 4, where the grants above do not admit it either.
        if (c <= 3) close.i(100 + c).t(c == 2 ? "  encerrador" : "Encerrador").run();
    }
}

void Generator::makePlate(Unit &unit, qint64 index)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (unit.group == MachineH || unit.group == MachineN) return; // machines have no plate
    if (m_rng.chance(0.3)) {                                      // former pattern ABC-1234
        // Scatters consecutive indexes over all plates of this pattern. The multiplier has no
        // common factor with the modulus, so two indexes below the modulus never give the same n.
        // The divisors then peel off the letters: index 0 gives n = 104729, hence the letters A,
        // A, K and the number 4729.
        const qint64 n = (index * 2654435761LL + 104729) % (26LL * 26 * 26 * 10000);
        std::snprintf(unit.plate, sizeof unit.plate, "%c%c%c-%04d", letters[n / 6760000 % 26],
                      letters[n / 260000 % 26], letters[n / 10000 % 26], int(n % 10000));
    } else { // Mercosul pattern ABC1D23
        const qint64 n = (index * 2654435761LL + 1299709) % (26LL * 26 * 26 * 10 * 26 * 100);
        std::snprintf(unit.plate, sizeof unit.plate, "%c%c%c%d%c%02d", letters[n / 118813760 % 26],
                      letters[n / 4569760 % 26], letters[n / 175760 % 26], int(n / 17576 % 10),
                      letters[n / 676 % 26], int(n % 100));
    }
}

// Appends one unit with random properties and returns a reference into m_units. The next call may
// move the vector's storage, so that reference must not be used after it. The code is 101 plus the
// position in m_units, which lets couple() find a unit by subtracting 101. A negative fleet means
// a unit without an axle layout.
Unit &Generator::newUnit(Group group, int fleet)
{
    Unit unit;
    unit.code = 101 + qint64(m_units.size());
    unit.group = group;
    unit.fleet = fleet;
    // Without a layout, about half of the MachineH units get the machine type and the rest none,
    // while other groups get the type without a number.
    if (fleet >= 0)
        unit.codigoTipo = kFleetTypes[fleet].tipo + 1;
    else if (group == MachineH)
        unit.codigoTipo = m_rng.chance(0.5) ? kMachineType : 0;
    else
        unit.codigoTipo = kUnnumberedType;
    const GroupModels models = modelsOf(group);
    unit.model = models.models[m_rng.below(models.count)];
    unit.year = int(m_rng.range(2008, 2025));
    unit.bem = 5001 + qint64(m_units.size());
    makePlate(unit, qint64(m_units.size()));
    switch (group) {
    case Bus:
        unit.company = m_rng.chance(0.8) ? 3 : 1;
        break;
    case MachineH:
        unit.company = m_rng.chance(0.7) ? 4 : int(m_rng.range(1, 2));
        break;
    case MachineN:
        unit.company = 4;
        break;
    case Truck:
    case Tractor:
        unit.company = m_rng.chance(0.55) ? 1 : 2;
        break;
    default:
        // For a trailer this is provisional: couple() replaces it with the company of the pulling
        // unit.
        unit.company = int(m_rng.range(1, 4));
        break;
    }
    // Starting range of the meter and of its daily increase; groups that the switch does not name
    // keep these values, and Light, Tractor and Bus change only the rate.
    double low = 20000, high = 600000, rateLow = 150, rateHigh = 450;
    switch (group) {
    case Moto:
        low = 1000, high = 40000, rateLow = 40, rateHigh = 120;
        break;
    case Car:
        low = 5000, high = 120000, rateLow = 40, rateHigh = 200;
        break;
    case Light:
        rateLow = 80, rateHigh = 250;
        break;
    case Tractor:
        rateLow = 300, rateHigh = 700;
        break;
    case Bus:
        rateLow = 200, rateHigh = 600;
        break;
    case MachineH:
        low = 200, high = 9000, rateLow = 3, rateHigh = 9;
        break;
    case MachineN:
        low = 50, high = 3000, rateLow = 1, rateHigh = 6;
        break;
    default:
        break;
    }
    // Trailers have no meter: the pointer stays null and their reading is 0.
    unit.meter = group == MachineH ? "H" : group == MachineN ? "N" : group == Trailer ? nullptr : "O";
    const bool wholeKm = group != MachineH && group != MachineN;
    // Kilometres are rounded to whole numbers and machine readings to tenths: 1234.56 becomes 1235
    // or 1234.6.
    unit.reading =
        group == Trailer ? 0 : std::round(m_rng.uniform(low, high) * (wholeKm ? 1 : 10)) / (wholeKm ? 1 : 10);
    unit.ratePerDay = m_rng.uniform(rateLow, rateHigh);
    // The starting reading is dated 1 to 30 days before m_start, so it precedes the generated
    // period.
    unit.lastTime = m_start - m_rng.range(1, 30) * kDay;
    unit.getsOrders = group != Trailer;
    m_units.push_back(unit);
    return m_units.back();
}

int Generator::randomFleetOf(Group group)
{
    // Collects indexes into kFleetTypes, which must have at least 30 entries. If no type belongs
    // to the group, the result is -1, which newUnit() treats as "no layout".
    int candidates[30], count = 0;
    for (int i = 0; i < 30; ++i)
        if (kFleetTypes[i].group == group) candidates[count++] = i;
    return count ? candidates[m_rng.below(count)] : -1;
}

void Generator::couple(Unit &unit, Group trailerGroupFirst, int trailers, int &nextType, int firstType,
                       int lastType)
{
    // Copied before the loop because newUnit() can reallocate m_units and leave the reference unit
    // dangling. For the same reason the owner is looked up again after each new trailer.
    const qint64 owner = unit.code;
    const int company = unit.company;
    for (int t = 0; t < trailers; ++t) {
        // nextType is shared by all calls for one kind of trailer, so each type from firstType to
        // lastType is used once before chance takes over. Semitrailers get 16, 17 and 18 first,
        // then random ones of the three.
        int fleet = nextType <= lastType ? nextType++ : int(m_rng.range(firstType, lastType));
        Unit &trailer = newUnit(trailerGroupFirst, fleet);
        trailer.company = company;
        Unit &owning = m_units[std::size_t(owner - 101)];
        // Unit::trailers has room for three codes, so trailers must not exceed 3 for one unit.
        owning.trailers[owning.trailerCount++] = trailer.code;
        m_couplings.push_back({owner, trailer.code});
    }
}

void Generator::units()
{
    // Every powered fleet type once, machines of each kind, then a mix.
    std::vector<std::pair<Group, int>> unitKinds;
    // The type number is handed to newUnit() as an index into kFleetTypes, so the two must agree
    // for each entry.
    for (const FleetType &type : kFleetTypes)
        if (type.group != Trailer) unitKinds.push_back({type.group, type.tipo});
    unitKinds.push_back({MachineN, -1}); // the one that never passed the gate
    unitKinds.push_back({MachineH, -1});
    unitKinds.push_back({MachineH, -1});
    unitKinds.push_back({MachineN, -1});
    // The units up to here exist even if m_poweredCount is smaller.
    const std::size_t fixed = unitKinds.size();
    // The weights add up to 100, the bound of the roll below. A roll of 20 loses 2, 8 and 6, and
    // the remaining 4 selects Truck.
    static const std::pair<Group, int> weights[] = {{Moto, 2},     {Car, 8},  {Light, 6},    {Truck, 32},
                                                    {Tractor, 22}, {Bus, 18}, {MachineH, 9}, {MachineN, 3}};
    while (qint64(unitKinds.size()) < m_poweredCount) {
        int roll = int(m_rng.below(100));
        std::size_t w = 0;
        while (roll >= weights[w].second)
            roll -= weights[w++].second;
        const Group group = weights[w].first;
        unitKinds.push_back({group, group == MachineH || group == MachineN ? -1 : randomFleetOf(group)});
    }

    int nextSemi = 16, nextFull = 19;
    for (std::size_t s = 0; s < unitKinds.size(); ++s) {
        Unit &unit = newUnit(unitKinds[s].first, unitKinds[s].second);
        const qint64 code = unit.code;
        // fixed - 4 is the first of the four machines added last, so this offset depends on their
        // number and order.
        if (s == fixed - 4) unit.neverAtGate = true, unit.getsOrders = false;
        if (s >= fixed) {
            // The first units after the fixed part take each special case once, the rest by chance.
            const std::size_t special = s - fixed;
            // The first four units get 0.01, 0.03, 0.05 and 0.07, one value for each of the
            // branches below. Changing a threshold means checking these values too.
            const double roll = special < 4 ? 0.01 + 0.02 * double(special) : m_rng.uniform();
            if (roll < 0.03) { // written off: sold or scrapped
                // The max keeps the upper bound above 40 when the generated period is short.
                unit.writtenOff = m_now - m_rng.range(40, std::max<qint64>(41, m_spanDays - 10)) * kDay;
                unit.bemWrittenOff = unit.writtenOff;
                unit.condition = m_rng.chance(0.5) ? "P" : "V";
                unit.active = "I";
                unit.restrictedSince = unit.writtenOff;
            } else if (roll < 0.05) { // kept in reserve
                unit.condition = m_rng.chance(0.5) ? "R" : "M";
                unit.restrictedSince = m_now - m_rng.range(40, 80) * kDay;
            } else if (roll < 0.06) { // inactive
                unit.active = "I";
                unit.restrictedSince = m_now - m_rng.range(40, 80) * kDay;
            } else if (roll < 0.08) { // asset written off, the vehicle still in service
                // restrictedSince stays 0, so unlike the cases above this unit remains in
                // m_freeUnits.
                unit.bemWrittenOff = m_now - m_rng.range(1, 30) * kDay;
            }
        }
        if (unit.group == Tractor) {
            // 60 percent of tractors pull one trailer, 35 percent two and 5 percent three. unit
            // must not be used after couple(), which adds to m_units.
            const double roll = m_rng.uniform();
            couple(unit, Trailer, roll < 0.6 ? 1 : roll < 0.95 ? 2 : 3, nextSemi, 16, 18);
        } else if (unit.group == Truck && (nextFull <= 21 || m_rng.chance(0.12))) {
            couple(unit, Trailer, 1, nextFull, 19, 21);
        }
        (void)code;
    }

    BulkInsert bem(m_db, "INSERT INTO kelvo_fis__bem(ID_BEM, CODIGO_EMPRESA, DESCRICAO, DATA_AQUISICAO,"
                         " VALOR_AQUISICAO, DATA_BAIXA) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // Written only now because the loop above still changes companies and write-off dates after
    // newUnit().
    for (const Unit &unit : m_units) {
        char description[96];
        std::snprintf(description, sizeof description, "%s %s %s", unit.model.marca, unit.model.modelo,
                      unit.plate);
        // Derived from the code, with a day of at most 28 so that it exists in each month: code
        // 101 gives 18 June.
        const QDate bought(unit.year, int(1 + unit.code % 12), int(1 + unit.code % 28));
        bem.i(unit.bem)
            .i(unit.company)
            .t(description)
            .d(db::toDayCount(bought))
            .d(std::round(m_rng.uniform(30000, 900000)) / 100 * 100)
            .date(unit.bemWrittenOff ? dayCount(unit.bemWrittenOff - unit.bemWrittenOff % kDay) : 0)
            .run();
    }
    BulkInsert coupling(m_db, "INSERT INTO kelvo_fro__equipamento_vinculado(CODIGO_EQUIPAMENTO,"
                              " CODIGO_EQUIPAMENTO_VINCULADO) VALUES (?1, ?2)");
    for (const auto &pair : m_couplings)
        coupling.i(pair.first).i(pair.second).run();

    // Both lists hold indexes into m_units. Trailers and the unit that never passed the gate are
    // in neither; m_freeUnits also leaves out units with a restriction date.
    for (std::size_t u = 0; u < m_units.size(); ++u) {
        const Unit &unit = m_units[u];
        if (!unit.getsOrders) continue;
        m_orderUnits.push_back(int(u));
        if (unit.restrictedSince == 0) m_freeUnits.push_back(int(u));
    }
}

void Generator::plansAndModels()
{
    BulkInsert plan(m_db, "INSERT INTO kelvo_fro__preventiva_tipo(CODIGO_PREVENTIVA, DESCRICAO, GATILHO,"
                          " GATILHO_AUTOMATICO, CHECKLIST, UNIDADE_MEDIDA, INTERVALO)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    BulkInsert item(m_db,
                    "INSERT INTO kelvo_fro__preventiva_tipo_item(CODIGO_PREVENTIVA, ORDEM, DESCRICAO,"
                    " ID_SETOR_EQUIPAMENTO, TEMPO_PREVISTO, TIPO_ACAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const Plan &p : kPlans) {
        plan.i(p.code).t(p.descricao).i(p.gatilho);
        // A negative value in kPlans marks a missing trigger setting and is stored as NULL, since
        // 0 is a valid value; for the interval below, 0 itself means missing.
        if (p.gatilhoAutomatico < 0)
            plan.null();
        else
            plan.i(p.gatilhoAutomatico);
        plan.i(p.checklist).t(p.unidade);
        if (p.intervalo)
            plan.i(p.intervalo);
        else
            plan.null();
        plan.run();
        int ordem = 0;
        // Each character is a digit that indexes kSectors: "02" takes the items of sectors 0 and
        // 2, stored under the keys 1 and 3. ordem runs on across the sectors, so it stays unique
        // within the plan.
        for (const char *s = p.sectors; *s; ++s) {
            const int sector = *s - '0';
            for (int i = 0; i < kSectors[sector].itemCount; ++i) {
                const SectorItem &entry = kSectors[sector].items[i];
                item.i(p.code)
                    .i(++ordem)
                    .t(entry.descricao)
                    .i(sector + 1)
                    .d(entry.minutes / 1440.0)
                    .i(entry.tipoAcao)
                    .run();
            }
        }
    }

    // Which unit has which plan: every unit of the first, fixed part gets all plans of its group.
    for (std::size_t u = 0; u < m_units.size(); ++u) {
        Unit &unit = m_units[u];
        // Bit p stands for kPlans[p], so the table may not outgrow the bits of an unsigned. Units
        // after the first 40 miss a suitable plan in about eight percent of cases.
        for (int p = 0; p < int(std::size(kPlans)); ++p)
            if ((kPlans[p].groups & bit(unit.group)) && (u < 40 || m_rng.chance(0.92))) unit.plans |= 1u << p;
    }

    // Indexed by Group value, so the names must follow the order of that enumeration.
    static const char *const groupNames[GroupCount] = {"MOTOCICLETAS", "AUTOMÓVEIS",        "CAMINHÕES LEVES",
                                                       "CAMINHÕES",    "CAVALOS MECÂNICOS", "REBOQUES",
                                                       "ÔNIBUS",       "MÁQUINAS",          "ESTACIONÁRIOS"};
    BulkInsert model(m_db, "INSERT INTO kelvo_fro__preventiva_plano_modelo(ID_PREVENTIVA_PLANO_MODELO,"
                           " CODIGO_PREVENTIVA, DESCRICAO) VALUES (?1, ?2, ?3)");
    BulkInsert modelItem(m_db,
                         "INSERT INTO kelvo_fro__preventiva_plano_modelo_item("
                         "ID_PREVENTIVA_PLANO_MODELO_ITEM, ID_PREVENTIVA_PLANO_MODELO, CODIGO_EQUIPAMENTO)"
                         " VALUES (?1, ?2, ?3)");
    qint64 nextModel = 1, nextModelItem = 1;
    for (int p = 0; p < int(std::size(kPlans)); ++p) {
        for (int g = 0; g < GroupCount; ++g) {
            // One model for each pair of plan and group that belong together, even if no unit ends
            // up on it.
            if (!(kPlans[p].groups & bit(Group(g)))) continue;
            const qint64 id = nextModel++;
            char description[80];
            // Cutting the plan's name to 32 bytes leaves room in the buffer for the group name.
            std::snprintf(description, sizeof description, "%.32s - %s", kPlans[p].descricao, groupNames[g]);
            model.i(id).i(kPlans[p].code).t(description).run();
            for (const Unit &unit : m_units)
                if (unit.group == g && (unit.plans & (1u << p)))
                    modelItem.i(nextModelItem++).i(id).i(unit.code).run();
        }
    }
}

// Tyres on the positions of each unit's layout; a few positions empty, a few tyres scrapped or
// away at an outside shop without having come back.
void Generator::tyres()
{
    BulkInsert tyre(m_db, "INSERT INTO kelvo_fro__pneu(CODIGO_PNEU, CODIGO_MARCA, CODIGO_MEDIDA, CODIGO_TIPO,"
                          " NUMERO_FOGO, SULCO_MINIMO, PRESSAO_MINIMA, PRESSAO_MAXIMA, DATA_COMPRA,"
                          " DATA_SUCATEAMENTO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    BulkInsert mounted(m_db, "INSERT INTO kelvo_fro__pneu_equipamento(CODIGO_PNEU, CODIGO_EQUIPAMENTO,"
                             " CODIGO_POSICAO, DATA_MONTAGEM) VALUES (?1, ?2, ?3, ?4)");
    BulkInsert away(m_db,
                    "INSERT INTO kelvo_fro__manutencao_externa(SEQUENCIAL_MANUTENCAO_EXTERNA, CODIGO_PNEU,"
                    " CODIGO_FORNECEDOR, DATA_ENVIO, SERVICO) VALUES (?1, ?2, ?3, ?4, ?5)");
    BulkInsert back(m_db, "INSERT INTO kelvo_fro__retorno_manutencao_externa(SEQUENCIAL_RETORNO,"
                          " SEQUENCIAL_MANUTENCAO_EXTERNA, DATA_RETORNO) VALUES (?1, ?2, ?3)");
    qint64 nextTyre = 100001, nextAway = 1, nextBack = 1;
    // Creates one tyre and what belongs to it. A null unit means a tyre in stock: it is not
    // mounted, position is ignored, and it is never scrapped. kind and medida are array indexes,
    // stored plus one to match the keys from referenceData().
    auto addTyre = [&](const Unit *unit, int position, int kind, const TyreSpec &tyreModel) {
        const qint64 code = nextTyre++;
        char fire[16];
        std::snprintf(fire, sizeof fire, "F%06lld", code % 1000000);
        const qint64 bought = m_now - m_rng.range(30, 900) * kDay;
        const bool scrapped = unit && m_rng.chance(0.015);
        tyre.i(code)
            .i(1 + qint64(m_rng.below(std::size(kTyreBrands))))
            .i(tyreModel.medida + 1)
            .i(kind + 1)
            .t(fire)
            .d(tyreModel.sulco)
            .d(tyreModel.pressaoMin)
            .d(tyreModel.pressaoMax)
            .d(dayCount(bought - bought % kDay))
            .date(scrapped ? dayCount(m_now - m_rng.range(1, 60) * kDay) : 0)
            .run();
        ++m_summary.tyres;
        // Mounted at the midnight after the purchase, so never before it.
        if (unit) mounted.i(code).i(unit->code).i(position).d(dayCount(bought + kDay - bought % kDay)).run();
        if (m_rng.chance(0.04)) {
            const qint64 sent = m_now - m_rng.range(5, 120) * kDay;
            const qint64 id = nextAway++;
            away.i(id)
                .i(code)
                .i(1 + qint64(m_rng.below(std::size(kSuppliers))))
                .d(dayCount(sent))
                .t(m_rng.pick(kExternalServices))
                .run();
            // About 40 percent of the tyres sent away get no return row and count as still out.
            // The min keeps a return from lying in the future: sent 5 days ago with 20 days of
            // work, it is set to one hour before m_now.
            if (m_rng.chance(0.6))
                back.i(nextBack++)
                    .i(id)
                    .d(dayCount(std::min(m_now - kHour, sent + m_rng.range(3, 20) * kDay)))
                    .run();
        }
    };
    for (const Unit &unit : m_units) {
        if (unit.fleet < 0) continue;
        const FleetType &type = kFleetTypes[unit.fleet];
        const TyreSpec tyreModel = tyreSpecOf(unit.group);
        // The axle string ends at its zero character, so the loop needs no axle count.
        for (int axle = 1; type.axles[axle - 1]; ++axle) {
            const char kind = type.axles[axle - 1];
            // Trailer tyres are kind 2, those on the front axle kind 0, other axles kind 1; spares
            // and stock use kind 3.
            const int tyreKind = unit.group == Trailer ? 2 : axle == 1 ? 0 : 1;
            // Selects the wheel indexes of kWheelSuffix: 'S' takes 0 and 1, 'D' takes 2 to 5,
            // anything else only 6. A 'D' on axle 2 thus fills the positions 23 to 26.
            const int first = kind == 'S' ? 0 : kind == 'D' ? 2 : 6;
            const int last = kind == 'S' ? 1 : kind == 'D' ? 5 : 6;
            for (int wheel = first; wheel <= last; ++wheel)
                if (m_rng.chance(0.97)) addTyre(&unit, positionCode(axle, wheel), tyreKind, tyreModel);
        }
        for (int spare = 1; spare <= type.spares; ++spare)
            if (m_rng.chance(0.9)) addTyre(&unit, spareCode(spare), 3, tyreModel);
        // Roughly one stock tyre for every ten units with a layout, in the size of the unit at
        // hand.
        if (m_rng.chance(0.1)) // in stock
            addTyre(nullptr, 0, 3, tyreModel);
    }
}

} // namespace suitedb::demo
