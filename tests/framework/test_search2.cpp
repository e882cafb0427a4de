// The second-generation search dialog: what sets it apart from the fifth.

#include "search_fixture.h"

#include "platform/ui/Messages.h"

#include "framework/C_PesquisaGlobal2.h"
#include "framework/StatementClauses.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

using namespace searchtest;

// Opens the dialog with a statement, a result field, a default column, a default operator and a
// style, then works it by keyboard and mouse. The statement is wrapped as a subquery followed by
// two marker lines, and searching and sorting show up as WHERE and ORDER BY lines in that text.
// Each test passes its opening call and its steps to drive, and checks the returned value
// afterwards. The typed word outlives a closing, so it is cleared before each test.
class Search2Test : public QObject, public DialogTest<TF_PesquisaGlobal2>
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void init();

    void operatorOrderAndPlacement();
    void singleMatchWaitsForConfirmation();
    void wordIsFocusedButNotSelected();
    void rowidIsAnOrdinaryColumn();
    void titlesSortKeepingTheCondition();
    void plainList();

private:
    // Fields and operators count from 1. The defaults return the first column, search in the
    // second and use the third operator, "Finalizado", so a test that needs "Contendo" passes 1.
    QVariant open(const QString &sql, int resultField = 1, int defaultField = 2, int defaultOperator = 3,
                  pgStyle style = pgWordSearch)
    {
        return dialog->Open(sql, resultField, defaultField, defaultOperator, style);
    }
};

void Search2Test::initTestCase()
{
    start();
}

void Search2Test::cleanup()
{
    QCOMPARE(errors.take(), QStringList());
}

void Search2Test::init()
{
    // Without this, a word typed by one test would still be in the field when the next one opens
    // the dialog and would change its search.
    clearWord();
}

void Search2Test::operatorOrderAndPlacement()
{
    drive(
        dialog, [&] { return open(kFuncionarios); },
        [&] {
            auto *operators = child<QComboBox>("ComboBox2");
            QStringList items;
            for (int i = 0; i < operators->count(); ++i)
                items << operators->itemText(i);
            // The position matters as much as the text, because callers choose the operator by
            // number: 1 is "Contendo", 2 "Iniciado" and 3 "Finalizado".
            QCOMPARE(items,
                     QStringList({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
            QCOMPARE(operators->currentText(),
                     QStringLiteral("Finalizado")); // the 3 that is "Contendo" in the fifth
            QCOMPARE(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Nome"));
            QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("B_Localiza")), nullptr);
            QVERIFY(child<QPushButton>("B_Pesquisa")->isEnabled()); // also with an empty word
            QCOMPARE(child<QMenu>("PopupMenu1")->actions().at(0)->text(), QStringLiteral("&Pesquisar"));
            const QPoint centre = dialog->screen()->availableGeometry().center();
            // The distance is horizontal plus vertical offset, so 4 pixels each way still passes.
            // The margin leaves room for rounding and window frames.
            QVERIFY2((dialog->geometry().center() - centre).manhattanLength() <= 8, "centred on the screen");
            // Before any search the caller's statement sits unchanged inside the parentheses, and
            // both markers still hold the places of the condition and the order.
            QCOMPARE(dialog->Query->sql(), QStringList({"SELECT * FROM (", kFuncionarios, ")",
                                                        clauses::kWhereMarker, clauses::kOrderByMarker}));

            typeWord(QStringLiteral("silva"));
            QTest::mouseClick(child<QPushButton>("B_Pesquisa"), Qt::LeftButton);
            QCOMPARE(codes(dialog->Query), QList<int>({2, 5})); // names ending in SILVA
        });
}

void Search2Test::singleMatchWaitsForConfirmation()
{
    // Result field 2 makes the confirmed row return the name instead of the code.
    const Run run = drive(
        dialog, [&] { return open(kFuncionarios, 2); },
        [&] {
            typeWord(QStringLiteral("neil"));
            press(Qt::Key_Return); // Enter in the panel searches and moves to the list
            // Even with one match the search only lists it. The dialog stays open until the second
            // Enter confirms the row.
            QVERIFY(dialog->isVisible());
            QCOMPARE(codes(dialog->Query), QList<int>({3}));
            QCOMPARE(QApplication::focusWidget(), grid()->tableView());
            press(Qt::Key_Return); // Enter in the list confirms
        });
    QVERIFY(run.closedByDriver);
    QCOMPARE(run.result.toString(), QStringLiteral("CARLOS O'NEIL"));
}

void Search2Test::wordIsFocusedButNotSelected()
{
    // The first opening only types the word and never searches, so what the second one finds is
    // the text left in the field.
    drive(
        dialog, [&] { return open(kFuncionarios); }, [&] { typeWord(QStringLiteral("lima")); });
    drive(
        dialog, [&] { return open(kFuncionarios); },
        [&] {
            auto *word = child<QLineEdit>("Word_Search");
            QCOMPARE(QApplication::focusWidget(), word);
            QCOMPARE(word->text(), QStringLiteral("lima"));
            // With nothing selected, further typing would add to the old word rather than replace
            // it.
            QVERIFY(!word->hasSelectedText());
            // The kept word is usable without retyping: F3 searches for names ending in LIMA and
            // lists code 1.
            press(Qt::Key_F3);
            QCOMPARE(codes(dialog->Query), QList<int>({1}));
            QVERIFY(dialog->isVisible());
        });
}

void Search2Test::rowidIsAnOrdinaryColumn()
{
    // The replacement works on a copy because it edits the string in place, and the shared
    // constant must stay as it is.
    const QString withRowid =
        QString(kEquipamentos).replace(QStringLiteral("select "), QStringLiteral("select e.rowid, "));
    drive(
        dialog, [&] { return open(withRowid, 2, 2, 1); },
        [&] {
            auto *columns = child<QComboBox>("ComboBox1");
            // The rowid counts as a column like the others, which makes four and moves "Código" to
            // position 2, the default field passed above.
            QCOMPARE(columns->count(), 4);
            QCOMPARE(columns->itemText(0).toUpper(), QStringLiteral("ROWID"));
            QCOMPARE(columns->currentText(), QStringLiteral("Código"));
            QVERIFY(grid()->isColumnVisible(grid()->columnByName(QStringLiteral("ROWID"))));
        });
}

void Search2Test::titlesSortKeepingTheCondition()
{
    // Operator 1 is "Contendo", so the single letter typed below matches anywhere in the name.
    drive(
        dialog, [&] { return open(kFuncionarios, 1, 2, 1); },
        [&] {
            typeWord(QStringLiteral("o"));
            press(Qt::Key_F3);
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4}));
            clickTitle(grid(), 1);
            // Ordering by name puts code 1 last, and code 5 stays out because the condition still
            // applies.
            QCOMPARE(codes(dialog->Query), QList<int>({2, 3, 4, 1}));
            clickTitle(grid(), 0);
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4}));
            const QStringList lines = dialog->Query->sql();
            // The second title click must replace the first order line, not add another. The
            // column is quoted by its displayed title, which is its name outside the subquery.
            QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ORDER BY "))),
                     QStringList{"ORDER BY \"Código\""});
            // Sorting twice after one search must neither drop nor repeat the condition.
            QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^WHERE "))).size(), 1);
        });
}

void Search2Test::plainList()
{
    // The column and operator defaults are still passed, but with pgSingle there is no search
    // panel to use them in.
    const Run run = drive(
        dialog, [&] { return open(kFuncionarios, 1, 2, 3, pgSingle); },
        [&] {
            QVERIFY(!child<QWidget>("Panel1")->isVisible());
            QVERIFY(!child<QAction>("Pesquisar1")->isEnabled());
            QCOMPARE(QApplication::focusWidget(), grid()->tableView());
            // Saved so that the F3 below can be shown to leave the statement untouched while the
            // search action is disabled.
            const QStringList before = dialog->Query->sql();
            press(Qt::Key_F3);
            QCOMPARE(dialog->Query->sql(), before);
            // Row 1 counts from 0, so this is the second employee, and the result is its code, 2.
            doubleClick(grid(), 1, 1);
        });
    QVERIFY(run.closedByDriver);
    QCOMPARE(run.result.toInt(), 2);
}

QTEST_MAIN(Search2Test)
#include "test_search2.moc"
