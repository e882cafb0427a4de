// The browse template through a screen derived from it, on a fresh suite database: commands by rights
// and by the list, the pop-up menu, Enter, server-side sorting, printing, life cycle and languages.

#include "entrygrid_fixture.h"
#include "entrygrid_subject.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/Messages.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

QStringList orderLines(const QStringList &lines)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("ORDER BY"))) found << line;
    return found;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven tests
// around each row, so every row gets its own database and form. A slot named like a test plus
// "_data" supplies that test's rows.
class EntryGridTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rightsAndListSetTheCommands_data();
    void rightsAndListSetTheCommands();
    void postingAndDeletingResetTheCommands();
    void hiddenButtonKeepsItsState();
    void menuItemsPerformTheirButtons_data();
    void menuItemsPerformTheirButtons();
    void enterMovesFocusAndWrapsGridColumns();
    void titleClickReplacesTheOrder();
    void tableViewSortFlipsTheDirection_data();
    void tableViewSortFlipsTheDirection();
    void failedSortRestoresTheCursor();
    void printPicksTheGridAndTitlesTheListing();
    void lifeCycleHandlersRunOnce();
    void languageSwitchRetranslatesTheOpenForm();

private:
    TF_Funcionarios &showForm();
    // Lookup is by object name and gives null when nothing matches. The tests use the result
    // unchecked, so a renamed button ends in a crash instead of a failed comparison. The same
    // holds for action() and mainTable().
    QToolButton *button(const char *name) const
    {
        return form->findChild<QToolButton *>(QLatin1String(name));
    }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    db::Query *mainTable() const { return form->findChild<db::Query *>(QStringLiteral("MainTable")); }

    // Members are destroyed in reverse order of declaration, so the form goes before the fixture
    // that holds its database. Keep this order; cleanup() follows it too.
    std::unique_ptr<SuiteFixture> fixture;
    std::unique_ptr<TF_Funcionarios> form;
};

void EntryGridTest::init()
{
    // The counts are static and outlive any one form, so without this reset the calls of an
    // earlier test would be added to the next.
    TF_Funcionarios::counts = {};
    fixture = std::make_unique<SuiteFixture>();
}

void EntryGridTest::cleanup()
{
    // The preview handler is static, and the handlers registered here capture locals of the test
    // function by reference. Those locals are gone once the test returns, so the handler is
    // cleared before anything else happens.
    TF_EntryGrid5::setListagemPreview({});
    form.reset();
    fixture.reset();
}

TF_Funcionarios &EntryGridTest::showForm()
{
    // An existing form is kept, which lets a test prepare the form before its first show or show
    // the same one again after closing it.
    if (!form) form = std::make_unique<TF_Funcionarios>();
    form->show();
    form->activateWindow();
    // Only a warning: tests that do not depend on focus or shortcuts can still pass when the
    // window is not activated.
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("the form did not become active");
    return *form;
}

void EntryGridTest::rightsAndListSetTheCommands_data()
{
    // A value of -1 means that setRights() is not called at all, which is how the "no rights row"
    // case arises.
    QTest::addColumn<int>("noInsert");
    QTest::addColumn<int>("noDelete");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QList<bool>>("enabled"); // Novo, Altera, Exclui, Print

    QTest::newRow("no rights row") << -1 << -1 << false << QList<bool>{true, true, true, true};
    QTest::newRow("delete forbidden") << 0 << 1 << false << QList<bool>{true, true, false, true};
    // 2 is neither 0 nor 1 and must leave both commands enabled, so a check for "not zero" in the
    // form would fail here.
    QTest::newRow("only 1 forbids") << 2 << 2 << false << QList<bool>{true, true, true, true};
    QTest::newRow("insert forbidden") << 1 << 0 << false << QList<bool>{false, true, true, true};
    // Novo follows the insert right alone, while the other three need a record. With both
    // conditions against them, all four are off; in the next row the right is back and only Novo
    // returns.
    QTest::newRow("insert forbidden, empty list")
        << 1 << 0 << true << QList<bool>{false, false, false, false};
    QTest::newRow("empty list") << 0 << 0 << true << QList<bool>{true, false, false, false};
}

void EntryGridTest::rightsAndListSetTheCommands()
{
    QFETCH(int, noInsert);
    QFETCH(int, noDelete);
    QFETCH(bool, emptyList);
    QFETCH(QList<bool>, enabled);
    // noInsert alone decides whether rights are written, so a row must give -1 for both values or
    // for neither. Rights and list are prepared before the form is shown, because the states are
    // checked straight afterwards.
    if (noInsert >= 0) fixture->setRights(noInsert, 0, noDelete);
    if (emptyList) fixture->removeEmployees();
    showForm();

    const char *buttons[] = {"B_Novo", "B_Altera", "B_Exclui", "B_Print"};
    const char *items[] = {"Novo1", "Altera1", "Exclui1", "Imprime1"};
    // The three lists run in parallel: entry i of the buttons, the menu items and the expected
    // states belongs to the same command.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(button(buttons[i])->isEnabled(), enabled[i]);
        QCOMPARE(action(items[i])->isEnabled(), enabled[i]);
    }
    QVERIFY(action("Filtro1")->isEnabled());
    QVERIFY(action("Sair1")->isEnabled());
    // The flags are true for exactly 1, so the rows with -1 and 2 both expect false.
    QCOMPARE(form->NO_Insert, noInsert == 1);
    QCOMPARE(form->NO_Delete, noDelete == 1);
}

void EntryGridTest::postingAndDeletingResetTheCommands()
{
    fixture->removeEmployees();
    showForm();
    QVERIFY(!button("B_Altera")->isEnabled());

    // Insert is the shortcut of "&Novo": the screen's own handler appends a row.
    form->cxGridFuncionarioDBTV->tableView()->setFocus();
    // The key goes to the grid's view, not to the button, so this also covers the shortcut while
    // the grid has focus.
    QTest::keyClick(form->cxGridFuncionarioDBTV->tableView(), Qt::Key_Insert);
    QCOMPARE(TF_Funcionarios::counts.novo, 1);
    db::Query *q = mainTable();
    QCOMPARE(q->state(), db::Query::State::Insert);
    QVERIFY(!button("B_Altera")->isEnabled()); // nothing posted yet
    q->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("GUSTAVO"));
    q->post();
    // The form is not shown again between post() and these checks, so posting itself has to
    // refresh the commands.
    for (const char *name : {"B_Altera", "B_Exclui", "B_Print"})
        QVERIFY2(button(name)->isEnabled(), name);
    for (const char *name : {"Altera1", "Exclui1", "Imprime1"})
        QVERIFY2(action(name)->isEnabled(), name);

    // The row just posted was the only one, so removing it empties the list and the commands must
    // go off again.
    q->remove();
    QVERIFY(!button("B_Altera")->isEnabled());
    QVERIFY(!button("B_Exclui")->isEnabled());
    QVERIFY(!action("Imprime1")->isEnabled());
}

void EntryGridTest::hiddenButtonKeepsItsState()
{
    fixture->removeEmployees();
    // The form is built here and not by showForm(), so that the button is already hidden when the
    // first show sets the commands.
    form = std::make_unique<TF_Funcionarios>();
    form->B_Print->hide(); // as a screen without a listing does
    showForm();
    QVERIFY(button("B_Print")->isEnabled()); // empty list, yet untouched
    QVERIFY(action("Imprime1")->isEnabled());
    QVERIFY(!button("B_Altera")->isEnabled());

    // The state is set by hand to the opposite of what a filled list would give. If the form still
    // managed the hidden button, the post below would enable it.
    form->B_Print->setEnabled(false);
    db::Query *q = mainTable();
    q->append();
    q->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(7);
    q->post();
    // This shows that the refresh did run, so the disabled print button below was really passed
    // over. The menu item must follow the button's state although only the button is hidden.
    QVERIFY(button("B_Altera")->isEnabled());
    QVERIFY(!button("B_Print")->isEnabled()); // a record now, still untouched
    QVERIFY(!action("Imprime1")->isEnabled());
}

void EntryGridTest::menuItemsPerformTheirButtons_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item");
    QTest::newRow("Novo1") << QKeySequence(Qt::Key_Insert) << "Novo1";
    QTest::newRow("Altera1") << QKeySequence(Qt::ALT | Qt::Key_Return) << "Altera1";
    QTest::newRow("Exclui1") << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "Exclui1";
    QTest::newRow("Imprime1") << QKeySequence(Qt::CTRL | Qt::Key_P) << "Imprime1";
    QTest::newRow("Sair1") << QKeySequence(Qt::ALT | Qt::Key_F4) << "Sair1";
}

void EntryGridTest::menuItemsPerformTheirButtons()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);
    int printed = 0;
    TF_EntryGrid5::setListagemPreview([&](ui::DataGrid &, const QString &) { ++printed; });
    showForm();
    const QList<QAction *> menu = form->PopupMenu1->actions();
    QStringList names;
    for (QAction *a : menu)
        names << a->objectName();
    // The names are compared in menu order, so adding, removing or moving an entry fails every row
    // of this test.
    QCOMPARE(names, (QStringList{"Novo1", "Altera1", "Exclui1", "N1", "Filtro1", "Imprime1", "N2", "Sair1"}));
    QCOMPARE(action(item.toLatin1().constData())->shortcut(), keys);

    QWidget *grid = form->cxGridFuncionarioDBTV->tableView();
    grid->setFocus();
    // The menu is never opened: the shortcuts have to work from the grid while the menu is closed.
    QTest::keySequence(grid, keys);
    const TF_Funcionarios::Counts &c = TF_Funcionarios::counts;
    // Each comparison yields 1 for the row's own item and 0 otherwise, so a row also proves that
    // the other commands stayed quiet. For "Altera1" the expected values are novo 0, altera 1,
    // exclui 0, printed 0 and a form still visible.
    QCOMPARE(c.novo, int(item == "Novo1"));
    QCOMPARE(c.altera, int(item == "Altera1"));
    QCOMPARE(c.exclui, int(item == "Exclui1"));
    QCOMPARE(printed, int(item == "Imprime1"));
    QCOMPARE(form->isVisible(), item != "Sair1");
}

void EntryGridTest::enterMovesFocusAndWrapsGridColumns()
{
    showForm();
    form->edtNome->setFocus();
    QTest::keyClick(form->edtNome, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form->edtFuncao);
    // Key_Return is the main key and Key_Enter the one on the keypad; both must move the focus.
    QTest::keyClick(form->edtFuncao, Qt::Key_Enter);
    QTableView *view = form->cxGridFuncionarioDBTV->tableView();
    QCOMPARE(QApplication::focusWidget(), view);

    // In the grid Enter walks the columns and wraps; the grid still gets the key.
    ui::DataGrid *grid = form->cxGridFuncionarioDBTV;
    // The view emits activated() when it handles Return itself, so five signals for five presses
    // show that moving the column does not swallow the key.
    QSignalSpy activated(view, &QAbstractItemView::activated);
    QCOMPARE(grid->focusedColumn(), 0);
    // The grid has four columns: from 0 the presses lead to 1, 2 and 3, the fourth wraps to 0 and
    // the fifth goes on to 1.
    for (int expected : {1, 2, 3, 0, 1}) {
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(grid->focusedColumn(), expected);
        QCOMPARE(QApplication::focusWidget(), view);
    }
    QCOMPARE(activated.count(), 5);
}

void EntryGridTest::titleClickReplacesTheOrder()
{
    showForm();
    QHeaderView *header = form->cxGridFuncionarioDBTV->tableView()->horizontalHeader();
    // The click lands 10 pixels inside the section's left edge at half the header's height. The
    // viewport position takes horizontal scrolling into account.
    const auto clickTitle = [&](int column) {
        const int x = header->sectionViewportPosition(column) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    db::Query *q = mainTable();
    // The first three lines of the statement must survive each sort unchanged; only what follows
    // them is compared with new text.
    const QStringList head = TF_Funcionarios::statement().mid(0, 3);

    clickTitle(1);
    QCOMPARE(q->sql(), (head + QStringList{"/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    QVERIFY(q->isActive());
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("ANA SILVA"));

    // A second title is clicked on the statement already sorted by NOME, so that line must be gone
    // and the marker must appear only once.
    clickTitle(2);
    QCOMPARE(q->sql(), (head + QStringList{"/* Clausula ORDER BY */", "ORDER BY \"FUNCAO\""}));
    QCOMPARE(orderLines(q->sql()).size(), 1);
    // Rows without a function are left out, so the result does not depend on whether the database
    // sorts them first or last.
    QStringList funcoes;
    for (int r = 0; r < q->rowCount(); ++r)
        if (const QString f = q->value(r, 2).toString(); !f.isEmpty()) funcoes << f;
    QCOMPARE(funcoes, (QStringList{"GERENTE", "MECANICO", "MECANICO", "MOTORISTA", "MOTORISTA"}));

    // A statement without markers gets both, and a name with quotes keeps them doubled.
    q->setSql(QStringList{QStringLiteral("SELECT f.codigo_funcionario, f.nome \"APELIDO \"\"X\"\"\""),
                          QStringLiteral("  FROM kelvo_rh.funcionario f")});
    q->open();
    form->cxGridFuncionarioDBTV->clearColumns();
    // The handler is called directly, without a mouse click. Column 1 is the alias APELIDO "X";
    // quoting it as an identifier doubles each inner quote, which gives "APELIDO ""X""" in the
    // expected line.
    form->CliqueTitulo(form->cxGridFuncionarioDBTV, 1);
    QCOMPARE(q->sql().mid(2), (QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                           "ORDER BY \"APELIDO \"\"X\"\"\""}));
    QVERIFY(q->isActive());
    QCOMPARE(q->value(0, 1).toString(), QStringLiteral("ANA SILVA"));
}

void EntryGridTest::tableViewSortFlipsTheDirection_data()
{
    // sortedColumn is the column sorted beforehand, with -1 for none, in which case order is not
    // used. The direction turns to DESC only if the focused column itself is sorted ascending; any
    // other start gives ASC.
    QTest::addColumn<int>("sortedColumn");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("orderLine");
    QTest::newRow("not sorted") << -1 << int(Qt::AscendingOrder) << "ORDER BY \"FUNCAO\" ASC";
    QTest::newRow("ascending") << 2 << int(Qt::AscendingOrder) << "ORDER BY \"FUNCAO\" DESC";
    QTest::newRow("descending") << 2 << int(Qt::DescendingOrder) << "ORDER BY \"FUNCAO\" ASC";
    QTest::newRow("another column ascending") << 1 << int(Qt::AscendingOrder) << "ORDER BY \"FUNCAO\" ASC";
}

void EntryGridTest::tableViewSortFlipsTheDirection()
{
    QFETCH(int, sortedColumn);
    QFETCH(int, order);
    QFETCH(QString, orderLine);
    showForm();
    ui::DataGrid *view = form->cxGridFuncionarioDBTV;
    view->tableView()->setCurrentIndex(view->tableView()->model()->index(0, 0));
    view->setFocusedColumn(2);
    // The sort has to be set before the handler runs, because the handler derives the new
    // direction from it. With column 2 ascending the result is FUNCAO DESC; with column 1
    // ascending, column 2 starts afresh with ASC.
    if (sortedColumn >= 0) view->sortByColumn(sortedColumn, Qt::SortOrder(order));
    // The focused column decides; the column passed along does not.
    form->CliqueTituloCxGrid(view, 3);
    db::Query *q = mainTable();
    QCOMPARE(q->sql().last(), orderLine);
    QCOMPARE(orderLines(q->sql()).size(), 1);
    QVERIFY(q->isActive());
}

void EntryGridTest::failedSortRestoresTheCursor()
{
    showForm();
    db::Query *q = mainTable();
    // This stays empty if the hook never runs or finds no override cursor, so the comparison below
    // fails in both cases.
    std::optional<Qt::CursorShape> duringOpen;
    q->beforeOpen = [&](db::Query &) {
        if (QCursor *cursor = QGuiApplication::overrideCursor()) duringOpen = cursor->shape();
    };
    // The table is dropped only after the form has opened its list, so the first open succeeds and
    // the one caused by the sort fails.
    fixture->database->execute(QStringLiteral("DROP TABLE kelvo_rh__funcionario"));
    QVERIFY_THROWS_EXCEPTION(db::Error, form->CliqueTitulo(form->cxGridFuncionarioDBTV, 1));
    QCOMPARE(duringOpen, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    // Qt keeps override cursors on a stack, so each one set must be restored, also when an
    // exception leaves the handler. Otherwise the wait cursor would stay on for the whole
    // application.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!q->isActive());
    // A failed open does not roll the statement back: the query is closed but keeps the new order.
    QCOMPARE(q->sql().last(), QStringLiteral("ORDER BY \"NOME\""));
}

void EntryGridTest::printPicksTheGridAndTitlesTheListing()
{
    struct Printed
    {
        ui::DataGrid *grid;
        QString title;
    };
    QList<Printed> printed;
    showForm();
    form->cxGridTV = nullptr;
    QTest::mouseClick(button("B_Print"), Qt::LeftButton);
    QVERIFY(printed.isEmpty()); // nothing registered and no grid: nothing happens

    TF_EntryGrid5::setListagemPreview([&](ui::DataGrid &grid, const QString &title) {
        printed.append({&grid, title});
    });
    QTest::mouseClick(button("B_Print"), Qt::LeftButton);
    QVERIFY(printed.isEmpty()); // no grid set

    ui::DataGrid other;
    // The first click has only cxGridTV set, the second has Grid set as well, and Grid must win.
    form->cxGridTV = form->cxGridFuncionarioDBTV;
    QTest::mouseClick(button("B_Print"), Qt::LeftButton);
    form->Grid = &other;
    QTest::mouseClick(button("B_Print"), Qt::LeftButton);
    // "other" is a local while the form lives until cleanup(), so the pointer is cleared. This
    // comes before the comparisons, because a failing QCOMPARE returns at once and would leave it
    // dangling.
    form->Grid = nullptr;
    // The size is checked first, so a missing listing ends the test here and not at an index out
    // of range.
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed[0].grid, form->cxGridFuncionarioDBTV);
    QCOMPARE(printed[0].title, QStringLiteral("Listagem Funcionários"));
    QCOMPARE(printed[1].grid, &other);
}

void EntryGridTest::lifeCycleHandlersRunOnce()
{
    form = std::make_unique<TF_Funcionarios>();
    // Construction alone must not run the create handler; it runs with the first show.
    QCOMPARE(TF_Funcionarios::counts.create, 0);
    showForm();
    QCOMPARE(TF_Funcionarios::counts.create, 1);
    // The pointer is kept across the closing below, which works only because closing hides the
    // form and does not delete it.
    db::Query *criteria = form->findChild<db::Query *>(QStringLiteral("Q_Criterio_Filtro2"));
    QVERIFY(criteria->isActive());

    // "&Localiza" leaves no control focused.
    form->edtNome->setFocus();
    QTest::mouseClick(button("B_Localiza"), Qt::LeftButton);
    QCOMPARE(form->focusWidget(), nullptr);

    // "&Sair" closes the window and drops the kept criteria; showing again reopens them.
    QTest::mouseClick(button("B_Sair"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(!criteria->isActive());
    showForm();
    QVERIFY(criteria->isActive());
    // The second show reopened the criteria but must not run the create handler again.
    QCOMPARE(TF_Funcionarios::counts.create, 1);

    form.reset();
    QCOMPARE(TF_Funcionarios::counts.destroy, 1);
    // The value is static and can still be read after the form is gone. It is recorded during
    // destruction, when the list must already be closed.
    QVERIFY(TF_Funcionarios::counts.listClosedAtDestroy);
}

void EntryGridTest::languageSwitchRetranslatesTheOpenForm()
{
    QList<QString> titles;
    TF_EntryGrid5::setListagemPreview([&](ui::DataGrid &, const QString &title) { titles << title; });
    showForm();
    // A screen that takes a shortcut away keeps it so through a language switch.
    form->Filtro1->setShortcut(QKeySequence());
    struct Expected
    {
        int language;
        QStringList captions; // B_Novo, B_Altera, B_Exclui, B_Localiza, B_Filtro, B_Print, B_Sair
        QString title;
    };
    // Language 1 comes last, so the form also has to find its way back to the Portuguese captions
    // after two other languages.
    const Expected expected[] = {
        {2,
         {"&Nuevo", "&Edita", "&Borra", "En&contra", "&Filtro", "&Imprime", "&Salir"},
         "ListadoFuncionários"},
        {3, {"&New", "&Edit", "&Delete", "&Find", "&Filter", "&Print", "E&xit"}, "ReportFuncionários"},
        {1,
         {"&Novo", "&Altera", "&Exclui", "&Localiza", "&Filtro", "&Imprime", "&Sair"},
         "Listagem Funcionários"},
    };
    // The dispatcher is created after the form is shown, so the new captions must reach widgets
    // that already exist.
    ui::LanguageDispatcher dispatcher(QStringLiteral(":/i18n/entrygrid"));
    for (const Expected &e : expected) {
        dispatcher.setActiveLanguage(e.language);
        QStringList captions;
        for (const char *name :
             {"B_Novo", "B_Altera", "B_Exclui", "B_Localiza", "B_Filtro", "B_Print", "B_Sair"})
            captions << button(name)->text();
        QCOMPARE(captions, e.captions);
        // A menu item reads as its button; hints have no translation and stay Portuguese.
        QCOMPARE(form->Novo1->text(), e.captions[0]);
        QCOMPARE(form->Sair1->text(), e.captions[6]);
        QCOMPARE(button("B_Novo")->toolTip(), QStringLiteral("Cria um novo registro"));
        // Printing in each round shows that the listing's title follows the language active at the
        // click, not the one in which the form was opened.
        QTest::mouseClick(button("B_Print"), Qt::LeftButton);
        QCOMPARE(titles.last(), e.title);
    }
    QVERIFY(form->Filtro1->shortcut().isEmpty());
    // Filtro1 alone lost its shortcut; this one must still be there after three switches, so
    // retranslating may neither restore nor clear shortcuts.
    QCOMPARE(form->Sair1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
}

// Creates the application object that widgets need and runs the test slots. The class is declared
// in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(EntryGridTest)
#include "test_entrygrid.moc"
