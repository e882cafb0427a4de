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
    void *nativeHandle() const override { return m_db; }

    // A prepared statement and what was read of its result columns, which a list reopened many
    // times would otherwise name and type again at every open.
    struct Prepared
    {
        QString sql;
        sqlite3_stmt *stmt = nullptr;
        QVector<ResultColumn> columns; // names and declared types, before the bridge's hints
        int reprepared = -1;           // the engine's count of recompilations when they were read
    };

private:
    friend class SqliteCursor;
    SqliteConnection(sqlite3 *db, bool owned);
    Prepared *statementFor(const QString &sql); // null for a text of comments only
    // A cursor keeps its statement to itself while it reads, and gives it back to the cache.
    Prepared takeStatement(const QString &sql);
    void returnStatement(Prepared &&prepared);
    void cache(Prepared &&prepared);
    void run(const QString &sql) override;
    [[noreturn]] void fail(const QString &sql, int code);
    [[noreturn]] void fail(const QString &sql, int code, const QString &message);
    void lockWaitChanged() override;

    sqlite3 *m_db = nullptr;
    // Prepared statements by text, most recently used first; forms reopen the same statements.
    std::list<Prepared> m_cache;
};

// The message for a database file whose schema the engine could not read (code: its result code):
// a damaged or foreign file, or one out of reach, such as a read-only file in a read-only folder,
// where the engine cannot keep its write-ahead log.
QString unreadableFileMessage(const QString &path, int code, const QString &engineMessage);

} // namespace db::sqlite
