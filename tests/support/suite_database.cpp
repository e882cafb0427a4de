/*
 * Creates the database file through a short-lived SQLite handle, adds the test's rows, then
 * installs the routines and prepares the shared database on the same file. Later scripts run on
 * handles of their own, closed before exec returns.
 */
#include "suite_database.h"

#include "suitedb/Routines.h"
#include "suitedb/Schema.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

void check(int rc, sqlite3 *raw, const char *what)
{
    if (rc == SQLITE_OK) return;
    // Copied before the close, because sqlite3_errmsg reads its text from the handle, which a
    // failed sqlite3_open usually still gives back.
    const std::string message = std::string(what) + ": " + (raw ? sqlite3_errmsg(raw) : "no handle");
    sqlite3_close(raw);
    throw std::runtime_error(message);
}

} // namespace

SuiteDatabase::SuiteDatabase(const char *rows, const QString &user)
{
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("suite.db"));
    sqlite3 *raw = nullptr;
    check(sqlite3_open(m_path.toUtf8().constData(), &raw), raw, "cannot create the suite database");
    suitedb::createSchema(raw);
    sqlite3_close(raw);
    if (rows) exec(rows);
    suitedb::installRoutines();
    m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    m_database->setParams({QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=") + user});
}

void SuiteDatabase::exec(const char *script)
{
    sqlite3 *raw = nullptr;
    check(sqlite3_open(m_path.toUtf8().constData(), &raw), raw, "cannot open the suite database");
    // Functions in SQLite are registered per connection, so this new handle needs its own.
    suitedb::registerRoutines(raw);
    char *error = nullptr;
    if (sqlite3_exec(raw, script, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("cannot fill the suite database: ") + (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(raw);
        throw std::runtime_error(message);
    }
    sqlite3_close(raw);
}

void SuiteDatabase::rejectUnknownQuotedNames()
{
    auto *handle = static_cast<sqlite3 *>(m_database->connection().nativeHandle());
    // The setting belongs to this one connection: handles opened by exec keep the default.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace testsupport
