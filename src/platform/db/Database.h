#pragma once

#include "platform/db/Connection.h"

#include <functional>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

struct HostSession;

namespace db {

class Query;

// Looks up a parameter value by its Oracle name (upper case, without the colon).
using ParamLookup = std::function<QVariant(const QString &name)>;

// A named connection. Queries find it by name ("Data_Base", any letter case). It either adopts a
// session that a host opened (attach/detach, never closing it) or, when used while neither attached
// nor open, opens a connection of its own from its parameter list and runs its after-connect steps.
// Outside an explicit transaction every statement commits at once.
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(const QString &databaseName, QObject *parent = nullptr);
    ~Database() override;

    static Database *find(const QString &databaseName);
    static Database &byName(const QString &databaseName); // throws db::Error when there is none

    QString databaseName() const { return m_name; }

    // Parameter list: lines "NAME=value".
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines);
    QString param(const QString &name) const; // empty when missing

    // How long a statement waits for a lock another session holds: the parameter "LOCK TIMEOUT" in
    // milliseconds, kDefaultLockTimeoutMs when missing or not a positive number. Bounds the
    // transactions this database begins and the statements it runs outside them, not the rest of a
    // host's session (see LockWait).
    int lockTimeoutMs() const;
    // What the user reads when such a wait ends; `holders` names who holds the lock where the engine
    // can tell. Unset: a message in general terms.
    void setLockWaitMessage(std::function<QString(const QString &holders)> message);

    void attach(const HostSession &session);
    void detach();
    bool isAttached() const;

    void open();
    void close(); // closes the queries on this database first; detaches an adopted session
    bool isConnected() const { return bool(m_connection); }

    // Runs when the database opens a connection of its own (not when attached).
    std::function<void(Database &)> afterConnect;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    Connection &connection(); // opens on demand
    Dialect dialect();

    // The statement as this connection's engine runs it. Kept per text: forms reopen the same
    // statements, and rewriting a long one costs as much as running it on a small result.
    const Translation &translation(const QString &oracleSql);

    // Runs an Oracle statement (or block). Returns the rows of the last SELECT it ran.
    ResultSet execute(const QString &oracleSql, const ParamLookup &params = {});

    // A SELECT whose rows are read as they are needed (Query's fetchOnDemand).
    std::unique_ptr<Cursor> openCursor(const QString &oracleSql, const ParamLookup &params);
    // Reads the rest of every list of this database that still has rows to read: before the
    // connection writes, begins or ends a transaction, or goes, no cursor may be left open on it.
    void finishCursors();

    // Runs `work` as one unit: inside a transaction through a savepoint, otherwise in a transaction
    // of its own. A failure undoes what `work` did and is thrown again.
    void atomically(const std::function<void()> &work);

    // Called back when the current transaction rolls back (cached updates restore their state).
    void onRollback(std::function<void()> undo);

    void closeDataSets();
    QList<Query *> dataSets() const;
    void registerDataSet(Query *query);
    void unregisterDataSet(Query *query);

signals:
    void connectionChanged();

private:
    void finishTransaction(bool committed);
    void applyLockWait();

    QString m_name;
    QStringList m_params;
    std::function<QString(const QString &holders)> m_lockWaitMessage;
    std::unique_ptr<Connection> m_connection;
    QHash<QString, Translation> m_translations; // for m_connection's dialect
    QList<QPointer<Query>> m_dataSets;
    std::vector<std::function<void()>> m_rollbackHooks;
    int m_savepointDepth = 0;
};

} // namespace db
