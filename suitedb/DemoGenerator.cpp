/*
 * Fills a database with a simulated fleet and counts what such a database holds. generateDemo()
 * drops the indexes, loads everything in one transaction with the journal and foreign keys off,
 * then builds the indexes again. Generator::run() prepares people, units and plans first, because
 * orders() draws from them, and finishUnits() closes the simulation. Each unit carries state from
 * one order to the next: its last gate passage, its reading, whether it is in the yard, when it
 * may leave and which plans its unclosed orders hold. That state only moves forward, so orders
 * must be produced with ascending times.
 */
#include "suitedb/DemoGenerator.h"

#include "platform/db/DayCount.h"
#include "suitedb/Schema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

// The timeline of the demo fleet: gate passages, service orders with their requested services,
// bulletins and materials, in the order of the order numbers. The hot loop binds numbers and
// fixed texts only.

namespace suitedb::demo {

// The seed fixes the random sequence, but the timeline hangs on the clock reading taken here, so a
// later run with the same seed gets other dates.
Generator::Generator(sqlite3 *db, const DemoOptions &options)
    : m_db(db), m_options(options), m_rng(options.seed ^ 0x5eedf1ee7ULL)
{
    m_now = std::llround(db::toDayCount(db::ServerClock::now()) * kDay);
    m_todayStart = m_now - m_now % kDay;
    // One day of history per eight orders, within limits: 8000 orders give 1000 days, while 100
    // orders still spread over 90.
    m_spanDays = std::clamp<qint64>(options.orders / 8, 90, 3650);
    m_start = m_todayStart - m_spanDays * kDay;
    // One powered unit per 25 orders, but at least 40: 8000 orders give 320.
    m_poweredCount = std::max<qint64>(40, options.orders / 25);
}

// The order of the steps matters. orders() needs the employee, unit and plan data in memory, and
// finishUnits() must follow it because it reads the state the orders left in the units.
DemoSummary Generator::run()
{
    companies();
    referenceData();
    employees();
    users();
    units();
    plansAndModels();
    tyres();
    orders();
    finishUnits();
    // The UPDATE below would change nothing if the sequence had no row, so one is put in first; a
    // row already there is kept. The sequence then ends on the last item id handed out, which is
    // one below m_nextItem.
    exec(m_db, "INSERT OR IGNORE INTO ora__sequences(name, last_value, increment)"
               " VALUES ('kelvo_fro.sq_item_ordem_servico', 0, 1)");
    BulkInsert(m_db,
               "UPDATE ora__sequences SET last_value = ?1 WHERE name = 'kelvo_fro.sq_item_ordem_servico'")
        .i(m_nextItem - 1)
        .run();
    m_summary.companies = std::size(kCompanies);
    m_summary.employees = qint64(m_employees.size());
    m_summary.equipment = qint64(m_units.size());
    return m_summary;
}

// Each statement is prepared once and reused for the whole load. The chained binds elsewhere fill
// ?1, ?2 and so on by position, so a change to a column list here needs the same change in the
// chain that feeds it.
void Generator::prepareTimelineStatements()
{
    m_passage = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_fro__portaria(ID_PORTARIA, CODIGO_EMPRESA, OPERACAO, DATA_PASSAGEM,"
              " CODIGO_FUNCIONARIO, CODIGO_EQUIPAMENTO_PRINCIPAL, CODIGO_EQUIPAMENTO2, CODIGO_EQUIPAMENTO3,"
              " CODIGO_EQUIPAMENTO4, LEITURA_KM, DATA_BAIXA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
              "?10, ?11)");
    m_order = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, DATA_ABERTURA,"
              " DATA_DIGITACAO, DATA_PRE_ENCERRAMENTO, DATA_ENCERRAMENTO, TIPO_SERVICO, CODIGO_SOLICITANTE,"
              " CODIGO_EQUIPAMENTO, CODIGO_TIPO_MANUTENCAO, CODIGO_FUNCIONARIO, OBSERVACAO_ENCERRAMENTO,"
              " CODIGO_MOTORISTA, ID_PORTARIA, ULTIMO_ODOMETRO_HORIMETRO)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    m_item = std::make_unique<BulkInsert>(
        m_db,
        "INSERT INTO kelvo_fro__item_ordem_servico(ID_ITEM_ORDEM_SERVICO, SEQUENCIAL_ORDEM_SERVICO,"
        " NUMERO_ITEM, TIPO, CODIGO_PREVENTIVA, SERVICO, KM_ATUAL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    m_bis = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_fro__bis(SEQUENCIAL_BIS, CODIGO_EMPRESA, DATA_ABERTURA, CODIGO_FUNCIONARIO)"
              " VALUES (?1, ?2, ?3, ?4)");
    m_bisItem = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_fro__item_bis(SEQUENCIAL_ITEM_BIS, SEQUENCIAL_BIS, SEQUENCIAL_ORDEM_SERVICO,"
              " SEQUENCIAL_CODIGO_SERVICO, CODIGO_MOTIVO_PARADA_BIS, HORA_INICIAL, HORA_FINAL, OBSERVACAO)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    m_requisition = std::make_unique<BulkInsert>(
        m_db,
        "INSERT INTO kelvo_mat__requisicao(ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_EMPRESA,"
        " DATA_REQUISICAO, CODIGO_FUNCIONARIO, SEQUENCIAL_ORDEM_SERVICO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    m_requisitionItem = std::make_unique<BulkInsert>(
        m_db,
        "INSERT INTO kelvo_mat__item_requisicao(ANO_REQUISICAO, NUMERO_REQUISICAO, ITEM, CODIGO_MATERIAL,"
        " QUANTIDADE_SOLICITADA, QUANTIDADE_RETIRADA, CODIGO_UNIDADE_DIGITADA_RET)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    m_return = std::make_unique<BulkInsert>(
        m_db,
        "INSERT INTO kelvo_mat__devolucao(ANO_DEVOLUCAO, NUMERO_DEVOLUCAO, CODIGO_EMPRESA, DATA_DEVOLUCAO,"
        " ANO_REQUISICAO, NUMERO_REQUISICAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    m_returnItem = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_mat__item_devolucao(ANO_DEVOLUCAO, NUMERO_DEVOLUCAO, ITEM, CODIGO_MATERIAL,"
              " QUANTIDADE_DEVOLVIDA, CODIGO_UNIDADE_DEVOLVIDA) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    m_invoice = std::make_unique<BulkInsert>(
        m_db,
        "INSERT INTO kelvo_mat__nota_entrada(SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
        " NUMERO_NOTA, SERIE, DATA_ENTRADA) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    m_invoiceItem = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_mat__item_nota_entrada(SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
              " CODIGO_ALMOXARIFADO, QUANTIDADE, VALOR_UNITARIO, CODIGO_UNIDADE_MEDIDA, APLICACAO_DIRETA)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    m_costObject = std::make_unique<BulkInsert>(
        m_db, "INSERT INTO kelvo_mat__objeto_custo_item_entrada(ID_OBJETO_CUSTO_ITEM_ENTRADA,"
              " SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, NUM_OS_FROTAS,"
              " QUANTIDADE_OS_MANUTENCAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
}

// A passage is written when the next passage of its unit closes it (its DATA_BAIXA), or at the
// end while it still stands.
void Generator::writePassage(const Passage &p, qint64 closedAt)
{
    m_passage->i(p.id)
        .i(p.company)
        .t(p.operation == 'E' ? "E" : "S")
        .d(dayCount(p.time))
        .key(p.driver)
        .i(p.units[0])
        .key(p.units[1])
        .key(p.units[2])
        .key(p.units[3])
        .d(p.reading)
        .date(closedAt ? dayCount(closedAt) : 0)
        .run();
    ++m_summary.gatePassages;
}

// Moves the unit through the gate: advances its reading, writes the passage that this one closes
// and keeps the new one in unit.last. Calls for a unit must come in time order, since both the
// distance and the closing date come from the gap between two passages.
void Generator::pass(Unit &unit, char operation, qint64 time, qint64 driver)
{
    // Distance is made up while the unit is outside, so an entry adds the daily rate times the
    // days since the exit, with some scatter: 200 a day over 3 days at 0.8 adds 480. Machines keep
    // one decimal. A first entry adds nothing, as there is no earlier passage to measure from.
    if (operation == 'E' && unit.hasLast) {
        const double km = unit.ratePerDay * dayCount(time - unit.lastTime) * m_rng.uniform(0.6, 1.2);
        unit.reading +=
            unit.group == MachineH || unit.group == MachineN ? std::round(km * 10) / 10 : std::round(km);
    } else if (operation == 'S') {
        // Inside the yard the reading barely moves: 0.2 for machines, 0 to 3 for the others. It
        // never goes down.
        unit.reading += unit.group == MachineH || unit.group == MachineN ? 0.2 : double(m_rng.below(4));
    }
    // The old passage has to go out before unit.last is replaced below; its closing date is the
    // time of the new one.
    if (unit.hasLast) writePassage(unit.last, time);
    Passage p;
    p.id = m_nextPassage++;
    p.operation = operation;
    p.time = time;
    p.driver = driver;
    p.reading = unit.reading;
    p.company = unit.company;
    p.units[0] = unit.code;
    // Slot 0 is the unit itself, so a unit may pull at most three trailers; writePassage() binds
    // exactly four slots.
    for (int t = 0; t < unit.trailerCount; ++t)
        p.units[1 + t] = unit.trailers[t];
    unit.last = p;
    unit.hasLast = true;
    unit.lastTime = time;
    unit.inYard = operation == 'E';
}

// Opening time of the i-th of the orders before today: spread over the days of the period,
// within working hours, in the order of their numbers.
qint64 Generator::historicTime(qint64 i, qint64 count)
{
    // The offset of 0.1 to 0.9 stays inside the slot of order i, so times ascend with the numbers.
    // With 8000 orders over 1000 days, order 0 lands between 0.0125 and 0.1125 of day 0, which
    // becomes 06:12 to 07:48. The whole part picks the day and the fraction is stretched over
    // 06:00 to 22:00, so the last order still falls before today.
    const double position = (double(i) + m_rng.uniform(0.1, 0.9)) / double(count) * double(m_spanDays);
    const qint64 day = qint64(position);
    const double fraction = position - double(day);
    return m_start + day * kDay + 6 * kHour + qint64(fraction * 16 * kHour);
}

// Tries eight random units that may take orders, then falls back to the units free of restriction,
// so m_freeUnits must not be empty.
Unit &Generator::pickUnit(qint64 t)
{
    const qint64 ageDays = (m_now - t) / kDay;
    for (int attempt = 0; attempt < 8; ++attempt) {
        Unit &unit = m_units[std::size_t(m_orderUnits[m_rng.below(m_orderUnits.size())])];
        // Past 31 days statusFor() returns only 'E'. Such an order closes less than three days
        // after opening and the unit leaves at most four hours later, so five days of distance let
        // it leave before the restriction starts.
        if (unit.restrictedSince == 0) return unit;
        // A unit that was written off or set aside: only old, closed orders.
        if (ageDays > 31 && t < unit.restrictedSince - 5 * kDay) return unit;
    }
    return m_units[std::size_t(m_freeUnits[m_rng.below(m_freeUnits.size())])];
}

// Today's orders go to the first company's units where it has any: the workbench opens on that
// company and on today's date, so the demo shows a full list at once. They are drawn last, so the
// earlier orders of a seed stay as they were.
Unit &Generator::pickUnitForToday(qint64 t)
{
    // Bounded, because the first company may have no unit that can be picked; after 32 misses a
    // unit of another company is accepted.
    for (int attempt = 0; attempt < 32; ++attempt) {
        Unit &unit = pickUnit(t);
        if (unit.company == 1) return unit;
    }
    return pickUnit(t);
}

// Chooses the state of an order: 'N' new, 'A' open, 'P' pre-closed, 'E' closed. The older the
// order, the likelier it is closed. At 5 days a roll of 0.6 gives 'A', at 20 days the same roll
// gives 'E'.
char Generator::statusFor(qint64 t, qint64 todayIndex)
{
    // The first four orders of today take one state each, so that even a small demo draws every
    // state for today; order() may still turn 'P' or 'E' into 'A' when too little time has passed.
    static const char forced[4] = {'N', 'A', 'P', 'E'};
    if (todayIndex >= 0 && todayIndex < 4) return forced[todayIndex];
    const qint64 ageDays = (m_now - t) / kDay;
    const double roll = m_rng.uniform();
    if (ageDays > 30) return 'E';
    if (ageDays > 10) return roll < 0.75 ? 'E' : roll < 0.85 ? 'P' : roll < 0.97 ? 'A' : 'N';
    if (ageDays >= 1) return roll < 0.35 ? 'E' : roll < 0.55 ? 'P' : roll < 0.85 ? 'A' : 'N';
    return roll < 0.1 ? 'E' : roll < 0.25 ? 'P' : roll < 0.65 ? 'A' : 'N';
}

void Generator::orders()
{
    prepareTimelineStatements();
    const qint64 total = m_options.orders;
    // A thousandth of the orders belongs to today, between 12 and 200, but never more than there
    // are: 50000 orders give 50, 5000 give 12, and 8 give 8. In the last case historic is 0 and
    // historicTime() is not called, which would divide by it.
    const qint64 today = std::min<qint64>(total, std::max<qint64>(12, std::min<qint64>(200, total / 1000)));
    const qint64 historic = total - today;
    // Before 06:30 a start at 06:00 would leave less than half an hour or lie in the future, so
    // the window then begins half an hour before now.
    const qint64 todayFrom = std::min(m_todayStart + 6 * kHour, m_now - kHour / 2);
    for (qint64 i = 0; i < total; ++i) {
        qint64 t;
        qint64 todayIndex = -1;
        if (i < historic) {
            t = historicTime(i, historic);
        } else {
            todayIndex = i - historic;
            // Spreads the orders evenly up to a minute before now. At 14:00 with 12 orders they
            // start at 06:00 and follow about 40 minutes apart. Shortly after midnight the window
            // reaches into yesterday, and the lower bound keeps those orders on today's date.
            t = std::max(m_todayStart, todayFrom + (m_now - kMinute - todayFrom) * todayIndex / today);
        }
        order(i + 1, t, todayIndex);
    }
}

// Writes one order with all that hangs on it. The unit is first brought into the yard if it is not
// there; a unit still inside gets no new passage, so several orders can share one entry.
void Generator::order(qint64 number, qint64 t, qint64 todayIndex)
{
    Unit &unit = todayIndex >= 0 ? pickUnitForToday(t) : pickUnit(t);
    // The exit that an earlier order scheduled is written only now, once the timeline has reached
    // it. Done later, the unit would seem to be still inside and the order would hang on the old
    // entry.
    if (unit.inYard && unit.pendingExit <= t) pass(unit, 'S', unit.pendingExit, unit.last.driver);
    if (!unit.inYard) {
        // The entry comes 10 to 90 minutes before the order, at least a minute after the last
        // passage, and in no case after the order itself. For an order at 10:00 and a draw of 30
        // it is 09:30; had the unit left at 09:45, it would be 09:46.
        const qint64 entry =
            std::min(t, std::max(unit.lastTime + kMinute, t - m_rng.range(10, 90) * kMinute));
        pass(unit, 'E', entry, pickEmployee(m_drivers, entry));
        // A new visit starts with its own earliest exit, on which the closing of the order builds
        // below.
        unit.pendingExit = t;
    }
    const Passage &entry = unit.last;

    char status = statusFor(t, todayIndex);
    const qint64 latest = m_now - kMinute;
    // With under two minutes of past behind the order there is no room for closing times, so it
    // stays open.
    if (status != 'N' && status != 'A' && latest - t < 2 * kMinute) status = 'A';
    qint64 preClosed = 0, closed = 0;
    if (status == 'P' || status == 'E') {
        // Both times are capped by a share of the time left, which keeps them in order and before
        // now. With 10 hours left and a factor of 0.5, a draw of 20 hours is cut to 5; of the
        // remaining 5 hours a factor of 0.4 allows 2, so the order closes 7 hours after opening.
        preClosed = t + std::min<qint64>(m_rng.range(kHour, 2 * kDay),
                                         qint64((latest - t) * m_rng.uniform(0.2, 0.6)));
        if (status == 'E')
            closed = preClosed + std::min<qint64>(m_rng.range(5 * kMinute, 23 * kHour),
                                                  qint64((latest - preClosed) * m_rng.uniform(0.1, 0.9)));
    }
    const bool recent = status != 'E';
    const qint64 requester = pickEmployee(m_requesters, recent ? 0 : t);
    const qint64 responsible = pickEmployee(m_mechanics, recent ? 0 : t);
    const bool internal = m_rng.chance(0.92);

    m_order->i(number)
        .i(unit.company)
        .d(dayCount(t))
        .d(dayCount(t))
        .date(preClosed ? dayCount(preClosed) : 0)
        .date(closed ? dayCount(closed) : 0)
        .t(internal ? "I" : "E")
        .i(requester)
        .i(unit.code)
        .i(1 + qint64(m_rng.below(std::size(kMaintenanceTypes))))
        .i(responsible)
        .t(status == 'E' ? m_rng.pick(kClosingRemarks) : nullptr)
        .key(entry.driver)
        .i(entry.id)
        .d(entry.reading)
        .run();
    ++m_summary.orders;
    switch (status) {
    case 'N':
        ++m_summary.ordersNew;
        break;
    case 'A':
        ++m_summary.ordersOpen;
        break;
    case 'P':
        ++m_summary.ordersPreClosed;
        break;
    default:
        ++m_summary.ordersClosed;
        break;
    }

    requestedServices(unit, number, entry.reading, status != 'E');
    // The unit leaves 10 to 240 minutes after its last closing, so the later exit wins. kNever
    // must survive a closed order, because another order of the same unit is still unclosed.
    if (status == 'E')
        unit.pendingExit = unit.pendingExit == kNever
                               ? kNever
                               : std::max(unit.pendingExit, closed + m_rng.range(10, 240) * kMinute);
    else
        unit.pendingExit = kNever; // stays in the yard while the order is not closed

    if (status != 'N') {
        const qint64 workEnd = status == 'A' ? latest : preClosed;
        // An open order must get at least one bulletin: summarize() tells open from new by that
        // alone. New orders get none for the same reason.
        if (status == 'A' || m_rng.chance(0.92)) bulletins(unit, number, t, workEnd, status == 'A');
        materials(unit, number, t, workEnd);
    }
}

void Generator::requestedServices(Unit &unit, qint64 number, double reading, bool unclosed)
{
    // Percentages for 0 to 4 services. A roll of 50 loses 10, then 35, and the remaining 5 is
    // below 30, so the count is 2. The weights must add up to 100, or the loop could run past the
    // table.
    static const int countWeights[5] = {10, 35, 30, 15, 10};
    int roll = int(m_rng.below(100)), count = 0;
    while (roll >= countWeights[count])
        roll -= countWeights[count++];
    unsigned used = 0;
    for (int n = 1; n <= count; ++n) {
        // A plan stands once in an order and in one unclosed order of a unit at a time.
        const unsigned available = unit.plans & ~used & ~(unclosed ? unit.unclosedPlans : 0u);
        const qint64 id = m_nextItem++;
        m_item->i(id).i(number).i(n);
        if (available && m_rng.chance(0.65)) {
            // Picks the set bit with that rank, counting only bits that are set. For plans 1, 2
            // and 4 available and choice 1, bit 1 uses up the choice and the loop stops at p = 2.
            // Bit positions are indices into kPlans.
            int choice = int(m_rng.below(unsigned(__builtin_popcount(available))));
            int p = 0;
            for (;; ++p)
                if ((available & (1u << p)) && choice-- == 0) break;
            used |= 1u << p;
            m_item->t("P").i(kPlans[p].code).null();
            if (apontamento(kPlans[p]) == 1 || m_rng.chance(0.4))
                m_item->d(reading);
            else
                m_item->null();
        } else {
            // Both branches must bind the same four parameters after the first three: type, plan,
            // text and reading. A plan item has a code and no text, a free request has a text and
            // no code.
            m_item->t("S").null().t(m_rng.pick(kRequestedServices));
            if (m_rng.chance(0.2))
                m_item->d(reading);
            else
                m_item->null();
        }
        m_item->run();
        ++m_summary.requestedServices;
    }
    // Remembered for the later orders of this unit, so that none of its unclosed orders repeats a
    // plan.
    if (unclosed) unit.unclosedPlans |= used;
}

void Generator::bulletins(const Unit &unit, qint64 number, qint64 t, qint64 workEnd, bool open)
{
    const int items = int(m_rng.range(1, 3));
    // A second sheet needs at least two items and takes only the last: with three items, the first
    // two share a sheet.
    const int sheets = items >= 2 && m_rng.chance(0.3) ? 2 : 1;
    // For an order stamped at midnight in the first minute of the day, workEnd lies before t. The
    // minimum keeps the starts from falling before the order.
    const qint64 window = std::max<qint64>(workEnd - t, kMinute);
    qint64 sheet = 0;
    for (int k = 0; k < items; ++k) {
        const qint64 start = t + qint64(window * m_rng.uniform(0.0, 0.7));
        if (k == 0 || (sheets == 2 && k == items - 1)) {
            sheet = m_nextBis++;
            m_bis->i(sheet).i(unit.company).d(dayCount(start)).i(pickEmployee(m_mechanics, 0)).run();
        }
        const qint64 end = std::min(workEnd, start + m_rng.range(15 * kMinute, 4 * kHour));
        // Only the last item of an open order may still be running; it is written without an end.
        const bool running = open && k == items - 1 && m_rng.chance(0.35);
        m_bisItem->i(m_nextBisItem++).i(sheet).i(number);
        // An item names either a service or a stop reason, never both. The codes are table
        // positions counted from 1.
        if (m_rng.chance(0.8))
            m_bisItem->i(1 + qint64(m_rng.below(std::size(kBulletinServices)))).null();
        else
            m_bisItem->null().i(1 + qint64(m_rng.below(std::size(kStopReasons))));
        // The end is cut at workEnd, which can lie before the start in a very short window; the
        // item then has zero length instead of a negative one.
        m_bisItem->d(dayCount(start))
            .date(running ? 0 : dayCount(std::max(end, start)))
            .t(m_rng.chance(0.15) ? m_rng.pick(kBulletinRemarks) : nullptr)
            .run();
    }
}

// Numbers start again at 1 in each year, with one slot per year: 2024 uses slot 34 and grows the
// vector to 35. Years before 1990 share slot 0. Requisitions and returns pass separate vectors and
// so count apart.
qint64 Generator::nextNumberOfYear(std::vector<qint64> &counters, int year)
{
    const std::size_t slot = std::size_t(std::max(0, year - 1990));
    if (counters.size() <= slot) counters.resize(slot + 1, 0);
    return ++counters[slot];
}

// Adds a requisition to about a fifth of the orders, sometimes with a partial return, and
// independently an invoice to one in twenty. Everything is dated a third of the way into the work.
void Generator::materials(const Unit &unit, qint64 number, qint64 t, qint64 workEnd)
{
    const qint64 when = t + (workEnd - t) / 3;
    if (m_rng.chance(0.2)) {
        const int year = yearOf(when);
        const qint64 requisition = nextNumberOfYear(m_requisitionsByYear, year);
        m_requisition->i(year)
            .i(requisition)
            .i(unit.company)
            .d(dayCount(when))
            .i(pickEmployee(m_mechanics, 0))
            .i(number)
            .run();
        const int items = int(m_rng.range(1, 4));
        const int first = int(m_rng.below(std::size(kMaterials)));
        double firstTaken = 0;
        for (int k = 0; k < items; ++k) {
            // A step of 7 shares no factor with the 30 materials, so the items of one requisition
            // differ: from 25 it goes on to 2, 9 and 16. A change to the table size has to keep
            // this.
            const int material = (first + k * 7) % int(std::size(kMaterials));
            const double asked = double(m_rng.range(1, 12));
            const double taken = m_rng.chance(0.1) ? asked - 1 : asked;
            if (k == 0) firstTaken = taken;
            m_requisitionItem->i(year)
                .i(requisition)
                .i(k + 1)
                .i(1001 + material)
                .d(asked)
                .d(taken)
                .t(kMaterials[material].unidade)
                .run();
        }
        // At least 2 taken means that half of it, rounded down, is never 0: of 7 taken, 3 come
        // back.
        if (firstTaken >= 2 && m_rng.chance(0.15)) {
            const qint64 returned = std::min(workEnd, when + kHour);
            // The return is numbered in its own year, which can differ from that of the
            // requisition around New Year; the row therefore carries both years.
            const int returnYear = yearOf(returned);
            const qint64 id = nextNumberOfYear(m_returnsByYear, returnYear);
            m_return->i(returnYear).i(id).i(unit.company).d(dayCount(returned)).i(year).i(requisition).run();
            m_returnItem->i(returnYear)
                .i(id)
                .i(1)
                .i(1001 + first)
                .d(std::floor(firstTaken / 2))
                .t(kMaterials[first].unidade)
                .run();
        }
    }
    if (m_rng.chance(0.05)) {
        const qint64 invoice = m_nextInvoice++;
        m_invoice->i(invoice)
            .i(unit.company)
            .i(1 + qint64(m_rng.below(std::size(kSuppliers))))
            .i(m_rng.range(1000, 999999))
            .t("1")
            .d(dayCount(when - when % kDay))
            .run();
        const int items = int(m_rng.range(1, 2)) + (m_rng.chance(0.2) ? 1 : 0);
        const int first = int(m_rng.below(std::size(kMaterials)));
        for (int k = 0; k < items; ++k) {
            // The step of 11 keeps up to three materials distinct, as the 7 does above: 25, 6, 17.
            const int material = (first + k * 11) % int(std::size(kMaterials));
            const double quantity = double(m_rng.range(1, 20));
            // The last of three items is stock, not applied to the order: it must not be listed.
            const bool direct = k < 2;
            m_invoiceItem->i(invoice)
                .i(1001 + material)
                .i(1)
                .d(quantity)
                .d(std::round(m_rng.uniform(5, 900) * 100) / 100)
                .t(kMaterials[material].unidade)
                .i(direct ? 1 : 0)
                .run();
            // Written for the stock item too, with the order number, so APLICACAO_DIRETA on the
            // invoice item is what sets it apart.
            m_costObject->i(m_nextCostObject++)
                .i(invoice)
                .i(1001 + material)
                .i(1)
                .i(number)
                .d(quantity)
                .run();
        }
    }
}

// After the last order: vehicles whose work is done leave the yard, some come back in; units
// without orders get a short history at the gate; then the units are written with their
// latest readings.
void Generator::finishUnits()
{
    for (Unit &unit : m_units) {
        // The units skipped here get no closing passages but are still written by the second loop.
        if (unit.group == Trailer || unit.neverAtGate) continue;
        const qint64 latest = m_now - 5 * kMinute;
        // kNever marks a unit held by an unclosed order, and an exit that is not yet due stays
        // unwritten, so both remain in the yard.
        if (unit.inYard && unit.pendingExit != kNever && unit.pendingExit <= latest)
            pass(unit, 'S', unit.pendingExit, unit.last.driver);
        if (!unit.hasLast) {
            // A unit set aside left the yard before it was.
            const qint64 until = unit.restrictedSince ? unit.restrictedSince - 3 * kDay : m_now;
            // The entry lies at least two days before the limit and the stay lasts at most 48
            // hours, so the exit cannot fall after it.
            const qint64 entry = until - m_rng.range(2, 40) * kDay - m_rng.range(0, 12) * kHour;
            pass(unit, 'E', entry, pickEmployee(m_drivers, 0));
            const qint64 exit = entry + m_rng.range(2, 48) * kHour;
            if (exit < latest && (unit.restrictedSince || m_rng.chance(0.6)))
                pass(unit, 'S', exit, unit.last.driver);
        }
        // The return is drawn between an hour after the exit and the latest time; the two hours
        // asked for here keep that span positive. Restricted units stay out.
        if (!unit.inYard && unit.lastTime + 2 * kHour < latest && unit.restrictedSince == 0 &&
            m_rng.chance(0.35)) {
            const qint64 entry =
                unit.lastTime + kHour + qint64((latest - unit.lastTime - kHour) * m_rng.uniform());
            pass(unit, 'E', entry, pickEmployee(m_drivers, 0));
        }
        // pass() writes a passage only when the next one arrives, so the last of each unit would
        // be lost without this call. The 0 leaves it standing.
        if (unit.hasLast) writePassage(unit.last, 0);
    }

    BulkInsert insert(m_db,
                      "INSERT INTO kelvo_fro__equipamento(CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA,"
                      " ID_BEM, CODIGO_TIPO, MARCA, MODELO, ANO_FABRICACAO, ODOMETRO_HORIMETRO,"
                      " ULTIMO_ODOMETRO_HORIMETRO, CONDICAO_EQUIPAMENTO, ATIVO_INATIVO, DATA_BAIXA)"
                      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    // Passages and orders already refer to these codes, which works because the load runs with
    // foreign keys off.
    for (const Unit &unit : m_units) {
        insert.i(unit.code)
            .i(unit.company)
            .t(unit.plate)
            .i(unit.bem)
            .key(unit.codigoTipo)
            .t(unit.model.marca)
            .t(unit.model.modelo)
            .i(unit.year)
            .t(unit.meter);
        if (unit.group == Trailer)
            insert.null();
        else
            insert.d(unit.reading);
        insert.t(unit.condition)
            .t(unit.active)
            .date(unit.writtenOff ? dayCount(unit.writtenOff - unit.writtenOff % kDay) : 0)
            .run();
    }
}

} // namespace suitedb::demo

namespace suitedb {

namespace {

qint64 count(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        throw db::Error(message, QString::fromUtf8(sql));
    }
    // A count that could not be read is an error, never 0: a damaged page must not pass for an
    // empty table.
    const int rc = sqlite3_step(stmt);
    const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    // The text is copied before sqlite3_finalize(), since a later call on the connection may
    // replace the message.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) throw db::Error(message, QString::fromUtf8(sql));
    return value;
}

} // namespace

DemoSummary generateDemo(sqlite3 *db, const DemoOptions &options)
{
    if (options.orders < 0)
        throw db::Error(QStringLiteral("Quantidade de ordens de serviço inválida: %1").arg(options.orders));
    const bool foreignKeys = count(db, "PRAGMA foreign_keys") != 0;
    dropIndexes(db);
    // A bulk load without a journal: a failure leaves the file to be thrown away, which is what
    // create() does with its temporary file.
    exec(db, "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
             " PRAGMA cache_size = -1048576; PRAGMA temp_store = MEMORY; PRAGMA threads = 2;");
    auto restore = [&] {
        exec(db, "PRAGMA cache_size = -2000; PRAGMA threads = 0; PRAGMA journal_mode = WAL; PRAGMA "
                 "synchronous = NORMAL;");
        if (foreignKeys) exec(db, "PRAGMA foreign_keys = ON;");
    };
    DemoSummary summary;
    try {
        exec(db, "BEGIN");
        // The generator is a temporary: it and the prepared statements it owns are gone before
        // COMMIT runs.
        summary = demo::Generator(db, options).run();
        exec(db, "COMMIT");
        // Built after the load, each index is sorted once instead of being updated with every row.
        // ANALYZE follows because it gathers its statistics from the finished indexes.
        createIndexes(db); // sorted in two threads
        exec(db, "PRAGMA analysis_limit = 1000; ANALYZE;");
    } catch (...) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
    return summary;
}

// Derives the figures from the tables alone, with the same states that order() assigns. The
// conditions exclude each other: a closing date outranks a pre-closing date, and without either
// the presence of a bulletin decides.
DemoSummary summarize(sqlite3 *db)
{
    DemoSummary s;
    s.companies = count(db, "SELECT COUNT(*) FROM kelvo_fis__empresa");
    s.employees = count(db, "SELECT COUNT(*) FROM kelvo_rh__funcionario");
    s.equipment = count(db, "SELECT COUNT(*) FROM kelvo_fro__equipamento");
    s.gatePassages = count(db, "SELECT COUNT(*) FROM kelvo_fro__portaria");
    s.tyres = count(db, "SELECT COUNT(*) FROM kelvo_fro__pneu");
    s.orders = count(db, "SELECT COUNT(*) FROM kelvo_fro__ordem_servico");
    s.ordersClosed =
        count(db, "SELECT COUNT(*) FROM kelvo_fro__ordem_servico WHERE DATA_ENCERRAMENTO IS NOT NULL");
    s.ordersPreClosed = count(db, "SELECT COUNT(*) FROM kelvo_fro__ordem_servico"
                                  " WHERE DATA_ENCERRAMENTO IS NULL AND DATA_PRE_ENCERRAMENTO IS NOT NULL");
    s.ordersNew = count(db, "SELECT COUNT(*) FROM kelvo_fro__ordem_servico os"
                            " WHERE DATA_ENCERRAMENTO IS NULL AND DATA_PRE_ENCERRAMENTO IS NULL"
                            " AND NOT EXISTS (SELECT 1 FROM kelvo_fro__item_bis b"
                            " WHERE b.SEQUENCIAL_ORDEM_SERVICO = os.SEQUENCIAL_ORDEM_SERVICO)");
    // What is left has neither date but does have a bulletin, so the four states always add up to
    // the number of orders.
    s.ordersOpen = s.orders - s.ordersClosed - s.ordersPreClosed - s.ordersNew;
    s.requestedServices = count(db, "SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico");
    return s;
}

} // namespace suitedb
