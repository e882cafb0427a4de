#pragma once

#include "platform/db/Connection.h"
#include "platform/db/postgres/PgWait.h"

#include <initializer_list>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db::postgres {

// A session on a PostgreSQL server through libpq. Statements arrive rewritten by the bridge with $n
// placeholders; values are always bound, typed from the QVariant (numbers as numeric, date-times as
// timestamp, bytes as bytea, texts left for the server to type from their context). Oracle's rules hold
// at the boundary: an empty text is NULL both ways, unquoted column names come back upper case.
class PgConnection final : public Connection
{
public:
    using Result = std::unique_ptr<pg_result, void (*)(pg_result *)>;

    // Connects with a libpq connection string (or postgresql:// URI). user is the suite's user of the
    // session (what USER answers); empty means the login role. lockTimeoutMs bounds the waits on other
    // sessions' locks of the set-up and of the statements run through this connection.
    static std::unique_ptr<PgConnection> open(const QString &conninfo, const QString &user,
                                              int lockTimeoutMs = kDefaultLockTimeoutMs);
    // Uses a connection that someone else opened and will close.
    static std::unique_ptr<PgConnection> adopt(pg_conn *handle);
    ~PgConnection() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    ResultSet execute(const EngineStatement &statement, const QVector<QVariant> &values) override;
    // The server sends a SELECT's rows at once; they are converted batch by batch as they are read.
    std::unique_ptr<Cursor> openCursor(const EngineStatement &statement,
                                       const QVector<QVariant> &values) override;
    void prepare(const EngineStatement &statement) override;
    // Begins with the lock bound local to the transaction.
    void begin() override;
    bool inTransaction() const override;
    void *nativeHandle() const override { return m_conn; }
    // A shared advisory lock of the session, keyed (space, key): many sessions hold it at once, and
    // the server's lock and activity views tell who they are. The announcement is one round trip.
    std::optional<Presence> announcePresence(qint32 space, qint32 key) override;
    void withdrawPresence(qint32 space, qint32 key) override;
    std::optional<Presence> presenceOf(qint32 space, qint32 key) override;

    // What every session of the suite needs: Oracle's names first in the search path, the suite's user,
    // and the scratch rows of ended sessions cleared.
    static void prepareSession(pg_conn *handle, const QString &user,
                               int lockTimeoutMs = kDefaultLockTimeoutMs);
    // The server's own statements of the session, .sql files beside it run as they stand (not in
    // the Oracle dialect of the units' statements): ":/postgres/NAME.sql".
    static QString serverStatement(const QString &name);
    static QStringList serverStatementNames();

    // Names a session in the server's activity view (application_name), where other workstations
    // read who holds what they wait for. A host names its session "USER@MACHINE".
    static void nameSession(pg_conn *handle, const QString &name);

    // One request of a statement: run with values, prepared under a name, or run as prepared.
    struct Step
    {
        enum Kind { Params, Prepare, Prepared } kind;
        const char *name = nullptr;
        const char *sql = nullptr;
        int count = 0;
        const unsigned int *types = nullptr;
        const char *const *values = nullptr;
        const int *lengths = nullptr;
        const int *formats = nullptr;
    };

    // The most statements a session remembers (and keeps prepared on the server); the oldest goes first.
    static constexpr int kPreparedLimit = 64;

private:
    PgConnection(pg_conn *conn, bool owned);
    // Reads what the session set for itself, to be set again on a session opened anew (see
    // recoverSession). Run when the session is taken on, after its set-up.
    void rememberSession();
    // The session is gone: it is opened again on the same handle within the server bound and set up
    // as it was (its settings, the scratch rows of ended sessions cleared, the presences it had
    // announced, the owner's own set-up steps), the user watching a window that can cancel. A read
    // outside a transaction may then run again: answers true after telling the user. Anything else
    // throws ConnectionLost: that the session came back and the operation was not done, or, when it
    // could not come back, that nothing more can be done in it.
    bool recoverSession(const pg_result *result, const QString &sql, bool retry);
    void restoreSession();
    void run(const QString &sql) override;
    // Binds and runs a statement; a failure throws.
    Result exec(const EngineStatement &statement, const QVector<QVariant> &values);
    // Runs the steps in order up to the first that fails; one result each (none for those after a
    // failure). Outside a transaction they run in one of their own, with the lock bound.
    std::vector<Result> submit(std::initializer_list<Step> steps);
    // Another session that holds the advisory lock (space, key), after taking it when `take`.
    std::optional<Presence> presence(qint32 space, qint32 key, bool take);
    // Throws the failure of a statement: a wait on a lock that ended as LockTimeout, naming the holders.
    [[noreturn]] void failed(const pg_result *result, const QString &sql);
    // Runs a SELECT; from its second run on through a statement prepared on the server once per
    // text and parameter types, so that a list opened again is not parsed again. Answers the failed
    // result of either step.
    Result runPrepared(const QByteArray &sql, const std::vector<unsigned int> &types,
                       const char *const *values, const int *lengths, const int *formats);

    pg_conn *m_conn = nullptr;
    QHash<QByteArray, QByteArray>
        m_prepared;                    // text and parameter types -> name on the server (empty: run once)
    QList<QByteArray> m_preparedOrder; // keys, oldest first
    AnswerWait m_wait;                 // of the statement being run
    QByteArray m_settings;             // the session's own settings, a JSON object (rememberSession)
    QString m_serverStart;             // when the server started, as the session saw it
    QList<QPair<qint32, qint32>> m_presences; // announced and not withdrawn
    bool m_givenUp = false;                   // lost past the bound: nothing is tried any more
    bool m_recovering = false;
    bool m_transactionLost = false; // a transaction went with a lost session: its ending is no-op
    QByteArray m_preparedPrefix;
    quint64 m_preparedCount = 0;
};

} // namespace db::postgres
