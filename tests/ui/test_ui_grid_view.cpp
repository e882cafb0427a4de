// The data grid on screen, driven by clicks and keys as a user drives it.

#include "grid_fixture.h"

#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/BuiltInTexts.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridFilterPopup.h"
#include "platform/ui/GridMemoPopup.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

using ui::DataGrid;
using ui::GridColumn;
using ui::GridFilter;

namespace {

// The order must match the addColumn calls in Screen, because these values serve as model columns
// and as header sections. SITUACAO keeps its number although it is hidden.
enum Column { Selecionado, Numero, Cliente, Situacao, Valor, Abertura };

GridColumn column(const char *field, const char *caption, int width)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

// A window with the grid laid out as the service order list is, and an edit to take the focus.
struct Screen : GridFixture
{
    // Columns, error hook and query handlers are in place before the query is opened, so that the
    // first rows already meet the finished grid.
    Screen()
    {
        // The shown columns take 24 + 80 + 120 + 90 + 100 = 414 pixels of the 640, so there is no
        // sideways scrolling until a test widens one.
        window.resize(640, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(grid);

        GridColumn check = column("SELECIONADO", "", 24);
        check.checkBox = true;
        check.readOnly = false;
        check.checkedValue = QStringLiteral("1");
        check.uncheckedValue = QStringLiteral("0");
        check.filterable = false;
        grid->addColumn(check);
        grid->addColumn(column("NUMERO", "Ordem", 80));
        grid->addColumn(column("CLIENTE", "Cliente", 120));
        GridColumn situacao = column("SITUACAO", "", -1);
        // A hidden column can still be filtered and read by the tests; it just takes no place on
        // screen and is passed over when the focus moves.
        situacao.visible = false;
        grid->addColumn(situacao);
        GridColumn valor = column("VALOR", "Valor", 90);
        valor.displayFormat = QStringLiteral("#,##0.00");
        grid->addColumn(valor);
        GridColumn abertura = column("ABERTURA", "Abertura", 100);
        abertura.displayFormat = QStringLiteral("dd/mm/yyyy");
        // Only this column may be dragged by its title; the test of the column order depends on
        // the difference.
        abertura.moveable = true;
        grid->addColumn(abertura);
        grid->setFooterVisible(true);
        // What the grid catches reaches the application's one error route; it is recorded here.
        ui::Application::instance().setExceptionHook([this](QObject *, const std::exception &error) {
            // Errors that do not come from the database are recorded as "?", so a test that
            // expects an empty list or a given message fails on them too.
            const auto *dbError = dynamic_cast<const db::Error *>(&error);
            errors << (dbError ? dbError->message() : QStringLiteral("?"));
        });
        query->beforePost = [this](db::Query &) { ++beforePost; };
        // Opening the query may already raise this count, so tests compare with a value they take
        // first.
        query->afterScroll = [this](db::Query &) { ++afterScroll; };
        grid->setQuery(query.get());
        query->open();
        window.show();
        // Clicks, geometry and painted colours need a window that is really on screen. A failed
        // QVERIFY would merely leave the constructor and let the test go on, hence qFatal.
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was not shown");
    }

    // The hook holds a pointer to this object, while the application instance lives on. It must be
    // gone before the members it writes to.
    ~Screen() { ui::Application::instance().clearExceptionHook(); }

    QTableView *view() const { return grid->tableView(); }
    QWidget *viewport() const { return view()->viewport(); }

    // The row is a position on screen, after sorting and filtering, not a row of the query. The
    // point is in viewport coordinates, as the click needs them.
    QPoint cellCenter(int shownRow, int column) const
    {
        return view()->visualRect(view()->model()->index(shownRow, column)).center();
    }

    void click(int shownRow, int column) const
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellCenter(shownRow, column));
    }

    // The query rows in the order the grid shows them.
    QList<int> shown() const { return grid->shownQueryRows(); }

    // The colour a cell is painted with, a few pixels in from its top left corner.
    QColor background(int shownRow, int column) const
    {
        // grab() renders the viewport anew, so the colour is the present one even if a repaint is
        // still pending.
        const QImage image = viewport()->grab().toImage();
        const QRect cell = view()->visualRect(view()->model()->index(shownRow, column));
        return image.pixelColor(cell.topLeft() + QPoint(2, 2));
    }

    // The layout makes the window the parent of edit and grid, so it deletes them. As a member of
    // the derived part it is destroyed before the query in GridFixture, and the grid does not
    // outlive its query.
    QWidget window;
    QLineEdit *edit = new QLineEdit;
    DataGrid *grid = new DataGrid;
    QStringList errors;
    int beforePost = 0;
    int afterScroll = 0;
};

} // namespace

class GridViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        db::FormatSettings::global().decimalSeparator = QLatin1Char(',');
        db::FormatSettings::global().thousandSeparator = QLatin1Char('.');
    }

    void clickingTheCheckBoxPostsTheRow()
    {
        Screen s;
        // A single click selects the row, toggles the mark and posts. There is no separate step to
        // enter the editing state, and the query is back in Browse at once.
        s.click(2, Selecionado);
        QCOMPARE(s.query->currentRow(), 2);
        QCOMPARE(s.query->state(), db::Query::State::Browse);
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("1"));
        QCOMPARE(s.beforePost, 1);
        QCOMPARE(s.view()->model()->index(2, Selecionado).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        s.click(2, Selecionado);
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("0"));
        QCOMPARE(s.beforePost, 2);

        // Space toggles the focused row's check box, from its cell and from any other of the row.
        s.grid->setFocus();
        QTest::keyClick(s.view(), Qt::Key_Space);
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("1"));
        // The focus leaves the check box for the next column, yet Space must still find the row's
        // check box and must not drag the focus back to it.
        s.grid->moveToNextColumn();
        QTest::keyClick(s.view(), Qt::Key_Space);
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("0"));
        QCOMPARE(s.view()->currentIndex().column(), s.grid->focusedColumn());
        QVERIFY(s.grid->focusedColumn() != Selecionado);
        QTest::keyClick(s.view(), Qt::Key_Space);
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("1"));
        // Two clicks and three presses of Space, one post for each.
        QCOMPARE(s.beforePost, 5);

        // A click elsewhere on the row only selects it.
        s.click(3, Cliente);
        QCOMPARE(s.text(3, "SELECIONADO"), QStringLiteral("0"));
        QCOMPARE(s.beforePost, 5);
        QVERIFY(s.errors.isEmpty());

        // A read-only grid leaves the mark alone, by click and by Space.
        s.grid->setProperty("readOnly", true);
        s.click(3, Selecionado);
        QTest::keyClick(s.view(), Qt::Key_Space);
        QCOMPARE(s.text(3, "SELECIONADO"), QStringLiteral("0"));
        QCOMPARE(s.beforePost, 5);
    }

    void refusedPostLeavesTheRowUnposted_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QStringList>("reported");
        // db::Abort stops the post without a message, while db::Error stops it and is reported
        // once.
        QTest::newRow("silent abort") << true << QStringList();
        QTest::newRow("error") << false << QStringList{QStringLiteral("recusado")};
    }

    void refusedPostLeavesTheRowUnposted()
    {
        QFETCH(bool, abort);
        Screen s;
        int afterPost = 0;
        // This replaces the counting handler of Screen, so s.beforePost stays at 0 here and the
        // test counts afterPost instead.
        s.query->beforePost = [abort](db::Query &) {
            if (abort) throw db::Abort();
            throw db::Error(QStringLiteral("recusado"));
        };
        s.query->afterPost = [&](db::Query &) { ++afterPost; };
        s.click(1, Selecionado);
        // The row stays in Edit with the new mark in its buffer; neither the value nor the current
        // row is rolled back.
        QCOMPARE(s.query->state(), db::Query::State::Edit);
        QCOMPARE(s.query->currentRow(), 1);
        QCOMPARE(afterPost, 0);
        QTEST(s.errors, "reported");
        // The grid shows the row as the query left it: the edit buffer.
        QCOMPARE(s.view()->model()->index(1, Selecionado).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // Moving off the row posts it first, which is refused again: the grid stays on the row.
        s.errors.clear();
        s.click(3, Cliente);
        QCOMPARE(s.query->currentRow(), 1);
        // Waits, because the view may put its current row back after the click has been handled,
        // once the event loop runs.
        QTRY_COMPARE(s.view()->currentIndex().row(), 1);
        QVERIFY(s.view()->selectionModel()->isRowSelected(1));
        // One attempt to leave gives one report. The view's return to row 1 must not try to post a
        // second time.
        QCOMPARE(s.errors.size(), abort ? 0 : 1);
    }

    void paintHookColoursRowsAndTheFocusedRowKeepsTheSelection()
    {
        Screen s;
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 128, 0), purple(128, 0, 128);
        const QColor closedBackground(200, 255, 200);
        QList<ui::CellPaintInfo> seen;
        // Looked up once, outside the hook, because the hook runs for single cells. SITUACAO is
        // read from the query, so the hidden column is no obstacle.
        const int situacao = s.query->fieldByName(QStringLiteral("SITUACAO")).index();
        s.grid->setRowColors(Qt::white, QColor(241, 240, 237));
        s.grid->setCellPaintHook([&](const ui::CellPaintInfo &info, ui::CellStyle &style) {
            seen << info;
            const QString status = s.query->value(info.queryRow, situacao).toString();
            style.textColor = status == QLatin1String("E")   ? green
                              : status == QLatin1String("P") ? purple
                              : status == QLatin1String("A") ? blue
                                                             : red;
            // Other states leave the background alone, so their rows keep the alternating row
            // colours.
            if (status == QLatin1String("E")) style.background = closedBackground;
        });
        QAbstractItemModel *model = s.view()->model();
        // The states of the five orders are N, A, P, E and A. N matches none of the tested letters
        // and falls through to red.
        const QList<QColor> expected{red, blue, purple, green, blue};
        for (int r = 0; r < 5; ++r)
            QCOMPARE(model->index(r, Cliente).data(Qt::ForegroundRole).value<QColor>(), expected[r]);

        const QColor selection(10, 36, 106);
        QCOMPARE(s.background(0, Cliente), selection); // the focused row
        // Row 1 takes the second of the two row colours and row 2 the first. Row 3 would take the
        // second as well, but the hook's background goes over it.
        QCOMPARE(s.background(1, Cliente), QColor(241, 240, 237));
        QCOMPARE(s.background(2, Cliente), QColor(Qt::white));
        QCOMPARE(s.background(3, Cliente), closedBackground);

        s.edit->setFocus(); // the grid loses the focus, the focused row keeps its colours
        QTRY_VERIFY(!s.view()->hasFocus());
        QCOMPARE(s.background(0, Cliente), selection);

        // Rows follow the grid's font (uniform heights).
        const int rowHeight = s.view()->rowHeight(0);
        QFont big = s.grid->font();
        big.setPointSize(big.pointSize() * 2);
        s.grid->setFont(big);
        QVERIFY(s.view()->rowHeight(0) > rowHeight);
        QCOMPARE(s.view()->rowHeight(4), s.view()->rowHeight(0));
        // A default QFont drops the enlarged font again, so the checks that follow work with rows
        // of normal height.
        s.grid->setFont(QFont());

        QSignalSpy painting(s.grid, &DataGrid::aboutToPaint);
        s.viewport()->repaint();
        QCOMPARE(painting.size(), 1); // once per repaint, not per cell

        s.query->setCurrentRow(3);
        // Row 3 has a background from the hook, and the selection colour still wins while the row
        // is focused. Row 0 loses its focus and returns to white.
        QCOMPARE(s.background(3, Cliente), selection);
        QCOMPARE(s.background(0, Cliente), QColor(Qt::white));

        // The hook learns the row in display order and the query's row, and which one is focused.
        s.grid->sortByColumn(Numero, Qt::DescendingOrder);
        // Sorting may call the hook as well. Clearing right before the read leaves exactly the
        // call that this one data() causes.
        seen.clear();
        model->index(0, Valor).data(Qt::ForegroundRole);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].modelRow, 0);
        // Descending by NUMERO, the top row is order 5, which is query row 4. The focused query
        // row 3 is the second one shown, at model row 1.
        QCOMPARE(seen[0].queryRow, 4);
        QCOMPARE(seen[0].column, int(Valor));
        QCOMPARE(seen[0].fieldName, QStringLiteral("VALOR"));
        QVERIFY(!seen[0].focusedRow);
        seen.clear();
        model->index(1, Valor).data(Qt::ForegroundRole);
        // value(0) yields a default entry if the hook was not called, so the check fails instead
        // of reading past the end of the list.
        QVERIFY(seen.value(0).focusedRow); // query row 3
    }

    void footerCountsShownRows_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("five");
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("six");
        QTest::newRow("plain count") << QString() << "5"
                                     << "2"
                                     << "6";
        // Text before the number is kept as it is, and ",0" groups thousands. With five rows the
        // comma has no effect; footerThousandsAndPlace uses a number where it has.
        QTest::newRow("total") << "Total:,0"
                               << "Total:5"
                               << "Total:2"
                               << "Total:6";
        QTest::newRow("digits") << "0000"
                                << "0005"
                                << "0002"
                                << "0006";
    }

    void footerCountsShownRows()
    {
        QFETCH(QString, format);
        Screen s;
        s.grid->setFooterCount(Numero, format);
        QTEST(s.grid->footerText(Numero), "five");
        QVERIFY(s.grid->footerText(Cliente).isEmpty());
        // Two of the five orders belong to Ana. The footer counts what is shown, not what the
        // query holds.
        s.grid->setColumnFilter(Cliente, GridFilter::equalTo(QStringLiteral("Ana")));
        QTEST(s.grid->footerText(Numero), "two");
        s.grid->clearFilters();
        // The filter is cleared first, as a blank new row would not match it. The row counts as
        // soon as it is appended, before any post.
        s.query->append();
        QTEST(s.grid->footerText(Numero), "six");
        s.query->cancel();
        QTEST(s.grid->footerText(Numero), "five");
    }

    void footerThousandsAndPlace()
    {
        Screen s;
        s.grid->setFooterCount(Valor, QStringLiteral("Total:,0"));
        // With the controls disabled the grid does not have to follow 1200 separate insertions; it
        // catches up at enableControls().
        s.query->disableControls();
        for (int i = 0; i < 1200; ++i) {
            s.query->append();
            s.query->fieldByName(QStringLiteral("NUMERO")).setValue(100 + i);
            s.query->post();
        }
        s.query->enableControls();
        // 5 + 1200 = 1205 rows, grouped with the separator set in initTestCase.
        QCOMPARE(s.grid->footerText(Valor), QStringLiteral("Total:1.205"));

        // Under its column, also after the column is resized and the grid scrolled sideways.
        QHeaderView *header = s.view()->horizontalHeader();
        // Header and footer are separate widgets, so their positions can be compared only in
        // global coordinates.
        auto headerLeft = [&] {
            return header->mapToGlobal(QPoint(header->sectionViewportPosition(Valor), 0)).x();
        };
        auto footerLeft = [&] {
            return s.grid->footer()->mapToGlobal(s.grid->footerRect(Valor).topLeft()).x();
        };
        QVERIFY(qAbs(footerLeft() - headerLeft()) <= 1);
        // NUMERO lies to the left of VALOR, so widening it from 80 to 500 pushes VALOR 420 pixels
        // to the right. The footer must follow at once, without the event loop.
        header->resizeSection(Numero, 500);
        QVERIFY(qAbs(footerLeft() - headerLeft()) <= 1);
        QCOMPARE(s.grid->footerRect(Valor).width(), header->sectionSize(Valor) - 2);
        // The range of the scroll bar is worked out with the layout, which may come later, hence
        // the wait. Without it the next line could scroll by nothing.
        QTRY_VERIFY(s.view()->horizontalScrollBar()->maximum() > 0);
        s.view()->horizontalScrollBar()->setValue(s.view()->horizontalScrollBar()->maximum());
        QVERIFY(qAbs(footerLeft() - headerLeft()) <= 1);
    }

    void headerClickSortsAndToggles()
    {
        Screen s;
        QHeaderView *header = s.view()->horizontalHeader();
        // Ten pixels in from the left edge, away from the border between two sections, where a
        // press would resize instead of sort.
        const QPoint title(header->sectionViewportPosition(Cliente) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(s.grid->sortColumn(), int(Cliente));
        QCOMPARE(s.grid->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(header->sortIndicatorSection(), int(Cliente));
        // The names by query row are Bruno, Ana, null, Carla, Ana. That gives row 2 first, then 1
        // and 4 for Ana, 0 for Bruno and 3 for Carla.
        QCOMPARE(s.shown(), QList<int>({2, 1, 4, 0, 3})); // null first, equal names keep the query order

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(s.grid->sortOrder(), Qt::DescendingOrder);
        // Descending is not the ascending list turned round: the two rows of Ana stay as 1, 4 and
        // do not become 4, 1.
        QCOMPARE(s.shown(), QList<int>({3, 0, 1, 4, 2}));
        QCOMPARE(s.text(0, "NUMERO"), QStringLiteral("1")); // the query keeps its order
        QCOMPARE(s.query->currentRow(), 0);
        QCOMPARE(s.view()->currentIndex().row(), 1); // the focused row follows its row

        // Another column starts ascending; reopening the query keeps the sort.
        const QPoint valor(header->sectionViewportPosition(Valor) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, valor);
        QCOMPARE(s.grid->sortOrder(), Qt::AscendingOrder);
        // The amounts by query row are 20, 10.5, null, 1234.5 and 7, which puts rows 2, 4, 1, 0, 3
        // in ascending order.
        QCOMPARE(s.shown(), QList<int>({2, 4, 1, 0, 3}));
        s.query->close();
        s.query->open();
        QCOMPARE(s.shown(), QList<int>({2, 4, 1, 0, 3}));
        QCOMPARE(header->sectionSize(Cliente), 120);
        QVERIFY(header->isSectionHidden(Situacao));

        s.grid->clearSort();
        QCOMPARE(s.shown(), QList<int>({0, 1, 2, 3, 4}));

        // Sorting left to the screen: the title click flips the indicator and says so, no more.
        QSignalSpy titles(s.grid, &DataGrid::titleClicked);
        // From here on a title click changes sortColumn and sortOrder and emits titleClicked, but
        // the rows stay put. The first click gives ascending and the second descending.
        s.grid->setClientSorting(false);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles.last().at(0).toInt(), int(Cliente));
        QCOMPARE(s.grid->sortColumn(), int(Cliente));
        QCOMPARE(s.grid->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(s.shown(), QList<int>({0, 1, 2, 3, 4}));
    }

    void filterDropDownHidesRows_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QList<int>>("rows");
        // The number is a position in the popup's list. The three fixed entries come first, so the
        // names start at 3: Ana 3, Bruno 4, Carla 5.
        QTest::newRow("(Todos)") << 0 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("(Vazios)") << 1 << QList<int>{2};
        QTest::newRow("(Não vazios)") << 2 << QList<int>{0, 1, 3, 4};
        QTest::newRow("Ana") << 3 << QList<int>{1, 4};
        QTest::newRow("Carla") << 5 << QList<int>{3};
    }

    void filterDropDownHidesRows()
    {
        QFETCH(int, entry);
        QFETCH(QList<int>, rows);
        Screen s;
        s.grid->setFooterCount(Numero);
        QHeaderView *header = s.view()->horizontalHeader();
        QVERIFY(s.grid->filterButtonRect(Selecionado).isEmpty()); // not filterable
        const QRect button = s.grid->filterButtonRect(Cliente);
        QVERIFY(!button.isEmpty());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
        // The button lies inside the title, whose click would sort. -1 means that no column is
        // sorted.
        QCOMPARE(s.grid->sortColumn(), -1); // the button does not sort

        ui::GridFilterPopup *popup = s.grid->filterPopup();
        QTRY_VERIFY(popup->isVisible());
        // The order without a CLIENTE appears as no entry of its own; it is reached through
        // (Vazios).
        QCOMPARE(popup->entries(),
                 QStringList({"(Todos)", "(Vazios)", "(Não vazios)", "Ana", "Bruno", "Carla"}));
        QListView *list = popup->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(entry, 0)).center());
        QTRY_VERIFY(!popup->isVisible());

        QCOMPARE(s.grid->isFiltered(), entry != 0);
        QCOMPARE(s.grid->shownRowCount(), rows.size());
        QCOMPARE(s.shown(), rows);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(s.grid->queryRowForShownRow(i), rows[i]);
        // One past the last shown row is a legal question, answered with -1.
        QCOMPARE(s.grid->queryRowForShownRow(rows.size()), -1);
        QCOMPARE(s.grid->footerText(Numero), QString::number(rows.size()));
        // The focused row stays when shown, otherwise the first shown row takes the focus.
        QCOMPARE(s.query->currentRow(), rows.contains(0) ? 0 : rows.first());
        // With Ana, query row 0 is hidden, so the query itself moves to row 1, which is shown row
        // 0. View and query must agree after the move.
        QCOMPARE(s.view()->currentIndex().row(), s.grid->shownRowForQueryRow(s.query->currentRow()));

        s.grid->clearFilters();
        QVERIFY(!s.grid->isFiltered());
        QCOMPARE(s.grid->shownRowCount(), 5);
    }

    void filterEntriesAreTranslatable()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("textos.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Language0]\ngrid.filterAll=(Tudo)\ngrid.filterNonBlanks=(Preenchidos)\n");
        // Closed before loading, since the text could otherwise still be in the buffer of this
        // QFile.
        file.close();
        QVERIFY(ui::BuiltInTexts::load(ini, 0));
        Screen s;
        s.grid->showFilterPopup(Cliente);
        // grid.filterBlanks is not translated in this file, so the middle entry keeps its built-in
        // text between two translated ones.
        QCOMPARE(s.grid->filterPopup()->entries().mid(0, 3),
                 QStringList({"(Tudo)", "(Vazios)", "(Preenchidos)"}));
        // The texts are shared by the whole program; left loaded, they would change the entries
        // that later tests expect.
        ui::BuiltInTexts::clear();
        s.grid->filterPopup()->hide();
    }

    void filterAndSortGiveDisplayOrder()
    {
        Screen s;
        s.grid->setColumnFilter(Cliente, GridFilter::nonBlanks());
        // The filters of different columns add up: the first drops row 2, this one leaves rows 1
        // and 4. By amount, 7 comes before 10.5, hence 4, 1.
        s.grid->setColumnFilter(Situacao, GridFilter::equalTo(QStringLiteral("A")));
        s.grid->sortByColumn(Valor, Qt::AscendingOrder);
        QCOMPARE(s.shown(), QList<int>({4, 1}));
        QCOMPARE(s.grid->shownRowForQueryRow(0), -1);
        // The filter on CLIENTE still applies, so the P of row 2 is missing from the values.
        QCOMPARE(s.grid->filterValues(Situacao), QStringList({"A", "E", "N"})); // its own filter aside
        // A row that stops matching leaves the shown rows at once.
        s.query->setCurrentRow(1);
        s.query->edit();
        s.query->fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("E"));
        s.query->post();
        QCOMPARE(s.shown(), QList<int>({4}));
        // The current row itself was filtered away. The move to the remaining row may follow later
        // through the event loop, so the test waits for it.
        QTRY_COMPARE(s.query->currentRow(), 4);
    }

    void currentRowBothWays()
    {
        Screen s;
        // Opening may have raised the count already, so the click is measured against this value:
        // it must cause exactly one afterScroll.
        const int scrolls = s.afterScroll;
        s.click(3, Cliente);
        QCOMPARE(s.query->currentRow(), 3);
        QCOMPARE(s.afterScroll, scrolls + 1);
        QTest::keyClick(s.view(), Qt::Key_Down);
        QCOMPARE(s.query->currentRow(), 4);
        QTest::keyClick(s.view(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(s.query->currentRow(), 0);

        s.query->setCurrentRow(2);
        QCOMPARE(s.view()->currentIndex().row(), 2);
        QVERIFY(s.view()->selectionModel()->isRowSelected(2));
        QCOMPARE(s.view()->selectionModel()->selectedRows().size(), 1);

        s.grid->sortByColumn(Numero, Qt::DescendingOrder);
        s.query->first();
        // In descending order the first query row is the last one shown, and the click on the top
        // row then leads to query row 4.
        QCOMPARE(s.view()->currentIndex().row(), 4);
        s.click(0, Valor);
        QCOMPARE(s.query->currentRow(), 4);

        // Ctrl+click does not leave the grid without its focused row.
        s.click(0, Valor);
        // In a table view a Ctrl+click normally takes a selected row out of the selection, which
        // would leave the query's current row unmarked.
        QTest::mouseClick(s.viewport(), Qt::LeftButton, Qt::ControlModifier, s.cellCenter(0, Valor));
        QVERIFY(s.view()->selectionModel()->isRowSelected(0));

        // What afterScroll throws reaches the handler; the grid shows where the query is.
        s.query->afterScroll = [](db::Query &) { throw db::Error(QStringLiteral("falhou")); };
        s.click(2, Cliente);
        QCOMPARE(s.errors, QStringList{QStringLiteral("falhou")});
        // The row on which the query ends up is left open here. What counts is that the view shows
        // the same one, and it may need the event loop to get there.
        QTRY_COMPARE(s.view()->currentIndex().row(), s.grid->shownRowForQueryRow(s.query->currentRow()));
    }

    void scrollsToTheQueryRow()
    {
        Screen s;
        s.query->disableControls();
        for (int i = 0; i < 500; ++i) {
            s.query->append();
            s.query->fieldByName(QStringLiteral("NUMERO")).setValue(100 + i);
            s.query->post();
        }
        s.query->enableControls();
        s.query->setCurrentRow(400);
        // Nothing is sorted or filtered, so query row 400 is also shown row 400. The whole cell
        // must be inside the viewport; a row cut off at the edge fails.
        const QRect cell = s.view()->visualRect(s.view()->model()->index(400, Numero));
        QVERIFY(s.viewport()->rect().contains(cell));
    }

    void moveToNextColumnWrapsOverHiddenColumns()
    {
        Screen s;
        s.click(1, Cliente);
        const int scrolls = s.afterScroll;
        // From ABERTURA, the last column, the focus wraps to SELECIONADO on the same row. SITUACAO
        // is passed over because it is hidden.
        const QStringList expected{"VALOR", "ABERTURA", "SELECIONADO", "NUMERO", "CLIENTE", "VALOR"};
        for (const QString &field : expected) {
            s.grid->moveToNextColumn();
            QCOMPARE(s.grid->focusedFieldName(), field);
            QCOMPARE(s.view()->currentIndex().row(), 1);
        }
        QCOMPARE(s.grid->focusedColumn(), int(Valor));
        QCOMPARE(s.afterScroll, scrolls); // the row never moved

        // Display order counts, not the order of definition. Only a moveable column can be dragged.
        QHeaderView *header = s.view()->horizontalHeader();
        // Presses on the title and moves in small steps, as a real drag does, because the header
        // starts a drag only after the mouse has gone some distance.
        auto drag = [&](int column, int toX) {
            const QPoint from(header->sectionViewportPosition(column) + 10, header->height() / 2);
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
            // The step is at most 20 pixels and shrinks at the end, so x meets toX exactly and the
            // loop stops. From 324 to 2 that is sixteen steps down to 4 and one of 2. The move to
            // toX itself follows after the loop.
            for (int x = from.x(); x != toX; x += (toX > x ? 1 : -1) * std::min(20, std::abs(toX - x)))
                QTest::mouseMove(header->viewport(), QPoint(x, from.y()));
            QTest::mouseMove(header->viewport(), QPoint(toX, from.y()));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(toX, from.y()));
        };
        drag(Numero, 2);
        // The same gesture on a column that is not moveable must leave its place unchanged.
        QCOMPARE(header->visualIndex(Numero), int(Numero));
        drag(Abertura, 2);
        QCOMPARE(header->visualIndex(Abertura), 0);
        // ABERTURA now stands first, so VALOR is the last one shown and the focus wraps from it to
        // ABERTURA, then goes on to SELECIONADO.
        s.grid->moveToNextColumn(); // from VALOR, now the last one shown
        QCOMPARE(s.grid->focusedColumn(), int(Abertura));
        s.grid->moveToNextColumn();
        QCOMPARE(s.grid->focusedColumn(), int(Selecionado));
    }

    // Without column definitions the grid shows the query's fields, titled by their names; a
    // field's column keeps its width and visibility when the query is reopened, even on another
    // statement.
    void columnsFromTheFields()
    {
        GridFixture f;
        // Declared after the fixture, so the grid is destroyed before the query it shows.
        DataGrid grid;
        grid.setQuery(f.query.get());
        f.query->open();
        grid.show();
        QCOMPARE(grid.columnCount(), 6);
        QCOMPARE(grid.tableView()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("CLIENTE"));
        // Field names are found without regard to case.
        const int situacao = grid.columnByName(QStringLiteral("situacao"));
        QCOMPARE(situacao, 2);
        grid.setColumnVisible(situacao, false);
        // Resized in the header, as a user does it, and not through the grid. The width must find
        // its way back into the column definition to survive the reopening.
        grid.tableView()->horizontalHeader()->resizeSection(1, 222);
        f.query->close();
        f.query->open();
        QVERIFY(!grid.isColumnVisible(situacao)); // kept by field name
        QCOMPARE(grid.column(1).width, 222);
        f.query->setSql(QStringLiteral("SELECT p.numero, p.situacao, p.cliente FROM kelvo_fro.pedido p"));
        f.query->open();
        // The new statement swaps two fields: CLIENTE goes from column 1 to 2 and takes its 222
        // pixels along, SITUACAO goes from 2 to 1 and stays hidden. Keeping the settings by
        // position would mix them up.
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.columnByName(QStringLiteral("CLIENTE")), 2);
        QVERIFY(!grid.isColumnVisible(1));
        QCOMPARE(grid.tableView()->horizontalHeader()->sectionSize(2), 222);
        QCOMPARE(grid.shownRowCount(), 5);
        QCOMPARE(grid.tableView()->currentIndex().row(), 0);
    }

    // A popup-memo column: the cell shows the first line, the popup the whole text, read-only.
    void memoPopupShowsTheWholeText_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("button") << "button";
        QTest::newRow("F2") << "F2";
        QTest::newRow("Alt+Down") << "Alt+Down";
        QTest::newRow("Enter") << "Enter";
    }

    void memoPopupShowsTheWholeText()
    {
        QFETCH(QString, way);
        // Mixes CRLF and LF on purpose, to show that the first line is cut at either and that
        // reading does not rewrite the stored text.
        const QString whole = QStringLiteral("Ana\r\nsegunda linha\nterceira linha");
        Screen s;
        {
            // Written straight into the database file, past the query, so that no edit or post of
            // the query is involved. In the file the table is called kelvo_fro__pedido, where the
            // statements say kelvo_fro.pedido.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(s.path.toUtf8().constData(), &raw), SQLITE_OK);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(raw, "UPDATE kelvo_fro__pedido SET cliente = ?1 WHERE numero = 2", -1, &update,
                               nullptr);
            const QByteArray text = whole.toUtf8();
            // The length is in bytes of UTF-8, not in characters. SQLITE_TRANSIENT makes SQLite
            // take its own copy of the text.
            sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(update), SQLITE_DONE);
            // The statement has to be finalized before sqlite3_close, which refuses to close a
            // connection that still has one.
            sqlite3_finalize(update);
            sqlite3_close(raw);
        }
        // The definitions are copied, one is changed and the whole list is set again, so the other
        // columns keep their layout.
        QVector<GridColumn> columns;
        for (int c = 0; c < s.grid->columnCount(); ++c)
            columns << s.grid->column(c);
        columns[Cliente].popupMemo = true;
        s.grid->setColumns(columns);
        // The rows already fetched still hold the old text; only a new run of the statement brings
        // in the updated one.
        s.query->close();
        s.query->open();

        const QAbstractItemModel *model = s.view()->model();
        QCOMPARE(model->index(1, Cliente).data().toString(), QStringLiteral("Ana"));
        QCOMPARE(model->index(0, Cliente).data().toString(), QStringLiteral("Bruno"));
        QVERIFY(!(model->index(1, Cliente).flags() & Qt::ItemIsEditable));

        // A click on the text selects the row; the button shows on the focused row only.
        s.click(1, Cliente);
        QCOMPARE(s.query->currentRow(), 1);
        ui::GridMemoPopup *popup = s.grid->memoPopup();
        QVERIFY(!popup->isVisible());
        // Two reasons for an empty rectangle: row 0 is not the focused row, and NUMERO on the next
        // line is no memo column.
        QVERIFY(s.grid->memoButtonRect(0, Cliente).isEmpty());
        QVERIFY(s.grid->memoButtonRect(1, Numero).isEmpty());
        const QRect button = s.grid->memoButtonRect(1, Cliente);
        QVERIFY(!button.isEmpty());
        QVERIFY(s.view()->visualRect(model->index(1, Cliente)).contains(button));

        // Keys of the memo do nothing on another column.
        s.grid->setFocusedColumn(Numero);
        QTest::keyClick(s.view(), Qt::Key_F2);
        QVERIFY(!popup->isVisible());
        s.grid->setFocusedColumn(Cliente);

        // Each way starts from the same state: row 1 current, the focus on CLIENTE and the popup
        // closed.
        if (way == QLatin1String("button"))
            QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, button.center());
        else if (way == QLatin1String("F2"))
            QTest::keyClick(s.view(), Qt::Key_F2);
        else if (way == QLatin1String("Alt+Down"))
            QTest::keyClick(s.view(), Qt::Key_Down, Qt::AltModifier);
        else
            QTest::keyClick(s.view(), Qt::Key_Return);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(s.query->currentRow(), 1); // Alt+Down opens, it does not move down
        // The editor turns the CRLF into a plain line feed. The text in the query is compared
        // separately at the end and must keep it.
        QCOMPARE(popup->text(), QStringLiteral("Ana\nsegunda linha\nterceira linha"));
        QVERIFY(popup->editor()->isReadOnly());
        // Typing and deleting are tried as well, because the text must stay unchanged whatever the
        // property says.
        QTest::keyClicks(popup->editor(), QStringLiteral("x"));
        QTest::keyClick(popup->editor(), Qt::Key_Delete);
        QCOMPARE(popup->text(), QStringLiteral("Ana\nsegunda linha\nterceira linha"));
        QTest::keyClick(popup->editor(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());

        // Opened again on another row it shows that row's text; a click outside closes it.
        s.click(3, Cliente);
        QTest::keyClick(s.view(), Qt::Key_F2);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->text(), QStringLiteral("Carla"));
        // Through the window, as the system delivers it: the open popup sees the click first.
        QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, s.edit->geometry().center());
        QTRY_VERIFY(!popup->isVisible());

        // The CRLF is still there, so the text as the popup holds it was not written back.
        QCOMPARE(s.text(1, "CLIENTE"), whole);
        QCOMPARE(s.query->state(), db::Query::State::Browse);
        QCOMPARE(s.beforePost, 0);
        QVERIFY(s.errors.isEmpty());
    }

    void doubleClickNamesTheCell()
    {
        Screen s;
        QSignalSpy spy(s.grid, &DataGrid::cellDoubleClicked);
        s.grid->sortByColumn(Numero, Qt::DescendingOrder);
        // As a system delivers a double click: a click, then the second press as a double click.
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.cellCenter(1, Cliente));
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.cellCenter(1, Cliente));
        QCOMPARE(spy.size(), 1);
        // The signal names the query row: in descending order shown row 1 is query row 3.
        QCOMPARE(spy.first().at(0).toInt(), 3);
        QCOMPARE(spy.first().at(1).toInt(), int(Cliente));
        QCOMPARE(s.query->currentRow(), 3);

        // On the check box both clicks toggle, and the cell is not "double-clicked".
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.cellCenter(2, Selecionado));
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("1"));
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.cellCenter(2, Selecionado));
        // The release completes the second click before the mark is read: from 0 to 1 with the
        // first click and back to 0 with the second.
        QTest::mouseRelease(s.viewport(), Qt::LeftButton, {}, s.cellCenter(2, Selecionado));
        QCOMPARE(s.text(2, "SELECIONADO"), QStringLiteral("0"));
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_MAIN(GridViewTest)
#include "test_ui_grid_view.moc"
