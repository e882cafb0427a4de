#pragma once

#include "platform/db/OracleBridge.h"
#include "platform/db/PackedRow.h"

#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QVariant>
#include <QVector>

struct HostSession;

namespace db {

struct ResultColumn
{
    QString name;
    ColumnType type = ColumnType::Unknown;
    int size = 0;
    // A number's declared digits and decimals (NUMBER(12,1)); 0 where the column declares none.
    int precision = 0;
    int scale = 0;
};

struct ResultSet
{
    QVector<ResultColumn> columns;
    QVector<QVector<QVariant>> rows;
    qint64 rowsAffected = 0;
};

// A row read through a cursor: packed as the engine gave it, or already converted.
struct CursorRow
{
    PackedRow packed;
    QVector<QVariant> values; // when packed is null
};

// The rows of a SELECT, read a batch at a time. While rows remain, the engine may hold a read
// snapshot and the statement open: the owner reads the rest or closes it before the connection
// writes (see Database).
class Cursor
{
public:
    virtual ~Cursor() = default;
    // Known after the first fetch: types that only the values tell are taken from the rows read.
    const QVector<ResultColumn> &columns() const { return m_columns; }
    // Appends up to `count` rows; answers whether rows remain.
    virtual bool fetch(int count, std::vector<CursorRow> &rows) = 0;
    virtual bool atEnd() const = 0;

protected:
    QVector<ResultColumn> m_columns;
};

// How long a statement of the layer waits for a lock that another session holds, unless the
// parameter "LOCK TIMEOUT" of the database (milliseconds) says otherwise.
inline constexpr int kDefaultLockTimeoutMs = 5000;

// The bound on those waits and what the user reads when one ends (LockTimeout).
struct LockWait
{
    int timeoutMs = kDefaultLockTimeoutMs; // 0: no bound of the layer's own
    // `holders` names who holds the lock ("DEMO na estação oficina-02, usuário do banco kelvo"),
    // empty where the engine cannot tell. Unset: a message in general terms.
    std::function<QString(const QString &holders)> message;

    QString messageFor(const QString &holders) const;
};

// Who a session of the server is, as the host named it ("USER@MACHINE", see LockWait's holders).
struct Presence
{
    QString user;    // the workbench's user; the login role when the session has no such name
    QString station; // the machine; the session's address when it has no such name
};

// One session on an engine. Values are bound in the order of EngineStatement::parameters.
// Engines follow Oracle's rules at the boundary: an empty text is NULL, both ways.
class Connection
{
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    virtual ResultSet execute(const EngineStatement &statement, const QVector<QVariant> &values) = 0;
    // A SELECT whose rows are read as they are needed. By default the rows are read at once.
    virtual std::unique_ptr<Cursor> openCursor(const EngineStatement &statement,
                                               const QVector<QVariant> &values);
    // Prepares without running: a statement the engine rejects throws.
    virtual void prepare(const EngineStatement &statement) = 0;
    virtual void begin() { run(QStringLiteral("BEGIN")); }
    void commit() { run(QStringLiteral("COMMIT")); }
    void rollback()
    {
        if (inTransaction()) run(QStringLiteral("ROLLBACK"));
    }
    void savepoint(const QString &name) { run(QStringLiteral("SAVEPOINT ") + name); }
    void releaseSavepoint(const QString &name) { run(QStringLiteral("RELEASE SAVEPOINT ") + name); }
    // Back to the savepoint, which then goes, as a release would take it.
    void rollbackToSavepoint(const QString &name)
    {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        releaseSavepoint(name);
    }
    virtual bool inTransaction() const = 0;
    // Whether the session closes its engine handle when it ends; one adopted from someone else is left open.
    bool ownsHandle() const { return m_owned; }
    virtual void *nativeHandle() const = 0;

    // The bound on lock waits of the statements and transactions run through this connection. An
    // adopted session keeps its own settings otherwise: the bound goes only where this connection
    // can scope it to its own work.
    void setLockWait(LockWait wait)
    {
        m_lockWait = std::move(wait);
        lockWaitChanged();
    }
    const LockWait &lockWait() const { return m_lockWait; }

    // Word among workstations that one of them works on something (space names what, key which).
    // Advice, not a lock: nobody waits for it and nothing is refused by it. It lasts until it is
    // withdrawn or the session ends (a crash or a cut connection end it too). An engine with one
    // workstation per database has nobody to tell: no round trip, nobody there.
    // Says this session works on it and answers another that does too (the one there longest).
    virtual std::optional<Presence> announcePresence(qint32 space, qint32 key);
    virtual void withdrawPresence(qint32 space, qint32 key);
    // Another session that works on it, saying nothing of this one.
    virtual std::optional<Presence> presenceOf(qint32 space, qint32 key);

    // Run again on a session that an engine opened anew after losing it (the owner's set-up steps).
    void setSessionRestored(std::function<void()> steps) { m_sessionRestored = std::move(steps); }

protected:
    explicit Connection(bool ownsHandle) : m_owned(ownsHandle) {}
    void sessionRestored() const
    {
        if (m_sessionRestored) m_sessionRestored();
    }
    // Runs a statement of the engine's own that takes no values and returns no rows, counted and logged.
    virtual void run(const QString &sql) = 0;
    virtual void lockWaitChanged() {}
    // A wait on another session's lock ended (see LockWait).
    [[noreturn]] void raiseLockTimeout(const QString &sql, const QString &holders) const;

private:
    bool m_owned;
    LockWait m_lockWait;
    std::function<void()> m_sessionRestored;
};

struct ConnectionOptions
{
    QString server; // "sqlite:FILE", a plain file path (SQLite), "postgresql://..." or "postgresql:CONNINFO"
    QString user;
    QString password;                          // never logged
    int lockTimeoutMs = kDefaultLockTimeoutMs; // bounds the session's set-up too
};

std::unique_ptr<Connection> openConnection(const ConnectionOptions &options);
// Whether a database named on a command line is a PostgreSQL server: a "postgresql://" URI, a
// "postgresql:CONNINFO" or a bare libpq connection string ("host=... dbname=...").
bool isPostgresServer(const QString &name);
// The server name openConnection takes for such a name, and the libpq connection string (or URI).
QString postgresServerName(const QString &name);
QString postgresConninfo(const QString &name);
// Wraps a host's session without taking ownership.
std::unique_ptr<Connection> adoptConnection(const HostSession &session);

// Statements run by every connection of the process, so tests and benchmarks can count round trips.
quint64 statementCount();

} // namespace db
