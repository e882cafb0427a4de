/*
 * Runs Oracle statements on one named connection, which is adopted from a host or opened on first
 * use from the parameter list. A statement's text goes through the translation cache, its
 * parameters are looked up in the engine's order, and the result goes to the connection. Queries
 * that still have rows to fetch are read to the end before a write or a transaction step. Undo
 * hooks gathered during a transaction are dropped on commit and called on rollback, so cached
 * state follows what the engine stored.
 */
#include "platform/db/Database.h"

#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/Query.h"

#include <QHash>

namespace db {

namespace {
QList<Database *> &registry()
{
    // Built on first use, so a Database constructed during static initialisation finds the list
    // ready.
    static QList<Database *> all;
    return all;
}
} // namespace

Database::Database(const QString &databaseName, QObject *parent) : QObject(parent), m_name(databaseName)
{
    registry().append(this);
}

Database::~Database()
{
    // Leaves the registry before closing, so code reacting to connectionChanged can no longer find
    // this database by name.
    registry().removeAll(this);
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the connection is gone either way.
    }
}

Database *Database::find(const QString &databaseName)
{
    // Of two databases with the same name, the one constructed first is found.
    for (Database *db : registry())
        if (db->m_name.compare(databaseName, Qt::CaseInsensitive) == 0) return db;
    return nullptr;
}

Database &Database::byName(const QString &databaseName)
{
    if (Database *db = find(databaseName)) return *db;
    throw Error(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(databaseName));
}

void Database::setParams(const QStringList &lines)
{
    m_params = lines;
    applyLockWait();
}

int Database::lockTimeoutMs() const
{
    bool ok = false;
    const int milliseconds = param(QStringLiteral("LOCK TIMEOUT")).trimmed().toInt(&ok);
    // "3000" gives 3000; a missing, unreadable, zero or negative value gives the default. The
    // parameter therefore cannot ask for LockWait's unbounded 0.
    return ok && milliseconds > 0 ? milliseconds : kDefaultLockTimeoutMs;
}

void Database::setLockWaitMessage(std::function<QString(const QString &holders)> message)
{
    m_lockWaitMessage = std::move(message);
    applyLockWait();
}

void Database::applyLockWait()
{
    // Without a connection there is nothing to do yet: open and attach call this again once they
    // have one.
    if (m_connection) m_connection->setLockWait({lockTimeoutMs(), m_lockWaitMessage});
}

QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        // Only the first equals sign splits the line, so "SERVER NAME=postgresql:host=a" yields
        // "postgresql:host=a". The name is trimmed but the value is not, and the first matching
        // line wins.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

void Database::attach(const HostSession &session)
{
    // Queries close while their old connection still exists, and that connection goes before the
    // new one is adopted. If adoptConnection throws, the database is left without a connection.
    closeDataSets();
    m_connection.reset();
    m_rollbackHooks.clear();
    m_connection = adoptConnection(session);
    applyLockWait();
    // The kept translations are in the previous engine's dialect.
    m_translations.clear();
    emit connectionChanged();
}

void Database::detach()
{
    if (m_connection && !m_connection->ownsHandle()) {
        // Unlike attach and close, this reads the remaining rows instead of closing the queries,
        // and must do so while the host's session is still there.
        finishCursors();
        m_connection.reset();
        m_rollbackHooks.clear();
        emit connectionChanged();
    }
}

bool Database::isAttached() const
{
    return m_connection && !m_connection->ownsHandle();
}

void Database::open()
{
    if (m_connection) return;
    ConnectionOptions options;
    options.server = param(QStringLiteral("SERVER NAME"));
    options.user = param(QStringLiteral("USER NAME"));
    options.password = param(QStringLiteral("PASSWORD"));
    options.lockTimeoutMs = lockTimeoutMs();
    m_connection = openConnection(options);
    // A session the engine opens anew after losing it is set up as this one was.
    m_connection->setSessionRestored([this] {
        if (afterConnect) afterConnect(*this);
    });
    // Applied before the after-connect steps, so their statements already wait under this bound
    // and message.
    applyLockWait();
    m_translations.clear();
    emit connectionChanged();
    // Runs with m_connection already set; otherwise a step that uses connection() would open
    // another one. When a step throws, the connection is dropped, so the next use opens afresh and
    // repeats all the steps instead of working on a half-prepared session.
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            m_connection.reset();
            emit connectionChanged();
            throw;
        }
    }
}

void Database::close()
{
    closeDataSets(); // their cursors with them
    if (m_connection) {
        // Only a session of our own is rolled back. A transaction open on an adopted one belongs
        // to the host.
        if (m_connection->ownsHandle() && m_connection->inTransaction()) m_connection->rollback();
        m_connection.reset();
        m_rollbackHooks.clear();
        m_savepointDepth = 0;
        emit connectionChanged();
    }
}

// The reference lasts only as long as the current connection: do not keep it across attach, detach
// or close.
Connection &Database::connection()
{
    if (!m_connection) open();
    return *m_connection;
}

Dialect Database::dialect()
{
    return connection().dialect();
}

void Database::startTransaction()
{
    Connection &c = connection();
    if (c.inTransaction()) throw Error(QStringLiteral("Já existe uma transação em andamento."));
    finishCursors();
    // The engine ended the last transaction without a commit of ours: what it wrote is not stored.
    if (!m_rollbackHooks.empty()) finishTransaction(false);
    c.begin();
}

void Database::commit()
{
    Connection &c = connection();
    finishCursors();
    try {
        if (c.inTransaction()) c.commit();
    } catch (...) {
        // A commit that failed stored nothing: the transaction goes (the engine may have ended it
        // already) and the caches it wrote are pending again, so that saving again writes them.
        try {
            if (c.inTransaction()) c.rollback();
        } catch (...) {
        }
        finishTransaction(false);
        // Failures of the rollback are swallowed above, so the caller gets the commit's own error.
        throw;
    }
    finishTransaction(true);
}

void Database::rollback()
{
    Connection &c = connection();
    finishCursors();
    if (c.inTransaction()) c.rollback();
    // Called even if the engine had already ended the transaction, since what it wrote is lost in
    // that case too.
    finishTransaction(false);
}

bool Database::inTransaction() const
{
    return m_connection && m_connection->inTransaction();
}

void Database::finishTransaction(bool committed)
{
    std::vector<std::function<void()>> hooks;
    // The member is emptied before any hook runs, so a hook that comes back to this database finds
    // no old hooks and none is called twice. Hooks run newest first: after A then B, B is undone
    // before A.
    hooks.swap(m_rollbackHooks);
    if (!committed)
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            (*it)();
}

void Database::onRollback(std::function<void()> undo)
{
    // Outside a transaction a statement is stored at once, so there is no rollback to wait for and
    // the hook is dropped.
    if (inTransaction()) m_rollbackHooks.push_back(std::move(undo));
}

void Database::atomically(const std::function<void()> &work)
{
    Connection &c = connection();
    finishCursors();
    // The depth keeps nested names apart: a unit inside "unit_1" gets "unit_2".
    const QString name = QStringLiteral("unit_%1").arg(++m_savepointDepth);
    const bool ownTransaction = !c.inTransaction();
    // Marks where this unit's hooks begin. With 3 registered before and 2 added by the work, a
    // failure calls the fifth and the fourth and leaves the first 3 for the enclosing transaction.
    const size_t hooksBefore = m_rollbackHooks.size();
    // A savepoint outside a transaction starts one on SQLite only; PostgreSQL needs the BEGIN.
    if (ownTransaction) c.begin();
    c.savepoint(name);
    try {
        work();
    } catch (...) {
        --m_savepointDepth;
        try {
            c.rollbackToSavepoint(name);
            // Going back to the savepoint leaves the transaction open, so one begun here has to be
            // ended as well. Errors from this clean-up are swallowed in favour of the one the work
            // threw.
            if (ownTransaction && c.inTransaction()) c.rollback();
        } catch (...) {
        }
        // Undo only what this unit registered; the rest belongs to the enclosing transaction.
        while (m_rollbackHooks.size() > hooksBefore) {
            auto undo = std::move(m_rollbackHooks.back());
            // Removed before it is called, so an undo that throws is not left in the list to run
            // again.
            m_rollbackHooks.pop_back();
            undo();
        }
        throw;
    }
    --m_savepointDepth;
    // Inside an outer transaction the work is not final yet: its hooks stay registered, and a
    // later rollback still calls them.
    c.releaseSavepoint(name);
    if (ownTransaction) commit(); // a failed commit leaves no transaction open
}

// The reference points into the cache, which a later call may refill or clear. Copy the
// translation if other statements can run before its last use, as execute does.
const Translation &Database::translation(const QString &oracleSql)
{
    // Asked before the lookup because connecting on demand clears the cache.
    const Dialect dialect = connection().dialect();
    auto found = m_translations.constFind(oracleSql);
    if (found != m_translations.constEnd()) return *found;
    Translation t = translate(oracleSql, dialect);
    if (m_translations.size() >= 256) // statements built at run time must not pile up
        m_translations.clear();
    return *m_translations.insert(oracleSql, std::move(t));
}

namespace {
QVector<QVariant> valuesFor(const EngineStatement &statement, const QString &oracleSql,
                            const ParamLookup &params)
{
    QVector<QVariant> values;
    values.reserve(statement.parameters.size());
    for (const QString &name : statement.parameters) {
        // A value fixed by the translation wins over the caller's lookup, which is not asked for
        // that name.
        if (const auto fixed = statement.fixedValues.constFind(name); fixed != statement.fixedValues.cend()) {
            values.push_back(*fixed);
            continue;
        }
        // execute may be called without a lookup. Calling an empty std::function would throw
        // std::bad_function_call instead of naming the parameter.
        if (!params) throw Error(QStringLiteral("Parâmetro '%1' sem valor.").arg(name), oracleSql);
        values.push_back(params(name));
    }
    return values;
}
} // namespace

std::unique_ptr<Cursor> Database::openCursor(const QString &oracleSql, const ParamLookup &params)
{
    Connection &c = connection();
    const Translation &translation = this->translation(oracleSql);
    if (translation.statements.size() != 1 ||
        translation.statements.front().kind != EngineStatement::Kind::Select)
        throw Error(QStringLiteral("A consulta não retorna registros."), oracleSql);
    // Copied because the lookup is the caller's code and could use this database, displacing the
    // cache entry.
    const EngineStatement statement = translation.statements.front();
    return c.openCursor(statement, db::valuesFor(statement, oracleSql, params));
}

void Database::finishCursors()
{
    // Works on a copy, so queries that register or unregister meanwhile do not disturb the loop. A
    // query deleted in the meantime reads as null and is skipped.
    const auto sets = m_dataSets;
    for (const QPointer<Query> &query : sets)
        if (query && query->canFetchMore()) query->fetchAll();
}

ResultSet Database::execute(const QString &oracleSql, const ParamLookup &params)
{
    Connection &c = connection();
    const Translation translation = this->translation(oracleSql);
    // A text made only of SELECTs leaves open lists alone; a single statement of another kind has
    // them all read first.
    for (const EngineStatement &statement : translation.statements)
        if (statement.kind != EngineStatement::Kind::Select) {
            finishCursors(); // see finishCursors
            break;
        }
    auto valuesFor = [&](const EngineStatement &statement) {
        return db::valuesFor(statement, oracleSql, params);
    };
    if (!translation.block || translation.statements.size() <= 1) {
        ResultSet last;
        for (const EngineStatement &statement : translation.statements) {
            switch (statement.kind) {
            case EngineStatement::Kind::Commit:
                // Goes through this class and not straight to the engine, so that open cursors are
                // finished and the hooks are settled.
                commit();
                break;
            case EngineStatement::Kind::Rollback:
                rollback();
                break;
            default:
                last = c.execute(statement, valuesFor(statement));
            }
        }
        return last;
    }
    // A block is atomic, as Oracle runs it: a failing statement undoes the block's earlier ones.
    ResultSet last;
    // The block is cut at each COMMIT or ROLLBACK, which cannot run inside a unit because it would
    // end the transaction holding the savepoint. For A, B, COMMIT, C the first unit is A and B,
    // then comes the commit, then C as a unit of its own.
    int from = 0;
    while (from < translation.statements.size()) {
        int to = from;
        while (to < translation.statements.size() &&
               translation.statements[to].kind != EngineStatement::Kind::Commit &&
               translation.statements[to].kind != EngineStatement::Kind::Rollback)
            ++to;
        if (to > from) {
            atomically([&] {
                for (int i = from; i < to; ++i)
                    last = c.execute(translation.statements[i], valuesFor(translation.statements[i]));
            });
        }
        if (to < translation.statements.size()) {
            if (translation.statements[to].kind == EngineStatement::Kind::Commit)
                commit();
            else
                rollback();
        }
        // Steps over the COMMIT or ROLLBACK just run; after the last unit it passes the end and
        // stops the loop.
        from = to + 1;
    }
    return last;
}

void Database::closeDataSets()
{
    // Copied for the same reason as in finishCursors: closing may change the list.
    const auto sets = m_dataSets;
    for (const QPointer<Query> &query : sets)
        if (query) query->close();
}

QList<Query *> Database::dataSets() const
{
    QList<Query *> result;
    for (const QPointer<Query> &query : m_dataSets)
        if (query) result.append(query.data());
    return result;
}

void Database::registerDataSet(Query *query)
{
    // Registering again is harmless: a query is listed once.
    if (!m_dataSets.contains(query)) m_dataSets.append(query);
}

void Database::unregisterDataSet(Query *query)
{
    m_dataSets.removeAll(query);
}

} // namespace db
