/*
 * Builds the suite's schemas and demo on the test's own server, then opens the shared session. The
 * first step that fails stops the construction and leaves its reason, so a caller must check
 * available() before it calls database().
 */
#include "pg_suite.h"

#include "platform/db/Error.h"
#include "suitedb/PgSuiteDb.h"

namespace testsupport {

PgSuite::PgSuite(int orders, const QString &databaseName, const QString &user)
{
    if (!m_server.available()) {
        m_reason = m_server.reason();
        return;
    }
    if (!m_server.createDatabase(QStringLiteral("suite"))) {
        m_reason = QStringLiteral("createdb failed: ") + m_server.output();
        return;
    }
    try {
        suitedb::pg::create(conninfo(), suitedb::DemoOptions{orders, 3}, false);
        m_database = openSession(databaseName, user);
    } catch (const db::Error &e) {
        m_reason = QStringLiteral("the suite could not be built on the server: ") + e.message();
        // available() looks only at this pointer, so it must be null whenever a reason was set.
        m_database.reset();
    }
}

QString PgSuite::conninfo() const
{
    return m_server.conninfo(QStringLiteral("suite"));
}

std::unique_ptr<db::Database> PgSuite::openSession(const QString &databaseName, const QString &user) const
{
    auto database = std::make_unique<db::Database>(databaseName);
    database->setParams({QStringLiteral("SERVER NAME=") + serverName(), QStringLiteral("USER NAME=") + user});
    database->open();
    return database;
}

} // namespace testsupport
