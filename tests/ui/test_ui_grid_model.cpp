// The query model and the sorting/filtering model over it.

#include "grid_fixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/ui/GridFilterModel.h"
#include "platform/ui/QueryModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using ui::GridColumn;
using ui::GridFilter;
using ui::GridFilterModel;
using ui::QueryModel;

namespace {

// Every cell of the model holds what the query holds on that row.
void verifyMirrorsQuery(const QueryModel &model, const db::Query &query)
{
    // A closed query counts as zero rows. A QCOMPARE that fails in here leaves just this helper:
    // the test is marked as failed, but its remaining steps still run.
    QCOMPARE(model.rowCount(), query.isActive() ? query.rowCount() : 0);
    // Model columns are mapped to query fields through fieldIndex, so the comparison does not
    // depend on both having the same order.
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            QCOMPARE(model.index(r, c).data(Qt::EditRole), query.value(r, model.fieldIndex(c)));
}

// The sorting model's rows are in order by the raw values of the column, descending.
void verifySortedDescending(const GridFilterModel &proxy, int column)
{
    // Comparing neighbours is enough to prove the order of the whole column. Starting at 1 lets an
    // empty or one-row model pass.
    for (int r = 1; r < proxy.rowCount(); ++r)
        QVERIFY2(ui::compareValues(proxy.index(r - 1, column).data(Qt::EditRole),
                                   proxy.index(r, column).data(Qt::EditRole)) >= 0,
                 qPrintable(QStringLiteral("row %1").arg(r)));
}

// An empty format leaves the display to the field's own format, and an empty alignment leaves it
// to the field's type: numbers to the right, texts and dates to the left.
GridColumn column(const char *field, const QString &format = {}, Qt::Alignment alignment = {})
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = c.fieldName;
    c.displayFormat = format;
    c.alignment = alignment;
    return c;
}

GridColumn checkColumn()
{
    GridColumn c = column("SELECIONADO");
    c.checkBox = true;
    c.readOnly = false;
    // The marks are texts, while the query may deliver numbers. The box state therefore rests on a
    // comparison that lets '1' match 1.
    c.checkedValue = QStringLiteral("1");
    c.uncheckedValue = QStringLiteral("0");
    return c;
}

} // namespace

class GridModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fixed here so that expected texts such as "1.234,5" do not depend on the settings of the
        // machine.
        db::FormatSettings::global().decimalSeparator = QLatin1Char(',');
        db::FormatSettings::global().thousandSeparator = QLatin1Char('.');
    }

    // The tester checks the structural signals while the query goes through its whole life,
    // with a sort and a filter on top that must follow every change too.
    void followsTheQueryUnderTheModelTester()
    {
        // The declaration order matters: locals are destroyed in reverse, so the testers go before
        // the proxy, the proxy before its source model, and the model before the query it reads.
        GridFixture f;
        QueryModel model;
        model.setQuery(f.query.get());
        GridFilterModel proxy(&model);
        QAbstractItemModelTester sourceTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Sort and filter are set before the query is opened and has delivered its columns. They
        // must be kept by column number and take effect once the rows arrive.
        proxy.sort(1, Qt::DescendingOrder);                // CLIENTE
        proxy.setColumnFilter(3, GridFilter::nonBlanks()); // VALOR: hides order 3

        f.query->open();
        QCOMPARE(model.columnCount(), 6);
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);
        // Five orders less order 3, whose VALOR is null.
        QCOMPARE(proxy.rowCount(), 4);

        f.query->append();
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(proxy.rowCount(), 4); // no VALOR yet
        f.query->fieldByName(QStringLiteral("NUMERO")).setValue(6);
        f.query->fieldByName(QStringLiteral("CLIENTE")).setValue(QStringLiteral("Zeca"));
        // The edit buffer already counts: this value makes the new row pass the non-blank filter,
        // from 4 to 5 shown rows, before anything is posted.
        f.query->fieldByName(QStringLiteral("VALOR")).setValue(3);
        QCOMPARE(proxy.rowCount(), 5);
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("Zeca")); // sorted first, descending
        f.query->post();
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);

        f.query->setCurrentRow(1);
        // The new row is blank, so the model grows from 6 to 7 while the filter keeps the row out
        // of the proxy. Cancelling takes it out of the model again.
        f.query->insert(); // before row 1
        QCOMPARE(model.rowCount(), 7);
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);
        f.query->cancel();
        QCOMPARE(model.rowCount(), 6);

        f.query->setCurrentRow(0);
        f.query->edit();
        f.query->fieldByName(QStringLiteral("CLIENTE")).setValue(QStringLiteral("Abel"));
        f.query->cancel();
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Bruno"));
        f.query->edit();
        f.query->fieldByName(QStringLiteral("CLIENTE")).setValue(QStringLiteral("Abel"));
        // Posting moves the row inside the sorted proxy: Abel is now the lowest name shown, so it
        // goes last in descending order. Order 3, with its null CLIENTE, would come after it but
        // is hidden by the VALOR filter.
        f.query->post();
        QCOMPARE(proxy.index(proxy.rowCount() - 1, 1).data().toString(), QStringLiteral("Abel"));

        f.query->setCurrentRow(3);
        f.query->remove();
        QCOMPARE(model.rowCount(), 5);
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);
        f.query->last();
        f.query->remove(); // the last row, which was appended
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);

        // This also takes back changes that were posted. Of the four rows left, none is the
        // appended one, which was removed above; the removed original row returns and makes five.
        f.query->cancelUpdates();
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);
        QCOMPARE(model.rowCount(), 5);

        // Moving while the controls are disabled and closing right after they are enabled checks
        // that the models catch up and keep no rows of the closed query.
        f.query->disableControls();
        f.query->setCurrentRow(2);
        f.query->enableControls();
        f.query->close();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(proxy.rowCount(), 0);
        f.query->open();
        verifyMirrorsQuery(model, *f.query);
        verifySortedDescending(proxy, 1);
        QCOMPARE(proxy.rowCount(), 4);
    }

    // Changes arrive as the narrowest signal: a posted edit is one changed row, not a reset.
    void signalsMatchTheChange()
    {
        GridFixture f;
        QueryModel model;
        model.setQuery(f.query.get());
        f.query->open();
        // The spies are attached after open(), so the reset of that first opening is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        f.query->setCurrentRow(2);
        f.query->edit();
        f.query->fieldByName(QStringLiteral("VALOR")).setValue(99);
        f.query->post();
        QVERIFY(!changed.isEmpty());
        // Both corners of the reported range must lie on row 2. There may be several signals,
        // since setting a value and posting can each announce a change, but none may cover another
        // row.
        for (const QList<QVariant> &args : std::as_const(changed)) {
            QCOMPARE(args.at(0).toModelIndex().row(), 2);
            QCOMPARE(args.at(1).toModelIndex().row(), 2);
        }

        f.query->append();
        QCOMPARE(inserted.size(), 1);
        // The arguments of rowsInserted are parent, first and last. Rows 0 to 4 exist, so the
        // appended one is announced as 5 to 5, and cancelling announces the removal of the same
        // row.
        QCOMPARE(inserted.first().at(1).toInt(), 5);
        QCOMPARE(inserted.first().at(2).toInt(), 5);
        f.query->cancel();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 5);
        QCOMPARE(resets.size(), 0);

        f.query->close();
        f.query->open();
        // Closing and opening give one reset each. The rows of the reopened query come with the
        // reset, so the count of insertions stays at 1.
        QCOMPARE(resets.size(), 2);
        QCOMPARE(inserted.size(), 1);
    }

    void rolesOfACell_data()
    {
        QTest::addColumn<GridColumn>("definition");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("alignment");

        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        // The row is counted from 0, so row 3 is order 4. Its VALOR of 1234.5 reads "1.234,5" with
        // the field's format #,##0.# and "1.234,50" with the column's #,##0.00.
        QTest::newRow("number, plain") << column("NUMERO") << 3 << "4" << right;
        QTest::newRow("number, field format") << column("VALOR") << 3 << "1.234,5" << right;
        QTest::newRow("number, column format") << column("VALOR", "#,##0.00") << 3 << "1.234,50" << right;
        // Null gives an empty text instead of a formatted zero, yet keeps the right alignment,
        // which follows the field's type and not the value.
        QTest::newRow("null number") << column("VALOR", "#,##0.00") << 2 << "" << right;
        QTest::newRow("text") << column("CLIENTE") << 0 << "Bruno" << left;
        QTest::newRow("null text") << column("CLIENTE") << 2 << "" << left;
        QTest::newRow("date with time") << column("ABERTURA") << 0 << "09/12/2025 12:00:00" << left;
        QTest::newRow("date, column format") << column("ABERTURA", "dd/mm/yyyy") << 0 << "09/12/2025" << left;
        // The column's alignment sets the horizontal part; the vertical centring is added to it.
        QTest::newRow("own alignment")
            << column("NUMERO", {}, Qt::AlignHCenter) << 0 << "1" << int(Qt::AlignHCenter | Qt::AlignVCenter);
        // A column whose field the query lacks is legal and shows up as an empty, left-aligned
        // cell.
        QTest::newRow("missing field") << column("NAO_EXISTE") << 0 << "" << left;
    }

    void rolesOfACell()
    {
        QFETCH(GridColumn, definition);
        QFETCH(int, row);
        GridFixture f;
        QueryModel model;
        model.setColumns({definition});
        model.setQuery(f.query.get());
        f.query->open();
        // Set on the field after opening, for each data row. The cases with a column format show
        // that the column's format wins over this one.
        f.query->fieldByName(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("#,##0.#"));
        const QModelIndex cell = model.index(row, 0);
        QTEST(cell.data(Qt::DisplayRole).toString(), "display");
        QTEST(cell.data(Qt::TextAlignmentRole).toInt(), "alignment");
        QVERIFY(!cell.data(Qt::CheckStateRole).isValid());
        QVERIFY(!(cell.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    }

    void checkBoxColumn_data()
    {
        QTest::addColumn<QString>("mark");
        // The mark is pasted into the statement as an SQL literal: '0' with its quotes is a text,
        // 0 without them a number.
        QTest::newRow("text") << QStringLiteral("'0'");
        QTest::newRow("number") << QStringLiteral("0"); // meets the checked value '1' as a number
    }

    void checkBoxColumn()
    {
        QFETCH(QString, mark);
        GridFixture f;
        f.query->setSql({QStringLiteral("SELECT p.*, %1 selecionado").arg(mark),
                         QStringLiteral("  FROM kelvo_fro.pedido p"), QStringLiteral(" ORDER BY p.numero")});
        QueryModel model;
        GridColumn check = checkColumn();
        model.setColumns({check});
        model.setQuery(f.query.get());
        f.query->open();
        // This index is used again after setData, which is sound because toggling a mark neither
        // moves rows nor resets the model.
        const QModelIndex cell = model.index(1, 0);
        QVERIFY(!cell.data(Qt::DisplayRole).isValid()); // the box only, no '0' beside it
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(cell.flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));

        int beforePost = 0;
        f.query->beforePost = [&](db::Query &) { ++beforePost; };
        // One call does the whole job: it makes row 1 current, edits it, sets the mark and posts.
        // Hence the query is back in Browse and beforePost ran once.
        QVERIFY(model.setData(cell, int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(f.query->state(), db::Query::State::Browse);
        QCOMPARE(f.query->currentRow(), 1);
        QCOMPARE(f.text(1, "SELECIONADO"), QStringLiteral("1"));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(beforePost, 1);

        check.readOnly = true;
        // Handing over the columns again is what makes the changed copy count. The cell is looked
        // up afresh afterwards, because an index should not be kept across a change of columns.
        model.setColumns({check});
        QVERIFY(!(model.index(1, 0).flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!model.setData(model.index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(f.text(1, "SELECIONADO"), QStringLiteral("1"));
    }

    // Reading, sorting, filtering and listing the filter values run no statement.
    void neverAsksTheDatabase()
    {
        GridFixture f;
        QueryModel model;
        model.setQuery(f.query.get());
        GridFilterModel proxy(&model);
        f.query->open();
        // Taken after open(), whose own statement is thus left out; from here on the count must
        // stand still.
        const quint64 before = db::statementCount();
        for (int r = 0; r < proxy.rowCount(); ++r)
            for (int c = 0; c < proxy.columnCount(); ++c)
                for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole, Qt::TextAlignmentRole})
                    proxy.index(r, c).data(role);
        proxy.sort(3, Qt::AscendingOrder);
        proxy.setColumnFilter(1, GridFilter::equalTo(QStringLiteral("Ana")));
        // The two rows of Ana hold 10.5 and 7. They are listed by number, so "7" comes first,
        // although as texts "10,5" would.
        QCOMPARE(proxy.distinctValues(3), QStringList({QStringLiteral("7"), QStringLiteral("10,5")}));
        QCOMPARE(db::statementCount(), before);
    }

    // Filter values: non-empty display texts of the rows the other filters let through, by value.
    void distinctValuesFollowOtherFilters()
    {
        GridFixture f;
        QueryModel model;
        model.setQuery(f.query.get());
        GridFilterModel proxy(&model);
        f.query->open();
        // Ana has two orders but is listed once, and the order without a CLIENTE adds no entry.
        QCOMPARE(proxy.distinctValues(1), QStringList({"Ana", "Bruno", "Carla"}));
        // Sorted as texts these would read 10,5, then 1234,5, then 20, then 7. No format is set
        // here, so 1234,5 has no thousands separator.
        QCOMPARE(proxy.distinctValues(3), QStringList({"7", "10,5", "20", "1234,5"}));
        proxy.setColumnFilter(1, GridFilter::equalTo(QStringLiteral("Ana")));
        QCOMPARE(proxy.distinctValues(2), QStringList({"A"}));
        QCOMPARE(proxy.distinctValues(1), QStringList({"Ana", "Bruno", "Carla"})); // its own filter aside
    }

    void compareValuesOrders_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("sign");
        const QDateTime day(QDate(2025, 12, 9), QTime(0, 0));
        // Null sorts before zero, so a missing number is not taken for 0. A null string counts as
        // null too, which the next case checks.
        QTest::newRow("null first") << QVariant() << QVariant(0.0) << -1;
        QTest::newRow("two nulls") << QVariant() << QVariant(QString()) << 0;
        QTest::newRow("numbers by value") << QVariant(2.0) << QVariant(10.0) << -1;
        // Text and number meet as numbers here. The check box column relies on this when its
        // checked value '1' is compared with a numeric field.
        QTest::newRow("text that reads as number") << QVariant(QStringLiteral("1")) << QVariant(1.0) << 0;
        QTest::newRow("dates by time") << QVariant(day.addSecs(60)) << QVariant(day) << 1;
        QTest::newRow("texts ignore case")
            << QVariant(QStringLiteral("ana")) << QVariant(QStringLiteral("Bruno")) << -1;
        // By character code Á would come after B, just as a lower-case a would in the case before.
        // Both need a comparison by language rules.
        QTest::newRow("accents collate")
            << QVariant(QStringLiteral("Álvaro")) << QVariant(QStringLiteral("Bruno")) << -1;
    }

    void compareValuesOrders()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, sign);
        const int c = ui::compareValues(a, b);
        // The size of the result is not fixed, so it is reduced to -1, 0 or 1: for 5 this is 1 - 0
        // = 1, for -3 it is 0 - 1 = -1. The swapped call must give the opposite sign, or sorting
        // would be inconsistent.
        QCOMPARE((c > 0) - (c < 0), sign);
        const int back = ui::compareValues(b, a);
        QCOMPARE((back > 0) - (back < 0), -sign);
    }
};

// GridModelTest is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after the class.
QTEST_MAIN(GridModelTest)
#include "test_ui_grid_model.moc"
