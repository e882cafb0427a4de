// ordemservico-host --print-orders ... --printer [NAME]: the orders' document goes to a queue of a
// print server of the test's own, the same document --pdf writes; every way the print can fail ends
// the run with exit status 1 and one Portuguese sentence, and nothing is printed.
#include "CupsTestServer.h"

#include "suitedb/SuiteDb.h"

#include <functional>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one run of the host program. Only standard error is kept, since the program's
// sentences are looked for there.
struct Outcome
{
    // Holds -1 when the host crashed. That equals neither the 0 nor the 1 the tests ask for, so a
    // crash cannot pass as a print that was refused.
    int exitCode;
    QString err;
};

// The server is started before anything in this process asks for one; the host programs the test
// starts inherit its address from the environment.
test::CupsTestServer &server()
{
    // Built on the first call and kept until the process ends, so both tests share one server and
    // its queues. A test that changes a queue has to put it back.
    static test::CupsTestServer instance;
    return instance;
}

Outcome runHost(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(HOST_PROGRAM), arguments);
    host.waitForFinished(180000);
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromLocal8Bit(host.readAllStandardError())};
}

// Each call returns a fresh copy of this process's environment. A case may change its copy without
// touching the next run.
QProcessEnvironment withoutScreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // a print needs no screen
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

// Returns standard output alone. A program that cannot start gives an empty string, not an error,
// so callers must not take equal results as proof that it ran.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The document's text, the moment of printing masked (it differs between two runs).
QStringList linesOf(const QString &pdf)
{
    // Matches a date followed by a time, with or without seconds: "05/03/2026 9:07" and
    // "05/03/2026 09:07:30" both become the mask. A date with no time after it stays and is
    // compared.
    static const QRegularExpression issued(QStringLiteral(R"(\d\d/\d\d/\d{4} \d{1,2}:\d\d(:\d\d)?)"));
    // The "-" makes pdftotext write to standard output. Blank lines are kept by the split, so a
    // shift in the layout shows up as a difference too.
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
        .replace(issued, QStringLiteral("dd/mm/aaaa hh:mm"))
        .split(QLatin1Char('\n'));
}

// "Page size: 595.276 x 841.89 pts (A4)" and the page count, as pdfinfo reads them.
QString pagesOf(const QString &pdf)
{
    // Picks two lines out of pdfinfo's output and squeezes their padding, giving for example
    // "Pages: 3; Page size: 595.276 x 841.89 pts (A4)". One string comparison then covers both.
    static const QRegularExpression shape(QStringLiteral(R"((Pages|Page size):\s+([^\n]*))"));
    QStringList found;
    for (auto it = shape.globalMatch(run(QStringLiteral("pdfinfo"), {pdf})); it.hasNext();)
        found << it.next().captured(0).simplified();
    return found.join(QLatin1String("; "));
}

// Shares one demo database among its tests. They only print from it, so it is created once for the
// suite and not before each test.
class HostPrinter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without CUPS s_dir stays null. That holds because SetUp skips each test in that case, so
        // db() and file() are not reached.
        if (!test::CupsTestServer::installed()) return;
        s_dir = new QTemporaryDir;
        suitedb::create(s_dir->filePath(QStringLiteral("demo.db")), suitedb::DemoOptions{30, 7}, false);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the database and the PDF from disk. When the
        // suite was skipped the pointer is null and the delete does nothing.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!test::CupsTestServer::installed())
            GTEST_SKIP() << "CUPS is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(server().available()) << server().reason().toStdString();
    }
    static QString db() { return s_dir->filePath(QStringLiteral("demo.db")); }
    static QString file(const char *name) { return s_dir->filePath(QLatin1String(name)); }

    static QTemporaryDir *s_dir;
};

QTemporaryDir *HostPrinter::s_dir = nullptr;

// Reads the number after "trabalho": "trabalho 12 (" gives 12. Text without one gives 0, which
// callers treat as no job.
int jobNumberIn(const QString &said)
{
    static const QRegularExpression job(QStringLiteral(R"(trabalho (\d+))"));
    const auto match = job.match(said);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

// The queue gets the document --pdf writes: the same pages, paper, orientation and text, under the
// report's title; the run says the job's number. "--printer" alone takes the default queue, also
// when another option follows it.
TEST_F(HostPrinter, SendsTheDocumentOfThePdfToTheQueue)
{
    const QString reference = file("referencia.pdf");
    // The orders are deliberately not ascending. Both runs get the same list, so a print that
    // sorted them differently from the PDF would fail the text comparison.
    const QStringList orders{QStringLiteral("--db"), db(), QStringLiteral("--print-orders"),
                             QStringLiteral("3,1,2")};
    const Outcome written =
        runHost(orders + QStringList{QStringLiteral("--pdf"), reference}, withoutScreen());
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    // All three forms must end at "Oficina". In the second, a parser that took the next argument
    // as the name would look for a queue called "--lock-timeout".
    const QStringList forms[] = {
        {QStringLiteral("--printer")},
        {QStringLiteral("--printer"), QStringLiteral("--lock-timeout"), QStringLiteral("4000")},
        {QStringLiteral("--printer"), QStringLiteral("Oficina")},
    };
    for (const QStringList &form : forms) {
        SCOPED_TRACE(form.join(QLatin1Char(' ')).toStdString());
        const Outcome r = runHost(orders + form, withoutScreen());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Every pass makes a new job, so its number is read from the run's own sentence and the
        // file compared is the one this form printed.
        const int job = jobNumberIn(r.err);
        ASSERT_GT(job, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("Ordens de Serviço enviadas à impressora \"Oficina\": trabalho %1 (").arg(job)))
            << r.err.toStdString();
        // An empty path means the job produced no file. The assertion stops here, before pdfinfo
        // and pdftotext are run on nothing.
        const QString printed = server().waitForJob(job);
        ASSERT_FALSE(printed.isEmpty()) << server().log().toStdString();
        EXPECT_EQ(pagesOf(printed), pagesOf(reference));
        // Equality alone would also hold if pdfinfo gave nothing for both files; finding "(A4)"
        // proves that it read the printed one.
        EXPECT_TRUE(pagesOf(printed).contains(QStringLiteral("(A4)"))) << pagesOf(printed).toStdString();
        EXPECT_EQ(linesOf(printed), linesOf(reference));
        EXPECT_EQ(server().jobInfo(job).value(QStringLiteral("title")), QStringLiteral("Ordem de Serviço"));
    }
}

// Each failure: exit status 1, one sentence that names the queue, and no page printed. A stopped
// queue keeps the job (the sentence says so, with its number) and prints it once started again.
TEST_F(HostPrinter, EveryFailureEndsTheRunWithItsSentence)
{
    test::CupsTestServer &cups = server();
    const QString address = cups.address();
    // One failing run. An empty printer list marks the case where the order is at fault and not
    // the queue; before, which may be null, spoils the server or the environment; said must appear
    // in standard error.
    struct Case
    {
        const char *name;
        QStringList printer;
        std::function<void(QProcessEnvironment &)> before;
        QString said;
    } cases[] = {
        {"queue missing",
         {QStringLiteral("--printer"), QStringLiteral("Nenhuma")},
         nullptr,
         QStringLiteral(
             "A impressora \"Nenhuma\" não existe no servidor de impressão (%1): o relatório não foi "
             "impresso.")
             .arg(address)},
        {"default queue missing",
         {QStringLiteral("--printer")},
         [](QProcessEnvironment &environment) {
             // CUPS clients take LPDEST ahead of the server's default queue. The missing default
             // is thus seen by this run alone, and the server's own setting is untouched.
             environment.insert(QStringLiteral("LPDEST"), QStringLiteral("Sumida"));
         },
         QStringLiteral(
             "A impressora padrão \"Sumida\" não existe no servidor de impressão (%1): o relatório não "
             "foi impresso.")
             .arg(address)},
        {"no printer at all",
         {QStringLiteral("--printer")},
         [&cups](QProcessEnvironment &) {
             cups.lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Oficina")});
         },
         QStringLiteral(
             "Nenhuma impressora está instalada no servidor de impressão (%1): o relatório não foi "
             "impresso.")
             .arg(address)},
        {"queue rejects jobs",
         {QStringLiteral("--printer"), QStringLiteral("Oficina")},
         [&cups](QProcessEnvironment &) {
             cups.lp(QStringLiteral("cupsreject"), {QStringLiteral("Oficina")});
         },
         QStringLiteral(
             "A impressora \"Oficina\" não está aceitando trabalhos: o relatório não foi impresso.")},
        {"server not running",
         {QStringLiteral("--printer"), QStringLiteral("Oficina")},
         [&cups](QProcessEnvironment &) { cups.stop(); },
         QStringLiteral("O servidor de impressão (%1) não está respondendo: o relatório não foi enviado à "
                        "impressora \"Oficina\".")
             .arg(address)},
        {"an order that cannot be printed",
         {},
         nullptr,
         QStringLiteral("999999: ordem de serviço não encontrada")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = withoutScreen();
        // A std::function made from nullptr is empty, and calling it would throw, hence the test.
        if (c.before) c.before(environment);
        // Both counts are taken after the case's preparation, so they measure the host's run
        // alone. The server can be asked for its known jobs only while it runs; -1 marks the case
        // where that comparison is left out.
        const int before = cups.jobCount();
        const int known = cups.running() ? cups.jobsKnown() : -1;
        // A good order is paired with a missing one: the whole run must be refused, with order 1
        // not printed either.
        const QString orders = c.printer.isEmpty() ? QStringLiteral("1,999999") : QStringLiteral("1");
        const Outcome r =
            runHost(QStringList{QStringLiteral("--db"), db(), QStringLiteral("--print-orders"), orders} +
                        (c.printer.isEmpty() ? QStringList{QStringLiteral("--printer")} : c.printer),
                    environment);
        // Repairs come before the expectations and run after every case, whatever it changed, so
        // each case starts from the same state. The server has to be up before the queue commands,
        // and the queue has to exist before it can be made the default.
        if (!cups.running()) {
            ASSERT_TRUE(cups.start()) << cups.reason().toStdString();
        }
        cups.addQueue(QStringLiteral("Oficina"));
        cups.lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Oficina")});
        cups.lp(QStringLiteral("cupsaccept"), {QStringLiteral("Oficina")});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("enviadas à impressora"))) << r.err.toStdString();
        EXPECT_EQ(cups.jobCount(), before);
        if (known >= 0) EXPECT_EQ(cups.jobsKnown(), known);
    }

    // A disabled queue still accepts jobs but does not print them, unlike the rejecting queue
    // above. That is why this failure has a job number.
    ASSERT_TRUE(cups.lp(QStringLiteral("cupsdisable"), {QStringLiteral("Oficina")}));
    const Outcome waiting = runHost({QStringLiteral("--db"), db(), QStringLiteral("--print-orders"),
                                     QStringLiteral("2"), QStringLiteral("--printer")},
                                    withoutScreen());
    // Enabled again before the run is judged, since the job can be printed only once the queue is
    // active.
    ASSERT_TRUE(cups.lp(QStringLiteral("cupsenable"), {QStringLiteral("Oficina")}));
    EXPECT_EQ(waiting.exitCode, 1) << waiting.err.toStdString();
    const int job = jobNumberIn(waiting.err);
    EXPECT_TRUE(waiting.err.contains(
        QStringLiteral(
            "O relatório foi enviado à impressora \"Oficina\" (trabalho %1), mas ela está parada: o "
            "trabalho aguarda na fila e será impresso quando a impressora for reativada.")
            .arg(job)))
        << waiting.err.toStdString();
    // The host reported failure, yet the job must come out: it was kept in the queue and not
    // cancelled.
    EXPECT_FALSE(cups.waitForJob(job).isEmpty()) << cups.log().toStdString();
}
