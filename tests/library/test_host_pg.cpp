// ordemservico-host on a PostgreSQL server of the test's own, with the suite built by suitedb's
// server path: the workbench opens on it and the orders print from it as they do from the file.

#include "pg_suite.h"
#include "suitedb/SuiteDb.h"

#include <libpq-fe.h>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode;
    QString err;
};

Outcome runProgram(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(180000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError())};
}

Outcome runHost(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return runProgram(QStringLiteral(HOST_PROGRAM), arguments, environment);
}

QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

constexpr int kOrders = 300;

class HostOnServer : public ::testing::Test
{
protected:
    // Enough orders for equipment with five and more earlier closed orders.
    static void SetUpTestSuite()
    {
        suite = new testsupport::PgSuite(kOrders, QStringLiteral("Data_Base_Teste"));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        if (!suite->available()) {
            if (!test::PgTestServer::installed()) GTEST_SKIP() << suite->reason().toStdString();
            FAIL() << suite->reason().toStdString();
        }
    }
    static inline testsupport::PgSuite *suite = nullptr;
};

TEST_F(HostOnServer, OpensTheWorkbenchThroughAConnectionString)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("tela.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome r = runHost(
        {QStringLiteral("--db"), suite->conninfo(), QStringLiteral("--screenshot"), png}, environment);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull()) << r.err.toStdString();
    EXPECT_GT(picture.width(), 200);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Tela exibida em"))) << r.err.toStdString();
}

// The same seed gives the same orders on both engines, so the same document. The demo's orders of
// 300, seed 3: 245 (two coupled units, a tyre list and items, five earlier closed orders), 203 (one
// coupled unit, two tyre lists, seven earlier), 166 (three earlier), 161 (one tyre list, nine earlier).
TEST_F(HostOnServer, PrintsTheSameDocumentAsFromTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(file, suitedb::DemoOptions{kOrders, 3}, false);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    // The moment of printing differs between the two runs (also in the page footer's issue time, when
    // the runs fall on each side of a minute; the hour is written without a leading zero).
    static const QRegularExpression issued(QStringLiteral(R"(Emissão: \d\d/\d\d/\d{4} \d{1,2}:\d\d)"));
    const auto lines = [](QString text) {
        return text.replace(issued, QStringLiteral("Emissão: dd/mm/aaaa hh:mm")).split(QLatin1Char('\n'));
    };
    const struct
    {
        const char *orders;
        const char *shows; // a text the server's document must hold
    } cases[] = {
        {"3,1,2", "Ordem de Serviço: 1"},
        {"245,203,166,161", "Check-List Calibragem de Pneus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orders);
        const QString fromFile = dir.filePath(QStringLiteral("arquivo.pdf"));
        const QString fromServer = dir.filePath(QStringLiteral("servidor.pdf"));
        const Outcome a = runHost({QStringLiteral("--db"), file, QStringLiteral("--print-orders"),
                                   QLatin1String(c.orders), QStringLiteral("--pdf"), fromFile},
                                  environment);
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
        const Outcome b =
            runHost({QStringLiteral("--db"), suite->serverName(), QStringLiteral("--print-orders"),
                     QLatin1String(c.orders), QStringLiteral("--pdf"), fromServer},
                    environment);
        ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
        const QString expected = pdfText(fromFile);
        const QString printed = pdfText(fromServer);
        EXPECT_TRUE(printed.contains(QString::fromUtf8(c.shows))) << printed.left(400).toStdString();
        const QStringList expectedLines = lines(expected);
        const QStringList printedLines = lines(printed);
        ASSERT_EQ(printedLines.size(), expectedLines.size()) << printed.toStdString();
        for (int i = 0; i < expectedLines.size(); ++i) {
            if (expectedLines[i].contains(QStringLiteral("Impresso em"))) continue;
            EXPECT_EQ(printedLines[i].toStdString(), expectedLines[i].toStdString()) << "line " << i;
        }
    }
}

// A password in the connection goes nowhere: not into what the host or the tool write out, not into
// the statement log, not into the session table that a failed start leaves behind (the library works
// on the host's session and never logs in with it), not even when libpq quotes a malformed one.
TEST_F(HostOnServer, APasswordAppearsInNoOutputLogOrTable)
{
    const QString password = QStringLiteral("Segr3doDoServidor");
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sql.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORDEMSERVICO_SQL_LOG"), log);
    // The test server trusts its local users: the password is sent nowhere, only carried along.
    const QString withPassword = suite->conninfo() + QStringLiteral(" password=") + password;
    const QString socket =
        suite->conninfo().section(QStringLiteral("host="), 1).section(QLatin1Char(' '), 0, 0);
    const QString malformed =
        QStringLiteral("postgresql://postgres:%1%zz@/suite?host=%2&port=5432").arg(password, socket);

    // A start that fails after the host left its parameters: a copy of the host with no library
    // beside it.
    const QString alone = dir.filePath(QStringLiteral("ordemservico-host"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HOST_PROGRAM), alone));
    QFile::setPermissions(alone, QFile::permissions(QStringLiteral(HOST_PROGRAM)));
    const Outcome failedStart = runProgram(alone, {QStringLiteral("--db"), withPassword}, environment);
    EXPECT_EQ(failedStart.exitCode, 1) << failedStart.err.toStdString();
    // Its rows are still there (the next session set up on the suite clears them): read at once,
    // without setting a session up.
    {
        PGconn *raw = PQconnectdb(suite->conninfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
        PGresult *rows = PQexec(raw, "SELECT name, c_value FROM kelvo.kelvo_session_sessao");
        ASSERT_EQ(PQresultStatus(rows), PGRES_TUPLES_OK) << PQerrorMessage(raw);
        bool serverNameKept = false;
        for (int i = 0; i < PQntuples(rows); ++i) {
            const QString name = QString::fromUtf8(PQgetvalue(rows, i, 0));
            const QString value = QString::fromUtf8(PQgetvalue(rows, i, 1));
            EXPECT_FALSE(value.contains(password)) << name.toStdString() << "=" << value.toStdString();
            if (name == QLatin1String("*BDE*SERVER NAME")) serverNameKept = true;
        }
        PQclear(rows);
        PQfinish(raw);
        EXPECT_TRUE(serverNameKept);
    }

    const Outcome shown = runHost({QStringLiteral("--db"), withPassword, QStringLiteral("--screenshot"),
                                   dir.filePath(QStringLiteral("tela.png"))},
                                  environment);
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const struct
    {
        const char *name;
        Outcome outcome;
    } runs[] = {
        {"failed start", failedStart},
        {"screen", shown},
        {"host, malformed", runHost({QStringLiteral("--db"), malformed, QStringLiteral("--screenshot"),
                                     dir.filePath(QStringLiteral("x.png"))},
                                    environment)},
        {"suitedb sql, malformed", runProgram(QStringLiteral(SUITEDB_PROGRAM),
                                              {QStringLiteral("sql"), QStringLiteral("--pg"), malformed,
                                               QStringLiteral("SELECT 1 FROM dual")},
                                              environment)},
        {"suitedb create, malformed",
         runProgram(QStringLiteral(SUITEDB_PROGRAM),
                    {QStringLiteral("create"), QStringLiteral("--pg"), malformed}, environment)},
        {"suitedb sql, failing statement",
         runProgram(QStringLiteral(SUITEDB_PROGRAM),
                    {QStringLiteral("sql"), QStringLiteral("--pg"), withPassword,
                     QStringLiteral("SELECT c_value FROM nenhuma_tabela")},
                    environment)},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        EXPECT_FALSE(run.outcome.err.contains(password)) << run.outcome.err.toStdString();
        EXPECT_FALSE(run.outcome.err.isEmpty());
    }
    // libpq's own complaint is there, without what it quoted.
    for (int i : {2, 3, 4})
        EXPECT_TRUE(runs[i].outcome.err.contains(QStringLiteral("percent-encoded")))
            << runs[i].outcome.err.toStdString();

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("*BDE*SERVER NAME"))) << logged.left(2000).toStdString();
    EXPECT_FALSE(logged.contains(password)) << logged.left(2000).toStdString();
}

// Another workstation on the server, named as the host names its session, holding a whole table.
class Holder
{
public:
    Holder(const QString &conninfo, const char *lock)
        : m_conn(PQconnectdb((conninfo + QStringLiteral(" application_name=OUTRA@estacao-2")).toUtf8()))
    {
        for (const char *sql : {"BEGIN", lock}) {
            PGresult *result = PQexec(m_conn, sql);
            EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQresultErrorMessage(result);
            PQclear(result);
        }
    }
    ~Holder() { PQfinish(m_conn); }

private:
    PGconn *m_conn;
};

// Another workstation holds what the print reads (the orders), or what the print's session clears
// as it starts (the scratch tables): the print gives up at the bound with a message that names who
// holds it, ends with status 1 and writes no file.
TEST_F(HostOnServer, PrintWaitsForAnotherWorkstationOnlyUpToTheBound)
{
    const QString holder = QStringLiteral("OUTRA na estação estacao-2, usuário do banco postgres");
    const struct
    {
        const char *name;
        const char *lock;
        QString message;
    } cases[] = {
        {"orders", "LOCK TABLE kelvo_fro.ordem_servico IN ACCESS EXCLUSIVE MODE",
         QStringLiteral(
             "A Ordem de Serviço está em uso por outra estação de trabalho (%1). Nada foi gravado e o "
             "que foi digitado foi mantido. Tente novamente em alguns instantes.")
             .arg(holder)},
        {"scratch tables", "LOCK TABLE kelvo.clausula_in_sessao IN ACCESS EXCLUSIVE MODE",
         QStringLiteral("Não foi possível preparar a sessão do banco de dados: outra sessão (%1) bloqueia as "
                        "tabelas de sessão da suíte e a espera passou do limite. Nada foi gravado. Tente "
                        "novamente em alguns instantes.")
             .arg(holder)},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("os.pdf"));
        Holder lock(suite->conninfo(), c.lock);
        const Outcome r = runHost(
            {QStringLiteral("--db"), suite->conninfo(), QStringLiteral("--print-orders"), QStringLiteral("1"),
             QStringLiteral("--pdf"), pdf, QStringLiteral("--lock-timeout"), QStringLiteral("300")},
            environment);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// The host names its session on the server after the user and the machine, which is how another
// workstation that waits for it can tell who holds what it waits for. Seen here while the host's
// print waits (with a bound long enough to be seen) for a table this test holds.
TEST_F(HostOnServer, NamesItsSessionAfterTheUserAndTheMachine)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("os.pdf"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    auto lock = std::make_unique<Holder>(suite->conninfo(),
                                         "LOCK TABLE kelvo_fro.ordem_servico IN ACCESS EXCLUSIVE MODE");
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(HOST_PROGRAM),
               {QStringLiteral("--db"), suite->conninfo(), QStringLiteral("--user"), QStringLiteral("demo"),
                QStringLiteral("--print-orders"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf,
                QStringLiteral("--lock-timeout"), QStringLiteral("600000")});
    PGconn *observer = PQconnectdb(suite->conninfo().toUtf8());
    QString name;
    while (name.isEmpty() && !host.waitForFinished(20)) {
        PGresult *waiting = PQexec(observer, "SELECT application_name FROM pg_catalog.pg_stat_activity "
                                             "WHERE wait_event_type = 'Lock'");
        if (PQresultStatus(waiting) == PGRES_TUPLES_OK && PQntuples(waiting) > 0)
            name = QString::fromUtf8(PQgetvalue(waiting, 0, 0));
        PQclear(waiting);
    }
    PQfinish(observer);
    lock.reset();
    host.waitForFinished(180000);
    EXPECT_EQ(name, QStringLiteral("DEMO@") + QSysInfo::machineHostName());
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

} // namespace

// The print takes only orders of companies the user may see, on the server as on the file.
TEST_F(HostOnServer, PrintRefusesOrdersOfCompaniesTheUserMayNotSee)
{
    const auto firstOrderOf = [](const char *companies) {
        const db::ResultSet r = suite->database().execute(
            QStringLiteral(
                "SELECT MIN(sequencial_ordem_servico) FROM kelvo_fro.ordem_servico WHERE codigo_empresa "
                "IN (%1)")
                .arg(QLatin1String(companies)));
        return r.rows.isEmpty() ? 0 : r.rows.at(0).at(0).toLongLong();
    };
    const qint64 hidden = firstOrderOf("3, 4");
    ASSERT_GT(hidden, 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("consulta.pdf"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Outcome r = runHost({QStringLiteral("--db"), suite->serverName(), QStringLiteral("--user"),
                               QStringLiteral("CONSULTA"), QStringLiteral("--print-orders"),
                               QString::number(hidden), QStringLiteral("--pdf"), pdf},
                              environment);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("não possui permissão para a empresa da Ordem de Serviço %1.").arg(hidden)))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}
