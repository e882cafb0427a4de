#include "platform/db/Connection.h"

#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"

// Chooses the engine by the server name or the host session's engine; the engines themselves know
// nothing of each other.

namespace db {

std::unique_ptr<Connection> openConnection(const ConnectionOptions &options)
{
    QString server = options.server.trimmed();
    // "postgresql://..." is a libpq URI as it stands; "postgresql:CONNINFO" carries a connection string.
    if (server.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        server.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return postgres::PgConnection::open(server, options.user);
    if (server.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive))
        return postgres::PgConnection::open(server.mid(11), options.user);
    if (server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        server = server.mid(7);
    if (server.isEmpty())
        throw ConnectionLost(QStringLiteral("Banco de dados não informado (parâmetro SERVER NAME)."));
    return sqlite::SqliteConnection::open(server, options.user);
}

std::unique_ptr<Connection> adoptConnection(const HostSession &session)
{
    const QByteArray engine = QByteArray(session.engine ? session.engine : "").toLower();
    if (engine == "sqlite")
        return sqlite::SqliteConnection::adopt(static_cast<sqlite3 *>(session.handle));
    if (engine == "postgresql")
        return postgres::PgConnection::adopt(static_cast<pg_conn *>(session.handle));
    throw ConnectionLost(QStringLiteral("Motor de banco de dados desconhecido: %1").arg(QString::fromLatin1(engine)));
}

} // namespace db
