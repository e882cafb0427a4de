// The first-generation search dialog: prepared by the caller, searched through its WordSearch parameter,
// ordered by OrdenaPorColuna.

#include "search_fixture.h"

#include "framework/C_PesquisaGlobal.h"
#include "platform/ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace searchtest;

namespace {

// Drives the dialog through real clicks and keys and checks three things: the parameter value a
// search binds, the rows it lists and the value Open returns. Each test first gives the dialog its
// statement through prepare, then calls drive with one function that opens the dialog and another
// that acts on it while it is open. Results are read after drive returns. This statement compares
// in upper case and has its own order by, which a click on a title has to replace without losing
// the where.
const QString kComPalavra = QStringLiteral("select fu.codigo_funcionario, fu.nome\n"
                                           "  from kelvo_rh.v_funcionario_ativo fu\n"
                                           " where upper(fu.nome) like :WordSearch\n"
                                           " order by fu.codigo_funcionario\n");

} // namespace

// Qt Test calls initTestCase once before the tests and cleanup after each test and each data row,
// so a leftover error is charged to the run that caused it.
class Search1Test : public QObject, public DialogTest<TF_PesquisaGlobal>
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void modesAndResults_data();
    void modesAndResults();
    void wordIsEmptyAtEveryShow();
    void listWithoutWordSearch();
    void titlesToggleTheOrderKeepingCondition();
    void refusedOrderIsReportedAndUndone();

private:
    // Must run before Open, which takes no arguments here and relies on these three properties.
    // resultField counts columns from 1, so the default returns the first column, the code in the
    // statements used here.
    void prepare(const QString &sql, bool wordSearch, int resultField = 1)
    {
        dialog->Query->setSql(sql);
        dialog->WordSearch = wordSearch;
        dialog->ResultField = resultField;
    }
};

void Search1Test::initTestCase()
{
    start();
}

void Search1Test::cleanup()
{
    // The collected errors must be empty, so a test fails here even if its own checks passed.
    QCOMPARE(errors.take(), QStringList());
}

void Search1Test::modesAndResults_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("expected");
    // The outer spaces are dropped before the wildcards go on: "  silva " becomes %SILVA%, which
    // matches codes 2 and 5.
    QTest::newRow("content, trimmed and upper") << "RadioConteudo"
                                                << "  silva "
                                                << "%SILVA%" << QList<int>{2, 5};
    QTest::newRow("starting") << "RadioIniciado"
                              << "ana"
                              << "ANA%" << QList<int>{5};
    QTest::newRow("ending") << "RadioFinalizado"
                            << "neil"
                            << "%NEIL" << QList<int>{3};
    // The quote travels as a parameter value, so it needs no doubling and simply matches the names
    // that contain one.
    QTest::newRow("a quote") << "RadioConteudo"
                             << "'"
                             << "%'%" << QList<int>{3, 4};
}

void Search1Test::modesAndResults()
{
    QFETCH(QString, mode);
    QFETCH(QString, word);
    QFETCH(QString, pattern);
    QFETCH(QList<int>, expected);
    // Result field 2 makes Open return the name, while the code stays available through
    // GetResults.
    prepare(kComPalavra, true, 2);
    // Filled while the dialog is open, because the query is expected to be inactive once Open has
    // returned.
    QList<int> listed;
    const Run run = drive(
        dialog, [&] { return dialog->Open(); },
        [&] {
            // The mode is chosen before typing, so the search started by Enter already uses it.
            QTest::mouseClick(child<QRadioButton>(mode.toLatin1().constData()), Qt::LeftButton);
            auto *edit = child<QLineEdit>("Word_Search");
            edit->setFocus();
            QTest::keyClicks(edit, word);
            press(Qt::Key_Return); // searches and moves to the list
            QCOMPARE(QApplication::focusWidget(), grid()->tableView());
            QCOMPARE(dialog->Query->param(QStringLiteral("WordSearch")).value().toString(), pattern);
            listed = codes(dialog->Query);
            // Focus is now in the list, so this second Enter confirms a row instead of searching
            // again.
            press(Qt::Key_Return); // confirms the first row
        });
    QCOMPARE(listed, expected);
    QVERIFY(run.closedByDriver);
    QCOMPARE(dialog->Results.size(), 2);
    // The list is ordered by code, so the confirmed row is the first expected one, for example 2
    // in the silva row.
    QCOMPARE(dialog->GetResults(1).toInt(), expected.first());
    QCOMPARE(run.result, dialog->GetResults(2)); // ResultField 2: the name
    // The statement selects two columns, so position 3 is past the end and yields an invalid
    // value.
    QVERIFY(!dialog->GetResults(3).isValid());
    QVERIFY(!dialog->Query->isActive());
}

void Search1Test::wordIsEmptyAtEveryShow()
{
    prepare(kComPalavra, true);
    drive(
        dialog, [&] { return dialog->Open(); },
        [&] {
            // Typing goes to whichever widget has the focus, so this step also depends on the word
            // field being focused at opening.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lima"));
            press(Qt::Key_F3);
            QCOMPARE(codes(dialog->Query), QList<int>({1}));
            // Changes the mode without searching again, so the next opening starts after both a
            // used word and a changed mode.
            QTest::mouseClick(child<QRadioButton>("RadioFinalizado"), Qt::LeftButton);
        });
    // No row was confirmed, so the earlier search must leave no results behind.
    QVERIFY(dialog->Results.isEmpty());
    const Run run = drive(
        dialog, [&] { return dialog->Open(); },
        [&] {
            auto *edit = child<QLineEdit>("Word_Search");
            QCOMPARE(QApplication::focusWidget(), edit);
            QVERIFY(edit->text().isEmpty());
            // An empty word binds a single %, which matches every name, and so all five codes are
            // listed below.
            QCOMPARE(dialog->Query->param(QStringLiteral("WordSearch")).value().toString(),
                     QStringLiteral("%"));
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4, 5}));
            QCOMPARE(child<QRadioButton>("RadioConteudo")->toolTip(),
                     QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
            QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
        });
    // Cancelling returns a null value, which a caller can tell from a chosen row.
    QVERIFY(run.result.isNull());
}

void Search1Test::listWithoutWordSearch()
{
    prepare(QStringLiteral("select tm.codigo_equipamento, tm.numero_placa from kelvo_fro.equipamento tm"
                           " order by tm.codigo_equipamento"),
            false);
    const Run run = drive(
        dialog, [&] { return dialog->Open(); },
        [&] {
            QVERIFY(!child<QWidget>("Panel1")->isVisible());
            QCOMPARE(codes(dialog->Query), QList<int>({10, 11, 12, 13}));
            // Rows and columns count from 0 here: row 3 is the fourth one, code 13. The click
            // lands on the second column, yet the result still comes from result field 1.
            doubleClick(grid(), 3, 1);
        });
    QCOMPARE(run.result.toInt(), 13);
}

void Search1Test::titlesToggleTheOrderKeepingCondition()
{
    prepare(kComPalavra, true);
    drive(
        dialog, [&] { return dialog->Open(); },
        [&] {
            QTest::mouseClick(child<QRadioButton>("RadioConteudo"), Qt::LeftButton);
            auto *edit = child<QLineEdit>("Word_Search");
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("o"));
            press(Qt::Key_F3);
            // Code 5 has no O in its name. Its absence from each list below shows that the
            // condition survives the reordering.
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4}));

            clickTitle(grid(), 1); // NOME
            // The statement's own order by is gone and the new one directly follows the where. The
            // trailing SQL comment carries the direction.
            QVERIFY2(dialog->Query->sqlText().endsWith(QStringLiteral(
                         "where upper(fu.nome) like :WordSearch order by \"NOME\" ASC /* ORDER ASC */")),
                     qPrintable(dialog->Query->sqlText()));
            QCOMPARE(codes(dialog->Query), QList<int>({2, 3, 4, 1}));
            clickTitle(grid(), 1);
            QVERIFY(dialog->Query->sqlText().endsWith(
                QStringLiteral(" order by \"NOME\" DESC /* ORDER DESC */")));
            QCOMPARE(codes(dialog->Query), QList<int>({1, 4, 3, 2}));
            // A third click on the same title returns to ascending, so the order alternates
            // between two states and has no unsorted one.
            clickTitle(grid(), 1);
            QCOMPARE(codes(dialog->Query), QList<int>({2, 3, 4, 1}));
            clickTitle(grid(), 0); // another column starts ascending
            QVERIFY(dialog->Query->sqlText().endsWith(
                QStringLiteral("like :WordSearch order by \"CODIGO_FUNCIONARIO\" ASC /* ORDER ASC */")));
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4}));
            // The bound value must outlive the statement changes, or the reopened query would lose
            // its filter.
            QCOMPARE(dialog->Query->param(QStringLiteral("WordSearch")).value().toString(),
                     QStringLiteral("%O%"));
        });
}

void Search1Test::refusedOrderIsReportedAndUndone()
{
    // Set before the dialog opens, so that ordering by a quoted name that is no known column fails
    // in this test.
    fixture.rejectUnknownQuotedNames();
    // A computed column without a name of its own cannot be ordered by its title.
    prepare(
        QStringLiteral("select fu.codigo_funcionario, upper(fu.nome) from kelvo_rh.v_funcionario_ativo fu "
                       "where fu.nome like :WordSearch"),
        true);
    // Has to exist before the title is clicked, since the message appears while that click is
    // being handled.
    ui::MessageResponder responder;
    drive(
        dialog, [&] { return dialog->Open(); },
        [&] {
            // Text and rows are both saved before the click, because a restored statement alone
            // would not prove that the list was loaded again.
            const QStringList before = dialog->Query->sql();
            const QList<int> rows = codes(dialog->Query);
            clickTitle(grid(), 1);
            // Comparing the whole list also proves that the refusal is reported just once.
            QCOMPARE(responder.texts(), QStringList{"Erro no filtro!"});
            QCOMPARE(responder.messages().first().icon, ui::MessageIcon::Error);
            QCOMPARE(dialog->Query->sql(), before);
            QVERIFY(dialog->Query->isActive());
            QCOMPARE(codes(dialog->Query), rows);
            // The override cursor must be released on the failure path too, or the application
            // would keep showing it.
            QVERIFY(QApplication::overrideCursor() == nullptr);
        });
}

QTEST_MAIN(Search1Test)
#include "test_search1.moc"
