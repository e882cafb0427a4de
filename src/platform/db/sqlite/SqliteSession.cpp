#include "platform/db/sqlite/SqliteSession.h"

#include "platform/db/Error.h"
#include "platform/db/Unfreed.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <QFileInfo>
#include <sqlite3.h>
#include <unordered_map>

namespace db::sqlite {

namespace {

// The function through which a connection hands out its session. The session belongs to the
// connection (freed when it closes), not to this copy of the code: a plug-in and its host each
// carry their own copy, and the routines one registers must see what the other's opener wrote
// (the user, the current company).
constexpr const char *kSessionFunction = "ora__session";

void answerSession(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_int64(context, sqlite3_int64(reinterpret_cast<std::intptr_t>(sqlite3_user_data(context))));
}

void deleteSession(void *session)
{
    delete static_cast<Session *>(session);
}

Session *sharedSession(sqlite3 *connection)
{
    sqlite3_stmt *stmt = nullptr;
    Session *found = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT ora__session()", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        found = reinterpret_cast<Session *>(static_cast<std::intptr_t>(sqlite3_column_int64(stmt, 0)));
    sqlite3_finalize(stmt);
    if (found) return found;
    // The connection owns it from here: SQLite destroys it on close, and also when registering fails.
    auto *created = new Session;
    if (sqlite3_create_function_v2(connection, kSessionFunction, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, created,
                                   answerSession, nullptr, nullptr, deleteSession) != SQLITE_OK)
        return nullptr;
    return created;
}

// What this copy has already looked up, so that a routine's call costs a map look-up. An entry
// leaves when its connection closes (the connection destroys the sentinel function that carries it).
struct Cache
{
    std::mutex mutex;
    std::unordered_map<sqlite3 *, Session *> sessions;
};

// Never destroyed: a connection held by a static object closes after the image's statics are gone.
// It holds nothing on the heap once the last connection it knows has closed, so a plug-in's copy
// leaves nothing behind when it is unloaded.
Cache &cache()
{
    static Unfreed<Cache> instance;
    return *instance;
}

// The name of the function whose destruction tells this copy that a connection closed; unique per
// copy of the code. Plain characters, for the same reason as the cache.
struct SentinelName
{
    explicit SentinelName(const Cache &c)
    {
        std::snprintf(text, sizeof text, "ora__session_cache_%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&c)));
    }
    char text[48];
};

struct Sentinel
{
    sqlite3 *connection;
};

void dropCached(void *sentinel)
{
    std::unique_ptr<Sentinel> owned(static_cast<Sentinel *>(sentinel));
    Cache &c = cache();
    std::lock_guard lock(c.mutex);
    c.sessions.erase(owned->connection);
    // Erasing keeps the buckets; the last entry gives them back.
    if (c.sessions.empty()) std::unordered_map<sqlite3 *, Session *>().swap(c.sessions);
}

void noResult(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_null(context);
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
    if (!cached) sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr);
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
    Cache &c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto found = c.sessions.find(connection); found != c.sessions.end()) return *found->second;
    }
    Session *shared = sharedSession(connection);
    if (!shared)
        throw Error(QStringLiteral("Não foi possível preparar a sessão do banco de dados: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(connection))),
                    {}, Error::Kind::Connection);
    // Outside the lock: registering may destroy an earlier sentinel, which takes the lock.
    static const SentinelName sentinelName(c);
    // Owned by the connection as the session is; without it the look-up is simply not cached.
    if (sqlite3_create_function_v2(connection, sentinelName.text, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   new Sentinel{connection}, noResult, nullptr, nullptr,
                                   dropCached) == SQLITE_OK) {
        std::lock_guard lock(c.mutex);
        c.sessions[connection] = shared;
    }
    return *shared;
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

void finalizeRoutineStatements(sqlite3 *connection)
{
    Session &s = session(connection);
    for (auto &entry : s.routineStatements)
        sqlite3_finalize(entry.second);
    s.routineStatements.clear();
}

} // namespace db::sqlite
