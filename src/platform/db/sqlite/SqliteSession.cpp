#include "platform/db/sqlite/SqliteSession.h"

#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace db::sqlite {

namespace {

// Sessions live on the heap so that a reference stays valid while other connections come and go.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<sqlite3 *, std::unique_ptr<Session>> sessions;
    std::vector<ConnectionInitializer> initializers;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

Session::~Session()
{
    for (const auto &entry : routineStatements)
        sqlite3_finalize(entry.second);
}

RoutineStatement::RoutineStatement(sqlite3 *connection, const char *sql)
{
    sqlite3_stmt *&cached = session(connection).routineStatements[sql];
    if (!cached)
        sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr);
    if (cached && !sqlite3_stmt_busy(cached)) {
        m_statement = cached;
        return;
    }
    m_owned = true;
    sqlite3_prepare_v2(connection, sql, -1, &m_statement, nullptr);
}

RoutineStatement::~RoutineStatement()
{
    if (m_owned) {
        sqlite3_finalize(m_statement);
    } else if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

Session &session(sqlite3 *connection)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    std::unique_ptr<Session> &slot = r.sessions[connection];
    if (!slot) slot = std::make_unique<Session>();
    return *slot;
}

void forgetSession(sqlite3 *connection)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.sessions.erase(connection);
}

void configureConnection(sqlite3 *connection)
{
    // SQLite's own default (2 MB) is small beside a suite database of hundreds of MB: a list and
    // its lookups would read the same pages from the file again on every refresh. An eighth of
    // the file, between 8 and 64 MB.
    const char *file = sqlite3_db_filename(connection, "main");
    const qint64 bytes = file && *file ? QFileInfo(QString::fromUtf8(file)).size() : 0;
    const qint64 kib = std::clamp<qint64>(bytes / 8 / 1024, 8 * 1024, 64 * 1024);
    const QByteArray pragma = "PRAGMA cache_size = -" + QByteArray::number(kib);
    sqlite3_exec(connection, pragma.constData(), nullptr, nullptr, nullptr);
}

void addConnectionInitializer(ConnectionInitializer initializer)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (initializer &&
        std::find(r.initializers.begin(), r.initializers.end(), initializer) == r.initializers.end())
        r.initializers.push_back(initializer);
}

void runConnectionInitializers(sqlite3 *connection)
{
    std::vector<ConnectionInitializer> initializers;
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        initializers = r.initializers;
    }
    // Outside the lock: an initializer may well ask for the session.
    for (ConnectionInitializer initializer : initializers)
        initializer(connection);
}

} // namespace db::sqlite
