// The print benchmark's session on a PostgreSQL server: opened as the host opens it, so the library
// adopts a server session exactly as it does in the suite.

#include "platform/db/Connection.h"
#include "platform/db/postgres/PgConnection.h"
#include "PrintBench.h"

namespace printbench {

std::shared_ptr<void> openServerSession(const QString &conninfo, HostSession *session)
{
    std::shared_ptr<db::postgres::PgConnection> connection =
        db::postgres::PgConnection::open(db::postgresConninfo(conninfo), QStringLiteral("DEMO"));
    *session = HostSession{"postgresql", connection->nativeHandle()};
    return connection;
}

} // namespace printbench
