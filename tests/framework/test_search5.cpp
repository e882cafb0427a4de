// The fifth-generation search dialog, driven with keys and clicks while it runs modally.

#include "search_fixture.h"

#include "framework/C_PesquisaGlobal5.h"
#include "framework/StatementClauses.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

using namespace searchtest;

// Drives one search dialog object through modal runs and checks the statement it builds, the rows
// it lists and the value it returns. A case usually hands drive two callbacks: the first opens the
// dialog on a statement, the second plays keys and clicks while the dialog is up, and the returned
// Run tells how it ended. The dialog, its controls and its query outlive a run, so a word or case
// mode left by one opening is still there at the next. That is why the word is cleared before a
// case and the reported errors are checked after it.
class Search5Test : public QObject, public DialogTest<TF_PesquisaGlobal5>
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void init();

    void singleMatchConfirmsAtOnce_data();
    void singleMatchConfirmsAtOnce();
    void searchesReplaceTheConditionAndTitlesKeepIt();
    void statementLinesAndOrderField();
    void caseModesAndOperators_data();
    void caseModesAndOperators();
    void typedTextNeverEntersTheStatement_data();
    void typedTextNeverEntersTheStatement();
    void defaultsAfterRowidIsRemoved();
    void wordAndCaseModeSurviveAndWordIsSelected();
    void endings_data();
    void endings();
    void plainList();
    void rejectedStatementThrowsFromOpen();
    void rejectedConditionKeepsTheDialogOpen();

private:
    // The field and operator positions count from 1: operator 3 is the third entry, "Contendo",
    // and field 2 is "Nome" for the employees and "Descrição" for the equipment. With these
    // defaults a case only has to type a word, and column 1, the code, comes back as the result.
    QVariant open(const QString &sql, int resultField = 1, int defaultField = 2, int defaultOperator = 3,
                  pgStyle style = pgWordSearch, const QString &orderField = {})
    {
        return dialog->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }
};

void Search5Test::initTestCase()
{
    start();
}

void Search5Test::cleanup()
{
    // Taking the errors also empties the list, so one case's errors cannot reach the next. A case
    // that provokes an error has to take it itself before it ends, or it fails here.
    QCOMPARE(errors.take(), QStringList());
}

void Search5Test::init()
{
    // Qt Test calls init before every data row too, so each row starts from an empty word although
    // they all share the dialog.
    clearWord();
}

void Search5Test::singleMatchConfirmsAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the word") << "enter";
    QTest::newRow("F3") << "f3";
    QTest::newRow("Localizar button") << "button";
}

// No step presses OK. One match is enough for the search itself to confirm the row and close the
// dialog, whichever of the three ways starts it.
void Search5Test::singleMatchConfirmsAtOnce()
{
    QFETCH(QString, how);
    const Run run = drive(
        dialog, [&] { return open(kEquipamentos); },
        [&] {
            typeWord(QStringLiteral("scania"));
            if (how == QLatin1String("enter"))
                press(Qt::Key_Return);
            else if (how == QLatin1String("f3"))
                press(Qt::Key_F3);
            else
                QTest::mouseClick(child<QToolButton>("B_Localiza"), Qt::LeftButton);
        });
    QVERIFY(run.closedByDriver);
    QCOMPARE(run.result.toInt(), 11);
    // Ending the dialog must also close its query, not just hide the window.
    QVERIFY(!dialog->Query->isActive());
}

void Search5Test::searchesReplaceTheConditionAndTitlesKeepIt()
{
    // The pattern is anchored at the start of each statement line, so a condition inside the
    // caller's own statement, which begins with its select, is not counted.
    auto conditionLines = [this] {
        return dialog->Query->sql().filter(QRegularExpression(QStringLiteral("^WHERE ")));
    };
    auto orderLines = [this] {
        return dialog->Query->sql().filter(QRegularExpression(QStringLiteral("^ORDER BY ")));
    };
    drive(
        dialog, [&] { return open(kFuncionarios); },
        [&] {
            typeWord(QStringLiteral("silva"));
            press(Qt::Key_Return);
            QCOMPARE(codes(dialog->Query), QList<int>({2, 5}));
            QCOMPARE(QApplication::focusWidget(), grid()->tableView()); // Enter in the word moves to the list

            // This search runs while the "silva" condition is still in the statement. Were the two
            // combined, only 2 (BRUNO SILVA) would be left; replacing the first gives the four
            // names with an "o" and drops 5.
            typeWord(QStringLiteral("o"));
            press(Qt::Key_Return);
            QCOMPARE(conditionLines().size(), 1);
            QCOMPARE(dialog->Query->sql().count(clauses::kWhereMarker), 1);
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4}));

            // A title click sorts by rewriting the ORDER BY line and running the statement again.
            // The list must still show the four rows of the last search, now by name, with the
            // first row current.
            clickTitle(grid(), 1); // "Nome"
            QCOMPARE(texts(dialog->Query, 1), QStringList({"BRUNO SILVA", "CARLOS O'NEIL",
                                                           "DIANA X' OR '1'='1 SOUZA", "EDUARDO LIMA"}));
            QCOMPARE(conditionLines().size(), 1);
            QCOMPARE(orderLines(), QStringList{"ORDER BY \"Nome\""});
            QCOMPARE(dialog->Query->currentRow(), 0);

            clickTitle(grid(), 0); // "Código"
            QCOMPARE(codes(dialog->Query), QList<int>({1, 2, 3, 4}));
            QCOMPARE(orderLines(), QStringList{"ORDER BY \"Código\""});
            QCOMPARE(dialog->Query->sql().count(clauses::kOrderByMarker), 1);

            clickTitle(grid(), 1); // and back, which a client-side sort would have turned descending
            QCOMPARE(codes(dialog->Query), QList<int>({2, 3, 4, 1}));
        });
}

void Search5Test::statementLinesAndOrderField()
{
    // The caller's statement becomes a subselect, so the outer WHERE and ORDER BY can name its
    // result columns by their quoted titles. The marker lines stay in place, and each clause goes
    // right after its own marker.
    const QStringList head{"SELECT * FROM (", kFuncionarios, ")"};
    // The order field is given with blanks around it on purpose: it has to be trimmed before it is
    // quoted, since "  Nome " in quotes would name no column.
    drive(
        dialog, [&] { return open(kFuncionarios, 1, 2, 3, pgWordSearch, QStringLiteral("  Nome ")); },
        [&] {
            QCOMPARE(dialog->Query->sql(), head + QStringList({clauses::kWhereMarker, clauses::kOrderByMarker,
                                                               "ORDER BY \"Nome\""}));
            QCOMPARE(codes(dialog->Query), QList<int>({5, 2, 3, 4, 1}));
            typeWord(QStringLiteral("silva"));
            press(Qt::Key_F3);
            QCOMPARE(dialog->Query->sql(),
                     head +
                         QStringList({clauses::kWhereMarker, "WHERE Upper(\"Nome\") LIKE :PESQUISA_PALAVRA",
                                      clauses::kOrderByMarker, "ORDER BY \"Nome\""}));
            // In this case mode both sides are compared in capitals: the column through Upper(),
            // the word before it is bound. "silva" with "Contendo" thus becomes %SILVA%.
            QCOMPARE(dialog->Query->param(pesquisa::ParametroPalavra).value().toString(),
                     QStringLiteral("%SILVA%"));
            QCOMPARE(codes(dialog->Query), QList<int>({5, 2}));
        });
}

// The rows lean on three pieces of equipment: 10 has ABC in its description and plate ABC1D23, 12
// has abc in its description and an empty plate, and 11 has neither text but a description
// starting with xyz in some case. An expected list of one code also means that the dialog closes
// by itself.
void Search5Test::caseModesAndOperators_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("expected");
    const QString upper = QStringLiteral("RadioMaiuscula");
    const QString lower = QStringLiteral("RadioMinuscula");
    const QString same = QStringLiteral("RadioIdentico");
    QTest::newRow("upper, containing abc finds ABC and abc") << upper << "Descrição"
                                                             << "Contendo"
                                                             << "abc" << QList<int>{10, 12};
    QTest::newRow("lower, containing ABC") << lower << "Descrição"
                                           << "Contendo"
                                           << "ABC" << QList<int>{10, 12};
    QTest::newRow("identical abc") << same << "Descrição"
                                   << "Contendo"
                                   << "abc" << QList<int>{12};
    QTest::newRow("identical ABC") << same << "Descrição"
                                   << "Contendo"
                                   << "ABC" << QList<int>{10};
    QTest::newRow("starting") << upper << "Descrição"
                              << "Iniciado"
                              << "xyz" << QList<int>{11};
    // Left untrimmed, the blanks would be part of the pattern, and the description would have to
    // end with them too.
    QTest::newRow("ending, word trimmed") << upper << "Descrição"
                                          << "Finalizado"
                                          << "  abc " << QList<int>{12};
    QTest::newRow("equal") << upper << "Placa"
                           << "="
                           << "abc1d23" << QList<int>{10};
    // An empty plate satisfies neither "<>" nor the search with an empty word, so 12 is absent
    // from this row and from the "Contendo" row with no word.
    QTest::newRow("different leaves the empty plate out") << upper << "Placa"
                                                          << "<>"
                                                          << "ABC1D23" << QList<int>{11};
    // The comparison is by text order: ABC1D23 sorts before X, which leaves 11 alone.
    QTest::newRow("greater or equal") << upper << "Placa"
                                      << ">="
                                      << "X" << QList<int>{11};
    QTest::newRow("empty word lists the non-empty plates") << upper << "Placa"
                                                           << "Contendo"
                                                           << "" << QList<int>{10, 11};
    QTest::newRow("nothing") << upper << "Placa"
                             << "Contendo"
                             << "zzz" << QList<int>{};
}

void Search5Test::caseModesAndOperators()
{
    QFETCH(QString, mode);
    QFETCH(QString, column);
    QFETCH(QString, op);
    QFETCH(QString, word);
    QFETCH(QList<int>, expected);
    QList<int> listed;
    const Run run = drive(
        dialog, [&] { return open(kEquipamentos); },
        [&] {
            QTest::mouseClick(child<QRadioButton>(mode.toLatin1().constData()), Qt::LeftButton);
            auto *columns = child<QComboBox>("ComboBox1");
            auto *operators = child<QComboBox>("ComboBox2");
            columns->setCurrentIndex(columns->findText(column));
            operators->setCurrentIndex(operators->findText(op));
            typeWord(word);
            press(Qt::Key_F3); // searches also with the Localizar button disabled (empty word)
            // After a single match the dialog has closed along with its query, so the rows can be
            // read only while it is still visible.
            if (dialog->isVisible()) listed = codes(dialog->Query);
        });
    if (expected.size() == 1) {
        QVERIFY(run.closedByDriver);
        QCOMPARE(run.result.toInt(), expected.first());
    } else {
        QCOMPARE(listed, expected);
        // With no match or several, the search confirms nothing and the result stays null. This
        // also guards the "nothing" row, where an empty list alone could mean that the dialog had
        // closed and was never read.
        QVERIFY(run.result.isNull());
    }
}

// Each word is found as plain text: two employees have a quote in their names, 3 (CARLOS O'NEIL)
// and 4, whose name really contains X' OR '1'='1. Placed in the SQL text, the quotes would end the
// literal and change the condition.
void Search5Test::typedTextNeverEntersTheStatement_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("name with a quote") << "o'neil" << QList<int>{3};
    QTest::newRow("a lone quote") << "'" << QList<int>{3, 4};
    QTest::newRow("injection attempt") << "x' OR '1'='1" << QList<int>{4};
}

void Search5Test::typedTextNeverEntersTheStatement()
{
    QFETCH(QString, word);
    QFETCH(QList<int>, expected);
    QList<int> listed;
    const Run run = drive(
        dialog, [&] { return open(kFuncionarios); },
        [&] {
            typeWord(word);
            press(Qt::Key_Return);
            if (dialog->isVisible()) listed = codes(dialog->Query);
        });
    if (expected.size() == 1)
        QCOMPARE(run.result.toInt(), expected.first());
    else
        QCOMPARE(listed, expected);
    // The statement of the employees holds no quote of its own: any quote would be the word's.
    for (const QString &line : dialog->Query->sql())
        QVERIFY2(!line.contains(QLatin1Char('\'')), qPrintable(line));
    // The quote reaches the parameter as typed, not doubled or removed: a lone ' is bound as %'%.
    // The statement and parameter can still be read after the dialog has closed.
    QCOMPARE(dialog->Query->param(pesquisa::ParametroPalavra).value().toString(),
             QLatin1Char('%') + word.toUpper() + QLatin1Char('%'));
}

// A ROWID column put first shifts every position. It is hidden in the grid and taken out of the
// column list, yet it still counts for the result field. The default field keeps its position in
// the shortened list: position 2 was "Código" with ROWID present and is "Descrição" without it.
void Search5Test::defaultsAfterRowidIsRemoved()
{
    // The replacement works on a copy, because replace changes the string in place and the
    // constant serves other cases.
    const QString withRowid =
        QString(kEquipamentos).replace(QStringLiteral("select "), QStringLiteral("select e.rowid, "));
    auto *columns = child<QComboBox>("ComboBox1");
    auto *operators = child<QComboBox>("ComboBox2");
    const Run first = drive(
        dialog, [&] { return open(withRowid, 2, 2, 5); },
        [&] {
            QCOMPARE(operators->count(), 9);
            QCOMPARE(operators->itemText(2), QStringLiteral("Contendo"));
            QCOMPARE(columns->count(), 3);
            QCOMPARE(columns->findText(QStringLiteral("ROWID"), Qt::MatchFixedString), -1);
            QCOMPARE(columns->currentText(), QStringLiteral("Descrição")); // the entry that was third
            QCOMPARE(operators->currentText(), QStringLiteral("<"));
            const int rowid = grid()->columnByName(QStringLiteral("ROWID"));
            QVERIFY(rowid >= 0);
            QVERIFY(!grid()->isColumnVisible(rowid));
            // Both choices are moved away from their defaults so that the next opening shows
            // whether they are set again or merely left over.
            columns->setCurrentIndex(2);
            operators->setCurrentIndex(0);
            grid()->setFocus();
            press(Qt::Key_Return);
        });
    QCOMPARE(first.result.toInt(), 10); // column 2 counts ROWID: the code

    drive(
        dialog, [&] { return open(withRowid, 1, 1, 3); },
        [&] {
            QCOMPARE(columns->currentText(), QStringLiteral("Código")); // ROWID was chosen, then removed
            QCOMPARE(operators->currentText(), QStringLiteral("Contendo"));
        });
}

// The first run only types and picks a mode, without searching, and the second opens another
// statement. What is kept therefore belongs to the dialog, not to a search or a statement.
void Search5Test::wordAndCaseModeSurviveAndWordIsSelected()
{
    drive(
        dialog, [&] { return open(kFuncionarios); },
        [&] {
            typeWord(QStringLiteral("Silva"));
            QTest::mouseClick(child<QRadioButton>("RadioIdentico"), Qt::LeftButton);
        });
    drive(
        dialog, [&] { return open(kEquipamentos); },
        [&] {
            auto *word = child<QLineEdit>("Word_Search");
            auto *localiza = child<QToolButton>("B_Localiza");
            QCOMPARE(QApplication::focusWidget(), word);
            QCOMPARE(word->text(), QStringLiteral("Silva"));
            QCOMPARE(word->selectedText(), QStringLiteral("Silva"));
            QVERIFY(child<QRadioButton>("RadioIdentico")->isChecked());
            QVERIFY(localiza->isEnabled());
            // One Backspace empties the field only because the whole word is selected; otherwise
            // "Silv" would remain and the button would stay enabled.
            QTest::keyClick(word, Qt::Key_Backspace); // typing replaces the selected word
            QVERIFY(word->text().isEmpty());
            QVERIFY(!localiza->isEnabled());
            QTest::keyClick(word, Qt::Key_A);
            QVERIFY(localiza->isEnabled());
        });
}

// A null expected value stands for an ending without a choice. The list is ordered by "Código", so
// the row number and the code agree: second row 2, third row 3.
void Search5Test::endings_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("Esc") << "esc" << QVariant();
    QTest::newRow("Cancela button") << "cancela" << QVariant();
    QTest::newRow("window closed") << "close" << QVariant();
    QTest::newRow("Enter in the list") << "enter" << QVariant(1);
    QTest::newRow("OK on the second row") << "ok" << QVariant(2);
    QTest::newRow("double click on the third row") << "double" << QVariant(3);
    QTest::newRow("OK on an empty list") << "empty" << QVariant();
}

void Search5Test::endings()
{
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    const Run run = drive(
        dialog, [&] { return open(kFuncionarios, 1, 2, 3, pgWordSearch, QStringLiteral("Código")); },
        [&] {
            QTableView *view = grid()->tableView();
            if (how == QLatin1String("esc")) {
                press(Qt::Key_Escape);
            } else if (how == QLatin1String("cancela")) {
                QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
            } else if (how == QLatin1String("close")) {
                dialog->close();
            } else if (how == QLatin1String("enter")) {
                view->setFocus();
                press(Qt::Key_Return);
            } else if (how == QLatin1String("ok")) {
                view->setFocus();
                press(Qt::Key_Down);
                QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
            } else if (how == QLatin1String("double")) {
                // Rows count from 0 here, so this is the third one. The click lands on the name,
                // but the result still comes from the result field, the code.
                doubleClick(grid(), 2, 1);
            } else if (how == QLatin1String("empty")) {
                // A search without matches leaves the dialog open on an empty list, so OK has no
                // row to take and must end with a null result.
                typeWord(QStringLiteral("zzz"));
                press(Qt::Key_Return);
                QVERIFY(dialog->Query->isEmpty());
                QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
            }
        });
    QVERIFY(run.closedByDriver);
    // Nullness is compared first because toInt() turns a null QVariant into 0, which would hide
    // the difference between no choice and a value of 0.
    QCOMPARE(run.result.isNull(), expected.isNull());
    if (!expected.isNull()) QCOMPARE(run.result.toInt(), expected.toInt());
    QVERIFY(!dialog->Query->isActive());
}

// In the pgSingle style there is no searching: its controls are hidden, its menu entry is
// disabled, and F3 must leave the statement untouched. Two steps down from the first row reach
// code 3, and result field 2 returns that employee's name instead of the code.
void Search5Test::plainList()
{
    const Run run = drive(
        dialog, [&] { return open(kFuncionarios, 2, 2, 3, pgSingle, QStringLiteral("Código")); },
        [&] {
            QVERIFY(!child<QWidget>("Panel1")->isVisible());
            QVERIFY(!child<QToolButton>("B_Localiza")->isVisible());
            QVERIFY(!child<QToolButton>("B_Tabela")->isVisible());
            QCOMPARE(QApplication::focusWidget(), grid()->tableView());
            auto *menu = child<QMenu>("PopupMenu1");
            QCOMPARE(menu->actions().size(), 3);
            QVERIFY(!menu->actions().at(0)->isEnabled()); // "&Localizar"
            const QStringList before = dialog->Query->sql();
            press(Qt::Key_F3);
            QCOMPARE(dialog->Query->sql(), before);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
    QCOMPARE(run.result.toString(), QStringLiteral("CARLOS O'NEIL"));
}

// The statement fails before the dialog is shown, so open is called directly and the exception
// must come out of it. A zero-interval timer looks at the dialog whenever events are processed,
// which would catch even a brief appearance.
void Search5Test::rejectedStatementThrowsFromOpen()
{
    bool shown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { shown = shown || dialog->isVisible(); });
    watch.start(0);
    QVERIFY_THROWS_EXCEPTION(db::Error,
                             open(QStringLiteral("select nada from kelvo_fro.tabela_inexistente")));
    // Gives the timer, and a show that might still be queued, a turn before the flag is read.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->Query->isActive());
}

void Search5Test::rejectedConditionKeepsTheDialogOpen()
{
    // SQLite can take a double-quoted name that matches no column as a text literal. The condition
    // would then run and simply find nothing, and there would be no error to check.
    fixture.rejectUnknownQuotedNames();
    const Run run = drive(
        dialog, [&] { return open(kFuncionarios); },
        [&] {
            auto *columns = child<QComboBox>("ComboBox1");
            columns->addItem(QStringLiteral("Inexistente")); // a column the database does not know
            columns->setCurrentIndex(columns->count() - 1);
            typeWord(QStringLiteral("silva"));
            press(Qt::Key_Return);
            // Taken here because cleanup accepts no leftover errors.
            const QStringList reported = errors.take();
            QCOMPARE(reported.size(), 1);
            QVERIFY2(reported.first().contains(QStringLiteral("Inexistente")), qPrintable(reported.first()));
            QVERIFY(dialog->isVisible());
            // A wait cursor set for the search has to be gone after a failure too, or it would
            // stay over the whole application.
            QVERIFY(QApplication::overrideCursor() == nullptr);

            // The rejected condition must not linger in the statement: the same word on a valid
            // column has to work in the same opening. Its two matches also keep the dialog from
            // confirming by itself, hence the null result below.
            columns->setCurrentIndex(columns->findText(QStringLiteral("Nome")));
            typeWord(QStringLiteral("silva"));
            press(Qt::Key_Return);
            QCOMPARE(codes(dialog->Query), QList<int>({2, 5}));
        });
    QVERIFY(run.result.isNull());
}

QTEST_MAIN(Search5Test)
#include "test_search5.moc"
