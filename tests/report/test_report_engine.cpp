// The banded engine: page flow, groups and their numbering, kept-together and hidden sections,
// growing texts, pictures, sub-reports over queries, pages on demand, and the PDF a reader gets.

#include "PdfText.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/Producer.h"
#include "platform/report/Report.h"

#include <csignal>
#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace report;

namespace {

// Rows of a test report: an order number each; the rows of one order are consecutive.
struct Rows
{
    std::vector<int> orders;
    int current = -1;
    // Throws while current is -1, so a text that can be asked for before the first row must check
    // current itself.
    int order() const { return orders.at(size_t(current)); }
};

// Turns pairs of order and row count into one entry per row: {{7, 2}, {8, 1}} gives 7, 7, 8.
std::vector<int> ordersOf(std::initializer_list<std::pair<int, int>> orderAndRows)
{
    std::vector<int> out;
    for (auto [order, rows] : orderAndRows)
        for (int i = 0; i < rows; ++i)
            out.push_back(order);
    return out;
}

// A4, margins 10, header 20, footer 10: 247 mm for the body.
void setUpPage(Report &r, Rows &rows)
{
    // The callbacks hold rows by reference, so it must outlive the producing of the report. The
    // count is read when the source asks for it, not here.
    r.body.setSource(std::make_unique<CountSource>([&rows] { return int(rows.orders.size()); },
                                                   [&rows](int row) { rows.current = row; }));
    r.pageHeader.height = 20;
    // With no rows there is no order to read and order() would throw, so the empty report prints
    // "Vazio" instead.
    r.pageHeader.addValue(QStringLiteral("titulo"), QRectF(0, 5, 190, 8), [&rows] {
        return rows.current < 0 ? QStringLiteral("Vazio") : QStringLiteral("Ordem %1").arg(rows.order());
    });
    r.pageFooter.height = 10;
    // The fixed text is empty; pageValue supplies it from the page's number and count.
    Element &page = r.pageFooter.addText(QStringLiteral("pagina"), QRectF(150, 2, 40, 5), {});
    page.pageValue = [](const PageInfo &p) {
        return QStringLiteral("Página %1 de %2").arg(p.number).arg(p.count);
    };
    // A total is known only when the last page of the numbering is laid out, so pages carrying it
    // have to wait. pagesComeOnDemand turns this off.
    page.needsPageCount = true;
}

// Returns the band so that a test can hang a beforePrint on it. The texts use the row index from
// 0, so the first one is "Linha 0".
Band &addDetail(Report &r, Rows &rows, double height)
{
    Band &detail = Region::addBand(r.body.detail, QStringLiteral("detalhe"), height);
    detail.addValue(QStringLiteral("linha"), QRectF(0, 0, 100, 5),
                    [&rows] { return QStringLiteral("Linha %1").arg(rows.current); });
    return detail;
}

// Drains the producer: next() gives a page at a time and an empty result after the last one.
std::vector<Page> produceAll(Report &r)
{
    Producer producer(r);
    std::vector<Page> pages;
    while (auto page = producer.next())
        pages.push_back(std::move(*page));
    return pages;
}

// Matches the start of the printed text, not an element's name, and gives the first hit or an
// empty string.
QString textOf(const Page &page, const QString &elementPrefix)
{
    for (const Item &item : page.items)
        if (item.kind == Item::Kind::Text && item.text.startsWith(elementPrefix)) return item.text;
    return {};
}

// Gives null when nothing matches, so tests can use the result as a condition. Part of a text is
// enough: "Troca do jogo" finds the whole memo.
const Item *itemAt(const Page &page, const QString &text)
{
    auto found = page.findText(text);
    return found.empty() ? nullptr : found.front();
}

} // namespace

class ReportEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void rowsFlowOntoPages_data();
    void rowsFlowOntoPages();
    void groupsStartPagesAndNumberThem();
    void keptTogetherSectionMovesWhole_data();
    void keptTogetherSectionMovesWhole();
    void sectionsShownPerGroup();
    void growingTextPushesWhatFollows();
    void picturesKeepTheirProportions();
    void subReportReadsItsOwnQuery();
    void pagesComeOnDemand();
    void pdfReadsAsLaidOut();
    void pdfToUnwritablePathLeavesNothing();
    void pdfThatStopsFittingLeavesTheFileAsItWas();
};

void ReportEngineTest::rowsFlowOntoPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // 247 mm of body at 10 mm a row: 24 rows a page.
    QTest::newRow("no rows: one page with header and footer") << 0 << 1;
    // 24 rows take 240 of the 247 mm; a 25th would need 250.
    QTest::newRow("a full page") << 24 << 1;
    QTest::newRow("one row over") << 25 << 2;
    // Four pages hold 96 rows and the fifth the last 4.
    QTest::newRow("a hundred rows") << 100 << 5;
}

void ReportEngineTest::rowsFlowOntoPages()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    Report r;
    Rows data;
    // All rows share one order, and no group is defined here, so only the page height breaks the
    // flow.
    data.orders.assign(size_t(rows), 1);
    setUpPage(r, data);
    addDetail(r, data, 10);
    const std::vector<Page> out = produceAll(r);
    QCOMPARE(int(out.size()), pages);
    // Runs on across pages, so a row that is lost, repeated or out of order shows up as a wrong
    // number.
    int row = 0;
    for (const Page &page : out) {
        QCOMPARE(textOf(page, QStringLiteral("Página")),
                 QStringLiteral("Página %1 de %2").arg(page.number).arg(pages));
        // The empty report has "Vazio" in its header instead of an order.
        QVERIFY(!textOf(page, QStringLiteral("Ordem")).isEmpty() || rows == 0);
        // Rows stay inside the body: under the header, above the footer.
        for (const Item &item : page.items) {
            if (!item.text.startsWith(QStringLiteral("Linha"))) continue;
            QCOMPARE(item.text, QStringLiteral("Linha %1").arg(row++));
            // 30 is the top margin of 10 plus the header of 20; the hundredth allows for rounding.
            QVERIFY(item.rect.top() >= 30 - 0.01);
            // 297 less the bottom margin of 10 and the footer of 10 leaves 277 as the lowest edge
            // a 10 mm row may reach.
            QVERIFY(item.rect.top() + 10 <= 297 - 20 + 0.01);
        }
    }
    // Catches rows missing at the end, which the loop alone would not notice.
    QCOMPARE(row, rows);
}

void ReportEngineTest::groupsStartPagesAndNumberThem()
{
    Report r;
    Rows data;
    data.orders = ordersOf({{7, 30}, {8, 5}, {9, 60}});
    setUpPage(r, data);
    addDetail(r, data, 10);
    // A new group starts where the value of this function changes from one row to the next, so the
    // rows of an order must be consecutive.
    Group &group = r.body.addGroup(QStringLiteral("ordem"), [&data] { return data.order(); });
    group.newPage = true;
    // Makes number and count belong to the group: the first page of order 8 is "1 de 1", not page
    // 3 of the report.
    group.restartPageNumbers = true;
    Band &header = Region::addBand(group.header, QStringLiteral("cabecalhoOrdem"), 10);
    header.addValue(QStringLiteral("inicio"), QRectF(0, 0, 100, 5),
                    [&data] { return QStringLiteral("Início %1").arg(data.order()); });
    // The page footer reads the row data too: on a group's last page, still its own group's.
    r.pageFooter.addValue(QStringLiteral("rodape"), QRectF(0, 2, 100, 5),
                          [&data] { return QStringLiteral("Rodapé %1").arg(data.order()); });
    Band &footer = Region::addBand(group.footer, QStringLiteral("rodapeOrdem"), 10);
    // The end of a group shows only when the next row has another order, yet this text must still
    // read the group's own: "Fim 7", not "Fim 8".
    footer.addValue(QStringLiteral("fim"), QRectF(0, 0, 100, 5),
                    [&data] { return QStringLiteral("Fim %1").arg(data.order()); });

    // Order 7 puts its header and 23 rows on the first page, then 7 rows and its footer on the
    // second.
    const std::vector<Page> out = produceAll(r);
    // 7: 32 bands over 2 pages; 8: 7 bands on 1; 9: 62 bands over 3.
    const QStringList expected = {QStringLiteral("7 1/2"), QStringLiteral("7 2/2"), QStringLiteral("8 1/1"),
                                  QStringLiteral("9 1/3"), QStringLiteral("9 2/3"), QStringLiteral("9 3/3")};
    QStringList got;
    for (const Page &page : out) {
        // Takes what follows the first blank: "Ordem 7" gives "7".
        const QString order = textOf(page, QStringLiteral("Ordem")).section(QLatin1Char(' '), 1);
        got << QStringLiteral("%1 %2/%3").arg(order).arg(page.number).arg(page.count);
        QCOMPARE(textOf(page, QStringLiteral("Rodapé")), QStringLiteral("Rodapé %1").arg(order));
        QCOMPARE(textOf(page, QStringLiteral("Página")),
                 QStringLiteral("Página %1 de %2").arg(page.number).arg(page.count));
    }
    QCOMPARE(got, expected);
    // Each group's header opens its first page; its footer sees the group's last row.
    QVERIFY(itemAt(out[0], QStringLiteral("Início 7")));
    QVERIFY(itemAt(out[1], QStringLiteral("Fim 7")));
    QVERIFY(itemAt(out[2], QStringLiteral("Início 8")) && itemAt(out[2], QStringLiteral("Fim 8")));
    // The second page uses only 80 of its 247 mm, so it is newPage and not lack of room that sends
    // order 8 to the next one.
    QVERIFY(!itemAt(out[1], QStringLiteral("Início 8")));
}

void ReportEngineTest::keptTogetherSectionMovesWhole_data()
{
    QTest::addColumn<double>("filler");
    QTest::addColumn<bool>("keep");
    // Pages here count from 0, as Page::index does.
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<int>("lastPage");
    // 247 mm of body; the section is three bands of 20 mm.
    QTest::newRow("fits: stays") << 180.0 << true << 0 << 0;
    // 200 + 60 mm is more than 247, so the whole section goes to the second page. Not kept
    // together, as in the next row, two bands still fit (240 mm) and only the third moves.
    QTest::newRow("does not fit, kept: moves whole") << 200.0 << true << 1 << 1;
    QTest::newRow("does not fit, not kept: splits") << 200.0 << false << 0 << 1;
}

void ReportEngineTest::keptTogetherSectionMovesWhole()
{
    QFETCH(double, filler);
    QFETCH(bool, keep);
    QFETCH(int, firstPage);
    QFETCH(int, lastPage);
    Report r;
    Rows data;
    data.orders = {1};
    setUpPage(r, data);
    // An empty band that only uses up height, so the section starts at a chosen depth.
    Region::addBand(r.body.detail, QStringLiteral("enchimento"), filler);
    Region &section = Region::addRegion(r.body.detail, QStringLiteral("bloco"));
    section.keepTogether = keep;
    // Three rows with nothing to fetch; the single outer row makes the section print once.
    section.setSource(std::make_unique<CountSource>([] { return 3; }, [](int) {}));
    int n = 0;
    Band &line = Region::addBand(section.detail, QStringLiteral("linha"), 20);
    // The number comes from counting calls, so the test relies on each band's text being worked
    // out once, in printing order.
    line.addValue(QStringLiteral("texto"), QRectF(0, 0, 50, 5),
                  [&n] { return QStringLiteral("Bloco %1").arg(n++); });

    const std::vector<Page> out = produceAll(r);
    auto pageOf = [&out](const QString &text) {
        for (const Page &p : out)
            if (itemAt(p, text)) return p.index;
        // No row expects -1, so a missing text fails the comparison.
        return -1;
    };
    QCOMPARE(pageOf(QStringLiteral("Bloco 0")), firstPage);
    QCOMPARE(pageOf(QStringLiteral("Bloco 2")), lastPage);
}

void ReportEngineTest::sectionsShownPerGroup()
{
    Report r;
    Rows data;
    data.orders = ordersOf({{1, 2}, {2, 2}, {3, 1}});
    setUpPage(r, data);
    Group &group = r.body.addGroup(QStringLiteral("ordem"), [&data] { return data.order(); });
    // Created before the header band because the header's callback refers to it; in print the
    // header still comes first, in time to decide about the footer.
    Band &odd = Region::addBand(group.footer, QStringLiteral("impares"), 10);
    odd.addValue(QStringLiteral("texto"), QRectF(0, 0, 50, 5),
                 [&data] { return QStringLiteral("Ímpar %1").arg(data.order()); });
    // The group header decides, per group, whether the footer section prints.
    Band &header = Region::addBand(group.header, QStringLiteral("cabecalho"), 5);
    // Sets the flag both ways, since the value stays from one group to the next: order 2 hides the
    // band and order 3 must show it again.
    header.beforePrint = [&] { odd.visible = data.order() % 2 == 1; };

    const std::vector<Page> out = produceAll(r);
    // There are no detail bands, so three headers of 5 mm and two footers of 10 mm take only 35
    // mm.
    QCOMPARE(int(out.size()), 1);
    QVERIFY(itemAt(out[0], QStringLiteral("Ímpar 1")));
    QVERIFY(!itemAt(out[0], QStringLiteral("Ímpar 2")));
    QVERIFY(itemAt(out[0], QStringLiteral("Ímpar 3")));
}

void ReportEngineTest::growingTextPushesWhatFollows()
{
    Report r;
    Rows data;
    data.orders = {1};
    setUpPage(r, data);
    // 5 mm is only the starting height; the text inside may push the band's end further down.
    Band &memo = Region::addBand(r.body.detail, QStringLiteral("memo"), 5);
    TextStyle style;
    style.size = 8;
    style.justify = true;
    Element &text = memo.addText(
        QStringLiteral("descricao"), QRectF(20, 0, 40, 4.5),
        QStringLiteral("Troca do jogo de pastilhas de freio dianteiras e traseiras, regulagem das "
                       "lonas e verificação do nível do fluido de freio do reservatório."),
        style);
    // Without this the text would keep its 4.5 mm box and the next band would start at the band's
    // fixed 5 mm.
    text.grows = true;
    Band &after = Region::addBand(r.body.detail, QStringLiteral("depois"), 5);
    after.addText(QStringLiteral("marca"), QRectF(0, 0, 30, 5), QStringLiteral("Depois"));

    const std::vector<Page> out = produceAll(r);
    const Item *memoItem = itemAt(out[0], QStringLiteral("Troca do jogo"));
    const Item *afterItem = itemAt(out[0], QStringLiteral("Depois"));
    QVERIFY(memoItem && afterItem);
    // Several lines of 8 points: the memo is taller than its band, and what follows starts under it.
    QVERIFY2(memoItem->rect.height() > 10, qPrintable(QString::number(memoItem->rect.height())));
    // The text starts at the top of its band and ends below the band's set height, so its bottom
    // is where the next band has to begin.
    QCOMPARE(afterItem->rect.top(), memoItem->rect.bottom());
}

void ReportEngineTest::picturesKeepTheirProportions()
{
    // Twice as wide as high, while the drawing below is higher than wide, so the square boxes are
    // filled across in one case and down in the other.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='70' viewBox='0 0 48 70'>"
        "<rect x='4' y='4' width='40' height='62' rx='8' fill='black'/></svg>";
    Report r;
    Rows data;
    data.orders = {1};
    setUpPage(r, data);
    Band &band = Region::addBand(r.body.detail, QStringLiteral("fotos"), 50);
    band.addPicture(QStringLiteral("larga"), QRectF(0, 0, 40, 40), Graphic(wide));
    band.addPicture(QStringLiteral("alta"), QRectF(50, 0, 40, 40), Graphic::fromSvg(svg));
    band.addPicture(QStringLiteral("vazia"), QRectF(100, 0, 40, 40), Graphic());

    const std::vector<Page> out = produceAll(r);
    // Pictures are collected in the order they were added, so the wide one is first.
    std::vector<QRectF> pictures;
    for (const Item &item : out[0].items)
        if (item.kind == Item::Kind::Picture) pictures.push_back(item.rect);
    QCOMPARE(int(pictures.size()), 2); // an empty picture draws nothing
    // Band at (10, 30): the wide one 40 x 20 centred down, the tall one 27.43 x 40 centred across.
    QCOMPARE(pictures[0], QRectF(10, 40, 40, 20));
    // The height fills the 40 mm box and the width follows: 40 x 48 / 70 = 27.43.
    QVERIFY(qAbs(pictures[1].width() - 40 * 48.0 / 70.0) < 0.01);
    // 80 is the margin of 10, the box's left edge at 50 and half its width, 20.
    QVERIFY(qAbs(pictures[1].center().x() - 80) < 0.01);
    QCOMPARE(pictures[1].height(), 40.0);
}

void ReportEngineTest::subReportReadsItsOwnQuery()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    // The table is kelvo_fro__item while the query reads kelvo_fro.item, so the test also depends
    // on the database layer mapping one name to the other. Order 2 gets no items on purpose.
    QCOMPARE(
        sqlite3_exec(raw,
                     "CREATE TABLE kelvo_fro__item (ORDEM NUMBER, NUMERO NUMBER, DESCRICAO VARCHAR2(30));"
                     "INSERT INTO kelvo_fro__item VALUES (1, 1, 'Freio');"
                     "INSERT INTO kelvo_fro__item VALUES (1, 2, 'Embreagem');"
                     "INSERT INTO kelvo_fro__item VALUES (3, 1, 'Pneus');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=tester")});
    db::Query items;
    items.setSql(QStringLiteral("SELECT i.numero, i.descricao FROM kelvo_fro.item i WHERE i.ordem = :ordem "
                                "ORDER BY i.numero"));

    Report r;
    Rows data;
    data.orders = {1, 2, 3};
    setUpPage(r, data);
    Region &sub = Region::addRegion(r.body.detail, QStringLiteral("itens"));
    // The region is given a pointer, so the query must outlive the producing of the report.
    sub.setQuery(&items);
    sub.printWhenEmpty = false;
    // Runs for each outer row, before the section reads its query. The query is closed first
    // because the previous row left it open, and the parameter is set before open() so that the
    // new rows are the current order's.
    sub.beforePrint = [&] {
        items.close();
        items.param(QStringLiteral("ordem")).setValue(data.order());
        items.open();
    };
    Band &title = Region::addBand(sub.header, QStringLiteral("titulo"), 5);
    title.addValue(QStringLiteral("t"), QRectF(0, 0, 50, 5),
                   [&data] { return QStringLiteral("Itens de %1").arg(data.order()); });
    Band &line = Region::addBand(sub.detail, QStringLiteral("linha"), 5);
    line.addValue(QStringLiteral("d"), QRectF(10, 0, 50, 5), [&items] {
        return QStringLiteral("%1 %2").arg(items.fieldByName(QStringLiteral("NUMERO")).asString(),
                                           items.fieldByName(QStringLiteral("DESCRICAO")).asString());
    });

    const std::vector<Page> out = produceAll(r);
    // Keeps only the body's texts, in printing order, by leaving out those of the page header and
    // footer.
    QStringList texts;
    for (const Item &item : out[0].items)
        if (item.kind == Item::Kind::Text && !item.text.startsWith(QStringLiteral("Página")) &&
            !item.text.startsWith(QStringLiteral("Ordem")))
            texts << item.text;
    // Order 2 has no items: with printWhenEmpty off not even its title prints.
    QCOMPARE(texts, (QStringList{QStringLiteral("Itens de 1"), QStringLiteral("1 Freio"),
                                 QStringLiteral("2 Embreagem"), QStringLiteral("Itens de 3"),
                                 QStringLiteral("1 Pneus")}));
}

void ReportEngineTest::pagesComeOnDemand()
{
    Report r;
    Rows data;
    data.orders.assign(2400, 1); // 100 pages
    setUpPage(r, data);
    // Both changes are needed: the text from setUpPage shows the total, and the flag would hold
    // back the pages until it was known.
    r.pageFooter.element(QStringLiteral("pagina"))->needsPageCount = false;
    r.pageFooter.element(QStringLiteral("pagina"))->pageValue = [](const PageInfo &p) {
        return QStringLiteral("Página %1").arg(p.number);
    };
    // Counts the detail bands as they are about to print, which shows how far the report has been
    // read.
    int printed = 0;
    Band &detail = addDetail(r, data, 10);
    detail.beforePrint = [&printed] { ++printed; };
    // Used directly because produceAll would run to the end and hide when each page came out.
    Producer producer(r);
    QVERIFY(producer.next());
    // The first page is out once a row does not fit on it, not after the whole report.
    QCOMPARE(printed, 25);
    // The first page was already taken above.
    int pages = 1;
    while (producer.next())
        ++pages;
    QCOMPARE(pages, 100);
    QVERIFY(producer.atEnd());
}

void ReportEngineTest::pdfReadsAsLaidOut()
{
    Report r;
    r.title = QStringLiteral("Teste");
    Rows data;
    // Order 12 needs 40 + 300 mm: its header and 20 rows on one page, 10 rows on the next. Order
    // 15 needs 70 mm, which makes three pages in all.
    data.orders = ordersOf({{12, 30}, {15, 3}});
    setUpPage(r, data);
    addDetail(r, data, 10);
    Group &group = r.body.addGroup(QStringLiteral("ordem"), [&data] { return data.order(); });
    group.newPage = true;
    group.restartPageNumbers = true;
    Band &header = Region::addBand(group.header, QStringLiteral("cabecalhoOrdem"), 40);
    TextStyle bold;
    bold.size = 10;
    bold.bold = true;
    header.addBox(QStringLiteral("moldura"), QRectF(0, 0.5, 190, 5), Qt::black);
    // Aligned right in a box 32.8 mm wide, so the end of its last word shows whether the text was
    // measured and placed correctly.
    header.addText(QStringLiteral("rotulo"), QRectF(0, 1, 32.8, 4), QStringLiteral("Tipo Manutenção:"),
                   TextStyle{10, true, false, Qt::black, Qt::AlignRight | Qt::AlignTop});
    header.addBox(QStringLiteral("barra"), QRectF(0, 8, 190, 5), {}, QColor(0, 0, 128));
    // White on the dark bar: the text must come after the bar, or the bar would cover it.
    header.addText(QStringLiteral("branco"), QRectF(90, 8.5, 30, 4), QStringLiteral("Eixos"),
                   TextStyle{10, true, false, Qt::white});
    header.addLine(QStringLiteral("regua"), QPointF(0, 15), QPointF(190, 15));
    TextStyle justified;
    justified.size = 8;
    justified.justify = true;
    Element &memo =
        header.addText(QStringLiteral("memo"), QRectF(20, 17, 83.3, 4),
                       QStringLiteral("alinhamento e balanceamento das rodas dianteiras com troca dos "
                                      "amortecedores e revisão completa da suspensão traseira"),
                       justified);
    memo.grows = true;

    QTemporaryDir dir;
    // Written to the lasting output folder, so the PDF and its picture can be looked at after the
    // run.
    const QString pdf = pdftest::outputDir() + QStringLiteral("/engine.pdf");
    writePdf(r, pdf);
    // Only for the eye; no check depends on the picture.
    pdftest::renderPng(pdf);
    const pdftest::Document doc = pdftest::read(pdf);

    QCOMPARE(doc.pages.size(), 3);
    QVERIFY(qAbs(doc.pages[0].width() - 210) < 0.5 && qAbs(doc.pages[0].height() - 297) < 0.5);
    // Exactly once: the page header must not be drawn twice on a page.
    QCOMPARE(doc.text(0).count(QStringLiteral("Ordem 12")), 1);
    QVERIFY(doc.text(1).contains(QStringLiteral("Ordem 12")));
    QVERIFY(doc.text(2).contains(QStringLiteral("Ordem 15")));
    QVERIFY(doc.text(0).contains(QStringLiteral("Página 1 de 2")));
    QVERIFY(doc.text(1).contains(QStringLiteral("Página 2 de 2")));
    QVERIFY(doc.text(2).contains(QStringLiteral("Página 1 de 1")));

    // Positions within half a millimetre: the right-aligned label ends at 10 + 32.8; the white
    // text on the bar is there too.
    const pdftest::Word *label = doc.find(QStringLiteral("Manutenção:"), 0);
    // find() gives null for a missing word, so this must come before the pointer is used. The
    // label is looked for on the first page because order 15 prints it again on the third.
    QVERIFY(label);
    QVERIFY2(qAbs(label->mm.right() - 42.8) < 0.5, qPrintable(QString::number(label->mm.right())));
    // 31 is the margin of 10, the page header of 20 and 1 inside the band. The tolerance is wider
    // because the height of a word's box comes from the font, not from the layout.
    QVERIFY(qAbs(label->mm.top() - 31) < 1.0);
    const pdftest::Word *eixos = doc.find(QStringLiteral("Eixos"), 0);
    // The left edge is the margin of 10 plus the element's 90.
    QVERIFY(eixos && qAbs(eixos->mm.left() - 100) < 0.5);
    // Justified: the first line's last word ends at the right edge of the box (10 + 20 + 83.3).
    const pdftest::Word *first = doc.find(QStringLiteral("alinhamento"), 0);
    QVERIFY(first);
    // Takes as one line the words whose tops are within 0.3 mm of the first word's, and keeps the
    // furthest right edge among them.
    double lineRight = 0;
    for (const pdftest::Word &w : doc.onPage(0))
        if (qAbs(w.mm.top() - first->mm.top()) < 0.3) lineRight = std::max(lineRight, w.mm.right());
    QVERIFY2(qAbs(lineRight - 113.3) < 0.5, qPrintable(QString::number(lineRight)));
}

void ReportEngineTest::pdfToUnwritablePathLeavesNothing()
{
    QTemporaryDir dir;
    Report r;
    Rows data;
    data.orders = {1};
    setUpPage(r, data);
    // A folder that does not exist, and a file that exists: neither gets a half-written report.
    const QString missing = dir.filePath(QStringLiteral("nao/existe.pdf"));
    // Must run before the failing band is added below, as that band throws another type of
    // exception.
    QVERIFY_THROWS_EXCEPTION(report::Error, writePdf(r, missing));
    QVERIFY(!QFileInfo::exists(missing));

    const QString existing = dir.filePath(QStringLiteral("existente.pdf"));
    {
        // The inner block closes the file, so its content is on disk before the report is written
        // over the same path.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    Band &failing = Region::addBand(r.body.detail, QStringLiteral("falha"), 5);
    // Deliberately not a report::Error: an exception from a callback has to come out with its own
    // type and still leave the earlier file alone.
    failing.beforePrint = [] { throw std::runtime_error("falhou"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, writePdf(r, existing));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("antes"));
}

// A file that stops growing halfway (here the process's file size limit, as a full disk would): the
// write fails with a message that names the file, the earlier file stays, no temporary file is left.
void ReportEngineTest::pdfThatStopsFittingLeavesTheFileAsItWas()
{
    QTemporaryDir dir;
    Report r;
    Rows data;
    data.orders = {1, 2, 3};
    setUpPage(r, data);
    const QString existing = dir.filePath(QStringLiteral("existente.pdf"));
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered; the hard one stays, so the process may raise the limit again
    // without privileges.
    rlimit small = before;
    small.rlim_cur = 4096;
    // By default this signal ends the process; ignored, the write past the limit returns an error
    // that the code can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays empty if writePdf succeeds, and the check on the message then fails.
    QString message;
    try {
        writePdf(r, existing);
    } catch (const report::Error &e) {
        message = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    // The limit and the signal apply to the whole process, so both are put back before the first
    // check that could leave the function.
    std::signal(SIGXFSZ, previous);
    // Only the start is compared, since the reason after the colon comes from the system.
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(existing)),
             qPrintable(message));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("antes"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("existente.pdf")});
}

// Creates the application object before the tests run, which Qt needs for fonts and so for
// measuring text.
QTEST_MAIN(ReportEngineTest)
#include "test_report_engine.moc"
