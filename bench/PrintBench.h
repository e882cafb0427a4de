#pragma once

// What the print benchmark's engines share: the orders a case prints, the print itself through the
// library on a session the host opened, and its figures.

#include "platform/db/HostSession.h"

#include <functional>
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
    double cpuSeconds = 0;        // of this process, in the print
    double serverCpuSeconds = -1; // of the session's server process, in the print; -1: not known
};

// The CPU time the session's server process has used so far, in seconds; -1 when it cannot be read.
using ServerCpu = std::function<double()>;

// Prints the first `count` orders (the last, with `latest`) that carry tyre check-lists for equipment
// with coupled units to `pdf`, as the host's --print-orders does: DBSync on `session`, the print,
// LibExit.
Run printOrders(HostSession &session, int count, bool latest, const QString &pdf, const QString &where,
                const ServerCpu &serverCpu = {});

// A session on a PostgreSQL server holding the suite, opened as the host opens it, for the user DEMO,
// held by `owner`. `cpu` reads its server process's CPU time when the server runs on this machine.
struct ServerSession
{
    std::shared_ptr<void> owner;
    ServerCpu cpu;
};
ServerSession openServerSession(const QString &conninfo, HostSession *session);

} // namespace printbench
