#pragma once

#include "platform/db/Database.h"

#include <memory>
#include <QString>
#include <QTemporaryDir>

struct sqlite3;

namespace testsupport {

// A small suite database for one test: a fresh file in a temporary folder with the suite's schema
// and routines, the rows the test gives (a script of statements in the engine's own SQL), and the
// shared database "Data_Base" opened on it as `user`. A failure to build it throws
// std::runtime_error with the engine's message.
class SuiteDatabase
{
public:
    explicit SuiteDatabase(const char *rows = nullptr, const QString &user = QStringLiteral("DEMO"));

    const QString &path() const { return m_path; }
    db::Database &database() { return *m_database; }

    // Runs a script of statements in the engine's own SQL on the file, outside the shared database.
    void exec(const char *script);

    // Oracle rejects a double-quoted name that names no column; the embedded engine by default reads
    // it as a text literal. Tests of rejected statements turn that leniency off.
    void rejectUnknownQuotedNames();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Database> m_database;
};

} // namespace testsupport
