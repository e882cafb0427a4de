#include "PgTestServer.h"
#include "platform/db/Error.h"
#include "platform/db/postgres/PgConnection.h"
#include "suitedb/PgSuiteDb.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using db::EngineStatement;
using db::postgres::PgConnection;

EngineStatement statement(const QString &sql, const QStringList &parameters = {})
{
    EngineStatement s;
    s.sql = sql;
    s.parameters = parameters;
    return s;
}

class PgConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new test::PgTestServer;
        if (server->available()) {
            server->createDatabase(QStringLiteral("suite"));
            suitedb::pg::create(server->conninfo(QStringLiteral("suite")), suitedb::DemoOptions{20, 3},
                                false);
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->available()) GTEST_SKIP() << server->reason().toStdString();
        connection = PgConnection::open(server->conninfo(QStringLiteral("suite")), QStringLiteral(" demo "));
        connection->execute(
            statement(QStringLiteral("CREATE TEMP TABLE t (ID numeric PRIMARY KEY, NOME varchar(20), "
                                     "D timestamp(0), B bytea)")),
            {});
    }

    static inline test::PgTestServer *server = nullptr;
    std::unique_ptr<PgConnection> connection;
};

TEST_F(PgConnectionTest, ValuesTravelWithTheirTypesAndOracleNames)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(23, 59, 59));
    const QByteArray bytes("\x00\x01\xff", 3);
    connection->execute(
        statement(QStringLiteral("INSERT INTO t VALUES ($1, $2, $3, $4)"),
                  {QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("D"), QStringLiteral("B")}),
        {1.5, QStringLiteral("Ação"), when, bytes});
    connection->execute(statement(QStringLiteral("INSERT INTO t VALUES ($1, $2, NULL, NULL)"),
                                  {QStringLiteral("ID"), QStringLiteral("NOME")}),
                        {2, QString()});
    const db::ResultSet set = connection->execute(
        statement(QStringLiteral(
            "SELECT ID, NOME, D, B, D + 1 AS \"Amanhã\", compat.ora_user() FROM t ORDER BY ID")),
        {});
    ASSERT_EQ(set.rows.size(), 2);
    QStringList names;
    for (const auto &column : set.columns)
        names << column.name;
    EXPECT_EQ(names, (QStringList{"ID", "NOME", "D", "B", "Amanhã", "USER"}));
    EXPECT_EQ(set.columns[1].type, db::ColumnType::String);
    EXPECT_EQ(set.columns[1].size, 20);
    EXPECT_EQ(set.columns[2].type, db::ColumnType::DateTime);
    EXPECT_EQ(set.rows[0][0].toDouble(), 1.5);
    EXPECT_EQ(set.rows[0][1].toString(), QStringLiteral("Ação"));
    EXPECT_EQ(set.rows[0][2].toDateTime(), when);
    EXPECT_EQ(set.rows[0][3].toByteArray(), bytes);
    EXPECT_EQ(set.rows[0][4].toDateTime(), when.addDays(1));
    EXPECT_EQ(set.rows[0][5].toString(), QStringLiteral("DEMO"));
    // Oracle has no empty strings: '' was stored as NULL.
    EXPECT_TRUE(set.rows[1][1].isNull());
}

TEST_F(PgConnectionTest, ErrorsComeByKindWithTheStatement)
{
    connection->execute(statement(QStringLiteral("INSERT INTO t (ID) VALUES (1)")), {});
    struct Case
    {
        const char *sql;
        db::Error::Kind kind;
    } cases[] = {
        {"INSERT INTO t (ID) VALUES (1)", db::Error::Kind::Constraint},
        {"SELEC 1", db::Error::Kind::Syntax},
        {"SELECT nada FROM t", db::Error::Kind::Syntax},
        {"SELECT 'x'::numeric", db::Error::Kind::Conversion},
    };
    for (const Case &c : cases) {
        try {
            connection->execute(statement(QString::fromUtf8(c.sql)), {});
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const db::Error &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.sql << ": " << error.message().toStdString();
            EXPECT_EQ(error.statement(), QString::fromUtf8(c.sql));
        }
    }
}

TEST_F(PgConnectionTest, SavepointsAndTransactions)
{
    connection->begin();
    EXPECT_TRUE(connection->inTransaction());
    connection->execute(statement(QStringLiteral("INSERT INTO t (ID) VALUES (1)")), {});
    connection->savepoint(QStringLiteral("sp"));
    connection->execute(statement(QStringLiteral("INSERT INTO t (ID) VALUES (2)")), {});
    connection->rollbackToSavepoint(QStringLiteral("sp"));
    connection->commit();
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(connection->execute(statement(QStringLiteral("SELECT COUNT(*) FROM t")), {}).rows[0][0].toInt(),
              1);
    const quint64 before = db::statementCount();
    connection->execute(statement(QStringLiteral("SELECT 1")), {});
    EXPECT_EQ(db::statementCount(), before + 1);
}

TEST_F(PgConnectionTest, PrepareRejectsWhatTheServerRejects)
{
    connection->prepare(statement(QStringLiteral("SELECT $1 FROM dual"), {QStringLiteral("X")}));
    EXPECT_THROW(connection->prepare(statement(QStringLiteral("SELECT * FROM kelvo_fro.nao_existe"))),
                 db::Error);
}

TEST_F(PgConnectionTest, ALostConnectionIsReportedNotFatal)
{
    const QString pid =
        connection->execute(statement(QStringLiteral("SELECT pg_backend_pid()")), {}).rows[0][0].toString();
    auto other = PgConnection::open(server->conninfo(QStringLiteral("suite")), QStringLiteral("DEMO"));
    other->execute(statement(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)), {});
    try {
        connection->execute(statement(QStringLiteral("SELECT 1")), {});
        ADD_FAILURE() << "a killed session answered";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.kind(), db::Error::Kind::Connection);
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("A conexão com o servidor de banco de dados foi perdida")))
            << error.message().toStdString();
    }
}

} // namespace
