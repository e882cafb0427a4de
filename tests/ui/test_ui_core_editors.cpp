// Data-aware editors over a real query on a temporary embedded database, driven with keys and clicks.

#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/Messages.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>
#include <sqlite3.h>

using namespace ui;

namespace {

// One editor of each kind over kelvo_fro.pessoa, and a plain edit to move the focus to.
class PessoaForm : public QWidget
{
public:
    // The order in which the widgets are added is the tab order, and the tests rely on it: Tab in
    // edtNome must reach edtPeso, and Tab in edtPeso must reach rgTipo.
    explicit PessoaForm(db::Query *q)
    {
        new QVBoxLayout(this); // owned by the form
        lblCodigo = add(new DBLabel, "lblCodigo");
        edtNome = add(new DBEdit, "edtNome");
        edtPeso = add(new DBEdit, "edtPeso");
        rgTipo = add(new DBRadioGroup, "rgTipo");
        // Captions and stored values pair by position: "I" is button 0 and "E" is button 1. A null
        // in the column selects neither, index -1.
        rgTipo->setItems({QStringLiteral("Interno"), QStringLiteral("Externo")},
                         {QStringLiteral("I"), QStringLiteral("E")});
        edtNascimento = add(new DBDateTimeEdit, "edtNascimento");
        memoObs = add(new DBMemo, "memoObs");
        edtOutro = add(new QLineEdit, "edtOutro");
        // The first pair spells out its type so that the others can be plain braces; each editor
        // pointer converts to DataEditor * there.
        for (auto [editor, field] : {std::pair<DataEditor *, const char *>{lblCodigo, "CODIGO"},
                                     {edtNome, "NOME"},
                                     {edtPeso, "PESO"},
                                     {rgTipo, "TIPO"},
                                     {edtNascimento, "NASCIMENTO"},
                                     {memoObs, "OBS"}})
            editor->setDataSource(q, QLatin1String(field));
    }

    // Adding to the layout makes the form the parent, so the form deletes the widget and the
    // members below only borrow it. The object name is also what findChild and the focus checks
    // look for.
    template <class W> W *add(W *w, const char *name)
    {
        w->setObjectName(QLatin1String(name));
        layout()->addWidget(w);
        return w;
    }

    DBLabel *lblCodigo;
    DBEdit *edtNome;
    DBEdit *edtPeso;
    DBRadioGroup *rgTipo;
    DBDateTimeEdit *edtNascimento;
    DBMemo *memoObs;
    // Bound to no field: moving the focus here leaves a data editor without entering another.
    QLineEdit *edtOutro;
};

// Counts the runs of an exit handler and what the field held when it ran.
struct ExitProbe
{
    int runs = 0;
    // The field's text at the latest run, which tells whether the editor had written its value
    // before the handler was called.
    QString seen;
};

} // namespace

// Each test works on a database file, query and form made afresh by init and taken down by
// cleanup. The tests act through the widgets and then compare three places: what the editor shows,
// what the query's field holds and how often the exit handler ran.
class EditorsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheCurrentRowAndFollowsTheQuery();
    void typingStartsEditingAndLeavingWritesOnce();
    void failureOnLeavingKeepsTheFocus_data();
    void failureOnLeavingKeepsTheFocus();
    void lockedEditorRefusesTyping();
    void radioGroupWritesTheValueOfItsButton();
    void dateTimeEditWritesAndEmpties();
    void typingIntoAnEmptyQueryInserts();
    void realMessageBoxWhileLeavingMovesTheFocusOnce_data();
    void realMessageBoxWhileLeavingMovesTheFocusOnce();
    void pendingChangesAreWrittenWithoutLeaving();
    void pendingExitRunsOnceBeforeASave_data();
    void pendingExitRunsOnceBeforeASave();
    void exitThatOpensTheNextFieldReceivesTheMove_data();
    void exitThatOpensTheNextFieldReceivesTheMove();
    void whatTheColumnCannotHoldIsUndoneWithAMessage_data();
    void whatTheColumnCannotHoldIsUndoneWithAMessage();

private:
    ExitProbe *probe(DataEditor *editor, const QString &field);
    void focus(QWidget *w);
    void leaveWithTab();
    void clickRadio(QRadioButton *button);

    // One folder for the whole run; init replaces the file inside it before each test.
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    // Declared before the query, which is given a raw pointer to it and so must be destroyed
    // first.
    std::unique_ptr<db::UpdateSql> update;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<PessoaForm> form;
    // Held by pointer so that the addresses given out by probe() stay valid when the vector grows.
    std::vector<std::unique_ptr<ExitProbe>> probes;
};

// These settings are global to the process. Texts in the tests such as "61,5" and "70,00" count on
// the decimal comma.
void EditorsTest::initTestCase()
{
    db::FormatSettings::global().decimalSeparator = QLatin1Char(',');
    db::FormatSettings::global().thousandSeparator = QLatin1Char('.');
}

void EditorsTest::init()
{
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pessoa.db"));
    // A table left by the previous test would make the CREATE TABLE below fail. Before the first
    // test there is no file, so the result is not checked.
    QFile::remove(path);
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    // The rows cover the cases the editors must show: row 1 has every column filled, row 2 has no
    // weight, date or note, and row 3 has no type. Tests address them by position, so a new row or
    // another order changes their expected values.
    const char *ddl =
        "CREATE TABLE kelvo_fro__pessoa (CODIGO NUMBER PRIMARY KEY, NOME VARCHAR2(10), PESO NUMBER,"
        " TIPO VARCHAR2(1), NASCIMENTO DATE, OBS CLOB);"
        "INSERT INTO kelvo_fro__pessoa VALUES (1, 'Ana', 61.5, 'I', 46000.5, 'linha 1');"
        "INSERT INTO kelvo_fro__pessoa VALUES (2, 'Bruno', NULL, 'E', NULL, NULL);"
        "INSERT INTO kelvo_fro__pessoa VALUES (3, 'Carla', 70, NULL, 46100, NULL);";
    QCOMPARE(sqlite3_exec(raw, ddl, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database->setParams({QStringLiteral("SERVER NAME=") + path});

    query = std::make_unique<db::Query>();
    query->setSql(QStringLiteral("SELECT p.* FROM kelvo_fro.pessoa p ORDER BY p.codigo"));
    query->setCachedUpdates(true);
    update = std::make_unique<db::UpdateSql>();
    // The row is found by the key's old value, so the statement does not depend on what the
    // editors hold in CODIGO.
    update->modifySql = {
        QStringLiteral("UPDATE kelvo_fro.pessoa SET nome = :NOME, peso = :PESO, tipo = :TIPO,"),
        QStringLiteral(" nascimento = :NASCIMENTO, obs = :OBS WHERE codigo = :OLD_CODIGO")};
    update->insertSql = {
        QStringLiteral("INSERT INTO kelvo_fro.pessoa (codigo, nome) VALUES (:CODIGO, :NOME)")};
    query->setUpdateObject(update.get());
    query->open();

    form = std::make_unique<PessoaForm>(query.get());
    form->show();
    form->activateWindow();
    // Qt gives no widget the focus in an inactive window, so each test needs the form active
    // before it starts.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

// The order matters. The form goes first because its exit handlers hold raw pointers to the probes
// and the query; the query goes before the update object it points to; the database goes last. A
// test may already have reset the query, which does no harm here.
void EditorsTest::cleanup()
{
    form.reset();
    probes.clear();
    query.reset();
    update.reset();
    database.reset();
    // The application object outlives the single test, so a hook left in place would reach the
    // next one.
    Application::instance().clearExceptionHook();
}

// Replaces the editor's exit handler with one that counts its runs and reads the field. The field
// is looked up at each run, so the value seen is that of the row current at that moment. The
// returned probe lives until cleanup.
ExitProbe *EditorsTest::probe(DataEditor *editor, const QString &field)
{
    probes.push_back(std::make_unique<ExitProbe>());
    ExitProbe *p = probes.back().get();
    db::Query *q = query.get();
    editor->setExitHandler([p, q, field] {
        ++p->runs;
        p->seen = q->fieldByName(field).asString();
    });
    return p;
}

// Uses the Tab reason so that the editor is entered as from the keyboard; a line edit then selects
// its whole text, and the next key typed replaces it.
void EditorsTest::focus(QWidget *w)
{
    w->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w->hasFocus());
}

// Sends the key to whatever widget has the focus, so an editor must have been focused before the
// call.
void EditorsTest::leaveWithTab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

void EditorsTest::clickRadio(QRadioButton *button)
{
    // On its indicator: a radio button takes clicks only there and on its caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Goes through the rows without typing, then changes the formats, the field, the open state and at
// last the life of the query, checking after each that the editors follow without being told.
void EditorsTest::showsTheCurrentRowAndFollowsTheQuery()
{
    PessoaForm &f = *form;
    QCOMPARE(f.lblCodigo->text(), QStringLiteral("1"));
    QCOMPARE(f.edtNome->text(), QStringLiteral("Ana"));
    // The column's limit counts characters, which the line edit's own would not: it is the data
    // editor's (whatTheColumnCannotHoldIsUndoneWithAMessage).
    QCOMPARE(f.edtNome->maxLength(), 32767);
    // The 10 comes from the declared type VARCHAR2(10) of the column.
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).size(), 10);
    QCOMPARE(f.edtPeso->text(), QStringLiteral("61,5"));
    QCOMPARE(f.edtPeso->maxLength(), 32767);
    QCOMPARE(f.rgTipo->itemIndex(), 0);
    QCOMPARE(f.edtNascimento->dateTime(), db::fromDayCount(46000.5));
    QCOMPARE(f.edtNascimento->text(),
             db::fromDayCount(46000.5).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    QCOMPARE(f.memoObs->toPlainText(), QStringLiteral("linha 1"));

    query->next();
    QCOMPARE(f.lblCodigo->text(), QStringLiteral("2"));
    QCOMPARE(f.edtNome->text(), QStringLiteral("Bruno"));
    QCOMPARE(f.edtPeso->text(), QString());
    QCOMPARE(f.rgTipo->itemIndex(), 1);
    QVERIFY(f.edtNascimento->isNull());
    QCOMPARE(f.edtNascimento->text(), QString());
    QCOMPARE(f.memoObs->toPlainText(), QString());

    query->last();
    // Row 3 has a null TIPO, so the button selected for row 2 must be released as well.
    QCOMPARE(f.rgTipo->itemIndex(), -1);
    QCOMPARE(f.edtPeso->text(), QStringLiteral("70"));

    // The display format shows while the editor is not focused; the plain value while it is.
    query->fieldByName(QStringLiteral("PESO")).setDisplayFormat(QStringLiteral("#,##0.00"));
    query->fieldByName(QStringLiteral("CODIGO")).setDisplayFormat(QStringLiteral("0000"));
    // The pattern is written with a comma for thousands and a point for decimals, but the text
    // takes the global separators: 70 becomes "70,00". The four zeros of the other pattern pad 3
    // to "0003".
    QCOMPARE(f.edtPeso->text(), QStringLiteral("70,00"));
    QCOMPARE(f.lblCodigo->text(), QStringLiteral("0003"));
    focus(f.edtPeso);
    QCOMPARE(f.edtPeso->text(), QStringLiteral("70"));
    focus(f.edtOutro);
    QCOMPARE(f.edtPeso->text(), QStringLiteral("70,00"));

    // Another field's change shows at once.
    query->edit();
    // Set on the field itself, not typed, so the editor has to learn of it from the query.
    query->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Carolina"));
    QCOMPARE(f.edtNome->text(), QStringLiteral("Carolina"));
    query->cancel();
    QCOMPARE(f.edtNome->text(), QStringLiteral("Carla"));

    // A closed query empties the editors, and the form stays bound: opening it again shows the
    // first row with no new setDataSource.
    query->close();
    QCOMPARE(f.edtNome->text(), QString());
    QCOMPARE(f.lblCodigo->text(), QString());
    QCOMPARE(f.rgTipo->itemIndex(), -1);
    query->open();
    QCOMPARE(f.edtNome->text(), QStringLiteral("Ana"));

    // A query that goes away leaves the editors empty, not dangling.
    query.reset();
    QCOMPARE(f.edtNome->text(), QString());
    QVERIFY(!f.edtNome->field());
}

// Typed text has two stages: the first key puts the query in Edit, but the text waits in the
// editor until the focus leaves. Leaving writes the field first and runs the exit handler
// afterwards, once.
void EditorsTest::typingStartsEditingAndLeavingWritesOnce()
{
    PessoaForm &f = *form;
    ExitProbe *nome = probe(f.edtNome, QStringLiteral("NOME"));
    ExitProbe *peso = probe(f.edtPeso, QStringLiteral("PESO"));
    focus(f.edtNome);
    // Entering with Tab selected "Ana"; End drops the selection, so the next keys add to the name
    // instead of replacing it.
    QTest::keyClick(f.edtNome, Qt::Key_End);
    QTest::keyClicks(f.edtNome, QStringLiteral(" Maria"));
    QCOMPARE(query->state(), db::Query::State::Edit);
    QVERIFY(f.edtNome->hasPendingChange());
    // The field still has the old value while the editor shows "Ana Maria": the change is only
    // pending.
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ana"));
    QCOMPARE(nome->runs, 0);

    leaveWithTab();
    QCOMPARE(QApplication::focusWidget(), f.edtPeso);
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ana Maria"));
    QCOMPARE(nome->runs, 1);
    QCOMPARE(nome->seen, QStringLiteral("Ana Maria")); // written before the handler ran

    // Leaving without a change still runs the exit handler, and changes nothing else.
    leaveWithTab();
    QCOMPARE(peso->runs, 1);
    QCOMPARE(nome->runs, 1);
    QCOMPARE(query->fieldByName(QStringLiteral("PESO")).asFloat(), 61.5);

    // The three calls go in this order: post ends the row's editing, applyUpdates sends the cached
    // change and commitUpdates closes the round.
    query->post();
    query->applyUpdates();
    query->commitUpdates();
    // Read through the database and not the query, whose own rows would show the new name even if
    // nothing had been stored.
    const db::ResultSet stored =
        database->execute(QStringLiteral("SELECT nome FROM kelvo_fro.pessoa WHERE codigo = 1"));
    QCOMPARE(stored.rows.at(0).at(0).toString(), QStringLiteral("Ana Maria"));
}

void EditorsTest::failureOnLeavingKeepsTheFocus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("abortInHandler");
    QTest::addColumn<QStringList>("boxes");
    // With the comma as decimal separator, "12,3,4" has two of them and cannot be converted.
    QTest::newRow("bad number") << "12,3,4" << false
                                << QStringList{QStringLiteral("'12,3,4' não é um valor numérico válido.")};
    // "80" converts well, so the editor gets as far as the handler. Its Abort stops the move but
    // must bring up no box, hence the empty list.
    QTest::newRow("exit handler aborts silently") << "80" << true << QStringList{};
}

// Leaving can fail at two points. A conversion error comes before the exit handler, which then
// does not run; an Abort comes from inside it, after one run. Either way the focus and the typed
// text stay, so that the user can correct it.
void EditorsTest::failureOnLeavingKeepsTheFocus()
{
    QFETCH(QString, typed);
    QFETCH(bool, abortInHandler);
    QFETCH(QStringList, boxes);
    PessoaForm &f = *form;
    // Collects the messages for the checks below, so the test needs nobody to close a box.
    MessageResponder responder;
    int runs = 0;
    f.edtPeso->setExitHandler([&] {
        ++runs;
        // Refuses only the first time, so that the second attempt at the end of the test can
        // succeed.
        if (abortInHandler && runs == 1) throw db::Abort();
    });
    focus(f.edtPeso);
    f.edtPeso->selectAll();
    QTest::keyClicks(f.edtPeso, typed);
    leaveWithTab();
    QCOMPARE(responder.texts(), boxes);
    for (const RecordedMessage &m : responder.messages())
        QCOMPARE(m.icon, MessageIcon::Error);
    QCOMPARE(QApplication::focusWidget(), f.edtPeso);
    QCOMPARE(runs, abortInHandler ? 1 : 0);
    QCOMPARE(f.edtPeso->text(), typed);

    // Corrected, the editor can be left; its exit handler runs once more.
    f.edtPeso->selectAll();
    QTest::keyClicks(f.edtPeso, QStringLiteral("80,25"));
    leaveWithTab();
    QVERIFY(QApplication::focusWidget() != f.edtPeso);
    QCOMPARE(query->fieldByName(QStringLiteral("PESO")).asFloat(), 80.25);
    // With the abort, one refused run and one good run make 2. With the bad number the handler was
    // not reached the first time, so only the good run counts.
    QCOMPARE(runs, abortInHandler ? 2 : 1);
    // The same list as before: the second, successful leaving added no message.
    QCOMPARE(responder.texts(), boxes);
}

// Typing can be refused for four reasons: the editor is locked, its field is read-only, the query
// is closed, or the radio group is locked. In none of them may a key or a click put the query in
// Edit.
void EditorsTest::lockedEditorRefusesTyping()
{
    PessoaForm &f = *form;
    // The application's palette for this kind of widget is the reference: locked, the background
    // takes its Button colour; unlocked, its Base colour again.
    const QPalette standard = QApplication::palette(f.edtNome);
    f.edtNome->setReadOnlyLook(true);
    QCOMPARE(f.edtNome->palette().color(QPalette::Base), standard.color(QPalette::Button));
    focus(f.edtNome);
    QTest::keyClicks(f.edtNome, QStringLiteral("zz"));
    QCOMPARE(f.edtNome->text(), QStringLiteral("Ana"));
    QCOMPARE(query->state(), db::Query::State::Browse);

    // Unlocked while it has the focus: typing must work at once, without leaving the editor and
    // coming back.
    f.edtNome->setReadOnlyLook(false);
    QCOMPARE(f.edtNome->palette().color(QPalette::Base), standard.color(QPalette::Base));
    QTest::keyClicks(f.edtNome, QStringLiteral("zz"));
    QCOMPARE(query->state(), db::Query::State::Edit);
    query->cancel();
    QCOMPARE(f.edtNome->text(), QStringLiteral("Ana"));

    // A read-only field and a closed query refuse typing the same way.
    query->fieldByName(QStringLiteral("NOME")).setReadOnly(true);
    QTest::keyClicks(f.edtNome, QStringLiteral("zz"));
    QCOMPARE(f.edtNome->text(), QStringLiteral("Ana"));
    QCOMPARE(query->state(), db::Query::State::Browse);
    query->close();
    QTest::keyClicks(f.edtNome, QStringLiteral("zz"));
    QCOMPARE(f.edtNome->text(), QString());

    // A locked radio group ignores clicks.
    query->open();
    f.rgTipo->setReadOnlyLook(true);
    clickRadio(f.rgTipo->button(1));
    QCOMPARE(f.rgTipo->itemIndex(), 0);
    QCOMPARE(query->state(), db::Query::State::Browse);
}

// Unlike typed text, a choice in the group is written at once: the field changes on the click,
// while the exit handler still waits until the focus leaves the group as a whole.
void EditorsTest::radioGroupWritesTheValueOfItsButton()
{
    PessoaForm &f = *form;
    // The focus goes to a button, not to the group, so the editor must be found from the button.
    QCOMPARE(DataEditor::of(f.rgTipo->button(1)), f.rgTipo);
    QCOMPARE(f.rgTipo->values(), (QStringList{"I", "E"}));
    ExitProbe *tipo = probe(f.rgTipo, QStringLiteral("TIPO"));
    clickRadio(f.rgTipo->button(1));
    QCOMPARE(query->state(), db::Query::State::Edit);
    QCOMPARE(query->fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("E"));
    QCOMPARE(QApplication::focusWidget(), f.rgTipo->button(1));

    // Moving among the group's own buttons is not leaving it.
    QTest::keyClick(f.rgTipo->button(1), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), f.rgTipo->button(0));
    QCOMPARE(query->fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("I"));
    QCOMPARE(tipo->runs, 0);
    focus(f.edtOutro);
    QCOMPARE(tipo->runs, 1);
    QCOMPARE(tipo->seen, QStringLiteral("I"));

    query->post();
    // Row 3 has no type, so the click below starts from a group with nothing selected.
    query->last();
    QCOMPARE(f.rgTipo->itemIndex(), -1);
    clickRadio(f.rgTipo->button(1));
    QCOMPARE(query->fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("E"));
    query->cancel();
    // The null is back after the cancel, so the group must be able to go from one selected button
    // to none.
    QCOMPARE(f.rgTipo->itemIndex(), -1);
}

// The steps build on each other: each one starts with the value the step before it left in the
// editor, and the last needs the box emptied by the third. Changing their order changes what is
// expected.
void EditorsTest::dateTimeEditWritesAndEmpties()
{
    PessoaForm &f = *form;
    // Fixes today's date for the last step. In the empty box the date starts at 01/03/2025 00:00;
    // "05" sets the day and "02" the month, which gives 05/02/2025 at midnight.
    db::ServerClock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(15, 20)));
    const QDateTime typed(QDate(2024, 2, 10), QTime(8, 30, 15));
    struct Step
    {
        const char *what;
        bool clearFirst;
        QString keys;
        QDateTime expected; // invalid: null
    };
    // The first string splits as 10, 02, 2024, 08, 30, 15: the editor moves to the next section
    // when one is full. The second gives the same with separators, one day later, so that a step
    // that wrote nothing would be noticed.
    const QList<Step> steps = {
        {"digits, section by section", false, QStringLiteral("10022024083015"), typed},
        {"with the separators the editor skips", false, QStringLiteral("11/02/2024 08:30:15"),
         typed.addDays(1)},
        {"emptied", true, QString(), QDateTime()},
        {"typed into the empty box: today at midnight, then the sections", false, QStringLiteral("0502"),
         QDateTime(QDate(2025, 2, 5), QTime(0, 0))},
    };
    for (const Step &step : steps) {
        focus(f.edtNascimento);
        if (step.clearFirst) {
            f.edtNascimento->selectAll();
            QTest::keyClick(f.edtNascimento, Qt::Key_Backspace);
        }
        QTest::keyClicks(f.edtNascimento, step.keys);
        QCOMPARE(query->state(), db::Query::State::Edit);
        leaveWithTab();
        const db::Field &nascimento = query->fieldByName(QStringLiteral("NASCIMENTO"));
        // For the emptied box both sides are invalid dates, which compare as equal. The step's
        // text tells which one failed.
        QVERIFY2(nascimento.asDateTime() == step.expected, step.what);
        QCOMPARE(f.edtNascimento->isNull(), !step.expected.isValid());
        QCOMPARE(f.edtNascimento->text().isEmpty(), !step.expected.isValid());
    }
    // The clock is shared by the process; without this, later tests would still get 1 March 2025.
    db::ServerClock::setFixed(QDateTime());
}

void EditorsTest::realMessageBoxWhileLeavingMovesTheFocusOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fails");
    // The name is valid, so the box comes from the exit handler. In the other row "x" is typed as
    // a weight, so the box comes from the failed conversion and the handler is not reached.
    QTest::newRow("exit handler warns") << "Ana Maria" << false;
    QTest::newRow("writing fails") << "x" << true;
}

// A real modal box (its own event loop) takes the focus away and gives it back while an editor is
// being left: the next editor must neither run its exit handler for that nor lose its own.
void EditorsTest::realMessageBoxWhileLeavingMovesTheFocusOnce()
{
    QFETCH(QString, typed);
    QFETCH(bool, fails);
    PessoaForm &f = *form;
    QStringList shown;
    QTimer closer;
    // The key press that leaves the editor does not return while the box is open. The timer keeps
    // firing inside the box's own event loop and closes it from there; when no box is open the
    // cast gives null and nothing happens.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->buttons().first()->click();
            // What a window manager does as the box goes: the form is active again, and its focus
            // widget gets the focus, while the box's event loop is still unwinding.
            form->activateWindow();
            // Delivers the activation now, inside the box's loop, which is the moment at which a
            // focus change could be taken for the user leaving an editor.
            QApplication::processEvents();
        }
    });
    closer.start(20);
    // A name-like editor that checks a number, so that the same editor can fail or warn.
    DBEdit *first = fails ? f.edtPeso : f.edtNome;
    QWidget *second = fails ? static_cast<QWidget *>(f.rgTipo->button(0)) : f.edtPeso;
    int firstExits = 0;
    first->setExitHandler([&] {
        ++firstExits;
        ui::warning(QStringLiteral("ATENÇÃO! Confira o nome."));
    });
    // Watches the editor that Tab reaches next: the radio group after PESO, PESO after NOME.
    ExitProbe *secondExits = probe(fails ? static_cast<DataEditor *>(f.rgTipo) : f.edtPeso,
                                   fails ? QStringLiteral("TIPO") : QStringLiteral("PESO"));
    focus(first);
    first->selectAll();
    QTest::keyClicks(first, typed);
    leaveWithTab();
    // Exactly one box: a second one would mean that the focus changes caused by the first had run
    // a handler or a conversion again.
    QTRY_COMPARE(shown.size(), 1);
    // The offscreen platform has no window manager to hand the activation back to the form.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    if (fails) {
        QCOMPARE(shown.first(), QStringLiteral("'x' não é um valor numérico válido."));
        // The conversion failed before the handler's turn, so the focus stays in the first editor
        // and the second was not left either.
        QCOMPARE(firstExits, 0);
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(secondExits->runs, 0);
        return;
    }
    QCOMPARE(shown.first(), QStringLiteral("ATENÇÃO! Confira o nome."));
    QCOMPARE(firstExits, 1);
    QTRY_COMPARE(QApplication::focusWidget(), second);
    // The box took the focus from the second editor, but the user has not left it, so its handler
    // must not have run.
    QCOMPARE(secondExits->runs, 0);
    // A real Tab now runs the second handler once, which shows that it was only spared before and
    // not lost.
    leaveWithTab();
    QCOMPARE(secondExits->runs, 1);
    QCOMPARE(firstExits, 1);
}

// A condition that is false for every row leaves the columns but no current row. The first key
// must then start an insert, where on an existing row it would start an edit.
void EditorsTest::typingIntoAnEmptyQueryInserts()
{
    query->close();
    query->setSql(QStringLiteral("SELECT p.* FROM kelvo_fro.pessoa p WHERE 1 = 0"));
    query->open();
    PessoaForm &f = *form;
    focus(f.edtNome);
    QTest::keyClicks(f.edtNome, QStringLiteral("Davi"));
    QCOMPARE(query->state(), db::Query::State::Insert);
    QCOMPARE(f.edtNome->text(), QStringLiteral("Davi"));
    leaveWithTab();
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Davi"));
}

// Covers the ways a pending text is written while the focus stays where it is:
// commitPendingEditors for the whole form, commitPending for one editor, and post itself. The
// first writes without counting as leaving.
void EditorsTest::pendingChangesAreWrittenWithoutLeaving()
{
    PessoaForm &f = *form;
    ExitProbe *nome = probe(f.edtNome, QStringLiteral("NOME"));
    focus(f.edtNome);
    f.edtNome->selectAll();
    QTest::keyClicks(f.edtNome, QStringLiteral("Beatriz"));
    f.memoObs->setFocus();
    // The memo's cursor starts before its text, so the key goes in front: "xlinha 1".
    QTest::keyClicks(f.memoObs, QStringLiteral("x"));
    QVERIFY(f.memoObs->hasPendingChange());
    // Moving the focus to the memo left the name editor, which is its one run; the count must
    // still be 1 after the commit below.
    QCOMPARE(nome->runs, 1);

    // What the templates do before saving: write what is typed, without running the exit handler.
    commitPendingEditors(form.get());
    QVERIFY(!f.memoObs->hasPendingChange());
    QCOMPARE(query->fieldByName(QStringLiteral("OBS")).asString(), QStringLiteral("xlinha 1"));
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Beatriz"));
    QCOMPARE(nome->runs, 1);

    // A bad number is thrown to the caller, which stops its save.
    f.edtPeso->setFocus();
    f.edtPeso->selectAll();
    QTest::keyClicks(f.edtPeso, QStringLiteral("abc"));
    bool thrown = false;
    try {
        // Called directly, the editor throws the conversion error to its caller and shows no box.
        f.edtPeso->commitPending();
    } catch (const db::Error &e) {
        thrown = e.kind() == db::Error::Kind::Conversion;
    }
    QVERIFY(thrown);

    // A post made while the focus stays in an editor takes what is typed there, or fails with it.
    try {
        query->post();
        // Reached only if the post succeeds. QFAIL records the failure and returns from the test;
        // the catch below is for the expected error.
        QFAIL("the bad number was posted");
    } catch (const db::Error &) {
    }
    // The failed post left the row in Edit, so the number can be corrected and posted again.
    QCOMPARE(query->state(), db::Query::State::Edit);
    f.edtPeso->selectAll();
    QTest::keyClicks(f.edtPeso, QStringLiteral("72"));
    query->post();
    QCOMPARE(query->state(), db::Query::State::Browse);
    QCOMPARE(query->fieldByName(QStringLiteral("PESO")).asFloat(), 72.0);
}

void EditorsTest::pendingExitRunsOnceBeforeASave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("handlerThrows");
    QTest::addColumn<QString>("error"); // what reaches the caller; empty: nothing
    QTest::newRow("written, then the handler") << "80" << false << "";
    QTest::newRow("bad number stops before the handler")
        << "8,0,1" << false << "'8,0,1' não é um valor numérico válido.";
    QTest::newRow("handler refuses") << "80" << true << "ATENÇÃO! Peso acima do limite.";
}

// What the detail template does before saving: the focused field finishes, its exit handler runs once,
// and a failure reaches the save, which stops. No box is shown here: that is the caller's wrapper's.
void EditorsTest::pendingExitRunsOnceBeforeASave()
{
    QFETCH(QString, typed);
    QFETCH(bool, handlerThrows);
    QFETCH(QString, error);
    PessoaForm &f = *form;
    MessageResponder responder;
    int runs = 0;
    // Captures the flag by reference, so the test can turn the refusal off later without setting
    // another handler.
    f.edtPeso->setExitHandler([&] {
        ++runs;
        if (handlerThrows) throw db::Error(QStringLiteral("ATENÇÃO! Peso acima do limite."));
    });
    focus(f.edtPeso);
    f.edtPeso->selectAll();
    QTest::keyClicks(f.edtPeso, typed);
    QString caught;
    try {
        // Does the work of leaving without moving the focus: writes the pending text, then runs
        // the handler. Errors come out to the caller here.
        runPendingExit(form.get());
    } catch (const db::Error &e) {
        caught = e.message();
    }
    QCOMPARE(caught, error);
    QVERIFY(responder.messages().isEmpty());
    // A conversion message begins with the quoted text, as in "'8,0,1' não é...", and the
    // handler's refusal does not. That first character tells whether the handler was reached.
    QCOMPARE(runs, error.startsWith(QLatin1Char('\'')) ? 0 : 1);
    QCOMPARE(QApplication::focusWidget(), f.edtPeso);
    QVERIFY(f.edtPeso->exitHandler());
    // When the handler refuses, 80 has already been written to the field; the refusal does not
    // take it back. With the bad number nothing was written and the text stays in the editor.
    if (error.isEmpty() || handlerThrows)
        QCOMPARE(query->fieldByName(QStringLiteral("PESO")).asFloat(), 80.0);
    else
        QCOMPARE(f.edtPeso->text(), typed);

    // The handler is back: leaving runs it as before.
    f.edtPeso->selectAll();
    QTest::keyClicks(f.edtPeso, QStringLiteral("75"));
    handlerThrows = false;
    leaveWithTab();
    // One more run than before: 0 and 1 make 1 after the bad number, 1 and 1 make 2 in the other
    // cases.
    QCOMPARE(runs, error.startsWith(QLatin1Char('\'')) ? 1 : 2);
    QCOMPARE(query->fieldByName(QStringLiteral("PESO")).asFloat(), 75.0);
}

// A field's exit check that opens the field after it (as the order's equipment opens its meter
// reading): Tab and Enter, chosen before the check ran, go to the opened field; a move the program
// makes elsewhere stays where it went.
void EditorsTest::exitThatOpensTheNextFieldReceivesTheMove_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Tab") << "tab"
                         << "edtPeso";
    QTest::newRow("Enter as next control") << "enter"
                                           << "edtPeso";
    QTest::newRow("the program's own move") << "program"
                                            << "edtOutro";
}

// The weight editor is hidden when the key arrives, so the next widget in tab order is the radio
// group. The name's exit handler then shows it, and the focus must end there and not in the group.
void EditorsTest::exitThatOpensTheNextFieldReceivesTheMove()
{
    QFETCH(QString, move);
    QFETCH(QString, focused);
    PessoaForm &f = *form;
    f.edtPeso->hide();
    ExitProbe *peso = probe(f.edtPeso, QStringLiteral("PESO"));
    f.edtNome->setExitHandler([&f] { f.edtPeso->show(); });
    focus(f.edtNome);
    if (move == QLatin1String("tab"))
        QTest::keyClick(f.edtNome, Qt::Key_Tab);
    else if (move == QLatin1String("enter"))
        focusNextControl(&f);
    else
        f.edtOutro->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    // In the program's own move the opened field was not entered, so there is nothing to type
    // into.
    if (focused != QLatin1String("edtPeso")) return;
    // Entered as by the user: typed there and left, its own check runs.
    QTest::keyClicks(f.edtPeso, QStringLiteral("72"));
    leaveWithTab();
    QCOMPARE(peso->runs, 1);
    // "72" alone, not joined to the "61,5" that was there, shows that the opened field was entered
    // with its text selected, as Tab does.
    QCOMPARE(query->fieldByName(QStringLiteral("PESO")).asString(), QStringLiteral("72"));
}

// NOME holds 10 characters, PESO a number without declared digits (what a double keeps, 15), OBS
// any text with line breaks. A key or a paste the column cannot hold is undone whole, with the
// message naming the field and the limit; a character outside the basic plane counts once.
void EditorsTest::whatTheColumnCannotHoldIsUndoneWithAMessage_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("antes");  // typed first, as keys
    QTest::addColumn<QString>("colado"); // then pasted
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("gravado");
    // One character, but four bytes in UTF-8 and two units in a QString, so a limit counted in
    // either of those would give another result.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The %1 is the length the text would have had, not the limit: 5 typed and 6 pasted give 11.
    const QString longo = QStringLiteral("O campo \"NOME\" aceita no máximo 10 caracteres e o texto digitado "
                                         "ou colado tem %1: nada foi alterado.");
    QTest::newRow("at the limit") << "edtNome"
                                  << "abcde"
                                  << "fghij" << QString() << "abcdefghij";
    // The paste is refused as a whole: the field keeps "abcde" and does not take the five
    // characters that would still fit.
    QTest::newRow("a paste over") << "edtNome"
                                  << "abcde"
                                  << "fghijk" << longo.arg(11) << "abcde";
    // 9 letters and the emoji make 10 characters, within the limit, although the string is 11
    // units long.
    QTest::newRow("4-byte character as the tenth")
        << "edtNome"
        << "abcdefghi" << emoji << QString() << QStringLiteral("abcdefghi") + emoji;
    QTest::newRow("4-byte character as the eleventh")
        << "edtNome"
        << "abcdefghij" << emoji << longo.arg(11) << "abcdefghij";
    // The "c" before the NUL is undone too, since the paste counts as one change.
    QTest::newRow("a NUL") << "edtNome"
                           << "ab" << QStringLiteral("c") + QChar(0)
                           << QStringLiteral(
                                  "O campo \"NOME\" não aceita o caractere nulo (NUL) e nada foi alterado.")
                           << "ab";
    QTest::newRow("a line break in one line")
        << "edtNome"
        << "ab"
        << "c\nd" << QStringLiteral("O campo \"NOME\" não aceita quebras de linha e nada foi alterado.")
        << "ab";
    // The memo takes the line break and the tab that follow here, and still refuses the control
    // character of the next case.
    QTest::newRow("a line break in a memo") << "memoObs"
                                            << "ab"
                                            << "c\nd\te" << QString() << "abc\nd\te";
    QTest::newRow("a control character in a memo")
        << "memoObs"
        << "ab" << QStringLiteral("c") + QChar(0x1b)
        << QStringLiteral("O campo \"OBS\" não aceita o caractere de controle U+001B e nada foi alterado.")
        << "ab";
    // The fifteen digits typed first are accepted; the pasted "6" would be the sixteenth.
    QTest::newRow("sixteen digits")
        << "edtPeso"
        << "123456789012345"
        << "6" << QStringLiteral("O campo \"PESO\" aceita números de até 15 dígitos e nada foi alterado.")
        << "123456789012345";
}

// Types the first part key by key, pastes the second in one go, and compares the message, the text
// left in the editor and, after leaving, the field. The last two must be the same, so a refused
// change leaves no trace.
void EditorsTest::whatTheColumnCannotHoldIsUndoneWithAMessage()
{
    QFETCH(QString, editor);
    QFETCH(QString, antes);
    QFETCH(QString, colado);
    QFETCH(QString, mensagem);
    QFETCH(QString, gravado);
    auto *campo = form->findChild<QWidget *>(editor);
    ui::MessageResponder responder;
    focus(campo);
    // Clears with keys because they work alike in a line edit and in the memo, which share no
    // method for it.
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Delete);
    QTest::keyClicks(campo, antes);
    QGuiApplication::clipboard()->setText(colado);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(responder.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
    // The two kinds of widget keep their text under different Qt properties, "text" and
    // "plainText".
    QCOMPARE(campo->property(qobject_cast<QLineEdit *>(campo) ? "text" : "plainText").toString(), gravado);
    // Leaving writes the pending text, so the field can be compared below.
    focus(form->edtOutro);
    QCOMPARE(query
                 ->fieldByName(editor == QLatin1String("edtNome")   ? QStringLiteral("NOME")
                               : editor == QLatin1String("edtPeso") ? QStringLiteral("PESO")
                                                                    : QStringLiteral("OBS"))
                 .asString(),
             gravado);
}

QTEST_MAIN(EditorsTest)
#include "test_ui_core_editors.moc"
