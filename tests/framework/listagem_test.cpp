// The listing report built from a grid: columns, alignment by origin, the switch to landscape and
// dropped columns, the company logo, and the browse template's print command producing it, up to
// the paper: its preview's "&Imprime" to a queue of a print server of the test's own.

#include "../report/PdfText.h"
#include "CupsTestServer.h"
#include "entrygrid_fixture.h"
#include "entrygrid_subject.h"
#include "PrintDialogAnswer.h"

#include "framework/U_Listagem5.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/Producer.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "printing/U_Preview.h"

#include <QBuffer>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

namespace {

struct Coluna
{
    QString field;
    QString caption;
    int width;
    bool visible = true;
};

// Runs a new producer over the report until next() gives no page. One report can thus be produced
// repeatedly, which the logo test relies on.
std::vector<report::Page> produce(report::Report &r)
{
    report::Producer producer(r);
    std::vector<report::Page> pages;
    while (auto page = producer.next())
        pages.push_back(std::move(*page));
    return pages;
}

// An 80 x 40 image of one colour as BMP bytes. BMP keeps these pixel values exactly, so the
// printed logo can be compared with the colour that was stored.
QByteArray bitmap(const QColor &color)
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// The column tests build a grid over the employees, let CriaRelatorio() turn it into bands, and
// check both the band elements and the pages made from QuickRep1. The last two tests start from
// the browse form's print button and check the resulting PDF. Qt Test runs init() and cleanup()
// around each data row, so every row has a fresh database.
class ListagemTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsFromTheGrid_data();
    void columnsFromTheGrid();
    void alignmentByOrigin_data();
    void alignmentByOrigin();
    void gridWithoutDataSetPrintsHeaderAndFooter();
    void logoReadOnceAndNotKeptAcrossCompanies();
    void printCommandPreviewsTheListing();
    void imprimeSendsTheListingToTheQueue_data();
    void imprimeSendsTheListingToTheQueue();

private:
    // A grid over the employees with the given columns.
    ui::DataGrid &grid(const QVector<Coluna> &colunas);

    // Declared in order of dependence: the grid points to the query, and the query reads the
    // fixture's database. Members are destroyed in reverse, the order cleanup() also follows.
    std::unique_ptr<SuiteFixture> fixture;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<ui::DataGrid> dataGrid;
};

void ListagemTest::init()
{
    fixture = std::make_unique<SuiteFixture>();
}

void ListagemTest::cleanup()
{
    // The handlers set by the print tests capture a local path by reference, so none may remain
    // once the test function has returned.
    report::setPreviewHandler({});
    dataGrid.reset();
    query.reset();
    fixture.reset();
}

// Opens the employee query and builds a grid over it, both held by members. The reference is valid
// until cleanup() or another call, which replaces the grid.
ui::DataGrid &ListagemTest::grid(const QVector<Coluna> &colunas)
{
    query = std::make_unique<db::Query>();
    query->setSql(QStringLiteral("SELECT f.codigo_funcionario, f.nome, f.funcao, f.data_admissao "
                                 "FROM kelvo_rh.funcionario f ORDER BY f.codigo_funcionario"));
    query->open();
    dataGrid = std::make_unique<ui::DataGrid>();
    for (const Coluna &c : colunas) {
        ui::GridColumn column;
        column.fieldName = c.field;
        column.caption = c.caption;
        column.width = c.width;
        column.visible = c.visible;
        dataGrid->addColumn(column);
    }
    dataGrid->setQuery(query.get());
    return *dataGrid;
}

void ListagemTest::columnsFromTheGrid_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QVector<int>>("kept"); // indexes of the columns that print
    // Portrait holds 718 layout pixels, landscape 1047; each column takes 10 before it.
    QTest::newRow("fits in portrait") << QVector<int>{200, 200, 200} << false << QVector<int>{0, 1, 2};
    QTest::newRow("exactly the portrait width") << QVector<int>{698} << false << QVector<int>{0};
    // 3 x (10 + 300) = 930, over 718 but within 1047.
    QTest::newRow("third turns the page") << QVector<int>{300, 300, 300} << true << QVector<int>{0, 1, 2};
    // Three columns use 930. The fourth would bring it to 930 + 510 = 1440, over 1047, and is
    // skipped; the fifth brings it only to 990. A dropped column doesn't end the search for
    // columns that fit.
    QTest::newRow("fourth dropped, a narrow fifth fits after the third")
        << QVector<int>{300, 300, 300, 500, 50} << true << QVector<int>{0, 1, 2, 4};
    // 10 + 1100 = 1110 is over 1047, so the first column goes. The page stays turned even though
    // the remaining 110 would fit in portrait.
    QTest::newRow("wider than landscape: dropped, page stays landscape")
        << QVector<int>{1100, 100} << true << QVector<int>{1};
}

void ListagemTest::columnsFromTheGrid()
{
    QFETCH(QVector<int>, widths);
    QFETCH(bool, landscape);
    QFETCH(QVector<int>, kept);
    // Five names for up to five widths. NOME comes again at index 4, so the row with a fifth
    // column prints the same text twice.
    const QStringList fields = {QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("NOME"),
                                QStringLiteral("FUNCAO"), QStringLiteral("DATA_ADMISSAO"),
                                QStringLiteral("NOME")};
    QVector<Coluna> colunas;
    for (int i = 0; i < widths.size(); ++i)
        colunas.push_back({fields[i], QStringLiteral("Coluna%1").arg(i), widths[i]});
    TF_Listagem5 listagem;
    // A copy of the rectangle, taken first because CriaRelatorio() moves the label when the page
    // turns.
    const QRectF footerBefore = listagem.QRLabel5->rect;
    listagem.CriaRelatorio(grid(colunas));

    QCOMPARE(listagem.QuickRep1.landscape, landscape);
    QStringList captions;
    for (const auto &e : listagem.ColumnHeaderBand1.elements)
        captions << e->text;
    QStringList expected;
    for (int i : kept)
        expected << QStringLiteral("Coluna%1").arg(i);
    QCOMPARE(captions, expected);
    QCOMPARE(int(listagem.DetailBand1->elements.size()), kept.size());
    // The footer moves with the turn, once.
    const double moved = listagem.QRLabel5->rect.left() - footerBefore.left();
    QVERIFY(qAbs(moved - (landscape ? TF_Relatorio_Default5::px(328) : 0)) < 0.01);
    QCOMPARE(listagem.QRLabel5->rect.left(), TF_Relatorio_Default5::px(landscape ? 393 + 328 : 393));

    // The six employee lines fit on one page in either orientation. SILVEIRA doesn't contain
    // SILVA, so the count is 2 for each name column kept: 4 when indexes 1 and 4 both are, 0 when
    // neither is.
    const std::vector<report::Page> pages = produce(listagem.QuickRep1);
    QCOMPARE(int(pages.size()), 1);
    QCOMPARE(pages[0].isLandscape(), landscape);
    // Every employee a line: two are named SILVA, once per name column printed.
    QCOMPARE(int(pages[0].findText(QStringLiteral("SILVA")).size()),
             2 * (int(kept.contains(1)) + int(kept.contains(4))));
}

void ListagemTest::alignmentByOrigin_data()
{
    QTest::addColumn<int>("origin");        // 0 data grid, 1 table view, 2 banded table view
    QTest::addColumn<QStringList>("right"); // captions of the right-aligned columns
    QTest::addColumn<QStringList>("printed");
    // The grid: code (number), name (text), admission (date), and a hidden function column.
    QTest::newRow("data grid: numbers right, hidden columns too")
        << 0 << QStringList{"Código"} << QStringList{"Código", "Nome", "Admissão", "Função"};
    QTest::newRow("table view: texts and dates right as well")
        << 1 << QStringList{"Código", "Nome", "Admissão", "Função"}
        << QStringList{"Código", "Nome", "Admissão", "Função"};
    QTest::newRow("banded view: only the visible columns")
        << 2 << QStringList{"Código", "Nome", "Admissão"} << QStringList{"Código", "Nome", "Admissão"};
}

void ListagemTest::alignmentByOrigin()
{
    QFETCH(int, origin);
    QFETCH(QStringList, right);
    QFETCH(QStringList, printed);
    // Only FUNCAO is hidden, and it stands last, so an origin that prints hidden columns shows it
    // as a fourth caption.
    ui::DataGrid &g = grid({{QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("Código"), 60},
                            {QStringLiteral("NOME"), QStringLiteral("Nome"), 200},
                            {QStringLiteral("DATA_ADMISSAO"), QStringLiteral("Admissão"), 90},
                            {QStringLiteral("FUNCAO"), QStringLiteral("Função"), 100, false}});
    TF_Listagem5 listagem;
    if (origin == 0)
        listagem.CriaRelatorio(g);
    else if (origin == 1)
        listagem.CriaRelatorio(TF_Listagem5::TableView{g});
    else
        listagem.CriaRelatorio(TF_Listagem5::BandedTableView{g});
    QStringList captions;
    QStringList rightAligned;
    // Label i and field i belong to the same column, so the loop needs both bands filled in the
    // same order. Each field must start where its label starts and share its alignment.
    for (size_t i = 0; i < listagem.ColumnHeaderBand1.elements.size(); ++i) {
        const report::Element &label = *listagem.ColumnHeaderBand1.elements[i];
        const report::Element &field = *listagem.DetailBand1->elements[i];
        captions << label.text;
        QVERIFY(label.style.bold);
        QCOMPARE(field.rect.left(), label.rect.left());
        QCOMPARE(field.style.alignment, label.style.alignment);
        if (label.style.alignment & Qt::AlignRight) rightAligned << label.text;
    }
    QCOMPARE(captions, printed);
    QCOMPARE(rightAligned, right);
    // The first column starts one gap in; each next one a gap after the one before.
    QCOMPARE(listagem.ColumnHeaderBand1.elements[0]->rect.left(), TF_Relatorio_Default5::px(10));
    QCOMPARE(listagem.ColumnHeaderBand1.elements[1]->rect.left(), TF_Relatorio_Default5::px(80));
}

// With neither query nor columns the listing still makes one portrait page, with the title and the
// footer texts on it once each.
void ListagemTest::gridWithoutDataSetPrintsHeaderAndFooter()
{
    ui::DataGrid empty;
    TF_Listagem5 listagem;
    listagem.setTitulo(QStringLiteral("Listagem Vazia"));
    listagem.CriaRelatorio(empty);
    QVERIFY(listagem.ColumnHeaderBand1.elements.empty());
    const std::vector<report::Page> pages = produce(listagem.QuickRep1);
    QCOMPARE(int(pages.size()), 1);
    QVERIFY(!pages[0].isLandscape());
    QCOMPARE(int(pages[0].findText(QStringLiteral("Listagem Vazia")).size()), 1);
    QCOMPARE(int(pages[0].findText(QStringLiteral("Emissão:")).size()), 1);
    QCOMPARE(int(pages[0].findText(QStringLiteral("KELVO - Sistemas Corporativos")).size()), 1);
}

// One listing object is produced several times while the stored logos and the current company
// change; the colour of the picture on the page tells which logo was used. The order of the steps
// matters, since each result depends on what the previous production kept.
void ListagemTest::logoReadOnceAndNotKeptAcrossCompanies()
{
    fixture->database->execute(QStringLiteral("INSERT INTO kelvo_fis.empresa (codigo_empresa, razao_social) "
                                              "VALUES (2, 'Outra Empresa')"));
    const QByteArray azul = bitmap(Qt::blue);
    const QByteArray vermelho = bitmap(Qt::red);
    auto setLogo = [this](int empresa, const QByteArray &bytes) {
        fixture->database->execute(
            QStringLiteral("UPDATE kelvo_fis.empresa SET logotipo = :logo WHERE codigo_empresa = :e"),
            [&](const QString &name) -> QVariant {
                // The callback is asked for each parameter by name. A null byte array becomes a
                // null QVariant, which leaves the company without a logo; any other name gets the
                // company code.
                if (name.compare(QStringLiteral("logo"), Qt::CaseInsensitive) == 0)
                    return bytes.isNull() ? QVariant() : QVariant(bytes);
                return empresa;
            });
    };
    auto setEmpresa = [this](int empresa) {
        fixture->database->execute(
            QStringLiteral("BEGIN KELVO.PKG_KELVO.SET_EMPRESA(%1); END;").arg(empresa));
    };
    // Colour of the first picture on the first page, read just inside the corner. No picture gives
    // an invalid QColor, equal to the QColor() expected for the company without a logo.
    auto logoColor = [](const std::vector<report::Page> &pages) -> QColor {
        for (const report::Item &item : pages[0].items)
            if (item.kind == report::Item::Kind::Picture) return item.graphic.image().pixelColor(1, 1);
        return {};
    };
    setLogo(1, azul);
    setLogo(2, QByteArray());
    setEmpresa(1);

    TF_Listagem5 listagem;
    QCOMPARE(listagem.QRImage1Tag, 0);
    QCOMPARE(logoColor(produce(listagem.QuickRep1)), QColor(Qt::blue));
    QCOMPARE(listagem.QRImage1Tag, 1);
    // Read once: a new logo of the same company shows at the next window, not this one.
    setLogo(1, vermelho);
    QCOMPARE(logoColor(produce(listagem.QuickRep1)), QColor(Qt::blue));
    // Another company (without a logo): its own, which is none.
    setEmpresa(2);
    QCOMPARE(logoColor(produce(listagem.QuickRep1)), QColor());
    // The visit to company 2 displaced the blue logo, so this production reads company 1's again
    // and finds the red one stored earlier.
    setEmpresa(1);
    QCOMPARE(logoColor(produce(listagem.QuickRep1)), QColor(Qt::red));
}

// The preview handler stands in for the preview window and writes the report at once, so the PDF
// is there when the click returns.
void ListagemTest::printCommandPreviewsTheListing()
{
    const QString pdf = pdftest::outputDir() + QStringLiteral("/listagem.pdf");
    report::setPreviewHandler([&pdf](report::Report &r, QWidget *) { report::writePdf(r, pdf); });
    // A file left by an earlier run would satisfy the exists() check below.
    QFile::remove(pdf);
    TF_Funcionarios form;
    form.show();
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("B_Print")), Qt::LeftButton);
    QVERIFY(QFile::exists(pdf));
    pdftest::renderPng(pdf);
    const pdftest::Document doc = pdftest::read(pdf);
    QCOMPARE(doc.pages.size(), 1);
    const QString text = doc.text(0);
    QVERIFY2(text.contains(QStringLiteral("Listagem Funcionários")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("ANA SILVA")));
    QVERIFY(text.contains(QStringLiteral("FABIO SILVA")));
    QVERIFY(text.contains(QStringLiteral("Emissão:")));
    QVERIFY(text.contains(QStringLiteral("Página: 1")));
    // The title ends at the right margin (10 mm from the edge of 210 mm).
    const pdftest::Word *title = doc.find(QStringLiteral("Funcionários"), 0);
    QVERIFY(title);
    QVERIFY2(qAbs(title->mm.right() - 200) < 1.0, qPrintable(QString::number(title->mm.right())));
    // The footer's "Emissão:" stands at 393 layout pixels from the left margin.
    const pdftest::Word *emissao = doc.find(QStringLiteral("Emissão:"), 0);
    // One layout pixel is 25.4 / 96 mm, so the word is expected at about 10 + 103.98 = 113.98 mm.
    QVERIFY(emissao && qAbs(emissao->mm.left() - (10 + 393 * 25.4 / 96)) < 0.5);
}

void ListagemTest::imprimeSendsTheListingToTheQueue_data()
{
    QTest::addColumn<int>("nameWidth");
    QTest::addColumn<QString>("paper");
    // The widths 70 + 240 + 130 + 110 and four gaps of 10 make 590, within portrait's 718.
    QTest::newRow("columns that fit: portrait") << 240 << QStringLiteral("210x297");
    // With 420 for the name the sum is 770, over 718, so the page turns.
    QTest::newRow("a wide name column: landscape") << 420 << QStringLiteral("297x210");
}

// The print command's listing, through its preview window and the print dialog, arrives at the
// queue as the PDF of the same listing: pages, paper, orientation, text, and its title.
void ListagemTest::imprimeSendsTheListingToTheQueue()
{
    if (!test::CupsTestServer::installed()) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
    // Started before anything asks for a printer, kept for the program's other rows.
    static test::CupsTestServer server;
    QVERIFY2(server.available(), qPrintable(server.reason()));
    QFETCH(int, nameWidth);
    QFETCH(QString, paper);
    TF_Funcionarios form;
    auto *grid = form.findChild<ui::DataGrid *>(QStringLiteral("cxGridFuncionarioDBTV"));
    QVector<ui::GridColumn> columns;
    for (int i = 0; i < 4; ++i)
        columns << grid->column(i);
    columns[1].width = nameWidth;
    grid->setColumns(columns);
    form.show();
    auto *print = form.findChild<QToolButton *>(QStringLiteral("B_Print"));

    const QString pdf = pdftest::outputDir() + QStringLiteral("/listagem_referencia.pdf");
    // The first click writes the reference PDF from the same form, to be compared with what the
    // queue receives later.
    report::setPreviewHandler([&pdf](report::Report &r, QWidget *) { report::writePdf(r, pdf); });
    QTest::mouseClick(print, Qt::LeftButton);

    // From here on the print command opens the preview window instead of the PDF writer above, so
    // the reference has to be written before this call.
    InstalaVisualizacao();
    // The server is kept from row to row, so a job is recognised as new by comparison with this
    // count.
    const int before = server.jobCount();
    ui::MessageResponder boxes;
    test::PrintDialogAnswer answer;
    bool printed = false;
    // Once the preview is on view: "&Imprime", answered in the dialog, then "&Sair".
    QTimer watcher;
    // The preview is modal, so the click that opens it doesn't return until it closes. The clicks
    // inside it must therefore come from a timer, served by the preview's own event loop.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible() || printed) return;
        // Set before the clicks, so a later tick that still finds the preview open doesn't print
        // twice.
        printed = true;
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("B_Imprime")), Qt::LeftButton);
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("B_Sair")), Qt::LeftButton);
    });
    watcher.start(20);
    QTest::mouseClick(print, Qt::LeftButton);
    watcher.stop();
    QVERIFY(printed);
    QVERIFY(answer.seen());
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    const int job = server.waitForJobAfter(before);
    QVERIFY2(job > 0, qPrintable(server.log()));

    // The reference and the printed copy are issued at different moments, so a date with a time,
    // such as 05/01/2021 9:07, is replaced by fixed text. A date with no time after it stays and
    // is compared.
    static const QRegularExpression issued(QStringLiteral(R"(\d\d/\d\d/\d{4} \d{1,2}:\d\d(:\d\d)?)"));
    // Reduces a PDF to one string per page, the rounded size followed by the text, so comparing
    // two lists covers page count, paper, orientation and text together.
    const auto shape = [](const QString &file) {
        const pdftest::Document doc = pdftest::read(file);
        QStringList pages;
        for (int page = 0; page < doc.pages.size(); ++page)
            pages << QStringLiteral("%1x%2 %3")
                         .arg(qRound(doc.pages[page].width()))
                         .arg(qRound(doc.pages[page].height()))
                         .arg(doc.text(page).replace(issued, QStringLiteral("dd/mm/aaaa hh:mm")));
        return pages;
    };
    const QStringList arrived = shape(server.waitForJob(job));
    QCOMPARE(arrived, shape(pdf));
    QVERIFY2(arrived.first().startsWith(paper), qPrintable(arrived.first()));
    QVERIFY(arrived.first().contains(QStringLiteral("Listagem Funcionários")));
    // The title is a property of the job on the server, not part of the page text compared above,
    // so it needs its own check.
    QCOMPARE(server.jobInfo(job).value(QStringLiteral("title")), QStringLiteral("Listagem Funcionários"));
}

QTEST_MAIN(ListagemTest)
#include "listagem_test.moc"
