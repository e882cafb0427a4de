#pragma once

// Internal to the demo data generator.

#include "suitedb/BulkInsert.h"
#include "suitedb/Demo.h"
#include "suitedb/DemoCatalog.h"
#include "suitedb/Prng.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <QDate>
#include <vector>

// Times are whole seconds since 1899-12-30 00:00 (the day-count epoch), so that every stored date
// has Oracle's one-second resolution.

namespace suitedb::demo {

using namespace catalog;

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

inline double dayCount(qint64 seconds)
{
    return double(seconds) / double(kDay);
}

inline int yearOf(qint64 seconds)
{
    return QDate(1899, 12, 30).addDays(seconds / kDay).year();
}

struct Employee
{
    qint64 code;
    qint64 admitted;
    qint64 dismissed; // 0: active
};

struct Passage
{
    qint64 id = 0;
    char operation = 'E';
    qint64 time = 0;
    qint64 driver = 0;
    double reading = 0;
    int company = 0;
    qint64 units[4] = {};
};

struct Unit
{
    qint64 code = 0;
    int company = 1;
    int fleet = -1;     // index into kFleetTypes, -1 without an axle layout
    int codigoTipo = 0; // 0: no fleet type
    Group group = Truck;
    const char *meter = "O";
    Model model{};
    char plate[12] = {};
    int year = 2015;
    qint64 bem = 0;
    qint64 bemWrittenOff = 0; // seconds, 0: in the asset register
    qint64 writtenOff = 0;    // equipment's write-off, 0: in service
    const char *condition = "P";
    const char *active = "A";
    qint64 restrictedSince = 0; // no new orders from then on
    bool getsOrders = false;
    bool neverAtGate = false;
    qint64 trailers[3] = {};
    int trailerCount = 0;
    unsigned plans = 0; // bits over kPlans

    // Timeline
    double reading = 0;
    double ratePerDay = 0;
    qint64 lastTime = 0;
    bool hasLast = false;
    Passage last;
    bool inYard = false;
    qint64 pendingExit = 0;
    unsigned unclosedPlans = 0;
};

inline int apontamento(const Plan &plan)
{
    return plan.gatilho == 1 ? std::max(plan.gatilhoAutomatico, 0) : 1;
}

// Builds the demo data; one instance per generateDemo() call. The reference data and the fleet
// are in DemoReference.cpp, the timeline of gate passages and orders in DemoGenerator.cpp.
class Generator
{
public:
    Generator(sqlite3 *db, const DemoOptions &options);
    DemoSummary run();

private:
    // Reference data, people, equipment, plans, tyres
    void companies();
    void referenceData();
    void positions();
    void employees();
    qint64 pickEmployee(const std::vector<int> &list, qint64 t);
    void users();
    void makePlate(Unit &unit, qint64 index);
    Unit &newUnit(Group group, int fleet);
    int randomFleetOf(Group group);
    void couple(Unit &unit, Group trailerGroupFirst, int trailers, int &nextType, int firstType,
                int lastType);
    void units();
    void plansAndModels();
    void tyres();

    // Gate passages, orders, bulletins, materials
    void prepareTimelineStatements();
    void writePassage(const Passage &p, qint64 closedAt);
    void pass(Unit &unit, char operation, qint64 time, qint64 driver);
    qint64 historicTime(qint64 i, qint64 count);
    Unit &pickUnit(qint64 t);
    Unit &pickUnitForToday(qint64 t);
    char statusFor(qint64 t, qint64 todayIndex);
    void orders();
    void order(qint64 number, qint64 t, qint64 todayIndex);
    void requestedServices(Unit &unit, qint64 number, double reading, bool unclosed);
    void bulletins(const Unit &unit, qint64 number, qint64 t, qint64 workEnd, bool open);
    qint64 nextNumberOfYear(std::vector<qint64> &counters, int year);
    void materials(const Unit &unit, qint64 number, qint64 t, qint64 workEnd);
    void finishUnits();

    // Position codes: per axle n "nE", "nD" (single), "nEE", "nEI", "nDI", "nDE" (dual), "nU" (one
    // wheel); spares "0ET1", "0ET2". The key orders them front to back.
    static int positionCode(int axle, int wheel) { return axle * 10 + wheel + 1; }
    static int spareCode(int spare) { return 50 + spare; }
    static constexpr int kMachineType = 31;    // fleet type of machines: a number outside the layouts
    static constexpr int kUnnumberedType = 32; // a fleet type without a number

    sqlite3 *m_db; // Not owned.
    DemoOptions m_options;
    Prng m_rng;
    qint64 m_now = 0, m_todayStart = 0, m_start = 0, m_spanDays = 0, m_poweredCount = 0;
    std::vector<Employee> m_employees;
    std::vector<int> m_drivers, m_mechanics, m_requesters;
    std::vector<Unit> m_units;
    std::vector<std::pair<qint64, qint64>> m_couplings;
    std::vector<int> m_orderUnits, m_freeUnits;
    std::vector<qint64> m_requisitionsByYear, m_returnsByYear;
    qint64 m_nextPassage = 1, m_nextItem = 1, m_nextBis = 1, m_nextBisItem = 1, m_nextInvoice = 1,
           m_nextCostObject = 1;
    std::unique_ptr<BulkInsert> m_passage, m_order, m_item, m_bis, m_bisItem, m_requisition,
        m_requisitionItem, m_return, m_returnItem, m_invoice, m_invoiceItem, m_costObject;
    DemoSummary m_summary;
};

} // namespace suitedb::demo
