// ordemservico-host on a PostgreSQL server of the test's own, with the suite built by suitedb's
// server path: the workbench opens on it and the orders print from it as they do from the file.

#include "pg_suite.h"
#include "suitedb/SuiteDb.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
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
    // the runs fall on each side of a minute).
    static const QRegularExpression issued(QStringLiteral(R"(Emissão: \d\d/\d\d/\d{4} \d\d:\d\d)"));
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

} // namespace
