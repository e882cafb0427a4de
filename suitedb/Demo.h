#pragma once

#include <QtGlobal>

struct sqlite3;

namespace suitedb {

struct DemoOptions
{
    qint64 orders = 300;
    quint64 seed = 1;
};

// What a suite database holds, as the summary line of `suitedb create` shows it.
struct DemoSummary
{
    qint64 companies = 0;
    qint64 employees = 0;
    qint64 equipment = 0;
    qint64 gatePassages = 0;
    qint64 tyres = 0;
    qint64 orders = 0;
    qint64 ordersNew = 0;       // 'N': no bulletin item
    qint64 ordersOpen = 0;      // 'A': bulletin items booked
    qint64 ordersPreClosed = 0; // 'P'
    qint64 ordersClosed = 0;    // 'E'
    qint64 requestedServices = 0;
};

// Fills a database that has the suite's schema (and no rows) with a believable fleet: companies,
// people, fleet types 0..29, equipment with couplings, tyres, plans, gate passages, bulletins,
// materials, permissions and service orders in every status, some opened today. Deterministic for
// a seed; dates are relative to db::ServerClock::now(). Runs as one bulk load: the secondary
// indexes are dropped and rebuilt, and the journal is back in WAL mode at the end.
DemoSummary generateDemo(sqlite3 *db, const DemoOptions &options);

// Counts what a suite database holds.
DemoSummary summarize(sqlite3 *db);

} // namespace suitedb
