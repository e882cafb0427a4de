// Every statement compiled into the library, prepared on every engine this machine can start, so a
// statement an engine rejects fails here and not in front of a user. Statements that forms edit at
// run time are prepared as stored, with their marker comments. A few are pieces the code completes: a
// condition (the text does not begin a statement) is tried after WHERE, and a %N slot, which the code
// fills with a number or a name of its own, is tried with the sample the statement's comment gives for
// it ("%1 = NAME"), or as NULL. The PostgreSQL session's own statements, written for the server, are
// prepared there as they stand.

#include "pg_suite.h"
#include "suite_database.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/Statements.h"

#include <libpq-fe.h>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// An engine and the suite database it serves. Another engine joins the list with the connection
// that opens the same suite database on it.
struct Engine
{
    std::string name;
    // Null where the engine cannot be started on this machine (the reason is in `unavailable`).
    std::function<db::Database *()> database;
    std::function<std::string()> unavailable = [] { return std::string(); };
};

testsupport::PgSuite &pgSuite()
{
    static testsupport::PgSuite suite(5, QStringLiteral("Data_Base_PG"));
    return suite;
}

const std::vector<Engine> &engines()
{
    static const std::vector<Engine> list{
        {"SQLite",
         []() -> db::Database * {
             static testsupport::SuiteDatabase suite;
             return &suite.database();
         }},
        {"PostgreSQL",
         []() -> db::Database * { return pgSuite().available() ? &pgSuite().database() : nullptr; },
         [] { return pgSuite().reason().toStdString(); }},
    };
    return list;
}

// The forms bind dates to their DATA_ parameters. The server types a parameter from its first use,
// so ":data_final + 0.99999" would read as a number unless the type is given, as binding gives it.
bool isDateParameter(const QString &name)
{
    return name.startsWith(QLatin1String("DATA"));
}

bool hasDateParameter(const db::EngineStatement &statement)
{
    return std::any_of(statement.parameters.begin(), statement.parameters.end(), isDateParameter);
}

void prepareWithDates(db::Connection &connection, const db::EngineStatement &statement)
{
    constexpr Oid kTimestamp = 1114;
    std::vector<Oid> types;
    for (const QString &name : statement.parameters)
        types.push_back(isDateParameter(name) ? kTimestamp : 0);
    auto *handle = static_cast<PGconn *>(connection.nativeHandle());
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQprepare(handle, "", statement.sql.toUtf8().constData(), int(types.size()), types.data()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw db::Error(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed(), statement.sql);
}

std::vector<QString> names()
{
    const QStringList all = db::statementNames();
    return {all.begin(), all.end()};
}

class StatementTest : public ::testing::TestWithParam<QString>
{
};

TEST_P(StatementTest, PreparesOnEveryEngine)
{
    const QString name = GetParam();
    QString text = db::statement(name);
    static const QRegularExpression sample(QStringLiteral(R"((%[1-9]) = ([A-Za-z_][A-Za-z0-9_.$#]*))"));
    QStringList samples(10, QStringLiteral("NULL"));
    for (auto m = sample.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        samples[match.captured(1).mid(1).toInt()] = match.captured(2);
    }
    static const QRegularExpression slot(QStringLiteral("%([1-9])"));
    for (auto m = slot.match(text); m.hasMatch(); m = slot.match(text, m.capturedStart() + 1))
        text.replace(m.capturedStart(), m.capturedLength(), samples[m.captured(1).toInt()]);
    static const QRegularExpression statementStart(
        QStringLiteral(
            R"(^\s*(--[^\n]*\n\s*)*(select|insert|update|delete|with|begin|declare|call|set|merge|lock)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!statementStart.match(text).hasMatch()) text = QStringLiteral("select 1 from dual where ") + text;
    for (const Engine &engine : engines()) {
        SCOPED_TRACE(engine.name);
        db::Database *database = engine.database();
        if (!database) {
            if (test::PgTestServer::installed())
                ADD_FAILURE() << engine.name << " could not be started: " << engine.unavailable();
            continue;
        }
        try {
            db::Connection &connection = database->connection();
            const db::Translation translation = db::translate(text, connection.dialect());
            for (const db::EngineStatement &statement : translation.statements) {
                if (connection.dialect() == db::Dialect::PostgreSQL && hasDateParameter(statement))
                    prepareWithDates(connection, statement);
                else
                    connection.prepare(statement);
            }
        } catch (const db::Error &error) {
            ADD_FAILURE() << name.toStdString() << " on " << engine.name << ": "
                          << error.message().toStdString() << "\n"
                          << error.statement().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Library, StatementTest, ::testing::ValuesIn(names()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             QString id = info.param;
                             for (QChar &c : id)
                                 if (!c.isLetterOrNumber()) c = QLatin1Char('_');
                             return id.toStdString();
                         });

// The server's own statements of the PostgreSQL session run as they stand, on the server only.
TEST(ServerStatements, PrepareOnTheServer)
{
    const QStringList names = db::postgres::PgConnection::serverStatementNames();
    EXPECT_FALSE(names.isEmpty());
    db::Database *database = engines().back().database();
    if (!database) {
        if (test::PgTestServer::installed()) ADD_FAILURE() << "PostgreSQL could not be started";
        return;
    }
    auto *handle = static_cast<PGconn *>(database->connection().nativeHandle());
    for (const QString &name : names) {
        const QString text = db::postgres::PgConnection::serverStatement(name);
        std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQprepare(handle, "", text.toUtf8().constData(), 0, nullptr), &PQclear);
        EXPECT_EQ(PQresultStatus(result.get()), PGRES_COMMAND_OK)
            << name.toStdString() << ": " << PQresultErrorMessage(result.get());
    }
}

} // namespace
