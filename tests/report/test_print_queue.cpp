// Reports sent to a queue of a real print server (the test's own): the job arrives as the same
// document the PDF output writes, under the report's title, and every way a print can fail is told
// in one Portuguese sentence, with nothing printed.

#include "CupsTestServer.h"
#include "PdfText.h"

#include "platform/report/Output.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/Report.h"

#include <cups/cups.h>

#include <QtTest>

#include <memory>

namespace {

// A report of `pages` pages, one band of a full page each, numbered in its text.
struct PagesReport
{
    // The callbacks below keep this, so the object must stay where it was built while the report
    // runs: copied or moved, they would still read the old one.
    PagesReport(int pages, bool landscape) : pages(pages)
    {
        report.title = QStringLiteral("Relatório de teste");
        report.landscape = landscape;
        // Inside the lambda, this->pages is the member; plain pages would name the constructor's
        // parameter, which is not captured.
        report.body.setSource(std::make_unique<report::CountSource>([this] { return this->pages; },
                                                                    [this](int row) { current = row; }));
        // One band as tall as the printable area for each row, so the row count is also the page
        // count. The height is read once here, after landscape is set.
        report::Band &band =
            report::Region::addBand(report.body.detail, QStringLiteral("folha"), report.printableHeight());
        // Rows count from 0 and the text from 1: current 2 gives "Folha 3 de teste".
        band.addValue(QStringLiteral("numero"), QRectF(0, 0, 120, 12),
                      [this] { return QStringLiteral("Folha %1 de teste").arg(current + 1); });
        band.addBox(QStringLiteral("moldura"), QRectF(0, 20, report.printableWidth(), 100), Qt::darkBlue);
    }
    report::Report report;
    int pages;
    // Stays -1 until the source moves to a row, so a failure test can tell that producing never
    // began.
    int current = -1;
};

// Rounds to whole millimetres because PDF sizes are in points: an A4 page of 595 x 842 points is
// 209.9 x 297.04 mm and becomes "210x297".
QStringList sizesOf(const pdftest::Document &doc)
{
    QStringList sizes;
    for (const QSizeF &page : doc.pages)
        sizes << QStringLiteral("%1x%2").arg(qRound(page.width())).arg(qRound(page.height()));
    return sizes;
}

// One string per page, so comparing two lists checks the words and also the page each one fell on.
QStringList textsOf(const pdftest::Document &doc)
{
    QStringList texts;
    for (int page = 0; page < doc.pages.size(); ++page)
        texts << doc.text(page);
    return texts;
}

// The newest job the server holds on the queue, in any state.
ipp_jstate_t newestJobState(const QString &queue, int *id)
{
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished and cancelled
    // ones. If the call fails the count is negative, the loop is skipped, and the caller gets id 0
    // with the pending state.
    cups_job_t *jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    *id = 0;
    // Job ids grow, so the largest is the newest, whatever order the list comes in.
    for (int i = 0; i < count; ++i)
        if (jobs[i].id > *id) {
            *id = jobs[i].id;
            state = jobs[i].state;
        }
    cupsFreeJobs(count, jobs);
    return state;
}

} // namespace

class PrintQueueTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void jobArrivesAsThePdf_data();
    void jobArrivesAsThePdf();
    void failureIsToldAndNothingPrints_data();
    void failureIsToldAndNothingPrints();
    void stoppedQueueKeepsTheJobWaiting();
    void errorMidwayCancelsTheJob();

private:
    // One server serves every test, so a test that changes a queue or stops the server must put it
    // back before it ends.
    std::unique_ptr<test::CupsTestServer> m_server;
};

void PrintQueueTest::initTestCase()
{
    // Without CUPS the tests are skipped; with CUPS present, a server that does not start is a
    // failure and shows its reason.
    if (!test::CupsTestServer::installed()) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
    m_server = std::make_unique<test::CupsTestServer>();
    QVERIFY2(m_server->available(), qPrintable(m_server->reason()));
}

void PrintQueueTest::jobArrivesAsThePdf_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("copies");
    // An empty name asks for the default queue.
    QTest::addColumn<QString>("queue");
    QTest::newRow("portrait, the default queue") << false << 3 << 1 << QString();
    QTest::newRow("landscape, by name, two copies") << true << 2 << 2 << QStringLiteral("Oficina");
}

void PrintQueueTest::jobArrivesAsThePdf()
{
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    QFETCH(int, copies);
    QFETCH(QString, queue);
    PagesReport data(pages, landscape);
    // The same report object is run twice, first to a file as the reference and then to the queue,
    // so a difference can only come from the way it was sent.
    const QString pdf = pdftest::outputDir() + QStringLiteral("/fila_referencia.pdf");
    report::writePdf(data.report, pdf);

    report::JobOptions options;
    options.copies = copies;
    const report::PrintJob job = report::printToQueue(data.report, queue, options);
    // Holds for both rows: an empty name must come back resolved to the default queue's real name.
    QCOMPARE(job.queue, QStringLiteral("Oficina"));
    QVERIFY(!job.waiting);
    QCOMPARE(job.pages, pages);
    const QString arrived = m_server->waitForJob(job.id);
    QVERIFY2(!arrived.isEmpty(), qPrintable(m_server->log()));

    const pdftest::Document expected = pdftest::read(pdf);
    const pdftest::Document printed = pdftest::read(arrived);
    // Checked before first() and text(pages - 1) below, which need at least one page.
    QCOMPARE(printed.pages.size(), pages);
    QCOMPARE(sizesOf(printed), sizesOf(expected));
    // The comparison with the reference would also pass if both were turned the wrong way, so the
    // orientation is checked against fixed sizes.
    QCOMPARE(sizesOf(printed).first(), landscape ? QStringLiteral("297x210") : QStringLiteral("210x297"));
    QCOMPARE(textsOf(printed), textsOf(expected));
    QCOMPARE(printed.text(pages - 1), QStringLiteral("Folha %1 de teste").arg(pages));

    const QMap<QString, QString> info = m_server->jobInfo(job.id);
    QCOMPARE(info.value(QStringLiteral("title")), QStringLiteral("Relatório de teste"));
    // Copies travel as a job attribute: with two copies of two pages the document itself still has
    // two pages.
    QCOMPARE(info.value(QStringLiteral("copies")), QString::number(copies));
    QVERIFY2(info.value(QStringLiteral("options")).contains(QLatin1String("media=A4")),
             qPrintable(info.value(QStringLiteral("options"))));
}

void PrintQueueTest::failureIsToldAndNothingPrints_data()
{
    // The situation picks what the test breaks before printing; when empty, the server is left
    // alone and the queue name alone causes the failure.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("message"); // %1: the server
    QTest::newRow("queue missing") << ""
                                   << "Nenhuma"
                                   << "A impressora \"Nenhuma\" não existe no servidor de impressão (%1): o "
                                      "relatório não foi impresso.";
    QTest::newRow("default queue missing")
        << "LPDEST"
        << ""
        << "A impressora padrão \"Sumida\" não existe no servidor de impressão (%1): o relatório não foi "
           "impresso.";
    QTest::newRow("no default queue") << "no default"
                                      << ""
                                      << "Nenhuma impressora padrão está definida no servidor de impressão "
                                         "(%1): informe o nome da impressora.";
    QTest::newRow("no printer at all")
        << "no queue"
        << ""
        << "Nenhuma impressora está instalada no servidor de impressão (%1): o "
           "relatório não foi impresso.";
    QTest::newRow("queue rejects jobs")
        << "reject"
        << "Oficina"
        << "A impressora \"Oficina\" não está aceitando trabalhos: o relatório não foi impresso.";
    QTest::newRow("server not running, by name")
        << "down"
        << "Oficina"
        << "O servidor de impressão (%1) não está respondendo: o relatório não foi enviado à impressora "
           "\"Oficina\".";
    QTest::newRow("server not running, the default")
        << "down"
        << ""
        << "O servidor de impressão (%1) não está respondendo: o relatório não foi enviado à impressora.";
}

void PrintQueueTest::failureIsToldAndNothingPrints()
{
    QFETCH(QString, situation);
    QFETCH(QString, queue);
    QFETCH(QString, message);
    test::CupsTestServer &server = *m_server;
    // QVERIFY2 leaves by a plain return, so this lambda has to return void.
    const auto lp = [&server](const QString &program, const QStringList &arguments) {
        QVERIFY2(server.lp(program, arguments), qPrintable(server.output()));
    };
    const QString oficina = QStringLiteral("Oficina");
    if (situation == QLatin1String("LPDEST")) {
        // CUPS takes the default destination from LPDEST ahead of the server's own default, so
        // this names a default that does not exist.
        qputenv("LPDEST", "Sumida");
    } else if (situation == QLatin1String("no default") || situation == QLatin1String("no queue")) {
        // Deleting the queue also drops it as the default. Adding it back leaves a server with a
        // queue but no default, while "no queue" stays with none.
        lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), oficina});
        if (situation == QLatin1String("no default")) QVERIFY(server.addQueue(oficina));
    } else if (situation == QLatin1String("reject")) {
        lp(QStringLiteral("cupsreject"), {oficina});
    } else if (situation == QLatin1String("down")) {
        server.stop();
    }
    // However the row ends, the server is as the next test expects it.
    const auto restore = qScopeGuard([&] {
        // The order matters: lpadmin needs a running server, and the queue must exist before it is
        // made the default and told to accept jobs. All steps run for every row, whatever the
        // situation was.
        qunsetenv("LPDEST");
        if (!server.running()) QVERIFY2(server.start(), qPrintable(server.reason()));
        server.addQueue(oficina);
        lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), oficina});
        lp(QStringLiteral("cupsaccept"), {oficina});
    });

    const int before = server.jobCount();
    // -1 marks a server that is down and cannot be asked; the comparison at the end is then left
    // out.
    const int known = server.running() ? server.jobsKnown() : -1;
    PagesReport data(2, false);
    // Stays empty if nothing is thrown, and the comparison below then fails.
    QString told;
    try {
        report::printToQueue(data.report, queue);
    } catch (const report::Error &e) {
        told = e.message();
    }
    // arg() warns when the text has no %1, so it is applied only to messages that name the server.
    QCOMPARE(told, message.contains(QLatin1String("%1")) ? message.arg(server.address()) : message);
    // Nothing was produced for a job that could not go.
    QCOMPARE(data.current, -1);
    QCOMPARE(server.jobCount(), before);
    if (known >= 0 && server.running()) QCOMPARE(server.jobsKnown(), known);
}

void PrintQueueTest::stoppedQueueKeepsTheJobWaiting()
{
    test::CupsTestServer &server = *m_server;
    // A disabled queue still accepts jobs but does not print them, unlike the rejecting queue in
    // the failure rows.
    QVERIFY(server.lp(QStringLiteral("cupsdisable"), {QStringLiteral("Oficina")}));
    // Covers a check that fails before the queue is enabled below; otherwise the queue is just
    // enabled a second time.
    const auto restart =
        qScopeGuard([&] { server.lp(QStringLiteral("cupsenable"), {QStringLiteral("Oficina")}); });
    PagesReport data(2, false);
    const report::PrintJob job = report::printToQueue(data.report, QStringLiteral("Oficina"));
    QVERIFY(job.waiting);
    QCOMPARE(
        job.notice(),
        QStringLiteral("O relatório foi enviado à impressora \"Oficina\" (trabalho %1), mas ela está parada: "
                       "o trabalho aguarda na fila e será impresso quando a impressora for reativada.")
            .arg(job.id));
    int newest = 0;
    QCOMPARE(newestJobState(QStringLiteral("Oficina"), &newest), IPP_JSTATE_PENDING);
    // Pending is also what newestJobState gives when it finds no job, so the id is what proves
    // that this one is there.
    QCOMPARE(newest, job.id);
    // Started again, the printer prints what waited.
    QVERIFY(server.lp(QStringLiteral("cupsenable"), {QStringLiteral("Oficina")}));
    const QString arrived = server.waitForJob(job.id);
    QVERIFY2(!arrived.isEmpty(), qPrintable(server.log()));
    QCOMPARE(pdftest::read(arrived).pages.size(), 2);
}

void PrintQueueTest::errorMidwayCancelsTheJob()
{
    PagesReport data(4, false);
    // front() is the page band added by PagesReport. The error comes at row 2, the third of four,
    // when two rows have already gone through.
    data.report.body.detail.front()->beforePrint = [&data] {
        if (data.current == 2) throw report::Error(QStringLiteral("Falha ao ler a terceira folha."));
    };
    const int before = m_server->jobCount();
    QString told;
    try {
        report::printToQueue(data.report, QStringLiteral("Oficina"));
    } catch (const report::Error &e) {
        told = e.message();
    }
    // The report's own error must reach the caller with its text unchanged.
    QCOMPARE(told, QStringLiteral("Falha ao ler a terceira folha."));
    int newest = 0;
    // The job did reach the server, so it must end cancelled, while the job count below shows that
    // nothing was printed.
    QCOMPARE(newestJobState(QStringLiteral("Oficina"), &newest), IPP_JSTATE_CANCELED);
    QVERIFY(newest > 0);
    QCOMPARE(m_server->jobCount(), before);
}

QTEST_MAIN(PrintQueueTest)
#include "test_print_queue.moc"
