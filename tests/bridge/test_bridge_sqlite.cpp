// Rewritten statements run on an in-memory SQLite database with the Oracle built-ins, and must
// give what Oracle gives.

#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <QHash>
#include <sqlite3.h>

using db::Dialect;
using Kind = db::EngineStatement::Kind;

namespace {

using Params = QHash<QString, QVariant>;

// Stand-ins for the suite's stored routines, as the suite database registers them.
void getEmpresa(sqlite3_context *context, int, sqlite3_value **)
{
    // The state hangs on the connection that runs the statement, so two open connections can each
    // have their own current company.
    const db::sqlite::Session &s = db::sqlite::session(sqlite3_context_db_handle(context));
    // While no company has been set the answer is 1, which is what SchemaAndPackageRoutines reads
    // before its first SET_EMPRESA.
    sqlite3_result_int64(context, s.packageState.value(QStringLiteral("PKG_KELVO.EMPRESA"), 1).toLongLong());
}

void setEmpresa(sqlite3_context *context, int, sqlite3_value **argv)
{
    db::sqlite::session(sqlite3_context_db_handle(context))
        .packageState.insert(QStringLiteral("PKG_KELVO.EMPRESA"), sqlite3_value_int64(argv[0]));
    sqlite3_result_null(context);
}

// The text depends on the argument alone (2 gives "Equipamento 2"), which is what allows SetUp to
// register this routine as deterministic.
void descricaoEquipamento(sqlite3_context *context, int, sqlite3_value **argv)
{
    const QByteArray text = "Equipamento " + QByteArray::number(sqlite3_value_int64(argv[0]));
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array they live in
    // is gone once the function returns.
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// GoogleTest builds a new fixture for each test, so each one starts from its own in-memory
// database with the three rows of SetUp; companies, sequences and deletions of one test do not
// reach the next.
class BridgeSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs on a database that did not open.
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        db::sqlite::registerOracleFunctions(m_db);
        // The rewritten name is the dotted Oracle name in lower case with double underscores for
        // the dots. The function is not marked deterministic, because its answer changes after a
        // call of set_empresa.
        sqlite3_create_function_v2(m_db, "kelvo__pkg_kelvo__get_empresa", 0, SQLITE_UTF8, nullptr, getEmpresa,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(m_db, "kelvo__pkg_kelvo__set_empresa", 1, SQLITE_UTF8, nullptr, setEmpresa,
                                   nullptr, nullptr, nullptr);
        // Here SQLITE_DETERMINISTIC holds, since the same argument gives the same text; it lets
        // SQLite reuse a result within a statement.
        sqlite3_create_function_v2(m_db, "kelvo_fro__descricao_equipamento", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, descricaoEquipamento, nullptr,
                                   nullptr, nullptr);
        // Lower case on purpose of the USER check, which expects "TESTER" and so sees the folding
        // to upper case as well.
        db::sqlite::session(m_db).user = QStringLiteral("tester");
        exec(db::sqlite::kSequenceTableDdl);
        // Dates are stored as day counts with the time as the fraction, so .75 is 18:00. The tests
        // count on the details: two descriptions that differ in the case of their first letter, a
        // third with an accent and no date, and company codes 1, 1 and 2.
        exec("CREATE TABLE kelvo_fro__ordem_servico (numero INTEGER PRIMARY KEY, descricao VARCHAR2(40),"
             " data_abertura DATE, codigo_empresa NUMBER);"
             "INSERT INTO kelvo_fro__ordem_servico VALUES (1, 'Troca de óleo', 45364.0, 1);"
             "INSERT INTO kelvo_fro__ordem_servico VALUES (2, 'troca de pneu', 45365.75, 1);"
             "INSERT INTO kelvo_fro__ordem_servico VALUES (3, 'Revisão', NULL, 2);");
    }

    // The fixed clock is shared by the whole process, so it is released after each test, including
    // those that never set it; otherwise a later test would read the date left by an earlier one.
    void TearDown() override
    {
        db::ServerClock::setFixed({});
        // sqlite3_close refuses to close while a prepared statement is still open, so tests that
        // prepare their own must finalize them first.
        sqlite3_close(m_db);
    }

    // Runs SQL as it stands, without translation, so it has to be in SQLite's own dialect and use
    // the rewritten table names. It returns void because the ASSERT macros need that.
    void exec(const char *sql)
    {
        char *message = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &message), SQLITE_OK) << message;
    }

    // Runs every statement of the translation; returns the first column of the last row read, as
    // "null", "int:5", "real:1.5" or "text:abc", so that a test also sees the type.
    std::string run(const char *oracleSql, const Params &params = {})
    {
        // One Oracle text can become several engine statements: a BEGIN ... END block gives one
        // for each step, and they run in order on the same connection.
        const db::Translation translation = db::translate(QString::fromUtf8(oracleSql), Dialect::SQLite);
        // Stays "none" when no statement yields a row, which keeps "no row" apart from a row
        // holding NULL ("null").
        std::string result = "none";
        for (const db::EngineStatement &statement : translation.statements) {
            if (statement.kind == Kind::Commit || statement.kind == Kind::Rollback)
                continue; // autocommit: nothing to end
            sqlite3_stmt *stmt = nullptr;
            // Errors found while preparing, such as an unknown function or a wrong argument count,
            // are thrown as the same type as errors found while stepping, so errorOf() sees both.
            if (sqlite3_prepare_v2(m_db, statement.sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
                throw db::Error(QString::fromUtf8(sqlite3_errmsg(m_db)), statement.sql);
            // The parameter list follows the order of the placeholders, and SQLite numbers those
            // from 1, hence i + 1. Names arrive in upper case, so a test that writes :d passes the
            // value as "D".
            for (int i = 0; i < statement.parameters.size(); ++i) {
                // A name the test did not supply gives an invalid QVariant. Nothing is bound for
                // it then, and SQLite treats an unbound parameter as NULL; several tests use this
                // to pass NULL.
                const QVariant value = params.value(statement.parameters[i]);
                // Text is bound as text and every other valid value as a double, so an int 7 goes
                // in as 7.0. The temporary UTF-8 buffer dies at the end of the call, so SQLite
                // must copy it.
                if (value.typeId() == QMetaType::QString)
                    sqlite3_bind_text(stmt, i + 1, value.toString().toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
                else if (value.isValid())
                    sqlite3_bind_double(stmt, i + 1, value.toDouble());
            }
            int rc;
            // Each row overwrites the one before, also across statements, so a query meant to be
            // checked should give a single row.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                result = describe(stmt);
            // Finalized before the error check so that a throw leaves no open statement behind to
            // block sqlite3_close. The connection still holds the step's error message afterwards.
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) throw db::Error(QString::fromUtf8(sqlite3_errmsg(m_db)), statement.sql);
        }
        return result;
    }

    // The type is asked for before the value is read, because the sqlite3_column functions convert
    // on request and would hide whether the result was a number or a text.
    static std::string describe(sqlite3_stmt *stmt)
    {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL:
            return "null";
        case SQLITE_INTEGER:
            return "int:" + std::to_string(sqlite3_column_int64(stmt, 0));
        case SQLITE_FLOAT:
            // Twelve significant digits keep results such as 45366.5 exact while hiding the binary
            // noise of day fractions and decimals.
            return "real:" + QString::number(sqlite3_column_double(stmt, 0), 'g', 12).toStdString();
        default:
            return "text:" + std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
    }

    // The message of the error that running the statement raises.
    std::string errorOf(const char *oracleSql)
    {
        // Only db::Error is turned into text; another exception would leave the helper and fail
        // the test.
        try {
            run(oracleSql);
        } catch (const db::Error &e) {
            return e.message().toStdString();
        }
        // Holds no ORA- code, so a statement that unexpectedly succeeds fails the caller's search
        // for one.
        return "no error";
    }

    sqlite3 *m_db = nullptr;
};

} // namespace

TEST_F(BridgeSqlite, BuiltInsFollowOracle)
{
    // The prefix matters as much as the value: TRUNC(-5.79) must be an integer, TRUNC(1.158, 2) a
    // real. For number masks the width is the mask plus one place for the sign: '999' cannot hold
    // 12345 and gives four '#', and -3.14159 in '990.99' fills seven characters, two of them
    // blanks. 1.005 must round to 1.01 although its binary value lies slightly below 1.005.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT NVL(NULL, 'x') FROM DUAL", "text:x"},
        {"SELECT NVL(5, 0) FROM DUAL", "int:5"},
        // DECODE: NULL matches NULL; the first search value's type decides the comparison
        {"SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "text:nulo"},
        {"SELECT DECODE(1, 1.0, 'um', 'outro') FROM DUAL", "text:um"},
        {"SELECT DECODE('2', 1, 'um', 2, 'dois') FROM DUAL", "text:dois"},
        {"SELECT DECODE(3, '03', 'sim', 'nao') FROM DUAL", "text:nao"},
        {"SELECT DECODE('Z', 'O', 'Odômetro', 'H', 'Horímetro', '') FROM DUAL", "null"},
        {"SELECT DECODE('X', 'A', 1) FROM DUAL", "null"},
        {"SELECT DECODE('a', 'A', 'sim', 'ab', 'sim', 'a', 'igual') FROM DUAL", "text:igual"},
        {"SELECT DECODE('ação', 'acao', 'sem acento', 'ação', 'igual') FROM DUAL", "text:igual"},
        // number masks: a blank for the sign unless FM, group and decimal from the session
        {"SELECT TO_CHAR(5, '09') FROM DUAL", "text: 05"},
        {"SELECT TO_CHAR(5, 'FM09') FROM DUAL", "text:05"},
        // one number after another, and the same number with another mask
        {"SELECT TO_CHAR(5, '09') || TO_CHAR(5, '09') || TO_CHAR(5, 'FM09') || TO_CHAR(6, 'FM09') FROM DUAL",
         "text: 05 050506"},
        {"SELECT TO_CHAR(-3.14159, '990.99') FROM DUAL", "text:  -3.14"},
        {"SELECT TO_CHAR(0.5, '999.99') FROM DUAL", "text:    .50"},
        {"SELECT TO_CHAR(123, '9,999') FROM DUAL", "text:   123"},
        {"SELECT TO_CHAR(1234.5, 'FM9G999D00') FROM DUAL", "text:1.234,50"},
        {"SELECT TO_CHAR(1.5, 'FM999.99') FROM DUAL", "text:1.5"},
        {"SELECT TO_CHAR(12345, '999') FROM DUAL", "text:####"},
        {"SELECT TO_CHAR(2.5, 'FM9') || TO_CHAR(1.005, 'FM0.00') FROM DUAL",
         "text:31.01"}, // half away from zero
        {"SELECT TO_CHAR(10) FROM DUAL", "text:10"},
        {"SELECT TO_CHAR(2.5) FROM DUAL", "text:2,5"},
        // dates: the session's format when none is given, and the date alone is enough
        {"SELECT TO_CHAR(TO_DATE('15/03/2024 08:05:09'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
         "text:15/03/2024 08:05:09"},
        {"SELECT TO_CHAR(TO_DATE('15/03/2024'), 'YYYYMMDD HH24MISS') FROM DUAL", "text:20240315 000000"},
        {"SELECT TO_CHAR(TO_DATE('2024-03-15 14:30', 'YYYY-MM-DD HH24:MI'), 'DD/MM/YY HH:MI AM') FROM DUAL",
         "text:15/03/24 02:30 PM"},
        {"SELECT TO_DATE(45366.5, 'DD/MM/YYYY') FROM DUAL", "real:45366.5"}, // a date bound as a parameter
        {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024'), 1), 'DD/MM/YYYY') FROM DUAL", "text:29/02/2024"},
        {"SELECT TO_CHAR(TRUNC(TO_DATE('15/03/2024 18:00'), 'MM'), 'DD/MM/YYYY HH24:MI') FROM DUAL",
         "text:01/03/2024 00:00"},
        // padding and substrings count characters, not bytes
        {"SELECT RPAD('ab', 5, '*') FROM DUAL", "text:ab***"},
        {"SELECT RPAD('abcdef', 3) FROM DUAL", "text:abc"},
        {"SELECT LPAD(7, 3, '0') FROM DUAL", "text:007"},
        {"SELECT RPAD('ação', 6) || '|' FROM DUAL", "text:ação  |"},
        {"SELECT RPAD('x', 0) FROM DUAL", "null"},
        {"SELECT SUBSTR('abcdef', 0, 2) FROM DUAL", "text:ab"},
        {"SELECT SUBSTR('abcdef', -3) FROM DUAL", "text:def"},
        {"SELECT SUBSTR('abcdef', -3, 2) FROM DUAL", "text:de"},
        {"SELECT SUBSTR('ação!', 2, 3) FROM DUAL", "text:ção"},
        {"SELECT SUBSTR('ação!', -2) FROM DUAL", "text:o!"},
        {"SELECT SUBSTR('abcdef', 2.9, 2) FROM DUAL", "text:bc"},
        {"SELECT SUBSTR(12345, 2, 3) FROM DUAL", "text:234"},
        {"SELECT SUBSTR('abc', 5) FROM DUAL", "null"},
        {"SELECT SUBSTR('abc', 2, 0) FROM DUAL", "null"},
        {"SELECT UPPER('ação é') FROM DUAL", "text:AÇÃO É"},
        {"SELECT LOWER('ÉRICA') FROM DUAL", "text:érica"},
        {"SELECT INSTR('banana', 'an', 1, 2) FROM DUAL", "int:4"},
        {"SELECT INSTR('banana', 'an', -1) FROM DUAL", "int:4"},
        {"SELECT INSTR('ação', 'ã') FROM DUAL", "int:3"},
        {"SELECT INSTR('banana', 'x') FROM DUAL", "int:0"},
        {"SELECT TRIM(LEADING '0' FROM '0070') FROM DUAL", "text:70"},
        // numbers
        {"SELECT TRUNC(-5.79) FROM DUAL", "int:-5"},
        {"SELECT TRUNC(1.158, 2) FROM DUAL", "real:1.15"},
        {"SELECT TRUNC(1234, -2) FROM DUAL", "int:1200"},
        {"SELECT TO_NUMBER('1,5') + TO_NUMBER('0.25') FROM DUAL", "real:1.75"},
        {"SELECT TO_NUMBER('1.234,5', '9G999D9') FROM DUAL", "real:1234.5"},
        {"SELECT GREATEST(1, 3, 2) FROM DUAL", "int:3"},
    };
    // A wrong result is reported with its SQL and the loop goes on, but an exception from run()
    // ends the test at that case.
    for (const auto &[sql, expected] : cases)
        EXPECT_EQ(run(sql), expected) << sql;
}

TEST_F(BridgeSqlite, BadInputIsAnSqlError)
{
    // Covers wrong argument counts, text that is no number, an unknown mask, an impossible date,
    // text left over after a date, a result that is too long and an occurrence of zero.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT SUBSTR('abc') FROM DUAL", "ORA-00909"},
        {"SELECT DECODE(1, 2) FROM DUAL", "ORA-00909"},
        {"SELECT TO_NUMBER('12abc') FROM DUAL", "ORA-01722"},
        {"SELECT SUBSTR('abc', 'x') FROM DUAL", "ORA-01722"},
        {"SELECT TO_CHAR(5, 'XYZ') FROM DUAL", "ORA-01821"},
        {"SELECT TO_DATE('31/02/2024') FROM DUAL", "ORA-01847"},
        {"SELECT TO_DATE('15/03/2024 10:00:00 lixo') FROM DUAL", "ORA-01830"},
        {"SELECT RPAD('x', 100000000) FROM DUAL", "ORA-01489"},
        {"SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", "ORA-01428"},
    };
    // Only the code is looked for, so the wording around it is free to change. The second
    // errorOf() is evaluated only when the check fails.
    for (const auto &[sql, code] : cases)
        EXPECT_NE(errorOf(sql).find(code), std::string::npos) << sql << ": " << errorOf(sql);
}

TEST_F(BridgeSqlite, SysdateUserAndDateArithmetic)
{
    // 10:30 is 0.4375 of a day, so SYSDATE is the day count 45366.4375 in the sums below.
    db::ServerClock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    EXPECT_EQ(run("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL"), "text:15/03/2024 10:30:00");
    EXPECT_EQ(run("SELECT TO_CHAR(SYSDATE + 1, 'DD/MM/YYYY') FROM DUAL"), "text:16/03/2024");
    // TRUNC drops the fraction and must give a whole number, so the expected day count is cast to
    // an integer as well.
    EXPECT_EQ(run("SELECT TRUNC(SYSDATE) FROM DUAL"),
              "int:" + std::to_string(qint64(db::toDayCount(QDate(2024, 3, 15)))));
    // From 22:30 to 10:30 the next day is twelve hours, half a day.
    EXPECT_EQ(run("SELECT SYSDATE - TO_DATE('14/03/2024 22:30:00') FROM DUAL"), "real:0.5");
    // 45364 is 2024-03-13 at midnight; 45365.75 is 2024-03-14 18:00
    EXPECT_EQ(
        run("SELECT SYSDATE - os.data_abertura dias FROM kelvo_fro.ordem_servico os WHERE os.numero = 1"),
        "real:2.4375");
    // The limit is 45366 - 2 = 45364. Order 1 lies exactly on it and is not greater, order 2 at
    // 45365.75 counts, and the NULL date of order 3 never compares as true.
    EXPECT_EQ(run("SELECT COUNT(*) FROM kelvo_fro.ordem_servico WHERE data_abertura > TRUNC(SYSDATE) - 2"),
              "int:1");

    EXPECT_EQ(run("select user \"USER\" from dual"), "text:TESTER");
    // run() shows values only, so the column name is checked on a statement prepared here. The
    // name is known after preparing; no step is needed.
    sqlite3_stmt *stmt = nullptr;
    const QString sql =
        db::translate(QStringLiteral("select user \"USER\" from dual"), Dialect::SQLite).statements[0].sql;
    ASSERT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    // The quoted alias must survive the rewriting of USER, which stands for a value only outside
    // the quotes.
    EXPECT_STREQ(sqlite3_column_name(stmt, 0), "USER");
    sqlite3_finalize(stmt);
}

TEST_F(BridgeSqlite, Sequences)
{
    run("CREATE SEQUENCE KELVO_FRO.SQ_OS START WITH 10 INCREMENT BY 2");
    run("CREATE SEQUENCE KELVO_FRO.SQ_OS START WITH 500"); // an existing sequence keeps its value
    // The first NEXTVAL gives the start value itself, not the start plus the step.
    EXPECT_EQ(run("SELECT KELVO_FRO.SQ_OS.NEXTVAL SEQUENCIAL FROM DUAL"), "int:10");
    // Another spelling in lower case reaches the same sequence: 10 + 2 = 12. CURRVAL then repeats
    // 12 without moving on, so the INSERT below draws 14.
    EXPECT_EQ(run("SELECT kelvo_fro.sq_os.nextval FROM dual"), "int:12");
    EXPECT_EQ(run("SELECT KELVO_FRO.SQ_OS.CURRVAL FROM DUAL"), "int:12");
    run("INSERT INTO KELVO_FRO.ORDEM_SERVICO (NUMERO, DESCRICAO) VALUES (KELVO_FRO.SQ_OS.NEXTVAL, :d)",
        {{"D", QStringLiteral("nova")}});
    EXPECT_EQ(run("SELECT DESCRICAO FROM KELVO_FRO.ORDEM_SERVICO WHERE NUMERO = 14"), "text:nova");

    // NEXTVAL on a sequence that was never created names it in the message, whereas CURRVAL before
    // any NEXTVAL has an error code of its own.
    const std::string missing = errorOf("SELECT KELVO_FRO.SQ_NADA.NEXTVAL FROM DUAL");
    EXPECT_NE(missing.find("KELVO_FRO.SQ_NADA"), std::string::npos) << missing;
    EXPECT_NE(missing.find("não existe"), std::string::npos) << missing;
    EXPECT_NE(errorOf("SELECT KELVO_FRO.SQ_NOVA.CURRVAL FROM DUAL").find("ORA-08002"), std::string::npos);
}

TEST_F(BridgeSqlite, SchemaAndPackageRoutines)
{
    // Mixed case in the call is folded to the registered name; no company is set yet, so the
    // default 1 comes back.
    EXPECT_EQ(run("select KELVO.PKG_KELVO.Get_Empresa EMPRESA from dual"), "int:1");
    // a block of a call and DML; the package function without parentheses inside the DML
    run("BEGIN\n  KELVO.PKG_KELVO.SET_EMPRESA(:empresa);\n"
        "  UPDATE KELVO_FRO.ORDEM_SERVICO os SET os.CODIGO_EMPRESA = KELVO.PKG_KELVO.GET_EMPRESA"
        " WHERE os.NUMERO = :numero;\n  COMMIT;\nEND;",
        {{"EMPRESA", 7}, {"NUMERO", 2}});
    // 1 + 7 + 2 = 10: the call ran before the UPDATE, which read the new company and changed order
    // 2 alone.
    EXPECT_EQ(run("SELECT SUM(CODIGO_EMPRESA) FROM KELVO_FRO.ORDEM_SERVICO"), "int:10");
    // The column is qualified by the bare table name, which must still resolve after the table
    // itself has become kelvo_fro__ordem_servico. The text has 13 characters, so SUBSTR with 14
    // returns all of it.
    EXPECT_EQ(run("SELECT SUBSTR(KELVO_FRO.DESCRICAO_EQUIPAMENTO(ordem_servico.numero), 1, 14)"
                  " FROM KELVO_FRO.ORDEM_SERVICO WHERE ordem_servico.numero = 2"),
              "text:Equipamento 2");
}

TEST_F(BridgeSqlite, DeleteWithoutFromAndCaseSensitiveLike)
{
    // SQLite's own LIKE ignores the case of ASCII letters and would also count 'troca de pneu',
    // giving 2.
    EXPECT_EQ(run("SELECT COUNT(*) FROM KELVO_FRO.ORDEM_SERVICO WHERE DESCRICAO LIKE 'Tro%'"), "int:1");
    // SQLite's built-in upper() folds ASCII only and would leave the ã of 'Revisão' small, so
    // nothing would match.
    EXPECT_EQ(run("SELECT COUNT(*) FROM KELVO_FRO.ORDEM_SERVICO WHERE UPPER(DESCRICAO) LIKE 'REVISÃO'"),
              "int:1");
    // Only order 2 begins with a small "tro"; a LIKE blind to case would delete order 1 too and
    // leave one row.
    run("DELETE KELVO_FRO.ORDEM_SERVICO WHERE DESCRICAO LIKE :d", {{"D", QStringLiteral("tro%")}});
    EXPECT_EQ(run("SELECT COUNT(*) FROM KELVO_FRO.ORDEM_SERVICO"), "int:2");
    run("DELETE KELVO_FRO.ORDEM_SERVICO");
    EXPECT_EQ(run("SELECT COUNT(*) FROM KELVO_FRO.ORDEM_SERVICO"), "int:0");
}

TEST_F(BridgeSqlite, OracleNullRules)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        // a concatenation drops its NULL parts and is NULL only when all parts are
        {"SELECT 'a' || NULL || 'b' FROM DUAL", "text:ab"},
        {"SELECT NULL || NULL FROM DUAL", "null"},
        {"SELECT NVL(NULL || NULL, 'nada') FROM DUAL", "text:nada"},
        {"SELECT 1 || 2 FROM DUAL", "text:12"},
        {"SELECT descricao || ' em ' || TO_CHAR(data_abertura, 'DD/MM/YYYY') FROM kelvo_fro.ordem_servico "
         "WHERE numero = 3",
         "text:Revisão em "},
        {"SELECT TO_CHAR(data_abertura, 'DD/MM/YYYY') || (NULL || NULL) FROM kelvo_fro.ordem_servico "
         "WHERE numero = 3",
         "null"},
        // '' is NULL: as a value, in comparisons and in concatenations
        {"SELECT '' FROM DUAL", "null"},
        {"SELECT '' || '' FROM DUAL", "null"},
        {"SELECT 'x' || '' FROM DUAL", "text:x"},
        {"SELECT NVL('', 'x') FROM DUAL", "text:x"},
        {"SELECT LENGTH('') FROM DUAL", "null"},
        {"SELECT COUNT(*) FROM kelvo_fro.ordem_servico WHERE '' IS NULL", "int:3"},
        {"SELECT COUNT(*) FROM kelvo_fro.ordem_servico WHERE descricao <> ''", "int:0"},
    };
    for (const auto &[sql, expected] : cases)
        EXPECT_EQ(run(sql), expected) << sql;

    // bound values: an empty text is no part either
    EXPECT_EQ(run("SELECT :a || :b FROM DUAL", {{"A", QString()}, {"B", QStringLiteral("x")}}), "text:x");
    // B is not supplied, so it stays unbound and counts as NULL; with no part left the whole
    // concatenation is NULL.
    EXPECT_EQ(run("SELECT :a || :b FROM DUAL", {{"A", QString()}}), "null");
    // a stored value built from parts keeps the ones that are there
    run("UPDATE kelvo_fro.ordem_servico SET descricao = descricao || ' - ' || :obs WHERE numero = 1");
    // :obs was not supplied and is NULL. SQLite's own || would have made the whole description
    // NULL and so wiped the stored text.
    EXPECT_EQ(run("SELECT descricao FROM kelvo_fro.ordem_servico WHERE numero = 1"), "text:Troca de óleo - ");
}

namespace {

// The session state a connection carries: one per connection, found through the connection itself
// (which is how the host program's copy of the routines and the plug-in's copy of the engine agree
// on it), and gone with the connection.
TEST(SqliteSession, BelongsToItsConnection)
{
    auto openMemory = [] {
        sqlite3 *db = nullptr;
        // EXPECT rather than ASSERT, because the lambda returns a value and ASSERT works only in
        // functions returning void.
        EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        return db;
    };
    sqlite3 *a = openMemory();
    db::sqlite::Session &first = db::sqlite::session(a);
    first.user = QStringLiteral("DEMO");
    first.packageState.insert(QStringLiteral("PKG_KELVO.EMPRESA"), 3);
    // Addresses are compared, not contents: a second call must give the very same object, or
    // changes made through one reference would be missed through the other.
    EXPECT_EQ(&db::sqlite::session(a), &first);

    sqlite3_stmt *stmt = nullptr;
    // SQL code on the connection can ask for the state too: ora__session() returns the object's
    // address as an integer, which must equal the reference held here.
    ASSERT_EQ(sqlite3_prepare_v2(a, "SELECT ora__session()", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), sqlite3_int64(reinterpret_cast<std::intptr_t>(&first)));
    sqlite3_finalize(stmt);

    sqlite3 *b = openMemory();
    // Both connections are open at this point, so b must have an object of its own and see nothing
    // of the user set on a.
    EXPECT_NE(&db::sqlite::session(b), &first);
    EXPECT_TRUE(db::sqlite::session(b).user.isEmpty());
    sqlite3_close(b);

    // A connection opened after another closed starts clean, even at the same address.
    sqlite3_close(a);
    // SQLite may hand out the memory just freed for a again, so state looked up by address alone
    // would bring back company 3 and user DEMO.
    sqlite3 *c = openMemory();
    EXPECT_TRUE(db::sqlite::session(c).packageState.isEmpty());
    EXPECT_TRUE(db::sqlite::session(c).user.isEmpty());
    sqlite3_close(c);
}

} // namespace
