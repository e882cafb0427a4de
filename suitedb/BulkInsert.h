#pragma once

#include "platform/db/Error.h"

#include <QString>
#include <sqlite3.h>

namespace suitedb {

// One prepared statement of a bulk load, bound value by value in parameter order:
//   insert.i(code).t(name).date(day).run();
// Texts are bound without a copy: they must live until run().
class BulkInsert
{
public:
    BulkInsert(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromUtf8(sql));
    }
    ~BulkInsert() { sqlite3_finalize(m_stmt); }
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    BulkInsert &i(sqlite3_int64 value)
    {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    BulkInsert &d(double value)
    {
        sqlite3_bind_double(m_stmt, ++m_index, value);
        return *this;
    }
    // NULL for a null pointer: Oracle has no empty strings.
    BulkInsert &t(const char *value, int length = -1)
    {
        if (value && length != 0 && *value)
            sqlite3_bind_text(m_stmt, ++m_index, value, length, SQLITE_STATIC);
        else
            sqlite3_bind_null(m_stmt, ++m_index);
        return *this;
    }
    BulkInsert &blob(const void *data, int size)
    {
        if (data)
            sqlite3_bind_blob(m_stmt, ++m_index, data, size, SQLITE_STATIC);
        else
            sqlite3_bind_null(m_stmt, ++m_index);
        return *this;
    }
    BulkInsert &null()
    {
        sqlite3_bind_null(m_stmt, ++m_index);
        return *this;
    }
    // A key or a code; 0 or less is none.
    BulkInsert &key(sqlite3_int64 value) { return value > 0 ? i(value) : null(); }
    // A day count; 0 or less is no date.
    BulkInsert &date(double day) { return day > 0 ? d(day) : null(); }

    void run()
    {
        m_index = 0;
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_reset(m_stmt);
            throw db::Error(message, QString::fromUtf8(sqlite3_sql(m_stmt)));
        }
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_index = 0;
};

} // namespace suitedb
