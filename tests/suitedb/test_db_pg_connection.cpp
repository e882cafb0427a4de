/*
 * Exercises PgConnection against a running PostgreSQL server: value conversion, cursors, reuse of
 * prepared statements, error kinds, lock waits, transactions and lost sessions. One server with
 * one demo database serves the whole suite, while each test opens its own session and a temporary
 * table t in it. Rows in t therefore vanish with the session, but a lasting change to the suite's
 * tables would reach later tests. Tests about contention add a second session, either another
 * PgConnection or the raw libpq Holder. The test that stops the server restarts it through a scope
 * guard.
 */
#include "PgTestServer.h"
#include "platform/db/Error.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/ServerWait.h"
#include "suitedb/PgSuiteDb.h"

#include <cmath>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QScopeGuard>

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

// Holds the shared server and the session of the current test. The static members live as long as
// the suite; connection is renewed by SetUp(), so settings such as the lock wait never pass from
// one test to the next.
class PgConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A machine without a usable server still gets the object, because SetUp() asks it for the
        // reason to show when skipping. Only the database is left out.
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
        // The skip leaves SetUp() at once and googletest then does not run the test body, so no
        // test sees the null connection.
        if (!server->available()) GTEST_SKIP() << server->reason().toStdString();
        // The blanks and small letters are part of the test: compat.ora_user() is expected to
        // answer DEMO for this name.
        connection = PgConnection::open(server->conninfo(QStringLiteral("suite")), QStringLiteral(" demo "));
        // A temporary table belongs to its session, so the second sessions opened by some tests
        // cannot see t, and tests may use the same IDs without meeting.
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
    // The length is needed because the first byte is zero; read as a C string the value would be
    // empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    connection->execute(
        statement(QStringLiteral("INSERT INTO t VALUES ($1, $2, $3, $4)"),
                  {QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("D"), QStringLiteral("B")}),
        {1.5, QStringLiteral("Ação"), when, bytes});
    connection->execute(statement(QStringLiteral("INSERT INTO t VALUES ($1, $2, NULL, NULL)"),
                                  {QStringLiteral("ID"), QStringLiteral("NOME")}),
                        {2, QString()});
    // PostgreSQL itself has no operator that adds an integer to a timestamp, so D + 1 works only
    // because the suite's side supplies Oracle's day arithmetic. Here 1 March 23:59:59 must become
    // 2 March 23:59:59.
    const db::ResultSet set = connection->execute(
        statement(QStringLiteral(
            "SELECT ID, NOME, D, B, D + 1 AS \"Amanhã\", compat.ora_user() FROM t ORDER BY ID")),
        {});
    ASSERT_EQ(set.rows.size(), 2);
    QStringList names;
    for (const auto &column : set.columns)
        names << column.name;
    // The server folds unquoted names to small letters, and the connection must give them back in
    // capitals as Oracle does. The quoted name keeps its own case, and the function's column is
    // called USER, not ora_user.
    EXPECT_EQ(names, (QStringList{"ID", "NOME", "D", "B", "Amanhã", "USER"}));
    EXPECT_EQ(set.columns[1].type, db::ColumnType::String);
    // The size is the length declared in varchar(20), not that of the longest value.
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

// A list reads through a cursor, which packs the server's texts itself: every kind of value must come
// out as a statement's result gives it, whatever the batch it falls in.
TEST_F(PgConnectionTest, ACursorReadsWhatExecuteReads)
{
    // One column of the test's query, built as CAST(expression AS type). The position in the array
    // is also the column's index in the results, so the checks of columns 3, 7 and 11 below depend
    // on the order: a case added before them shifts those numbers.
    struct Case
    {
        const char *expression;
        const char *type;
    } cases[] = {
        {"1.5", "numeric"},
        {"-123456789012.25", "numeric"},
        {"0", "numeric"},
        {"'NaN'", "numeric"},
        {"42", "int4"},
        {"-9007199254740993", "int8"},
        {"2.5e-7", "float8"},
        {"'-Infinity'", "float8"},
        {"true", "bool"},
        {"'Ação ☃'", "varchar(12)"},
        {"''", "varchar(5)"},
        {"'𝄞𝄞 dó'", "text"},
        {"'2026-03-01 23:59:59'", "timestamp(0)"},
        {"'1899-12-29 06:00:00'", "timestamp(0)"},
        {"'2026-03-01 10:20:30.75'", "timestamp"},
        {"'2026-03-01'", "date"},
        {"'2026-03-01 10:20:30+00'", "timestamptz"},
        {"'\\x00ff10'", "bytea"},
        {"''", "bytea"},
        {"NULL", "numeric"},
        {"NULL", "timestamp(0)"},
        {"NULL", "text"},
    };
    QStringList columns;
    // The running number gives each column its own name, c0, c1 and so on. Both texts go into a
    // single arg() call, so a percent sign in an expression could not be taken for a placeholder
    // by the second.
    for (const Case &c : cases)
        columns << QStringLiteral("CAST(%1 AS %2) AS c%3")
                       .arg(QString::fromUtf8(c.expression), QString::fromUtf8(c.type))
                       .arg(columns.size());
    // Three rows; the text without a declared size grows with the row, so its size comes from the last.
    const QString select = QStringLiteral("SELECT %1 FROM generate_series(1, 3) g ORDER BY g")
                               .arg(columns.join(QLatin1String(", ")));
    QString sql = select;
    // The search text must equal what the loop built for that case, character for character. If
    // the two drift apart nothing is replaced, each row holds the 7 UTF-16 units of the plain
    // text, and the check for 21 below fails.
    sql.replace(QStringLiteral("CAST('𝄞𝄞 dó' AS text)"), QStringLiteral("repeat('𝄞𝄞 dó', g)"));
    const EngineStatement s = statement(sql);
    // The result of execute() is the reference; the cursor is then compared with it column by
    // column and value by value.
    const db::ResultSet expected = connection->execute(s, {});
    ASSERT_EQ(expected.rows.size(), 3);

    std::unique_ptr<db::Cursor> cursor = connection->openCursor(s, {});
    std::vector<db::CursorRow> rows;
    // With three rows, the first fetch takes two and reports that more may follow. The second asks
    // for ten, adds the last one to the same vector and returns false, which leaves three rows in
    // all.
    EXPECT_TRUE(cursor->fetch(2, rows));
    EXPECT_FALSE(cursor->fetch(10, rows));
    EXPECT_TRUE(cursor->atEnd());
    ASSERT_EQ(rows.size(), size_t(3));
    ASSERT_EQ(cursor->columns().size(), expected.columns.size());
    // Collected from the cursor's own columns, because a packed row needs the column types handed
    // to it to give its values back.
    QVector<db::ColumnType> types;
    for (int c = 0; c < expected.columns.size(); ++c) {
        const db::ResultColumn &want = expected.columns[c], &got = cursor->columns()[c];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.type, want.type) << cases[c].type;
        EXPECT_EQ(got.size, want.size) << cases[c].type;
        types << got.type;
    }
    EXPECT_EQ(expected.columns[11].size, 21); // three times two UTF-16 pairs and " dó"
    // The server's special numbers are not read as zero.
    EXPECT_TRUE(std::isnan(expected.rows[0][3].toDouble()));
    EXPECT_EQ(expected.rows[0][7].toDouble(), -INFINITY);
    for (size_t r = 0; r < rows.size(); ++r) {
        // A cursor row carries its values either packed or as plain variants; a null packed part
        // means the plain ones are to be read.
        const QVector<QVariant> values =
            rows[r].packed.isNull() ? rows[r].values : rows[r].packed.values(types);
        for (int c = 0; c < values.size(); ++c) {
            const QVariant &want = expected.rows[int(r)][c];
            const QVariant &got = values[c];
            EXPECT_EQ(got.isNull(), want.isNull()) << "row " << r << " " << cases[c].expression;
            // NaN is unequal even to itself, so EXPECT_EQ would fail on two correct values.
            if (want.typeId() == QMetaType::Double && std::isnan(want.toDouble())) {
                EXPECT_TRUE(std::isnan(got.toDouble())) << cases[c].expression;
            } else if (!want.isNull()) {
                EXPECT_EQ(got, want) << "row " << r << " " << cases[c].expression << ": "
                                     << got.toString().toStdString() << " / "
                                     << want.toString().toStdString();
            }
        }
    }
}

// A list opened again runs the statement the server prepared the first time; the server's copies stay
// few, and a table that changed its columns since is read as it is now.
TEST_F(PgConnectionTest, SelectsArePreparedOnceAndFollowTheTables)
{
    // pg_prepared_statements lists the statements of the asking session only, so the count must go
    // through the connection under test. The pattern ends in % to cover the ORDER BY. With a bare
    // % the counting statement is included too, once it has been prepared.
    auto preparedCount = [this](const char *pattern) {
        return connection
            ->execute(statement(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement "
                                               "LIKE $1"),
                                {QStringLiteral("P")}),
                      {QString::fromUtf8(pattern)})
            .rows[0][0]
            .toInt();
    };
    const EngineStatement byId =
        statement(QStringLiteral("SELECT * FROM t WHERE ID >= $1 ORDER BY ID"), {QStringLiteral("ID")});
    connection->execute(statement(QStringLiteral("INSERT INTO t (ID, NOME) VALUES (1, 'um'), (2, 'dois')")),
                        {});
    // With IDs 1 and 2 in the table, starting from 1 gives 3 - 1 = 2 rows and starting from 2
    // gives one. The third round repeats an earlier value.
    for (int from : {1, 2, 1}) {
        std::vector<db::CursorRow> rows;
        connection->openCursor(byId, {from})->fetch(10, rows);
        EXPECT_EQ(int(rows.size()), 3 - from);
    }
    EXPECT_EQ(connection->execute(byId, {2}).rows.size(), 1);
    // Four runs with an integer, three through cursors and one through execute(), leave a single
    // copy on the server.
    EXPECT_EQ(preparedCount("SELECT * FROM t WHERE ID >= $1%"), 1);
    // The same text with a value of another type is another statement; one run once is not kept.
    EXPECT_EQ(connection->execute(byId, {QStringLiteral("2")}).rows.size(), 1);
    EXPECT_EQ(preparedCount("SELECT * FROM t WHERE ID >= $1%"), 1);
    EXPECT_EQ(connection->execute(byId, {QStringLiteral("1")}).rows.size(), 2);
    // The second run with a text is what gets it prepared, although the value went from 2 to 1:
    // the text of the statement and the types of its values count, not the values.
    EXPECT_EQ(preparedCount("SELECT * FROM t WHERE ID >= $1%"), 2);

    // PostgreSQL refuses to run a prepared SELECT * whose result columns have changed. byId is
    // prepared by now, so the next execute() must get past that refusal and show the fifth column,
    // with its default in the rows that were already there.
    connection->execute(statement(QStringLiteral("ALTER TABLE t ADD COLUMN EXTRA varchar(3) DEFAULT 'x'")),
                        {});
    const db::ResultSet changed = connection->execute(byId, {1});
    ASSERT_EQ(changed.columns.size(), 5);
    EXPECT_EQ(changed.columns[4].name, QStringLiteral("EXTRA"));
    EXPECT_EQ(changed.rows[1][4].toString(), QStringLiteral("x"));

    // Each text runs twice because a single run prepares nothing. That offers the session a
    // hundred further statements to keep, and the count must still stay within the limit.
    for (int i = 0; i < 100; ++i)
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(connection->execute(statement(QStringLiteral("SELECT %1 AS N").arg(i)), {})
                          .rows[0][0]
                          .toInt(),
                      i);
    EXPECT_LE(preparedCount("%"), PgConnection::kPreparedLimit);
    EXPECT_EQ(connection->execute(byId, {1}).rows.size(), 2); // prepared again after being dropped
}

// The host and the library each wrap the host's one session; their prepared statements must not meet.
TEST_F(PgConnectionTest, WrappersOfOneSessionPrepareApart)
{
    // The two differ only in the number they return, so if one wrapper ran a statement prepared by
    // the other, the wrong number would show it.
    const EngineStatement one = statement(QStringLiteral("SELECT 1 AS N"));
    const EngineStatement two = statement(QStringLiteral("SELECT 2 AS N"));
    // Twice each: a statement is prepared on its second run.
    auto read = [](PgConnection &wrapper, const EngineStatement &s) {
        wrapper.execute(s, {});
        return wrapper.execute(s, {}).rows[0][0].toInt();
    };
    EXPECT_EQ(read(*connection, one), 1);
    // Adopting does not take the session over: connection still answers at the end of the test,
    // after an adopted wrapper has been reset.
    auto adopted = PgConnection::adopt(static_cast<pg_conn *>(connection->nativeHandle()));
    EXPECT_EQ(read(*adopted, two), 2);
    adopted.reset(); // as a library unloaded and loaded again
    adopted = PgConnection::adopt(static_cast<pg_conn *>(connection->nativeHandle()));
    // The new wrapper meets a session already used by its predecessor and must not mistake a
    // statement left there for its own: the answer has to be 1, although the predecessor last read
    // 2.
    EXPECT_EQ(read(*adopted, one), 1);
    EXPECT_EQ(read(*connection, two), 2);
}

TEST_F(PgConnectionTest, ErrorsComeByKindWithTheStatement)
{
    // Gives the first case a row to collide with on the primary key.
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
    // The cases run outside a transaction on purpose. Inside one, PostgreSQL would refuse every
    // statement after the first failure, and the later cases would report that instead of their
    // own error.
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

// A row another session holds is a busy database, which may answer on a later try, not a lost one.
TEST_F(PgConnectionTest, ARowLockedElsewhereIsBusy)
{
    auto other = PgConnection::open(server->conninfo(QStringLiteral("suite")), QStringLiteral("DEMO"));
    const QString lock =
        QStringLiteral("SELECT 1 FROM kelvo_fis.empresa WHERE codigo_empresa = 1 FOR UPDATE");
    // Without a transaction the SELECT would commit at once and let go of the row lock before the
    // other session asks for it.
    other->begin();
    other->execute(statement(lock), {});
    try {
        // NOWAIT makes the server refuse immediately instead of waiting for the holder.
        connection->execute(statement(lock + QStringLiteral(" NOWAIT")), {});
        ADD_FAILURE() << "the locked row was taken";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.kind(), db::Error::Kind::Busy) << error.message().toStdString();
    }
    other->rollback();
    EXPECT_EQ(connection->execute(statement(lock + QStringLiteral(" NOWAIT")), {}).rows.size(), 1u);
}

// Another workstation, named as the host names its session, holding a row or a whole table.
class Holder
{
public:
    // Uses libpq directly, so the holding session has none of PgConnection's set-up and carries a
    // fixed application name that the expected messages can quote.
    explicit Holder(const QString &conninfo)
        : m_conn(PQconnectdb((conninfo + QStringLiteral(" application_name=OUTRA@estacao-2")).toUtf8()))
    {
    }
    // Ending the session makes the server roll back its open transaction and release its locks,
    // also when a failed ASSERT leaves the test early.
    ~Holder() { PQfinish(m_conn); }
    bool run(const char *sql)
    {
        PGresult *result = PQexec(m_conn, sql);
        // LOCK, BEGIN and UPDATE end with COMMAND_OK and a SELECT with TUPLES_OK; cases hold their
        // lock with either sort.
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ok;
    }

private:
    PGconn *m_conn;
};

// How a message describes a Holder: the part of its application name before the @, the part after
// it as the workstation, and the database user of its session.
const QString kHolder = QStringLiteral("OUTRA na estação estacao-2, usuário do banco postgres");

// A statement that waits for what another session holds gives up at the connection's bound, with the
// message naming who holds it, inside a transaction (which it ends: nothing of it is kept) or on its
// own. The bound stays with the library's work: the session's own setting is what it was.
TEST_F(PgConnectionTest, LockWaitEndsAtTheBoundNamingTheHolder)
{
    struct Case
    {
        const char *name;
        const char *hold;
        const char *statement;
        bool inTransaction;
    };
    // The cases cross a row or table lock with a statement on its own or in a transaction. ACCESS
    // EXCLUSIVE is needed to stop a plain SELECT; SHARE lets reads pass but conflicts with the
    // lock an UPDATE takes.
    const Case cases[] = {
        {"row, on its own", "SELECT 1 FROM kelvo_fis.empresa WHERE codigo_empresa = 1 FOR UPDATE",
         "UPDATE kelvo_fis.empresa SET razao_social = razao_social WHERE codigo_empresa = 1", false},
        {"row, in a transaction", "UPDATE kelvo_fis.empresa SET razao_social = razao_social",
         "SELECT 1 FROM kelvo_fis.empresa WHERE codigo_empresa = 1 FOR UPDATE", true},
        {"table, on its own", "LOCK TABLE kelvo_fis.empresa IN ACCESS EXCLUSIVE MODE",
         "SELECT COUNT(*) FROM kelvo_fis.empresa", false},
        {"table, in a transaction", "LOCK TABLE kelvo_fis.empresa IN SHARE MODE",
         "UPDATE kelvo_fis.empresa SET razao_social = razao_social", true},
    };
    // Set once on the connection, the bound holds for all four cases, also after a wait has
    // failed. Its small value keeps the test quick.
    connection->setLockWait({200, {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Holder holder(server->conninfo(QStringLiteral("suite")));
        ASSERT_TRUE(holder.run("BEGIN"));
        ASSERT_TRUE(holder.run(c.hold));
        if (c.inTransaction) {
            connection->begin();
            // This row is the witness: the count of 0 below shows that the timeout undid the
            // earlier work of the transaction and not just the statement that waited.
            connection->execute(statement(QStringLiteral("INSERT INTO t (ID) VALUES (1)")), {});
        }
        try {
            connection->execute(statement(QString::fromUtf8(c.statement)), {});
            ADD_FAILURE() << "the statement went through";
        } catch (const db::LockTimeout &error) {
            EXPECT_EQ(error.holders(), kHolder);
            EXPECT_EQ(
                error.message(),
                QStringLiteral("Os dados estão em uso por outra estação de trabalho (%1). Nada foi gravado "
                               "e o que foi digitado foi mantido. Tente novamente em alguns instantes.")
                    .arg(kHolder));
        }
        EXPECT_FALSE(connection->inTransaction());
        EXPECT_EQ(
            connection->execute(statement(QStringLiteral("SELECT COUNT(*) FROM t")), {}).rows[0][0].toInt(),
            0);
        // Asked through libpq on the same session, so PgConnection has no chance to change the
        // setting around the question. 0 is PostgreSQL's value for no limit.
        PGresult *setting = PQexec(static_cast<PGconn *>(connection->nativeHandle()), "SHOW lock_timeout");
        EXPECT_STREQ(PQgetvalue(setting, 0, 0), "0") << "the session's own setting";
        PQclear(setting);
        ASSERT_TRUE(holder.run("ROLLBACK"));
        // Once the holder has let go, the same statement must pass on the same connection. It runs
        // on its own, so its locks are gone before the next Holder starts.
        EXPECT_NO_THROW(connection->execute(statement(QString::fromUtf8(c.statement)), {}));
    }
}

// The set-up of a session deletes what ended sessions left in the scratch tables: a wait there on
// another session's lock, or the server's own time limit on a command, says what happened.
TEST_F(PgConnectionTest, SetUpThatWaitsTooLongSaysWhatHappened)
{
    struct Case
    {
        const char *name;
        const char *options; // of the connection string
        int bound;
        QString message;
    };
    // The limits are set so that only one can end the wait. The first case adds no server limit to
    // the bound of 200; the second lifts the bound to 600000, far above the server's 200.
    const Case cases[] = {
        {"bound of the layer", "", 200,
         QStringLiteral("Não foi possível preparar a sessão do banco de dados: outra sessão (%1) bloqueia as "
                        "tabelas de sessão da suíte e a espera passou do limite. Nada foi gravado. Tente "
                        "novamente em alguns instantes.")
             .arg(kHolder)},
        {"statement timeout of the server", " options='-c statement_timeout=200'", 600000,
         QStringLiteral(
             "Não foi possível preparar a sessão do banco de dados: o servidor cancelou a limpeza das "
             "sessões encerradas antes do fim (tempo limite de comando do servidor). Nada foi gravado. "
             "Tente novamente em alguns instantes.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Holder holder(server->conninfo(QStringLiteral("suite")));
        ASSERT_TRUE(holder.run("BEGIN"));
        // The fixture's own connection was set up before this lock, so only the open() below runs
        // into it.
        ASSERT_TRUE(holder.run("LOCK TABLE kelvo.kelvo_session_sessao IN ACCESS EXCLUSIVE MODE"));
        try {
            PgConnection::open(server->conninfo(QStringLiteral("suite")) + QString::fromUtf8(c.options),
                               QStringLiteral("DEMO"), c.bound);
            ADD_FAILURE() << "the session was set up";
        } catch (const db::Error &error) {
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.kind(), db::Error::Kind::Busy);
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
    // Undoes the row with ID 2 alone. The transaction goes on and commits the row with ID 1, hence
    // the count of 1.
    connection->rollbackToSavepoint(QStringLiteral("sp"));
    connection->commit();
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(connection->execute(statement(QStringLiteral("SELECT COUNT(*) FROM t")), {}).rows[0][0].toInt(),
              1);
    // The counter is not tied to one connection and earlier statements have raised it, so only the
    // difference is checked.
    const quint64 before = db::statementCount();
    connection->execute(statement(QStringLiteral("SELECT 1")), {});
    EXPECT_EQ(db::statementCount(), before + 1);
}

TEST_F(PgConnectionTest, PrepareRejectsWhatTheServerRejects)
{
    // Preparing takes no values: the first statement passes with its parameter open, and the
    // second is refused for its missing table without being run.
    connection->prepare(statement(QStringLiteral("SELECT $1 FROM dual"), {QStringLiteral("X")}));
    EXPECT_THROW(connection->prepare(statement(QStringLiteral("SELECT * FROM kelvo_fro.nao_existe"))),
                 db::Error);
}

// A session ended by the server comes back by itself and a read is answered; a server that stays away
// past the bound is told in one short line, not a crash.
TEST_F(PgConnectionTest, ALostConnectionIsReportedNotFatal)
{
    // The process number tells the other session which backend to end, and a different number
    // later proves that the connection really has a new session.
    const QString pid =
        connection->execute(statement(QStringLiteral("SELECT pg_backend_pid()")), {}).rows[0][0].toString();
    auto other = PgConnection::open(server->conninfo(QStringLiteral("suite")), QStringLiteral("DEMO"));
    other->execute(statement(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)), {});
    other.reset();
    // Read before the next statement, since that statement is where the connection finds out that
    // its session is gone.
    const quint64 losses = db::sessionLosses();
    EXPECT_EQ(connection->execute(statement(QStringLiteral("SELECT 1")), {}).rows[0][0].toInt(), 1);
    EXPECT_EQ(db::sessionLosses(), losses + 1);
    EXPECT_NE(
        connection->execute(statement(QStringLiteral("SELECT pg_backend_pid()")), {}).rows[0][0].toString(),
        pid);

    // The server goes and stays away (a short bound keeps the wait short).
    const int bound = db::serverTimeoutMs();
    db::setServerTimeoutMs(1500);
    // Made before the server is stopped, so it also runs when an assertion leaves the test early.
    // The timeout and the server are shared, and later tests would fail without both being put
    // back.
    const auto back = qScopeGuard([&] {
        db::setServerTimeoutMs(bound);
        server->start();
    });
    ASSERT_TRUE(server->stop());
    try {
        connection->execute(statement(QStringLiteral("SELECT 1")), {});
        ADD_FAILURE() << "a session without its server answered";
    } catch (const db::Error &error) {
        // A lost connection has a kind of its own, apart from Busy, which stands for a state that
        // a later try may get past.
        EXPECT_EQ(error.kind(), db::Error::Kind::Connection);
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("A conexão com o servidor de banco de dados foi perdida")))
            << error.message().toStdString();
        // Read in a small error box and on a command line alike: short, one line, and no window to
        // close on a command line.
        EXPECT_TRUE(
            error.message().endsWith(QStringLiteral("Nada mais pode ser lido ou gravado nesta sessão: "
                                                    "entre novamente no programa.")))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QLatin1Char('\n'))) << error.message().toStdString();
        EXPECT_LE(error.message().size(), 250) << error.message().toStdString();
    }
}

} // namespace
