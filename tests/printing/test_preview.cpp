// The preview window driven by keys and clicks: walking pages with Page Down, the page-number field,
// zoom choices that produce every page, the menu's shortcuts and stopping a long production; its
// print through the print dialog to a queue of a print server of the test's own, and what the user
// reads when the print cannot go.

#include "../report/PdfText.h"
#include "CupsTestServer.h"
#include "PrintDialogAnswer.h"

#include "framework/NumEdit.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Producer.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Messages.h"
#include "printing/U_Preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <QWindow>

namespace {

// A report of `pages` pages, one band of a full page each, numbered in its text.
struct PagesReport
{
    explicit PagesReport(int pages) : pages(pages)
    {
        report.title = QStringLiteral("Relatório de teste");
        report.body.setSource(std::make_unique<report::CountSource>([this] { return this->pages; },
                                                                    [this](int row) { current = row; }));
        report::Band &band = report::Region::addBand(report.body.detail, QStringLiteral("folha"), 277);
        report::TextStyle big;
        big.size = 28;
        big.bold = true;
        band.addValue(
            QStringLiteral("numero"), QRectF(0, 0, 190, 20),
            [this] { return QStringLiteral("Folha %1").arg(current + 1); }, big);
        band.addBox(QStringLiteral("moldura"), QRectF(0, 30, 190, 240), Qt::darkBlue);
    }
    report::Report report;
    int pages;
    int current = -1;
};

// Produces what the document has been asked for, without any timing: the event loop runs until the
// background production stops.
void settle(report::Document &document)
{
    while (document.isProducing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Shown
{
    explicit Shown(int pages) : data(pages)
    {
        window.setReport(data.report);
        window.resize(900, 640);
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
    }
    PagesReport data;
    TF_Preview window;
};

} // namespace

class PreviewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensAtPageWidthWithoutProducingEverything();
    void pageDownScrollsThenTurnsThePage();
    void pageUpAtTheTopShowsTheBottomOfThePriorPage();
    void pageNumberEnterGoesToThePage_data();
    void pageNumberEnterGoesToThePage();
    void zoomChoiceProducesAllPagesOnce_data();
    void zoomChoiceProducesAllPagesOnce();
    void homeAndEndKeys_data();
    void homeAndEndKeys();
    void menuShortcuts();
    void cancelStopsProduction();
    void statusGivesThePageAndTheCountAsKnown();
    void printButtonLooksEnabled();
    void longReportHoldsOnlyThePagesNearTheView();
    void printGoesThroughTheChosenPrinter_data();
    void printGoesThroughTheChosenPrinter();
    void errorWhileProducingLeavesExecute_data();
    void errorWhileProducingLeavesExecute();
    void executeOpensMaximised();
    void pictureShowsThePageOnItsBackground();
    void printGoesToTheQueueChosenInTheDialog_data();
    void printGoesToTheQueueChosenInTheDialog();
    void printFailureIsToldAndThePreviewStays_data();
    void printFailureIsToldAndThePreviewStays();

private:
    // Started before anything asks for a printer: every print of this program goes to it.
    std::unique_ptr<test::CupsTestServer> m_server;
};

void PreviewTest::initTestCase()
{
    if (!test::CupsTestServer::installed()) return; // the print tests skip
    m_server = std::make_unique<test::CupsTestServer>();
    QVERIFY2(m_server->available(), qPrintable(m_server->reason()));
    QVERIFY(m_server->addQueue(QStringLiteral("Fundos")));
}

void PreviewTest::opensAtPageWidthWithoutProducingEverything()
{
    Shown s(30);
    QCOMPARE(s.window.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    QCOMPARE(s.window.ppViewer1->zoom(), report::Viewer::Zoom::PageWidth);
    QVERIFY(!s.window.Executed);
    QCOMPARE(s.window.NumEdit1->value(), 1.0);
    QVERIFY(s.window.document()->pageCount() < 30);
    QCOMPARE(s.window.AdrockComboBox1->count(), 9);
    // The window's own caption, whatever the report's title.
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Visualização"));
}

void PreviewTest::pageDownScrollsThenTurnsThePage()
{
    Shown s(3);
    QScrollBar *bar = s.window.ppViewer1->verticalScrollBar();
    s.window.NumEdit1->setFocus();
    QVERIFY(bar->maximum() > 10 * bar->singleStep()); // a page at its width is taller than the view
    int expected = 0;
    int presses = 0;
    while (s.window.ppViewer1->currentPage() == 0) {
        QVERIFY2(++presses < 100, "Page Down never reached the next page");
        const bool wasAtBottom = bar->value() == bar->maximum();
        QTest::keyClick(s.window.NumEdit1, Qt::Key_PageDown);
        if (wasAtBottom) break;
        expected = std::min(bar->maximum(), expected + 10 * bar->singleStep());
        QCOMPARE(bar->value(), expected);
        QCOMPARE(s.window.ppViewer1->currentPage(), 0);
    }
    QCOMPARE(s.window.ppViewer1->currentPage(), 1);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(s.window.NumEdit1->value(), 2.0);
    QVERIFY(presses > 2);
}

void PreviewTest::pageUpAtTheTopShowsTheBottomOfThePriorPage()
{
    Shown s(3);
    s.window.ppViewer1->gotoPage(1);
    QScrollBar *bar = s.window.ppViewer1->verticalScrollBar();
    s.window.NumEdit1->setFocus();
    QTest::keyClick(s.window.NumEdit1, Qt::Key_Down);
    QCOMPARE(bar->value(), bar->singleStep());
    QTest::keyClick(s.window.NumEdit1, Qt::Key_PageUp); // not at the top: scrolls to it
    QCOMPARE(bar->value(), 0);
    QCOMPARE(s.window.ppViewer1->currentPage(), 1);
    QTest::keyClick(s.window.NumEdit1, Qt::Key_PageUp);
    QCOMPARE(s.window.ppViewer1->currentPage(), 0);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(s.window.NumEdit1, Qt::Key_PageUp); // first page, not at the top: scrolls
    QVERIFY(bar->value() < bar->maximum());
    QCOMPARE(s.window.ppViewer1->currentPage(), 0);
}

void PreviewTest::pageNumberEnterGoesToThePage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::newRow("a page in the report") << QStringLiteral("3") << 3;
    QTest::newRow("the last page") << QStringLiteral("5") << 5;
    QTest::newRow("beyond the last: the last") << QStringLiteral("99") << 5;
    QTest::newRow("zero: the first") << QStringLiteral("0") << 1;
}

void PreviewTest::pageNumberEnterGoesToThePage()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    Shown s(5);
    s.window.ppViewer1->gotoPage(1);
    s.window.NumEdit1->setFocus();
    s.window.NumEdit1->selectAll();
    QTest::keyClicks(s.window.NumEdit1, typed);
    QTest::keyClick(s.window.NumEdit1, Qt::Key_Return);
    QCOMPARE(s.window.ppViewer1->pageNumber(), page);
    QCOMPARE(s.window.NumEdit1->value(), double(page));
    settle(*s.window.document());
    QCOMPARE(s.window.L_Status->text(), QStringLiteral("Página %1 de 5").arg(page));
}

void PreviewTest::zoomChoiceProducesAllPagesOnce_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<report::Viewer::Zoom>("zoom");
    QTest::addColumn<int>("percent");
    QTest::newRow("Página Inteira") << 1 << report::Viewer::Zoom::WholePage << -1;
    QTest::newRow("Tamanho Normal") << 2 << report::Viewer::Zoom::Percent << 100;
    QTest::newRow("10%") << 3 << report::Viewer::Zoom::Percent << 10;
    QTest::newRow("150%") << 8 << report::Viewer::Zoom::Percent << 150;
}

void PreviewTest::zoomChoiceProducesAllPagesOnce()
{
    QFETCH(int, steps);
    QFETCH(report::Viewer::Zoom, zoom);
    QFETCH(int, percent);
    Shown s(40);
    QVERIFY(s.window.document()->pageCount() < 40);
    s.window.AdrockComboBox1->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(s.window.AdrockComboBox1, Qt::Key_Down);
    QCOMPARE(s.window.ppViewer1->zoom(), zoom);
    if (percent > 0) QCOMPARE(s.window.ppViewer1->zoomPercent(), percent);
    // The focus went to the page field, whose first visit asks for every page.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.window.NumEdit1));
    QVERIFY(s.window.Executed);
    settle(*s.window.document());
    QVERIFY(s.window.document()->isComplete());
    QCOMPARE(s.window.document()->pageCount(), 40);
    QVERIFY(s.window.L_Status->text().contains(QStringLiteral("de 40")));
    QVERIFY(s.window.B_Cancelar->isHidden());
}

void PreviewTest::homeAndEndKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("top");
    // From page 2 of 4, scrolled a little.
    QTest::newRow("Ctrl+Home: first page") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 1 << true;
    QTest::newRow("Home: top of this page") << int(Qt::Key_Home) << int(Qt::NoModifier) << 2 << true;
    QTest::newRow("Ctrl+Shift+Home: as Home")
        << int(Qt::Key_Home) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2 << true;
    QTest::newRow("Ctrl+End: last page") << int(Qt::Key_End) << int(Qt::ControlModifier) << 4 << false;
    QTest::newRow("End: bottom of this page") << int(Qt::Key_End) << int(Qt::NoModifier) << 2 << false;
    QTest::newRow("Alt+Ctrl+End: as End")
        << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::AltModifier) << 2 << false;
}

void PreviewTest::homeAndEndKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, page);
    QFETCH(bool, top);
    Shown s(4);
    s.window.NumEdit1->setFocus();
    settle(*s.window.document());
    s.window.ppViewer1->gotoPage(1);
    s.window.ppViewer1->scrollVertically(3);
    QTest::keyClick(s.window.NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    settle(*s.window.document());
    QCOMPARE(s.window.ppViewer1->pageNumber(), page);
    QCOMPARE(s.window.NumEdit1->value(), double(page));
    if (page == 2) QCOMPARE(top ? s.window.ppViewer1->atTop() : s.window.ppViewer1->atBottom(), true);
}

void PreviewTest::menuShortcuts()
{
    if (!m_server) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
    Shown s(2);
    QCOMPARE(s.window.Imprime1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(s.window.Imprime1->text(), QStringLiteral("Imprime"));
    QCOMPARE(s.window.IrParaPagina1->text(), QStringLiteral("Ir para página ..."));
    s.window.ppViewer1->setFocus();
    QTest::keyClick(&s.window, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.window.NumEdit1));
    QVERIFY(s.window.Executed);
    QTest::keyClick(&s.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.window.AdrockComboBox1));
    // Ctrl+P prints through the chooser, which the test answers "no".
    bool asked = false;
    s.window.ppViewer1->choosePrinter = [&asked](QPrinter &, QWidget *) { return asked = true, false; };
    QTest::keyClick(&s.window, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(asked);
    QTest::keyClick(&s.window, Qt::Key_Escape);
    QVERIFY(!s.window.isVisible());
}

void PreviewTest::cancelStopsProduction()
{
    Shown s(500);
    s.window.NumEdit1->setFocus(); // asks for every page, produced from the event loop
    QVERIFY(s.window.document()->isProducing());
    QVERIFY(s.window.L_Status->text().endsWith(QStringLiteral("ou mais - contando as páginas...")));
    QVERIFY(!s.window.B_Cancelar->isHidden());
    const int before = s.window.document()->pageCount();
    QTest::mouseClick(s.window.B_Cancelar, Qt::LeftButton);
    QVERIFY(!s.window.document()->isProducing());
    QCoreApplication::processEvents();
    QCOMPARE(s.window.document()->pageCount(), before);
    QVERIFY(!s.window.document()->isComplete());
    // The pages already there still show, and asking again resumes.
    s.window.ppViewer1->gotoPage(0);
    QCOMPARE(s.window.ppViewer1->pageNumber(), 1);
}

// The status line never gives a count that could be taken for the whole report's before every page
// is counted: the page on view, the pages counted so far and whether counting goes on.
void PreviewTest::statusGivesThePageAndTheCountAsKnown()
{
    Shown s(30);
    QCOMPARE(s.window.L_Status->text(),
             QStringLiteral("Página 1 de %1 ou mais").arg(s.window.document()->pageCount()));
    s.window.NumEdit1->setFocus(); // the page field's first visit counts every page
    QCOMPARE(s.window.L_Status->text(), QStringLiteral("Página 1 de %1 ou mais - contando as páginas...")
                                            .arg(s.window.document()->pageCount()));
    settle(*s.window.document());
    QCOMPARE(s.window.L_Status->text(), QStringLiteral("Página 1 de 30"));
    QTest::keyClick(s.window.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(s.window.L_Status->text(), QStringLiteral("Página 30 de 30"));
    // A report of one page is counted as it opens.
    Shown one(1);
    QCOMPARE(one.window.L_Status->text(), QStringLiteral("Página 1 de 1"));
}

// "Imprime" works from the start and looks it: its picture is drawn in dark strokes, unlike the
// greyed picture of a disabled button.
void PreviewTest::printButtonLooksEnabled()
{
    Shown s(2);
    QVERIFY(s.window.B_Imprime->isEnabled());
    const QIcon icon = s.window.B_Imprime->icon();
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
    QVERIFY(!normal.isNull());
    QVERIFY(normal != icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage());
    int dark = 0;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QColor c = normal.pixelColor(x, y);
            if (c.alpha() > 200 && c.lightness() < 90) ++dark;
        }
    QVERIFY2(dark >= 20, qPrintable(QString::number(dark)));
}

// A report of many pages: moving to its last page and back, the preview holds only a few pages whole
// (the others are kept compact and read back when shown), and every page shown again is the page the
// report produced, pictures included: one drawn and one photo shared by every page, and a photo of
// its own on each page.
void PreviewTest::longReportHoldsOnlyThePagesNearTheView()
{
    constexpr int kPages = 150;
    PagesReport data(kPages);
    report::Band &band = *static_cast<report::Band *>(data.report.body.detail.front().get());
    QImage shared(40, 20, QImage::Format_RGB32);
    shared.fill(Qt::darkGreen);
    band.addPicture(QStringLiteral("logo"), QRectF(150, 0, 40, 20), report::Graphic(shared));
    band.addPicture(QStringLiteral("desenho"), QRectF(100, 0, 40, 20),
                    report::Graphic::fromSvg("<svg xmlns='http://www.w3.org/2000/svg' width='40' "
                                             "height='20'><rect width='40' height='20' fill='red'/></svg>"));
    report::Element &photo = band.addPicture(QStringLiteral("foto"), QRectF(0, 250, 30, 20));
    band.beforePrint = [&] {
        QImage own(30, 20, QImage::Format_RGB32);
        own.fill(QColor::fromHsv(data.current * 2 % 360, 200, 200));
        photo.graphic = report::Graphic(own);
    };
    std::vector<report::Page> produced;
    {
        report::Producer producer(data.report);
        while (std::optional<report::Page> page = producer.next())
            produced.push_back(std::move(*page));
    }
    QCOMPARE(int(produced.size()), kPages);

    TF_Preview window;
    window.setReport(data.report);
    window.resize(900, 640);
    window.show();
    QApplication::setActiveWindow(&window);
    report::Document &document = *window.document();
    const auto shownPage = [&] { return *document.page(window.ppViewer1->currentPage()); };
    window.NumEdit1->setFocus();
    QTest::keyClick(window.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    settle(document);
    QCOMPARE(window.ppViewer1->pageNumber(), kPages);
    QVERIFY(document.isComplete());
    QVERIFY2(document.heldPages() <= report::Document::kHeldPages,
             qPrintable(QString::number(document.heldPages())));
    QVERIFY(shownPage() == produced.back());
    for (const int page : {1, 2, kPages / 2, kPages - 1}) {
        window.NumEdit1->selectAll();
        QTest::keyClicks(window.NumEdit1, QString::number(page));
        QTest::keyClick(window.NumEdit1, Qt::Key_Return);
        QCOMPARE(window.ppViewer1->pageNumber(), page);
        QVERIFY2(shownPage() == produced[size_t(page - 1)], qPrintable(QString::number(page)));
        QVERIFY(document.heldPages() <= report::Document::kHeldPages);
    }
}

void PreviewTest::printGoesThroughTheChosenPrinter_data()
{
    QTest::addColumn<int>("from"); // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("all pages") << 0 << 0 << 1 << QStringList{"1", "2", "3", "4"};
    QTest::newRow("pages 2 to 3") << 2 << 3 << 1 << QStringList{"2", "3"};
    QTest::newRow("two copies of page 4") << 4 << 4 << 2 << QStringList{"4", "4"};
}

void PreviewTest::printGoesThroughTheChosenPrinter()
{
    if (!m_server) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(QStringList, printed);
    Shown s(4);
    const QString pdf = pdftest::outputDir() + QStringLiteral("/impresso.pdf");
    QFile::remove(pdf);
    // The print dialog as the user fills it: a file, a page range, copies.
    s.window.ppViewer1->choosePrinter = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        printer.setCopyCount(copies);
        return true;
    };
    QTest::mouseClick(s.window.B_Imprime, Qt::LeftButton);
    const pdftest::Document doc = pdftest::read(pdf);
    QStringList folhas;
    for (int page = 0; page < doc.pages.size(); ++page) {
        const int at = doc.text(page).indexOf(QStringLiteral("Folha "));
        folhas << (at < 0 ? QString() : doc.text(page).mid(at + 6, 1));
    }
    QCOMPARE(folhas, printed);
}

void PreviewTest::errorWhileProducingLeavesExecute_data()
{
    QTest::addColumn<int>("failingRow");
    QTest::newRow("on the first page") << 0;
    QTest::newRow("on a later page, produced in the background") << 20;
}

void PreviewTest::errorWhileProducingLeavesExecute()
{
    QFETCH(int, failingRow);
    PagesReport data(50);
    data.report.body.detail.front()->beforePrint = [&data, failingRow] {
        if (data.current == failingRow) throw std::runtime_error("falha ao ler a ordem");
    };
    TF_Preview window;
    // Inside the window's modal loop: ask for every page, as the page field's first visit does.
    QTimer::singleShot(0, &window, [&window] { window.document()->produceAll(); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, window.Execute(data.report));
    QVERIFY(!window.isVisible());
}

// Execute shows the window modally, maximised, under its own caption.
void PreviewTest::executeOpensMaximised()
{
    PagesReport data(2);
    TF_Preview window;
    QString caption;
    bool maximised = false;
    QRect area;
    QRect screen;
    QTimer::singleShot(0, &window, [&] {
        caption = window.windowTitle();
        maximised = window.isMaximized();
        // The platform's window: the widget hears of its new size a moment later.
        area = window.windowHandle()->frameGeometry();
        screen = window.screen()->availableGeometry();
        window.close();
    });
    window.Execute(data.report);
    QCOMPARE(caption, QStringLiteral("Visualização"));
    QVERIFY(maximised);
    QCOMPARE(area, screen);
}

// The page at the page width, in the window colour, with 30 pixels of the dark background around
// it; its frame and its text drawn on it. The picture is kept for a person to look at.
void PreviewTest::pictureShowsThePageOnItsBackground()
{
    Shown s(3);
    const QImage picture = s.window.grab().toImage();
    QDir().mkpath(QStringLiteral("output"));
    QVERIFY(picture.save(QStringLiteral("output/preview.png")));
    QWidget *viewport = s.window.ppViewer1->viewport();
    const QPoint origin = viewport->mapTo(&s.window, QPoint(0, 0));
    const auto at = [&](int x, int y) { return picture.pixelColor(origin + QPoint(x, y)).rgb(); };
    const QRgb background = s.window.ppViewer1->palette().color(QPalette::Dark).rgb();
    const QRgb paper = QColor(Qt::white).rgb();
    QCOMPARE(at(10, 10), background);
    QCOMPARE(at(29, 100), background);
    QCOMPARE(at(30, 29), background);
    QCOMPARE(at(viewport->width() - 29, 100), background);
    QCOMPARE(at(31, 31), paper);
    QCOMPARE(at(viewport->width() - 32, 31), paper);
    // The blue frame of the band and the dark strokes of "Folha 1" above it.
    int blue = 0;
    int ink = 0;
    for (int y = 30; y < viewport->height(); ++y)
        for (int x = 30; x < viewport->width() - 30; ++x) {
            const QColor c = QColor::fromRgb(at(x, y));
            if (c.blue() - c.red() > 30 && c.blue() - c.green() > 30) ++blue; // thin: drawn half-tone
            if (c.lightness() < 80 && c.blue() < 100) ++ink;
        }
    QVERIFY2(blue > viewport->width(), qPrintable(QString::number(blue)));
    QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
    // The toolbar above and the status line below keep their heights.
    QCOMPARE(s.window.findChild<QWidget *>(QStringLiteral("ToolBar1"))->height(), 55);
    QVERIFY(origin.y() >= 55);
}

namespace {

QStringList sizesOf(const pdftest::Document &doc)
{
    QStringList sizes;
    for (const QSizeF &page : doc.pages)
        sizes << QStringLiteral("%1x%2").arg(qRound(page.width())).arg(qRound(page.height()));
    return sizes;
}

QStringList textsOf(const pdftest::Document &doc)
{
    QStringList texts;
    for (int page = 0; page < doc.pages.size(); ++page)
        texts << doc.text(page);
    return texts;
}

} // namespace

void PreviewTest::printGoesToTheQueueChosenInTheDialog_data()
{
    QTest::addColumn<QString>("queue"); // empty: the one the dialog offers
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("from"); // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::newRow("as offered: the default queue, all pages") << QString() << false << 0 << 0 << 1;
    QTest::newRow("another queue, landscape, pages 2 to 3, two copies")
        << QStringLiteral("Fundos") << true << 2 << 3 << 2;
}

// The job arrives as the PDF of the same pages: page count, paper, orientation, text, and the
// report's title; the copies are the queue's to make. The window stays with its pages.
void PreviewTest::printGoesToTheQueueChosenInTheDialog()
{
    if (!m_server) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
    QFETCH(QString, queue);
    QFETCH(bool, landscape);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    PagesReport reference(4);
    reference.report.landscape = landscape;
    const QString pdf = pdftest::outputDir() + QStringLiteral("/fila_visualizacao.pdf");
    report::writePdf(reference.report, pdf);
    pdftest::Document expected = pdftest::read(pdf);
    if (from > 0) {
        expected.pages = expected.pages.mid(from - 1, to - from + 1);
        expected.words.removeIf([&](const pdftest::Word &w) { return w.page < from - 1 || w.page > to - 1; });
        for (pdftest::Word &w : expected.words)
            w.page -= from - 1;
    }

    Shown s(4);
    s.data.report.landscape = landscape;
    s.window.setReport(s.data.report);
    const int before = m_server->jobCount();
    ui::MessageResponder boxes;
    test::PrintDialogAnswer answer([&](QPrintDialog &dialog) {
        if (!queue.isEmpty()) test::PrintDialogAnswer::choosePrinter(dialog, queue);
        if (from > 0) test::PrintDialogAnswer::choosePages(dialog, from, to);
        test::PrintDialogAnswer::chooseCopies(dialog, copies);
    });
    QTest::mouseClick(s.window.findChild<QToolButton *>(QStringLiteral("B_Imprime")), Qt::LeftButton);
    QVERIFY(answer.seen());
    QCOMPARE(answer.printerOffered(), QStringLiteral("Oficina"));
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    const int job = m_server->waitForJobAfter(before);
    QVERIFY2(job > 0, qPrintable(m_server->log()));
    QCOMPARE(m_server->jobCount(), before + 1);
    const pdftest::Document printed = pdftest::read(m_server->waitForJob(job));
    QCOMPARE(printed.pages.size(), expected.pages.size());
    QCOMPARE(sizesOf(printed), sizesOf(expected));
    QCOMPARE(sizesOf(printed).first(), landscape ? QStringLiteral("297x210") : QStringLiteral("210x297"));
    QCOMPARE(textsOf(printed), textsOf(expected));
    const QMap<QString, QString> info = m_server->jobInfo(job);
    QCOMPARE(info.value(QStringLiteral("title")), QStringLiteral("Relatório de teste"));
    QCOMPARE(info.value(QStringLiteral("copies")), QString::number(copies));
    QVERIFY(s.window.isVisible());
    QVERIFY(s.window.document()->isComplete());
    QCOMPARE(s.window.document()->pageCount(), 4);
}

void PreviewTest::printFailureIsToldAndThePreviewStays_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("dialog");  // whether the dialog still opens (to print to a file)
    QTest::addColumn<QString>("told"); // %1: the server
    QTest::newRow("queue rejects jobs")
        << "reject" << true
        << "A impressora \"Oficina\" não está aceitando trabalhos: o relatório não foi impresso.";
    QTest::newRow("queue gone while the dialog was open")
        << "gone" << true
        << "A impressora \"Oficina\" não existe no servidor de impressão (%1): o relatório não foi impresso.";
    QTest::newRow("server stopped while the dialog was open")
        << "stopped server" << true
        << "O servidor de impressão (%1) não está respondendo: o relatório não foi enviado à impressora "
           "\"Oficina\".";
    QTest::newRow("server not running")
        << "down" << true
        << "O servidor de impressão (%1) não está respondendo: nenhuma impressora pode ser usada agora; o "
           "relatório pode ser gravado em arquivo PDF.";
    QTest::newRow("no printer at all")
        << "no queue" << true
        << "Nenhuma impressora está instalada no servidor de impressão (%1): o relatório pode ser gravado em "
           "arquivo PDF.";
    QTest::newRow("default queue missing") << "LPDEST" << true
                                           << "A impressora padrão \"Sumida\" não existe no servidor de "
                                              "impressão (%1): escolha outra impressora.";
    QTest::newRow("stopped queue: the job waits")
        << "disable" << true
        << "O relatório foi enviado à impressora \"Oficina\" (trabalho %2), mas ela está parada: o trabalho "
           "aguarda na fila e será impresso quando a impressora for reativada.";
}

// One sentence for each; the window stays open with its pages, and nothing is printed (a stopped
// queue keeps the job, which prints once the printer is started again).
void PreviewTest::printFailureIsToldAndThePreviewStays()
{
    if (!m_server) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
    QFETCH(QString, situation);
    QFETCH(bool, dialog);
    QFETCH(QString, told);
    test::CupsTestServer &server = *m_server;
    const QString oficina = QStringLiteral("Oficina");
    const auto restore = qScopeGuard([&] {
        qunsetenv("LPDEST");
        if (!server.running()) server.start();
        server.addQueue(oficina);
        server.lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), oficina});
        server.lp(QStringLiteral("cupsaccept"), {oficina});
        server.lp(QStringLiteral("cupsenable"), {oficina});
    });
    // What changes before the print, and what changes while the dialog is open.
    if (situation == QLatin1String("reject")) server.lp(QStringLiteral("cupsreject"), {oficina});
    if (situation == QLatin1String("disable")) server.lp(QStringLiteral("cupsdisable"), {oficina});
    if (situation == QLatin1String("down")) server.stop();
    if (situation == QLatin1String("no queue"))
        for (const QString &queue : {oficina, QStringLiteral("Fundos")})
            server.lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    if (situation == QLatin1String("LPDEST")) qputenv("LPDEST", "Sumida");
    const auto restoreFundos = qScopeGuard([&] { server.addQueue(QStringLiteral("Fundos")); });

    Shown s(3);
    s.window.NumEdit1->setFocus();
    settle(*s.window.document());
    const int before = server.jobCount();
    // A queue removed takes its jobs out of the server's history.
    const int known = server.running() && situation != QLatin1String("gone") ? server.jobsKnown() : -1;
    ui::MessageResponder boxes;
    // Where a queue is offered the dialog is answered with it; otherwise it is cancelled.
    const bool printsToQueue = situation != QLatin1String("down") && situation != QLatin1String("no queue") &&
                               situation != QLatin1String("LPDEST");
    test::PrintDialogAnswer answer(
        [&](QPrintDialog &) {
            if (situation == QLatin1String("gone"))
                server.lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), oficina});
            if (situation == QLatin1String("stopped server")) server.stop();
        },
        printsToQueue);
    QTest::mouseClick(s.window.findChild<QToolButton *>(QStringLiteral("B_Imprime")), Qt::LeftButton);
    QCOMPARE(answer.seen(), dialog);
    if (situation == QLatin1String("down") || situation == QLatin1String("no queue"))
        QCOMPARE(answer.printersOffered().size(), 1); // only the file
    int job = 0;
    if (situation == QLatin1String("disable")) {
        QVERIFY(server.lp(QStringLiteral("lpstat"), {QStringLiteral("-o"), oficina}));
        job = server.output().section(QLatin1Char('-'), 1, 1).section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY2(job > 0, qPrintable(server.output()));
    }
    told.replace(QLatin1String("%1"), server.address()).replace(QLatin1String("%2"), QString::number(job));
    QCOMPARE(boxes.texts(), QStringList{told});
    QVERIFY(s.window.isVisible());
    QVERIFY(s.window.document()->isComplete());
    QCOMPARE(s.window.document()->pageCount(), 3);
    QCOMPARE(server.jobCount(), before);
    if (known >= 0 && server.running()) QCOMPARE(server.jobsKnown(), known + (job > 0 ? 1 : 0));
    if (job > 0) {
        QVERIFY(server.lp(QStringLiteral("cupsenable"), {oficina}));
        QCOMPARE(pdftest::read(server.waitForJob(job)).pages.size(), 3);
    }
}

QTEST_MAIN(PreviewTest)
#include "test_preview.moc"
