/*
 * Turns a server name or a host's handle into a Connection, and holds the behaviour an engine
 * inherits unless it overrides it. Server names are told apart by prefix, with the postgres
 * helpers bringing other spellings into the form openConnection recognises. The inherited presence
 * calls report nobody, and the inherited openCursor runs the whole SELECT first and deals its rows
 * out through ResultCursor.
 */
#include "platform/db/Connection.h"

#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QRegularExpression>

// Chooses the engine by the server name or the host session's engine; the engines themselves know
// nothing of each other.

namespace db {

QString LockWait::messageFor(const QString &holders) const
{
    // A message set through setLockWait takes precedence. The general sentence adds the holders in
    // parentheses only when they are known, so no empty pair is left behind.
    if (message) return message(holders);
    return QStringLiteral("Os dados estão em uso por outra estação de trabalho%1. Nada foi gravado e o que "
                          "foi digitado foi mantido. Tente novamente em alguns instantes.")
        .arg(holders.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holders));
}

std::optional<Presence> Connection::announcePresence(qint32, qint32)
{
    return std::nullopt;
}

void Connection::withdrawPresence(qint32, qint32) {}

std::optional<Presence> Connection::presenceOf(qint32, qint32)
{
    return std::nullopt;
}

void Connection::raiseLockTimeout(const QString &sql, const QString &holders) const
{
    throw LockTimeout(m_lockWait.messageFor(holders), sql, holders);
}

std::unique_ptr<Connection> openConnection(const ConnectionOptions &options)
{
    // Whatever lacks a postgres prefix is taken for a SQLite file. A bare "host=... dbname=..."
    // must therefore pass through postgresServerName before it gets here.
    QString server = options.server.trimmed();
    // "postgresql://..." is a libpq URI as it stands; "postgresql:CONNINFO" carries a connection string.
    if (server.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
        server.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return postgres::PgConnection::open(postgresConninfo(server), options.user, options.lockTimeoutMs);
    if (server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) server = server.mid(7);
    // Tested after the prefix is cut, so "sqlite:" with no file is refused like an empty name.
    if (server.isEmpty())
        throw ConnectionLost(QStringLiteral("Banco de dados não informado (parâmetro SERVER NAME)."));
    return sqlite::SqliteConnection::open(server, options.user);
}

bool isPostgresServer(const QString &name)
{
    // A bare connection string is known by a leading keyword and equals sign: "host=localhost"
    // matches, while "dados/base.db" does not because of the slash before any "=".
    static const QRegularExpression conninfo(QStringLiteral(R"(^\s*[A-Za-z_]+\s*=)"));
    const QString trimmed = name.trimmed();
    return trimmed.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive) ||
           conninfo.match(trimmed).hasMatch();
}

// Both "host=a" and "postgresql:host=a" come out as "host=a". A URI is returned whole, since its
// scheme is part of what libpq parses.
QString postgresConninfo(const QString &name)
{
    const QString server = postgresServerName(name);
    if (server.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        server.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return server;
    return server.mid(int(qstrlen("postgresql:")));
}

QString postgresServerName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return trimmed;
    // The prefix is added without looking at the text, so a file path would get it too: ask
    // isPostgresServer first.
    return QStringLiteral("postgresql:") + trimmed;
}

std::unique_ptr<Connection> adoptConnection(const HostSession &session)
{
    // A null engine becomes an empty name and ends in the throw below. The name alone decides the
    // cast, so the host must pair it with a handle of that same engine.
    const QByteArray engine = QByteArray(session.engine ? session.engine : "").toLower();
    if (engine == "sqlite") return sqlite::SqliteConnection::adopt(static_cast<sqlite3 *>(session.handle));
    if (engine == "postgresql") return postgres::PgConnection::adopt(static_cast<pg_conn *>(session.handle));
    throw ConnectionLost(
        QStringLiteral("Motor de banco de dados desconhecido: %1").arg(QString::fromLatin1(engine)));
}

namespace {

// An engine without cursors of its own: the rows are read at open and handed out in batches.
class ResultCursor final : public Cursor
{
public:
    explicit ResultCursor(ResultSet result) : m_rows(std::move(result.rows))
    {
        m_columns = std::move(result.columns);
    }

    bool fetch(int count, std::vector<CursorRow> &rows) override
    {
        for (; count > 0 && m_next < m_rows.size(); --count) {
            CursorRow row;
            // Rows are moved out, so each is handed out once. The packed member stays as
            // constructed and the values carry the row.
            row.values = std::move(m_rows[m_next++]);
            rows.push_back(std::move(row));
        }
        // Frees the storage once the last row is out. m_next keeps its value, so atEnd still holds
        // against a size of zero.
        if (atEnd()) m_rows.clear();
        // Five rows read two at a time answer true, true, then false along with the fifth row.
        return !atEnd();
    }

    bool atEnd() const override { return m_next >= m_rows.size(); }

private:
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_next = 0;
};

} // namespace

std::unique_ptr<Cursor> Connection::openCursor(const EngineStatement &statement,
                                               const QVector<QVariant> &values)
{
    return std::make_unique<ResultCursor>(execute(statement, values));
}

} // namespace db
