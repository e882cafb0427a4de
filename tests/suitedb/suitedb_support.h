/*
 * Gives the SQLite tests an open database with the suite's routines registered and one-call access
 * to SQL. rows() does the work: it prepares a statement, binds its parameters, steps through it
 * and converts each column with valueOf(); scalar(), countOf() and failureOf() are thin layers
 * over it. A failed prepare or step arrives as db::Error, so tests need not look at sqlite3 result
 * codes.
 */
#pragma once

#include "platform/db/Error.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"
#include "suitedb/SuiteDb.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <sqlite3.h>

namespace suitedb::test {

inline Handle openMemory()
{
    sqlite3 *raw = nullptr;
    sqlite3_open(":memory:", &raw);
    Handle db(raw);
    registerRoutines(db.get());
    return db;
}

inline Handle openFile(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Handle db(raw);
    registerRoutines(db.get());
    return db;
}

// Goes by the storage class of the value in this row, not by the column's declaration, so one
// column may give different QVariant types from row to row.
inline QVariant valueOf(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB:
        // The explicit length keeps zero bytes inside a blob.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    }
}

// Runs a statement with its parameters bound as the database layer binds them (texts as text,
// numbers as numbers) and returns every row. Throws db::Error with the engine's message.
inline QVector<QVector<QVariant>> rows(sqlite3 *db, const QString &sql, const QVariantList &parameters = {})
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        throw db::Error(message, sql);
    }
    // SQLite numbers parameters from 1 and the list from 0: parameters[0] is bound to ?1.
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &p = parameters[i];
        if (p.isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (p.typeId() == QMetaType::QString) {
            const QByteArray text = p.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is gone at the end of this
            // branch, before the first step.
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (p.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, p.toDouble());
        } else {
            sqlite3_bind_int64(stmt, i + 1, p.toLongLong());
        }
    }
    QVector<QVector<QVariant>> result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<QVariant> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row << valueOf(stmt, c);
        result << row;
    }
    // Copied before the finalize, since the engine's message belongs to the connection and later
    // calls may replace it.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw db::Error(message, sql);
    return result;
}

inline QVariant scalar(sqlite3 *db, const QString &sql, const QVariantList &parameters = {})
{
    const auto result = rows(db, sql, parameters);
    // No row at all reads like SQL NULL, an invalid QVariant, which countOf() turns into 0.
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

inline qint64 countOf(sqlite3 *db, const QString &sql)
{
    return scalar(db, sql).toLongLong();
}

// The error text of a statement that must fail.
inline QString failureOf(sqlite3 *db, const QString &sql, const QVariantList &parameters = {})
{
    try {
        rows(db, sql, parameters);
    } catch (const db::Error &error) {
        return error.message();
    }
    // Marks the test as failed without stopping it; the caller goes on with an empty message.
    ADD_FAILURE() << "statement did not fail: " << sql.toStdString();
    return {};
}

} // namespace suitedb::test
