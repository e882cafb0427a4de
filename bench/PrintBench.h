#pragma once

// What the print benchmark's engines share: the orders a case prints, the print itself through the
// library on a session the host opened, and its figures.

#include "platform/db/HostSession.h"

#include <memory>
#include <QString>

namespace printbench {

struct Run
{
    int orders = 0;
    int pages = 0;
    double seconds = 0;
    quint64 statements = 0; // run by the print, every round trip to the engine counted
    double peakMb = 0;
};

// Prints the first `count` orders (the last, with `latest`) that carry tyre check-lists for equipment
// with coupled units to `pdf`, as the host's --print-orders does: DBSync on `session`, the print,
// LibExit.
Run printOrders(HostSession &session, int count, bool latest, const QString &pdf, const QString &where);

// A session on a PostgreSQL server holding the suite, opened as the host opens it, for the user DEMO.
// The returned object owns it; the session is the host's, as HostSession hands it over.
std::shared_ptr<void> openServerSession(const QString &conninfo, HostSession *session);

} // namespace printbench
