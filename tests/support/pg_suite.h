#pragma once

#include "PgTestServer.h"

#include "platform/db/Database.h"

#include <memory>
#include <QString>

namespace testsupport {

// The suite database on a PostgreSQL server of the test's own: the schemas, routines and a small demo
// (orders, seed) built by suitedb's server path, and a shared database of the given name opened on it.
// available() is false, with a reason, where no server could be started or the suite not built.
class PgSuite
{
public:
    explicit PgSuite(int orders = 20, const QString &databaseName = QStringLiteral("Data_Base"),
                     const QString &user = QStringLiteral("DEMO"));

    bool available() const { return m_database != nullptr; }
    const QString &reason() const { return m_reason; }
    // The libpq connection string of the suite database, and the name the host and the layer take.
    QString conninfo() const;
    QString serverName() const { return QStringLiteral("postgresql:") + conninfo(); }
    db::Database &database() { return *m_database; }
    // Another session on the same suite (a second workstation), under its own database name.
    std::unique_ptr<db::Database> openSession(const QString &databaseName,
                                              const QString &user = QStringLiteral("DEMO")) const;
    test::PgTestServer &server() { return m_server; }

private:
    test::PgTestServer m_server;
    QString m_reason;
    std::unique_ptr<db::Database> m_database;
};

} // namespace testsupport
