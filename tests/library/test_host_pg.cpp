// ordemservico-host on a PostgreSQL server of the test's own, with the suite built by suitedb's
// server path: the workbench opens on it and the orders print from it as they do from the file.

#include "pg_suite.h"
#include "suitedb/SuiteDb.h"

#include <libpq-fe.h>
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

Outcome runHost(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(HOST_PROGRAM), arguments);
    host.waitForFinished(180000);
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromLocal8Bit(host.readAllStandardError())};
}

QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

class HostOnServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { suite = new testsupport::PgSuite(30, QStringLiteral("Data_Base_Teste")); }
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

// The same seed gives the same orders on both engines, so the same document.
TEST_F(HostOnServer, PrintsTheSameDocumentAsFromTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(file, suitedb::DemoOptions{30, 3}, false);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    const QString fromFile = dir.filePath(QStringLiteral("arquivo.pdf"));
    const QString fromServer = dir.filePath(QStringLiteral("servidor.pdf"));
    const Outcome a = runHost({QStringLiteral("--db"), file, QStringLiteral("--print-orders"),
                               QStringLiteral("3,1,2"), QStringLiteral("--pdf"), fromFile},
                              environment);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    const Outcome b = runHost({QStringLiteral("--db"), suite->serverName(), QStringLiteral("--print-orders"),
                               QStringLiteral("3,1,2"), QStringLiteral("--pdf"), fromServer},
                              environment);
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const QString expected = pdfText(fromFile);
    const QString printed = pdfText(fromServer);
    EXPECT_TRUE(printed.contains(QStringLiteral("Ordem de Serviço: 1"))) << printed.left(400).toStdString();
    // Line by line, but the moment of printing, which differs between the two runs (also in the page
    // header's issue time, when the runs fall on each side of a minute).
    static const QRegularExpression issued(QStringLiteral(R"(Emissão: \d\d/\d\d/\d{4} \d\d:\d\d)"));
    const auto lines = [](QString text) {
        return text.replace(issued, QStringLiteral("Emissão: dd/mm/aaaa hh:mm")).split(QLatin1Char('\n'));
    };
    const QStringList expectedLines = lines(expected);
    const QStringList printedLines = lines(printed);
    ASSERT_EQ(printedLines.size(), expectedLines.size()) << printed.toStdString();
    for (int i = 0; i < expectedLines.size(); ++i) {
        if (expectedLines[i].contains(QStringLiteral("Impresso em"))) continue;
        EXPECT_EQ(printedLines[i].toStdString(), expectedLines[i].toStdString()) << "line " << i;
    }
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
