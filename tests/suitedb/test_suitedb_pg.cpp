/*
 * Checks the PostgreSQL build of the suite, first as plain text conversion of the schema script
 * and then against a real server. The server-backed tests share a fixture that builds one demo
 * database for all of them and skips them when no server is available. Each opens its own Session
 * connections and compares single values read as text; a second Session shows what another
 * connection sees. Tests that force or upgrade a suite do so in databases of their own, because
 * the shared one has to keep its rows for the tests that follow.
 */
#include "PgTestServer.h"
#include "platform/db/DayCount.h"
#include "suitedb/PgSuiteDb.h"
#include "suitedb_support.h"

#include <libpq-fe.h>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using suitedb::DemoOptions;

// One libpq session with the search path the library's sessions use.
class Session
{
public:
    explicit Session(const QString &conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor. After a failed connect, the calls that follow report
        // their own errors.
        EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
        value(
            QStringLiteral("SELECT set_config('search_path', 'compat, oracle, pg_catalog, public', false)"));
    }
    ~Session() { PQfinish(m_conn); }

    // First column of the first row, as text ("" for NULL); an error fails the test and gives "ERROR".
    QString value(const QString &sql)
    {
        PGresult *result = PQexec(m_conn, sql.toUtf8().constData());
        QString text;
        const ExecStatusType status = PQresultStatus(result);
        // A SELECT ends in PGRES_TUPLES_OK, while an INSERT, DELETE or DROP without returned rows
        // ends in PGRES_COMMAND_OK. Both count as success, so one method serves queries and
        // commands.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(result);
            // Handing back a marker instead of stopping lets the caller's comparison run on. Read
            // through toLongLong() the marker becomes 0.
            text = QStringLiteral("ERROR");
        } else if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) {
            // The text belongs to the result, so it is copied into a QString before PQclear frees
            // it.
            text = QString::fromUtf8(PQgetvalue(result, 0, 0));
        }
        PQclear(result);
        return text;
    }

private:
    // Owned by the session and closed in its destructor. Tests use this by ending a scope to end a
    // connection.
    PGconn *m_conn;
};

class PgSuiteDbTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the fixture. All its tests therefore see the same
    // "suite" database, and what one of them commits is still there for the next.
    static void SetUpTestSuite()
    {
        server = new test::PgTestServer;
        if (server->available()) {
            server->createDatabase(QStringLiteral("suite"));
            created = suitedb::pg::create(server->conninfo(QStringLiteral("suite")), kDemo, false);
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the bodies can use the server
        // without asking again whether it is there. The reason given by the server appears in the
        // test output.
        if (!server->available()) GTEST_SKIP() << server->reason().toStdString();
    }
    static QString conninfo() { return server->conninfo(QStringLiteral("suite")); }

    // The first number is how many orders are generated. The same pair goes to both engines, since
    // their contents can be compared only if they were generated from the same options.
    static constexpr DemoOptions kDemo{300, 7};
    static inline test::PgTestServer *server = nullptr;
    // What create() reported about the shared database, kept so that a test can hold it against
    // the rows really stored.
    static inline suitedb::DemoSummary created;
};

TEST(PgSchemaConversion, TablesFollowWhatTheyReferenceAndTypesAreConverted)
{
    // The child table stands before the parent it references, and a comment contains a semicolon,
    // so neither script order nor a plain split at semicolons would give a usable result.
    const QString ddl =
        QStringLiteral("-- a comment; with a semicolon\n"
                       "CREATE TABLE IF NOT EXISTS kelvo_fro__filho (ID NUMBER NOT NULL PRIMARY KEY,\n"
                       "  PAI NUMBER REFERENCES kelvo_fis__pai(ID), NOME VARCHAR2(10) COLLATE NOCASE, D "
                       "DATE, B BLOB) WITHOUT ROWID;\n"
                       "CREATE VIEW IF NOT EXISTS kelvo_rh__v AS SELECT ID FROM kelvo_fro__filho;\n"
                       "CREATE TABLE IF NOT EXISTS kelvo_fis__pai (ID NUMBER NOT NULL PRIMARY KEY);\n"
                       "CREATE TABLE IF NOT EXISTS ora__roles (ROLE_NAME VARCHAR2(30));\n"
                       "INSERT OR IGNORE INTO ora__sequences(name) VALUES ('x');\n");
    const QStringList statements = suitedb::pg::convertSchema(ddl);
    // Three of the script's statements survive: the two kelvo tables and the view. The ora__ table
    // and the INSERT are left out. This is an ASSERT because the lines below index into the list.
    ASSERT_EQ(statements.size(), 3);
    EXPECT_TRUE(statements[0].startsWith(QLatin1String("CREATE TABLE IF NOT EXISTS kelvo_fis.pai")));
    // NUMBER becomes numeric, VARCHAR2(10) varchar(10), DATE timestamp(0) and BLOB bytea. COLLATE
    // NOCASE and WITHOUT ROWID, which belong to SQLite, disappear, and the double underscore turns
    // into the dot between schema and table, also inside REFERENCES.
    EXPECT_EQ(statements[1],
              QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS kelvo_fro.filho (ID numeric NOT NULL PRIMARY KEY,\n"
                  "  PAI numeric REFERENCES kelvo_fis.pai(ID), NOME varchar(10), D timestamp(0), B bytea)"));
    // PostgreSQL has no CREATE VIEW IF NOT EXISTS, so OR REPLACE takes its place and the statement
    // can still be run twice.
    EXPECT_EQ(statements[2],
              QStringLiteral("CREATE OR REPLACE VIEW kelvo_rh.v AS SELECT ID FROM kelvo_fro.filho"));

    // The index name keeps its double underscore while the table name is split. PostgreSQL puts an
    // index in the schema of its table and accepts no schema in front of the new name.
    EXPECT_EQ(suitedb::pg::convertIndexes(QStringLiteral("CREATE INDEX IF NOT EXISTS kelvo_fro__filho_pai ON "
                                                         "kelvo_fro__filho(PAI) WHERE PAI IS NOT NULL;")),
              QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS kelvo_fro__filho_pai ON "
                                         "kelvo_fro.filho(PAI) WHERE PAI IS NOT NULL")});
}

TEST_F(PgSuiteDbTest, HoldsTheSameDemoAsTheEmbeddedEngineForASeed)
{
    // Declared before the handle opened on the file inside it. Locals are destroyed in reverse
    // order, so the handle goes before the folder is removed.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("demo.db"));
    suitedb::create(file, kDemo, false);
    const suitedb::Handle embedded = suitedb::open(file);
    Session session(conninfo());
    for (const char *table :
         {"kelvo_fro.ordem_servico", "kelvo_fro.item_ordem_servico", "kelvo_fro.portaria",
          "kelvo_fro.equipamento", "kelvo_fro.pneu_equipamento", "kelvo_mat.item_requisicao"}) {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table));
        // The dot between schema and table is the only one in the query, so kelvo_fro.portaria
        // becomes kelvo_fro__portaria and nothing else changes.
        const QString flat = QString(count).replace(QLatin1Char('.'), QLatin1String("__"));
        EXPECT_EQ(session.value(count).toLongLong(),
                  suitedb::test::rows(embedded.get(), flat).at(0).at(0).toLongLong())
            << table;
    }
    EXPECT_EQ(session.value(QStringLiteral("SELECT COUNT(*) FROM kelvo_fro.ordem_servico")).toLongLong(),
              created.orders);
    // Dates arrive as the same wall-clock times.
    const QString opened = QStringLiteral("SELECT %1 FROM %2 WHERE SEQUENCIAL_ORDEM_SERVICO = 5");
    // One engine holds a timestamp and the other a day count, so both are brought to the same
    // text, down to the second, before they are compared.
    EXPECT_EQ(session.value(opened.arg(QStringLiteral("to_char(DATA_ABERTURA, 'DD/MM/YYYY HH24:MI:SS')"),
                                       QStringLiteral("kelvo_fro.ordem_servico"))),
              db::fromDayCount(
                  suitedb::test::rows(embedded.get(), opened.arg(QStringLiteral("DATA_ABERTURA"),
                                                                 QStringLiteral("kelvo_fro__ordem_servico")))
                      .at(0)
                      .at(0)
                      .toDouble())
                  .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // The next requested-service key follows the highest one stored.
    EXPECT_GT(
        session.value(QStringLiteral("SELECT nextval('kelvo_fro.sq_item_ordem_servico')")).toLongLong(),
        session.value(QStringLiteral("SELECT MAX(ID_ITEM_ORDEM_SERVICO) FROM kelvo_fro.item_ordem_servico"))
            .toLongLong());
}

TEST_F(PgSuiteDbTest, OracleArithmeticAndRoutines)
{
    Session session(conninfo());
    // Numbers added to a timestamp are days: 0.99999 of a day is 86399.136 seconds, which leads
    // from 10:00:00 to 09:59:59 on the next day. Likewise 1.5 days are 36 hours. The coalesce case
    // is needed because value() gives "" for NULL as well as for an empty text, so only a
    // substitute such as 'nulo' proves that joining two NULLs gives NULL.
    struct Case
    {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"to_char(timestamp '2026-03-01 10:00:00' + 0.99999, 'DD/MM/YYYY HH24:MI:SS')",
         "02/03/2026 09:59:59"},
        {"to_char(timestamp '2026-03-01 10:00:00' - 1, 'DD/MM/YYYY')", "28/02/2026"},
        {"to_char(2 + timestamp '2026-03-01 00:00:00', 'DD/MM/YYYY')", "03/03/2026"},
        {"(timestamp '2026-01-02 00:00' - timestamp '2026-01-01 12:00')::text", "0.50000000000000000000"},
        {"'(' || to_char(7, '09') || ')'", "( 07)"},
        {"compat.ora_concat('a', NULL, 'b')", "ab"},
        {"coalesce(compat.ora_concat(NULL, NULL), 'nulo')", "nulo"},
        {"nvl(NULL::text, 'x')", "x"},
        {"decode(NULL::int, NULL::int, 'igual', 'diferente')", "igual"},
        {"kelvo.converte_numero_em_horas(1.5)", "036:00:00"},
        {"kelvo.converte_numero_em_horas(-0.25)", "-006:00:00"},
        {"kelvo.retira_espacos_enter(E'  a \\n\\t b  ')", "a b"},
        {"kelvo.pkg_kelvo__get_empresa()::text", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(session.value(QStringLiteral("SELECT ") + QLatin1String(c.expression)),
                  QString::fromUtf8(c.expected))
            << c.expression;
    // Has to come after the table of cases, whose last entry expects the company 1 that a session
    // starts with.
    session.value(QStringLiteral("SELECT kelvo.pkg_kelvo__set_empresa(3)"));
    EXPECT_EQ(session.value(QStringLiteral("SELECT kelvo.pkg_kelvo__get_empresa()")), QStringLiteral("3"));
    // The company is the session's own.
    Session other(conninfo());
    EXPECT_EQ(other.value(QStringLiteral("SELECT kelvo.pkg_kelvo__get_empresa()")), QStringLiteral("1"));
}

TEST_F(PgSuiteDbTest, ScratchRowsBelongToTheirSession)
{
    Session first(conninfo());
    Session second(conninfo());
    first.value(QStringLiteral("INSERT INTO kelvo.clausula_in (CHAVE, NUMERO) VALUES (1, 10)"));
    first.value(
        QStringLiteral("INSERT INTO kelvo.kelvo_session (NAME, C_VALUE) VALUES ('*BDE*USER NAME', 'DEMO')"));
    // Uses the same CHAVE as the first session on purpose: only the session can tell the two rows
    // apart.
    second.value(QStringLiteral("INSERT INTO kelvo.clausula_in (CHAVE, NUMERO) VALUES (1, 20)"));
    EXPECT_EQ(first.value(QStringLiteral("SELECT string_agg(NUMERO::text, ',') FROM kelvo.clausula_in")),
              QStringLiteral("10"));
    EXPECT_EQ(second.value(QStringLiteral("SELECT COUNT(*) FROM kelvo.kelvo_session")), QStringLiteral("0"));
    // A delete touches only the session's rows.
    second.value(QStringLiteral("DELETE FROM kelvo.clausula_in WHERE CHAVE = 1"));
    EXPECT_EQ(first.value(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in WHERE CHAVE = 1")),
              QStringLiteral("1"));
    {
        Session gone(conninfo());
        gone.value(QStringLiteral("INSERT INTO kelvo.clausula_in (CHAVE, NUMERO) VALUES (1, 30)"));
    }
    // What a session that ended left behind goes when a new one cleans up.
    Session third(conninfo());
    third.value(QStringLiteral("SELECT compat.limpa_sessoes_encerradas()"));
    // Reads the table behind kelvo.clausula_in. Through kelvo.clausula_in itself the third session
    // would see just its own rows, and the count would be 0 even if nothing had been cleaned up.
    EXPECT_EQ(third.value(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in_sessao WHERE NUMERO = 30")),
              QStringLiteral("0"));
    // The first session is still connected, so the clean-up has to leave its row alone.
    EXPECT_EQ(first.value(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in")), QStringLiteral("1"));
}

// Scratch rows live no longer than their session, so their tables skip the write-ahead log: the print
// writes a row per order, and each would otherwise wait for the disk at its commit.
TEST_F(PgSuiteDbTest, ScratchTablesAreUnlogged)
{
    Session session(conninfo());
    EXPECT_EQ(
        session.value(QStringLiteral(
            "SELECT string_agg(relname || '=' || relpersistence::text, ',' ORDER BY relname) FROM pg_class "
            "WHERE relkind = 'r' AND relname IN ('clausula_in_sessao', 'kelvo_session_sessao', "
            "'inconsistencia_pendente_sessao')")),
        QStringLiteral("clausula_in_sessao=u,inconsistencia_pendente_sessao=u,kelvo_session_sessao=u"));
}

TEST_F(PgSuiteDbTest, AnExistingSuiteIsKeptUnlessForced)
{
    Session session(conninfo());
    const QString orders = QStringLiteral("SELECT COUNT(*) FROM kelvo_fro.ordem_servico");
    const QString before = session.value(orders);
    try {
        // Asks for 10 orders where the suite holds 300, so an overwrite would show in the count
        // compared below.
        suitedb::pg::create(conninfo(), DemoOptions{10, 1}, false);
        ADD_FAILURE() << "an existing suite was overwritten";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("já contém a suíte")))
            << error.message().toStdString();
    }
    EXPECT_EQ(session.value(orders), before);

    // Forcing replaces the contents, so it is tried on a separate database. The result must be 20
    // orders: 10 would mean the old suite stayed, 30 that the new rows were added to it.
    server->createDatabase(QStringLiteral("forced"));
    const QString forced = server->conninfo(QStringLiteral("forced"));
    suitedb::pg::create(forced, DemoOptions{10, 1}, false);
    suitedb::pg::create(forced, DemoOptions{20, 1}, true);
    EXPECT_EQ(Session(forced).value(orders), QStringLiteral("20"));
}

// A suite that an earlier version built: an upgrade brings back what it lacks (an index, a routine's
// body) without touching a row, may run again, and refuses a database that holds no suite.
TEST_F(PgSuiteDbTest, AnUpgradeAddsWhatAnEarlierSuiteLacksAndKeepsTheRows)
{
    server->createDatabase(QStringLiteral("older"));
    const QString older = server->conninfo(QStringLiteral("older"));
    suitedb::pg::create(older, DemoOptions{10, 1}, false);
    Session session(older);
    // These two statements imitate the older suite: one index is missing and one routine has an
    // outdated body that answers 'ANTIGA'.
    session.value(QStringLiteral("DROP INDEX kelvo_fro.kelvo_fro__ordem_servico_abertura"));
    session.value(QStringLiteral("CREATE OR REPLACE FUNCTION compat.ora_user() RETURNS text LANGUAGE sql AS "
                                 "$$ SELECT 'ANTIGA'::text $$"));
    // A fingerprint of the whole table. Each row is turned into text and the rows are sorted by
    // that text, so a changed value alters the hash but the physical row order does not.
    const QString rows = QStringLiteral(
        "SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM kelvo_fro.ordem_servico t");
    const QString before = session.value(rows);

    const suitedb::pg::UpgradeSummary first = suitedb::pg::upgrade(older);
    // The summary counts the restored index. The routine's renewed body is checked separately
    // below, by calling it.
    EXPECT_EQ(first.indexes, 1);
    EXPECT_EQ(first.tables, 0);
    EXPECT_EQ(session.value(QStringLiteral(
                  "SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'kelvo_fro__ordem_servico_abertura'")),
              QStringLiteral("1"));
    EXPECT_NE(session.value(QStringLiteral("SELECT compat.ora_user()")), QStringLiteral("ANTIGA"));
    EXPECT_EQ(session.value(rows), before);

    const suitedb::pg::UpgradeSummary again = suitedb::pg::upgrade(older);
    // With nothing left to add, the second run reports zero for both counts.
    EXPECT_EQ(again.indexes + again.tables, 0);
    EXPECT_EQ(session.value(rows), before);

    server->createDatabase(QStringLiteral("empty"));
    try {
        suitedb::pg::upgrade(server->conninfo(QStringLiteral("empty")));
        ADD_FAILURE() << "a database without the suite was upgraded";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("não contém a suíte")))
            << error.message().toStdString();
    }
}

} // namespace
