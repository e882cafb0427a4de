// The print benchmark's session on a PostgreSQL server: opened as the host opens it, so the library
// adopts a server session exactly as it does in the suite. When the server runs on this machine, the
// CPU time of the session's server process is read too: the print's cost on both sides, which a
// machine shared with other work disturbs less than the wall clock.

#include "platform/db/Connection.h"
#include "platform/db/postgres/PgConnection.h"
#include "PrintBench.h"

#include <libpq-fe.h>
#include <QByteArray>
#include <QFile>
#include <unistd.h>

namespace printbench {

namespace {

// A server reached through a Unix socket or the loopback runs here, and its process is ours to read.
bool serverIsLocal(PGconn *conn)
{
    const QByteArray host = PQhost(conn);
    return host.startsWith('/') || host == "localhost" || host == "127.0.0.1" || host == "::1";
}

// utime + stime of a process, in seconds; -1 when it cannot be read or is no server process.
double processCpu(int pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("postgres")) return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold blanks: state is the third field, utime and
    // stime the 14th and 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

ServerSession openServerSession(const QString &conninfo, HostSession *session)
{
    std::shared_ptr<db::postgres::PgConnection> connection =
        db::postgres::PgConnection::open(db::postgresConninfo(conninfo), QStringLiteral("DEMO"));
    auto *conn = static_cast<PGconn *>(connection->nativeHandle());
    *session = HostSession{"postgresql", conn};
    ServerSession opened;
    opened.owner = connection;
    if (serverIsLocal(conn)) {
        const int pid = PQbackendPID(conn);
        opened.cpu = [pid] { return processCpu(pid); };
    }
    return opened;
}

} // namespace printbench
