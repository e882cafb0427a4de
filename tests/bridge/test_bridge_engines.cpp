// One table of Oracle statements run through the layer on each engine: the embedded file and a
// PostgreSQL server of the test's own, with the suite built on both. Each gives what Oracle gives.

#include "pg_suite.h"
#include "suite_database.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>
#include <memory>
#include <QDateTime>
#include <QHash>

namespace {

using Params = QHash<QString, QVariant>;

// The value of the test parameter, which decides the database that SetUp connects to a test.
enum class Engine { SQLite, PostgreSQL };

// Gives the last part of each test's name, so a failure tells its engine. GoogleTest accepts
// letters and digits there, and the names must differ.
std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// Rows of our own beside whatever the suite holds (codes above 900).
const char *const kRows[] = {
    "INSERT INTO KELVO_FRO.TIPO_FROTA (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (901, 1, 'Troca de óleo')",
    "INSERT INTO KELVO_FRO.TIPO_FROTA (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (902, NULL, 'troca de pneu')",
    "INSERT INTO KELVO_FRO.TIPO_FROTA (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (903, 2.5, 'Revisão')",
};

// Runs every test once per engine. Each engine's database is built at first need and shared by the
// tests that follow, so a test has to put back what it changes in it.
class BridgeEngines : public ::testing::TestWithParam<Engine>
{
protected:
    // The shared databases are static and would otherwise last until the program ends.
    static void TearDownTestSuite()
    {
        sqlite.reset();
        pg.reset();
    }

    void SetUp() override
    {
        if (GetParam() == Engine::SQLite) {
            // The rows go in just when the database is new, since the later tests find them
            // already there.
            if (!sqlite) {
                sqlite = std::make_unique<testsupport::SuiteDatabase>();
                fill(sqlite->database());
            }
            m_db = &sqlite->database();
        } else {
            // The object is kept even when its server could not be used, so later tests get the
            // stored reason without another attempt.
            if (!pg) {
                pg = std::make_unique<testsupport::PgSuite>(0);
                if (pg->available()) fill(pg->database());
            }
            if (!pg->available()) {
                // A machine without PostgreSQL skips these tests, but an installed server that
                // does not work is a failure. Both macros return from SetUp and the test body does
                // not run, so m_db is not used while null.
                if (!test::PgTestServer::installed()) GTEST_SKIP() << pg->reason().toStdString();
                FAIL() << pg->reason().toStdString();
            }
            m_db = &pg->database();
        }
    }

    static void fill(db::Database &database)
    {
        for (const char *row : kRows)
            database.execute(QString::fromUtf8(row));
    }

    // The first column of the last row, with its kind: "null", "n:5", "d:2024-03-15 08:00:00" or "t:abc".
    std::string run(const char *oracleSql, const Params &params = {})
    {
        // A name that is not in params yields an invalid QVariant, which the tests use to bind
        // NULL. The keys are upper case even where the statement writes :a, because the layer asks
        // for names in that form.
        const db::ResultSet set = m_db->execute(QString::fromUtf8(oracleSql),
                                                [&](const QString &name) { return params.value(name); });
        if (set.rows.isEmpty()) return "none";
        // With a sorted query the last row shows what sorts last.
        const QVariant value = set.rows.back().value(0);
        // This comes before the look at the type, since a null can have a type and would otherwise
        // be printed as an empty text or a zero.
        if (value.isNull()) return "null";
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            return "d:" + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        case QMetaType::QString:
            return "t:" + value.toString().toStdString();
        default:
            // Engines may give a number as an integer or as a double. Going through double with
            // twelve significant digits makes both read the same: 7 and 7.0 are "n:7", and 3.5 is
            // "n:3.5".
            return "n:" + QString::number(value.toDouble(), 'g', 12).toStdString();
        }
    }

    // Gives the message of the db::Error, or "no error" when the statement went through, so a test
    // can compare against that text. Other exceptions pass on to GoogleTest.
    std::string errorOf(const char *oracleSql, const Params &params = {})
    {
        try {
            run(oracleSql, params);
        } catch (const db::Error &e) {
            return e.message().toStdString();
        }
        return "no error";
    }

    static inline std::unique_ptr<testsupport::SuiteDatabase> sqlite;
    static inline std::unique_ptr<testsupport::PgSuite> pg;
    // Points into one of the two shared databases and does not own it; SetUp sets it anew for each
    // test.
    db::Database *m_db = nullptr;
};

TEST_P(BridgeEngines, BuiltInsAndNullRules)
{
    // Sorted cases name the last row. TIPO is 1, NULL and 2.5 for codes 901, 902 and 903, so
    // ascending order ends with 902, and descending order runs 902, 903, 901. The formatted
    // product is 903 * 10.5 = 9481.5, hence 9.481,5. Half a day before 15 March is noon on the
    // 14th.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT NVL(NULL, 'x') FROM DUAL", "t:x"},
        {"SELECT NVL(TIPO, 0) FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 902", "n:0"},
        {"SELECT NVL(TIPO, 0) + 1 FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 903", "n:3.5"},
        {"SELECT DECODE(TIPO, 1, 'um', 2.5, 'dois e meio', 'outro') FROM KELVO_FRO.TIPO_FROTA "
         "WHERE CODIGO_TIPO = 903",
         "t:dois e meio"},
        {"SELECT DECODE(TIPO, NULL, 'nulo', 'outro') FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 902",
         "t:nulo"},
        {"SELECT RPAD('ab', 5, '*') FROM DUAL", "t:ab***"},
        {"SELECT LPAD(7, 3, '0') FROM DUAL", "t:007"},
        {"SELECT RPAD(DESCRICAO, 6) || '|' FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 903", "t:Revisã|"},
        {"SELECT SUBSTR('abcdef', 0, 2) FROM DUAL", "t:ab"},
        {"SELECT SUBSTR('abcdef', -3, 2) FROM DUAL", "t:de"},
        {"SELECT SUBSTR('ação!', 2, 3) FROM DUAL", "t:ção"},
        {"SELECT UPPER(DESCRICAO) FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 903", "t:REVISÃO"},
        {"SELECT TRIM(LEADING '0' FROM '0070') FROM DUAL", "t:70"},
        {"SELECT TO_CHAR(5, 'FM09') FROM DUAL", "t:05"},
        // G and D are the Brazilian separators whatever the server's locale; ',' and '.' are themselves
        {"SELECT TO_CHAR(1234.5, 'FM9G999D00') FROM DUAL", "t:1.234,50"},
        {"SELECT TO_CHAR(-1234567.891, 'FM999G999G990D00') FROM DUAL", "t:-1.234.567,89"},
        {"SELECT TO_CHAR(1234567, 'FM9G999G999') FROM DUAL", "t:1.234.567"},
        {"SELECT TO_CHAR(0.5, 'FM990D00') FROM DUAL", "t:0,50"},
        {"SELECT TO_CHAR(CODIGO_TIPO * 10.5, 'FM9G990D0') FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 903",
         "t:9.481,5"},
        {"SELECT TO_CHAR(1234.5, 'FM9,999.00') FROM DUAL", "t:1,234.50"},
        {"SELECT TO_CHAR(TO_DATE('15/03/2024 08:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS') "
         "FROM DUAL",
         "t:15/03/2024 08:05:09"},
        {"SELECT TO_CHAR(DATE '2024-03-15' + 1, 'DD/MM/YYYY HH24:MI') FROM DUAL", "t:16/03/2024 00:00"},
        {"SELECT TO_CHAR(DATE '2024-03-15' - 0.5, 'DD/MM/YYYY HH24:MI') FROM DUAL", "t:14/03/2024 12:00"},
        {"SELECT DATE '2024-03-15' - DATE '2024-03-13' FROM DUAL", "n:2"},
        {"SELECT COUNT(*) FROM KELVO_FRO.TIPO_FROTA t WHERE t.CODIGO_TIPO > 900 AND t.DESCRICAO LIKE 'Tro%'",
         "n:1"},
        {"SELECT CODIGO_TIPO FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO > 900 "
         "MINUS SELECT 903 FROM DUAL ORDER BY 1",
         "n:902"},
        // NULLs last ascending, first descending, as Oracle orders them
        {"SELECT CODIGO_TIPO FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO > 900 ORDER BY TIPO", "n:902"},
        {"SELECT CODIGO_TIPO FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO > 900 ORDER BY TIPO DESC", "n:901"},
        // a concatenation drops its NULL parts and is NULL only when all parts are; '' is NULL
        {"SELECT 'a' || NULL || 'b' FROM DUAL", "t:ab"},
        {"SELECT NULL || NULL FROM DUAL", "null"},
        {"SELECT NVL(NULL || NULL, 'nada') FROM DUAL", "t:nada"},
        {"SELECT 1 || 2 FROM DUAL", "t:12"},
        {"SELECT 'Tipo ' || TIPO || ': ' || DESCRICAO FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 902",
         "t:Tipo : troca de pneu"},
        {"SELECT '' FROM DUAL", "null"},
        {"SELECT '' || '' FROM DUAL", "null"},
        {"SELECT NVL('', 'x') FROM DUAL", "t:x"},
        {"SELECT LENGTH('') FROM DUAL", "null"},
        {"SELECT COUNT(*) FROM KELVO_FRO.TIPO_FROTA WHERE DESCRICAO <> ''", "n:0"},
        // the suite's routines, a package function without parentheses
        {"SELECT KELVO.PKG_KELVO.GET_EMPRESA FROM DUAL", "n:1"},
        {"SELECT USER FROM DUAL", "t:DEMO"},
    };
    for (const auto &[sql, expected] : cases) {
        // An error is caught per statement, so one that fails does not keep the rest of the table
        // from running, and the report includes the statement the error carries.
        try {
            EXPECT_EQ(run(sql), expected) << sql;
        } catch (const db::Error &e) {
            ADD_FAILURE() << sql << ": " << e.message().toStdString() << "\n" << e.statement().toStdString();
        }
    }
}

TEST_P(BridgeEngines, BoundValuesBlocksAndSequences)
{
    // A null QString is bound as NULL and drops out of the concatenation. In the next check B is
    // not given at all, so both parts are NULL and so is the result.
    EXPECT_EQ(run("SELECT :a || :b FROM DUAL", {{"A", QString()}, {"B", QStringLiteral("x")}}), "t:x");
    EXPECT_EQ(run("SELECT :a || :b FROM DUAL", {{"A", QString()}}), "null");
    EXPECT_EQ(run("SELECT :n + 1 FROM DUAL", {{"N", 2.5}}), "n:3.5");
    // a date range not yet given: no rows, as on Oracle, though a NULL tells the server no type
    EXPECT_EQ(run("SELECT COUNT(*) FROM KELVO_FRO.TIPO_FROTA WHERE SYSDATE BETWEEN :ini AND :fim + 0.99999"),
              "n:0");
    // 2024 is a leap year, so one day after 28 February is the 29th, and the time of day is kept.
    EXPECT_EQ(run("SELECT TO_CHAR(:d + 1, 'DD/MM/YYYY HH24:MI') FROM DUAL",
                  {{"D", QDateTime(QDate(2024, 2, 28), QTime(10, 0))}}),
              "t:29/02/2024 10:00");

    // a block of a call and DML, with the package function inside the DML
    run("BEGIN\n  KELVO.PKG_KELVO.SET_EMPRESA(:empresa);\n"
        "  UPDATE KELVO_FRO.TIPO_FROTA tf SET tf.TIPO = KELVO.PKG_KELVO.GET_EMPRESA WHERE tf.CODIGO_TIPO = "
        ":codigo;\n"
        "END;",
        {{"EMPRESA", 7}, {"CODIGO", 901}});
    // The 7 shows that the call ran before the UPDATE and that GET_EMPRESA inside the UPDATE saw
    // the company just set.
    EXPECT_EQ(run("SELECT TIPO FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 901"), "n:7");
    // Puts back company 1 and TIPO 1, because the table of built-ins expects both and may run
    // later on the same database.
    run("BEGIN KELVO.PKG_KELVO.SET_EMPRESA(1); UPDATE KELVO_FRO.TIPO_FROTA SET TIPO = 1 WHERE CODIGO_TIPO = "
        "901; END;");

    // Starting at 10 in steps of 2, the draws below give 10 and 12. CURRVAL repeats 12 without
    // drawing, so the INSERT draws 14 and its row gets code 914.
    run("CREATE SEQUENCE KELVO_FRO.SQ_PONTE START WITH 10 INCREMENT BY 2 NOCACHE");
    EXPECT_EQ(run("SELECT KELVO_FRO.SQ_PONTE.NEXTVAL FROM DUAL"), "n:10");
    // Unquoted names ignore case, so this has to reach the same sequence and not start another.
    EXPECT_EQ(run("SELECT kelvo_fro.sq_ponte.nextval FROM dual"), "n:12");
    EXPECT_EQ(run("SELECT KELVO_FRO.SQ_PONTE.CURRVAL FROM DUAL"), "n:12");
    run("INSERT INTO KELVO_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO) VALUES (KELVO_FRO.SQ_PONTE.NEXTVAL + 900, "
        ":d)",
        {{"D", QStringLiteral("nova")}});
    EXPECT_EQ(run("SELECT DESCRICAO FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 914"), "t:nova");
    // Oracle's DELETE without FROM
    run("DELETE KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = :c", {{"C", 914}});
    // Besides checking the DELETE, this confirms that the extra row is gone from the shared table.
    EXPECT_EQ(run("SELECT COUNT(*) FROM KELVO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = 914"), "n:0");
    run("DROP SEQUENCE KELVO_FRO.SQ_PONTE");
    // The wording of the message is left open; what counts is that the dropped sequence is refused
    // with a db::Error.
    EXPECT_NE(errorOf("SELECT KELVO_FRO.SQ_PONTE.NEXTVAL FROM DUAL"), "no error");
}

INSTANTIATE_TEST_SUITE_P(Both, BridgeEngines, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
