#pragma once

#include "platform/db/Connection.h"

#include <list>
#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace db::sqlite {

class SqliteConnection final : public Connection
{
public:
    // Opens an existing database file; a missing or damaged file throws db::Error.
    static std::unique_ptr<SqliteConnection> open(const QString &path, const QString &user);
    // Uses a handle that someone else opened and will close.
    static std::unique_ptr<SqliteConnection> adopt(sqlite3 *handle);
    ~SqliteConnection() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    ResultSet execute(const EngineStatement &statement, const QVector<QVariant> &values) override;
    std::unique_ptr<Cursor> openCursor(const EngineStatement &statement,
                                       const QVector<QVariant> &values) override;
    void prepare(const EngineStatement &statement) override;
    void begin() override;
    bool inTransaction() const override;
    bool ownsHandle() const override { return m_owned; }
    void *nativeHandle() const override { return m_db; }

private:
    friend class SqliteCursor;
    SqliteConnection(sqlite3 *db, bool owned);
    sqlite3_stmt *statementFor(const QString &sql);
    // A cursor keeps its statement to itself while it reads, and gives it back to the cache.
    sqlite3_stmt *takeStatement(const QString &sql);
    void returnStatement(const QString &sql, sqlite3_stmt *stmt);
    void cache(const QString &sql, sqlite3_stmt *stmt);
    void run(const QString &sql) override;
    [[noreturn]] void fail(const QString &sql, int code);

    sqlite3 *m_db = nullptr;
    bool m_owned = false;
    // Prepared statements by text, most recently used first; forms reopen the same statements.
    std::list<std::pair<QString, sqlite3_stmt *>> m_cache;
};

// The message for a database file whose schema the engine could not read (code: its result code):
// a damaged or foreign file, or one out of reach, such as a read-only file in a read-only folder,
// where the engine cannot keep its write-ahead log.
QString unreadableFileMessage(const QString &path, int code, const QString &engineMessage);

} // namespace db::sqlite
