// The detail form template, driven through a derived editor on a fresh suite database: rights and
// the view-only state, saving and deleting inside a transaction, the close question, keys, texts.

#include "detailgrid_subject.h"

#include "full_disk.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/Messages.h"
#include "suite_database.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Maintenance types 1 Preventiva, 2 Corretiva (held by an order, so it cannot be deleted),
// 3 Preditiva; the user DEMO with the rights each test gives.
struct Suite
{
    // Type 2 and company 1 go in before order 10, which refers to both. The members are
    // initialised in the order of their declaration, so suite exists when database takes its
    // address.
    Suite()
        : suite("INSERT INTO kelvo_fro__tipo_manutencao VALUES (1, 'Preventiva'), (2, 'Corretiva'), (3, "
                "'Preditiva');"
                "INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes');"
                "INSERT INTO kelvo_fro__ordem_servico (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, "
                "CODIGO_TIPO_MANUTENCAO)"
                " VALUES (10, 1, 2);"
                "INSERT INTO kelvo__direito_usuario VALUES ('DEMO', 0, 0, 0);"),
          database(&suite.database())
    {
        // Without this second connection stored() could not tell committed data from pending data,
        // so a failure ends the whole run.
        if (sqlite3_open(suite.path().toUtf8().constData(), &raw) != SQLITE_OK)
            qFatal("cannot open the test database");

        query = std::make_unique<db::Query>();
        query->setObjectName(QStringLiteral("MainTable"));
        // The two marker lines are part of what is tested: a click on a grid title puts its own
        // ORDER BY in place of the line after the second marker, as cliqueTituloSortsOnTheServer()
        // checks.
        query->setSql(QStringList{
            QStringLiteral("SELECT t.CODIGO_TIPO_MANUTENCAO, t.DESCRICAO"),
            QStringLiteral("  FROM kelvo_fro.tipo_manutencao t"), QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral(" ORDER BY t.codigo_tipo_manutencao")});
        // Posted changes wait in the query until they are applied through the statements of
        // update. This is why the tests look at updatesPending() as well as at the stored rows.
        query->setCachedUpdates(true);
        update.insertSql = {
            QStringLiteral("INSERT INTO kelvo_fro.tipo_manutencao (CODIGO_TIPO_MANUTENCAO, DESCRICAO)"),
            QStringLiteral(" VALUES (:CODIGO_TIPO_MANUTENCAO, :DESCRICAO)")};
        // The key can be edited too, so the row is found by the key it was read with. When the
        // user changes code 1 to 4, SET writes 4 while WHERE still looks for 1; with the new value
        // in both places no row would match.
        update.modifySql = {
            QStringLiteral("UPDATE kelvo_fro.tipo_manutencao"),
            QStringLiteral("   SET CODIGO_TIPO_MANUTENCAO = :CODIGO_TIPO_MANUTENCAO, DESCRICAO = :DESCRICAO"),
            QStringLiteral(" WHERE CODIGO_TIPO_MANUTENCAO = :OLD_CODIGO_TIPO_MANUTENCAO")};
        update.deleteSql = {QStringLiteral("DELETE FROM kelvo_fro.tipo_manutencao"),
                            QStringLiteral(" WHERE CODIGO_TIPO_MANUTENCAO = :OLD_CODIGO_TIPO_MANUTENCAO")};
        query->setUpdateObject(&update);
        query->open();
    }

    // The query goes first, while its update object and the database are still there. The raw
    // connection is a plain SQLite handle that nothing else closes.
    ~Suite()
    {
        query.reset();
        sqlite3_close(raw);
    }

    void exec(const char *sql) { suite.exec(sql); }

    // Takes 1 to withdraw the right to update and 0 to give it back. The statement has no WHERE,
    // so it reaches every row of the table. Tests call it before they open the editor.
    void setRights(int noUpdate)
    {
        // The joined byte array is a temporary that lives until the end of the full statement, so
        // the pointer stays valid while exec() runs.
        exec(QByteArray("UPDATE kelvo__direito_usuario SET NO_UPDATE = " + QByteArray::number(noUpdate))
                 .constData());
    }

    // What the database holds for a code, read on a connection of its own (so only what was
    // committed); "<none>" when there is no such row.
    QString stored(int code) const
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(
            raw, "SELECT DESCRICAO FROM kelvo_fro__tipo_manutencao WHERE CODIGO_TIPO_MANUTENCAO = ?", -1,
            &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, code);
        QString result = QStringLiteral("<none>");
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return result;
    }

    // The counterpart of stored(): it reads the query's current record, including what the user
    // has typed but nobody has committed. Comparing the two shows on which side of a save or a
    // rollback a value is.
    QString current(const char *field) const { return query->fieldByName(QLatin1String(field)).asString(); }

    testsupport::SuiteDatabase suite;
    db::Database *database; // the suite's shared database
    sqlite3 *raw = nullptr; // a connection of its own, for what was committed
    db::UpdateSql update;
    std::unique_ptr<db::Query> query;
};

// Ends the run when the name or the type does not fit, so callers can use the pointer without a
// check.
template <class T> T *child(QObject *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found) qFatal("no component %s", name);
    return found;
}

// Replaces what the user had in an edit by typing, as the user does.
void typeInto(QWidget *edit, const QString &text)
{
    edit->setFocus(Qt::MouseFocusReason);
    // The old text is removed by key events and not with setText(), which would change even a
    // read-only edit. The view-only test depends on this: its edit has to keep "Preventiva"
    // through all these keys.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

// Each test gets a new database, query and form from init(). A test positions the query, then
// opens the editor through whileModal(), which runs the user's steps inside the modal loop, and
// afterwards compares the query, the stored rows, the recorded messages and the errors. Exceptions
// from clicks and keys arrive in errors, while those from a direct call such as ExcluiRegistro()
// reach the test itself.
class DetailGridTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewOnlyForAUserWithoutUpdateRight();
    void twoViewOnlyOpeningsGiveBackTheStatesFromBefore();
    void excluiRegistro_data();
    void excluiRegistro();
    void failedDeleteRollsBackAndBringsTheRecordBack();
    void openTransactionIsFinishedWithTheDelete_data();
    void openTransactionIsFinishedWithTheDelete();
    void failedSaveKeepsTheUsersValuesInEditState();
    void failedCommitKeepsTheEditorOpenUntilTheRetryStores_data();
    void failedCommitKeepsTheEditorOpenUntilTheRetryStores();
    void closeQuestion_data();
    void closeQuestion();
    void novoSavesAndStartsAnotherRecord();
    void failingExitValidationStopsTheSave();
    void enterKey();
    void keysOfThePopupMenus_data();
    void keysOfThePopupMenus();
    void consultaRegistroWithoutSaveAndNew();
    void cliqueTituloSortsOnTheServer_data();
    void cliqueTituloSortsOnTheServer();
    void cliqueTituloOnTheSortedColumnReadsAgain();
    void languageSwitchRetranslatesTheOpenForm();

private:
    // Runs `open`, which shows the editor modally, and meanwhile `drive` on the active window.
    // Whatever drive leaves open is hidden, so that the modal call returns even when it failed.
    void whileModal(const std::function<void()> &drive, const std::function<void()> &open);
    void click(const char *name) { QTest::mouseClick(child<QToolButton>(form.get(), name), Qt::LeftButton); }

    std::unique_ptr<Suite> suite;
    std::unique_ptr<TF_DetailGridTeste> form;
    std::unique_ptr<ui::MessageResponder> responder;
    // Read when a question comes up and not when the responder is made, so a test can change it
    // between two clicks.
    int answer = ui::mrYes; // to every question
    QStringList errors;     // what reached the exception hook
};

// The hook is installed once for the whole class and keeps pointing to this object; init() empties
// the list it fills before each test.
void DetailGridTest::initTestCase()
{
    ui::Application::instance().setExceptionHook(
        [this](QObject *, const std::exception &e) { errors << ui::Application::messageOf(e); });
}

// The form is built on the suite's query, so the suite has to come first. The list of errors and
// the answer are reset here, because a test may have changed them.
void DetailGridTest::init()
{
    suite = std::make_unique<Suite>();
    form = std::make_unique<TF_DetailGridTeste>(suite->query.get());
    answer = ui::mrYes;
    errors.clear();
    // A box with only an Ok button gets mrOk, because answer holds a reply to a question and would
    // not fit it.
    responder = std::make_unique<ui::MessageResponder>(
        [this](const ui::RecordedMessage &m) { return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : answer; });
}

void DetailGridTest::cleanup()
{
    // The reverse of init(): the form lets go of the query before the suite destroys it.
    responder.reset();
    form.reset();
    suite.reset();
}

void DetailGridTest::whileModal(const std::function<void()> &drive, const std::function<void()> &open)
{
    bool driven = false;
    // The timer is set before open() is called, because open() does not return until the editor
    // closes. With a delay of 0 it fires as soon as the modal loop handles events. The lambda
    // works on locals of this function, which stay alive while open() runs.
    QTimer::singleShot(0, form.get(), [&] {
        driven = true;
        if (QTest::qWaitForWindowActive(form.get()))
            drive();
        else
            QTest::qFail("the editor did not become active", __FILE__, __LINE__);
        if (form->isVisible()) form->hide();
    });
    open();
    // Catches an open() that returned without running the event loop; otherwise none of the checks
    // in drive would have run and the test would pass.
    QVERIFY2(driven, "the editor was not shown");
}

// Opens the same form twice, first without the update right and then for a new record. The first
// part shows that nothing can be changed, the second that closing gave back every state the
// view-only opening had switched.
void DetailGridTest::viewOnlyForAUserWithoutUpdateRight()
{
    suite->setRights(1);
    suite->query->first();
    const char *lockedButtons[] = {"B_Novo", "B_Grava", "btnPesquisa"};
    const char *lockedActions[] = {"Novo1", "Grava1", "N1", "Adiciona1", "Modifica1", "Exclui1"};

    whileModal(
        [&] {
            for (const char *name : lockedButtons)
                QVERIFY2(!child<QToolButton>(form.get(), name)->isEnabled(), name);
            QVERIFY(child<QToolButton>(form.get(), "B_Sair")->isEnabled());
            for (const char *name : lockedActions)
                QVERIFY2(!child<QAction>(form.get(), name)->isEnabled(), name);
            QVERIFY(child<QAction>(form.get(), "Sair1")->isEnabled());
            QVERIFY(form->grdItens->property("readOnly").toBool());
            QVERIFY2(!form->grdDerivado->property("readOnly").toBool(),
                     "a derived grid class is not switched");
            // The edits are read-only: what is typed changes nothing, and closing asks nothing.
            auto *descricao = child<QLineEdit>(form.get(), "edtDescricao");
            QVERIFY(descricao->isReadOnly());
            typeInto(descricao, QStringLiteral("Mudou"));
            // Return leaves the edit, which is the moment an edited value would be written to the
            // field. The checks below therefore cover the record as well as the text on screen.
            QTest::keyClick(descricao, Qt::Key_Return);
            QCOMPARE(descricao->text(), QStringLiteral("Preventiva"));
            QCOMPARE(suite->current("DESCRICAO"), QStringLiteral("Preventiva"));
            click("B_Sair");
            QVERIFY(!form->isVisible());
        },
        [&] { form->AlteraRegistro(*suite->query); });
    // A failed check inside drive only leaves that lambda, and the test would go on here. Stopping
    // avoids a row of further failures from the same cause.
    if (QTest::currentTestFailed()) return;
    QVERIFY(responder->messages().isEmpty());
    QVERIFY(form->NO_Update);
    QCOMPARE(suite->query->state(), db::Query::State::Browse);
    QCOMPARE(suite->current("DESCRICAO"), QStringLiteral("Preventiva"));
    QCOMPARE(suite->stored(1), QStringLiteral("Preventiva"));
    QCOMPARE(form->shows, 1);

    // The same window for a new record: everything as it was, and the on-show behaviour runs.
    whileModal(
        [&] {
            for (const char *name : lockedButtons)
                QVERIFY2(child<QToolButton>(form.get(), name)->isEnabled(), name);
            for (const char *name : lockedActions)
                QVERIFY2(child<QAction>(form.get(), name)->isEnabled(), name);
            QVERIFY(!form->grdItens->property("readOnly").toBool());
            QVERIFY(!child<QLineEdit>(form.get(), "edtDescricao")->isReadOnly());
            QCOMPARE(form->shows, 2);
            QCOMPARE(QApplication::focusWidget(), form->edtCodigo);
            click("B_Sair");
        },
        [&] { form->NovoRegistro(*suite->query); });
    QCOMPARE(suite->query->state(), db::Query::State::Browse);
    // Leaving an untouched new record drops it, so the three rows of the suite remain.
    QCOMPARE(suite->query->rowCount(), 3);
}

// One button, one action and the derived grid start in a state that the other tests do not use.
// They must be found like that afterwards, and not simply be switched on. Two openings are needed
// because the second one would go wrong if the locked states of the first were taken for the
// original ones: B_Novo would then stay off for good.
void DetailGridTest::twoViewOnlyOpeningsGiveBackTheStatesFromBefore()
{
    suite->setRights(1);
    form->btnPesquisa->setEnabled(false);
    child<QAction>(form.get(), "Exclui1")->setEnabled(false);
    form->grdDerivado->setProperty("readOnly", true);
    for (int i = 0; i < 2; ++i)
        whileModal([&] { click("B_Sair"); }, [&] { form->AlteraRegistro(*suite->query); });
    QCOMPARE(form->shows, 2); // the second opening got its on-show handler back

    whileModal(
        [&] {
            QVERIFY(child<QToolButton>(form.get(), "B_Novo")->isEnabled());
            QVERIFY(child<QToolButton>(form.get(), "B_Grava")->isEnabled());
            QVERIFY(child<QAction>(form.get(), "Modifica1")->isEnabled());
            QVERIFY(!form->grdItens->property("readOnly").toBool());
            QVERIFY(!form->btnPesquisa->isEnabled());
            QVERIFY(!child<QAction>(form.get(), "Exclui1")->isEnabled());
            QVERIFY(form->grdDerivado->property("readOnly").toBool());
            click("B_Sair");
        },
        [&] { form->NovoRegistro(*suite->query); });
    QCOMPARE(form->shows, 3);
}

void DetailGridTest::excluiRegistro_data()
{
    // With a question, retorno goes in as 0 and must come back as the answer given. Without one,
    // retorno is itself the decision, and the answer column is not used.
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<int>("retorno");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("asked, No") << true << 0 << ui::mrNo << false;
    QTest::newRow("asked, Yes") << true << 0 << ui::mrYes << true;
    QTest::newRow("not asked, Yes given") << false << ui::mrYes << 0 << true;
    QTest::newRow("not asked, No given") << false << ui::mrNo << 0 << false;
}

void DetailGridTest::excluiRegistro()
{
    QFETCH(bool, pergunta);
    QFETCH(int, retorno);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    // The fetched local hides the member of the same name, which is the one the responder reads.
    this->answer = answer;
    suite->query->last(); // Preditiva
    QList<bool> commits;
    // The handler has to run while the transaction is still open, once for a delete that goes
    // through and not at all for a refused one. Its argument is true for a deletion.
    form->OnCommit = [&](bool deletion) {
        QVERIFY(suite->database->inTransaction());
        commits << deletion;
    };
    // The database is opened before the count is taken, so that statements run by opening it are
    // not counted against a refused delete.
    suite->database->open();
    const quint64 statementsBefore = db::statementCount();

    qint32 result = retorno;
    form->ExcluiRegistro(*suite->query, pergunta, result);

    QCOMPARE(responder->texts(),
             pergunta ? QStringList{QStringLiteral("Deseja excluir registro?")} : QStringList());
    if (pergunta) {
        QCOMPARE(responder->messages().first().buttonSet, ui::Buttons::YesNo);
        QCOMPARE(result, answer);
    }
    QVERIFY(!suite->database->inTransaction());
    // Neither outcome may leave a delete waiting in the cache, where a later save would carry it
    // out.
    QVERIFY(!suite->query->updatesPending());
    if (deleted) {
        QCOMPARE(suite->stored(3), QStringLiteral("<none>"));
        QCOMPARE(suite->query->rowCount(), 2);
        QCOMPARE(commits, QList<bool>{true});
    } else {
        QCOMPARE(db::statementCount(), statementsBefore); // not even a transaction
        QCOMPARE(suite->stored(3), QStringLiteral("Preditiva"));
        QCOMPARE(suite->query->rowCount(), 3);
        QVERIFY(commits.isEmpty());
    }
}

// Order 10 refers to type 2, so the database refuses the delete after the user has already said
// Yes. The error goes on to the caller, retorno keeps the answer, and the record is back in the
// query and is again the current one.
void DetailGridTest::failedDeleteRollsBackAndBringsTheRecordBack()
{
    QVERIFY(suite->query->locate(QStringLiteral("CODIGO_TIPO_MANUTENCAO"), 2)); // held by an order
    qint32 retorno = 0;
    QVERIFY_THROWS_EXCEPTION(db::Error, form->ExcluiRegistro(*suite->query, true, retorno));
    QCOMPARE(retorno, ui::mrYes);
    QVERIFY(!suite->database->inTransaction());
    QCOMPARE(suite->stored(2), QStringLiteral("Corretiva"));
    QCOMPARE(suite->query->rowCount(), 3);
    QCOMPARE(suite->current("DESCRICAO"), QStringLiteral("Corretiva"));
    QVERIFY(!suite->query->updatesPending());
    QCOMPARE(form->MainTable.data(), suite->query.get());
}

void DetailGridTest::openTransactionIsFinishedWithTheDelete_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("earlierWork");

    QTest::newRow("delete succeeds: committed") << 3 << QStringLiteral("Preditiva antes");
    QTest::newRow("delete fails: rolled back") << 2 << QStringLiteral("Preventiva");
}

// The delete takes part in a transaction that the caller had already opened, and ends it. The
// change to record 1 thus shares its fate: with code 3 both are committed and record 1 reads
// "Preditiva antes", with code 2 both are rolled back and it reads "Preventiva" again.
void DetailGridTest::openTransactionIsFinishedWithTheDelete()
{
    QFETCH(int, code);
    QFETCH(QString, earlierWork);
    db::Database &database = *suite->database;
    database.startTransaction();
    database.execute(QStringLiteral("UPDATE kelvo_fro.tipo_manutencao SET DESCRICAO = 'Preditiva antes'"
                                    " WHERE CODIGO_TIPO_MANUTENCAO = 1"));
    QVERIFY(suite->query->locate(QStringLiteral("CODIGO_TIPO_MANUTENCAO"), code));
    qint32 retorno = ui::mrYes;
    bool failed = false;
    // A plain try is used because only one of the two data rows throws; which one is checked
    // below.
    try {
        form->ExcluiRegistro(*suite->query, false, retorno);
    } catch (const db::Error &) {
        failed = true;
    }
    QCOMPARE(failed, code == 2);
    QVERIFY(!database.inTransaction());
    QCOMPARE(suite->stored(1), earlierWork);
}

// The save breaks on the key, since code 2 is taken. The transaction must be gone, but the typed
// values and the Edit state must stay, so that the user corrects one field and does not type
// everything again.
void DetailGridTest::failedSaveKeepsTheUsersValuesInEditState()
{
    suite->query->first();
    whileModal(
        [&] {
            typeInto(form->edtCodigo, QStringLiteral("2")); // the key of another record
            typeInto(form->edtDescricao, QStringLiteral("Nova"));
            click("B_Grava");
            QCOMPARE(errors.size(), 1);
            QVERIFY(form->isVisible());
            QVERIFY(!suite->database->inTransaction());
            QCOMPARE(suite->query->state(), db::Query::State::Edit);
            QCOMPARE(suite->current("CODIGO_TIPO_MANUTENCAO"), QStringLiteral("2"));
            QCOMPARE(suite->current("DESCRICAO"), QStringLiteral("Nova"));
            QCOMPARE(form->edtDescricao->text(), QStringLiteral("Nova"));
            // Corrected, it saves.
            typeInto(form->edtCodigo, QStringLiteral("4"));
            click("B_Grava");
            QVERIFY(!form->isVisible());
        },
        [&] { form->AlteraRegistro(*suite->query); });
    // The second save moved record 1 to code 4 and did not add a record, so nothing is left under
    // the old key.
    QCOMPARE(suite->stored(1), QStringLiteral("<none>"));
    QCOMPARE(suite->stored(4), QStringLiteral("Nova"));
    QCOMPARE(suite->stored(2), QStringLiteral("Corretiva"));
    QVERIFY(responder->messages().isEmpty());
}

void DetailGridTest::failedCommitKeepsTheEditorOpenUntilTheRetryStores_data()
{
    QTest::addColumn<bool>("novo");
    QTest::addColumn<int>("code");

    QTest::newRow("changed record") << false << 1;
    QTest::newRow("new record") << true << 4;
}

// The disk fills up while the save commits: the error shows, nothing is stored, the editor stays open
// with what was typed. Saved again once there is room, the record is written and only then the
// editor closes.
void DetailGridTest::failedCommitKeepsTheEditorOpenUntilTheRetryStores()
{
    QFETCH(bool, novo);
    QFETCH(int, code);
    // The database opens again, now writing through a disk that can fill up.
    form.reset();
    // The old suite is released after the form that uses it, and the disk is in place before the
    // new suite opens its files.
    suite.reset();
    testsupport::FullDisk disk;
    suite = std::make_unique<Suite>();
    form = std::make_unique<TF_DetailGridTeste>(suite->query.get());
    const QString before = suite->stored(code);
    whileModal(
        [&] {
            if (novo) typeInto(form->edtCodigo, QString::number(code));
            typeInto(form->edtDescricao, QStringLiteral("Gravada depois"));
            disk.setFull(true);
            click("B_Grava");
            disk.setFull(false);
            QCOMPARE(errors.size(), 1);
            QVERIFY(form->isVisible());
            QVERIFY(!suite->database->inTransaction());
            QCOMPARE(suite->stored(code), before);
            // This holds for the new record too: after the failed commit it is in Edit and no
            // longer in Insert state, with its values kept.
            QCOMPARE(suite->query->state(), db::Query::State::Edit);
            QCOMPARE(suite->current("DESCRICAO"), QStringLiteral("Gravada depois"));
            QCOMPARE(form->edtDescricao->text(), QStringLiteral("Gravada depois"));

            click("B_Grava");
            // Still the one error from the first attempt, so the retry raised none.
            QCOMPARE(errors.size(), 1);
            QVERIFY(!form->isVisible());
        },
        [&] {
            if (novo)
                form->NovoRegistro(*suite->query);
            else
                form->AlteraRegistro(*suite->query);
        });
    QCOMPARE(suite->stored(code), QStringLiteral("Gravada depois"));
    QVERIFY(!suite->query->updatesPending());
    QCOMPARE(suite->query->rowCount(), novo ? 4 : 3);
    QVERIFY(responder->messages().isEmpty());
}

void DetailGridTest::closeQuestion_data()
{
    QTest::addColumn<QStringList>("typed");  // one after the other
    QTest::addColumn<QList<int>>("answers"); // to the question, one per close attempt
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("stored");

    // What counts is whether the values differ from the stored ones, not whether something was
    // typed. With "Preventiva" typed back there is nothing to ask, and the list of answers is
    // empty.
    QTest::newRow("changed back") << QStringList{QStringLiteral("Outra"), QStringLiteral("Preventiva")}
                                  << QList<int>{} << 0 << QStringLiteral("Preventiva");
    QTest::newRow("Cancel keeps it open, then No")
        << QStringList{QStringLiteral("Outra")} << QList<int>{ui::mrCancel, ui::mrNo} << 2
        << QStringLiteral("Preventiva");
    QTest::newRow("No discards") << QStringList{QStringLiteral("Outra")} << QList<int>{ui::mrNo} << 1
                                 << QStringLiteral("Preventiva");
    QTest::newRow("Yes saves") << QStringList{QStringLiteral("Outra")} << QList<int>{ui::mrYes} << 1
                               << QStringLiteral("Outra");
}

void DetailGridTest::closeQuestion()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(QString, stored);
    suite->query->first();
    whileModal(
        [&] {
            for (const QString &text : typed) {
                typeInto(form->edtDescricao, text);
                QTest::keyClick(form->edtDescricao, Qt::Key_Return); // leaves it: the field is written
            }
            // One round for each answer, but at least one, since the case without a question has
            // to close as well. With Cancel and No the first round (1 >= 2 is false) must leave
            // the window open and the second (2 >= 2) must close it. With no answers the first
            // round is already the last.
            for (int i = 0; i < qMax(1, int(answers.size())); ++i) {
                if (i < answers.size()) answer = answers[i];
                click("B_Sair");
                const bool lastAttempt = i + 1 >= answers.size();
                QCOMPARE(form->isVisible(), !lastAttempt);
            }
        },
        [&] { form->AlteraRegistro(*suite->query); });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(responder->messages().size(), questions);
    for (const ui::RecordedMessage &m : responder->messages()) {
        QCOMPARE(m.text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        QCOMPARE(m.buttonSet, ui::Buttons::YesNoCancel);
    }
    QCOMPARE(suite->stored(1), stored);
    QCOMPARE(suite->query->state(), db::Query::State::Browse);
    // After No the query has to show the old value again too; a discarded text left in the record
    // would be seen in the browse grid.
    QCOMPARE(suite->current("DESCRICAO"), stored);
    QVERIFY(!suite->query->updatesPending());
}

// B_Novo commits the record on screen and goes straight on to an empty one without closing. The
// on-show behaviour runs again for it, so shows reaches 2 and the focus returns to the code.
void DetailGridTest::novoSavesAndStartsAnotherRecord()
{
    whileModal(
        [&] {
            QCOMPARE(form->shows, 1);
            typeInto(form->edtCodigo, QStringLiteral("7"));
            typeInto(form->edtDescricao, QStringLiteral("Setima"));
            click("B_Novo");
            QVERIFY(errors.isEmpty());
            QCOMPARE(suite->stored(7), QStringLiteral("Setima"));
            QCOMPARE(suite->query->state(), db::Query::State::Insert);
            QCOMPARE(suite->current("DESCRICAO"), QString());
            QCOMPARE(form->shows, 2);
            QCOMPARE(QApplication::focusWidget(), form->edtCodigo);
            click("B_Sair"); // nothing typed into the new record: no question
        },
        [&] { form->NovoRegistro(*suite->query); });
    QCOMPARE(responder->texts(), QStringList());
    QCOMPARE(suite->query->state(), db::Query::State::Browse);
    // Three rows from the suite and the saved record 7; the empty record begun after it is gone.
    QCOMPARE(suite->query->rowCount(), 4);
}

void DetailGridTest::failingExitValidationStopsTheSave()
{
    QString seen;
    // Stands for a check that a derived editor runs when the user leaves a field. It notes what
    // the field holds at that moment and then refuses.
    form->edtDescricao->setExitHandler([&] {
        seen = suite->current("DESCRICAO");
        throw db::Error(QStringLiteral("Descrição inválida"));
    });
    suite->query->first();
    whileModal(
        [&] {
            typeInto(form->edtDescricao, QStringLiteral("Nova"));
            click("B_Grava");
            QCOMPARE(seen, QStringLiteral("Nova")); // the field was written before the handler ran
            QCOMPARE(errors, QStringList{QStringLiteral("Descrição inválida")});
            QVERIFY(form->isVisible());
            QCOMPARE(suite->query->state(), db::Query::State::Edit);
            QCOMPARE(QApplication::focusWidget(), form->edtDescricao);
            // The handler must still be attached after the failure, or the next attempt would pass
            // without the check.
            QVERIFY(form->edtDescricao->exitHandler());
            // The close question stops there as well, before asking.
            click("B_Sair");
            QVERIFY(form->isVisible());
            QCOMPARE(errors.size(), 2);
            QVERIFY(responder->messages().isEmpty());
            // Without the handler the close gets as far as the question, and No discards the
            // change.
            form->edtDescricao->setExitHandler({});
            answer = ui::mrNo;
            click("B_Sair");
        },
        [&] { form->AlteraRegistro(*suite->query); });
    QCOMPARE(suite->stored(1), QStringLiteral("Preventiva"));
}

// Return means something different in each kind of control: a new line in the memo, the next
// control from a single-line edit, and the next column in the grid, where the focus stays.
void DetailGridTest::enterKey()
{
    whileModal(
        [&] {
            form->memObservacao->setFocus();
            QTest::keyClicks(form->memObservacao, QStringLiteral("a"));
            QTest::keyClick(form->memObservacao, Qt::Key_Return);
            QTest::keyClicks(form->memObservacao, QStringLiteral("b"));
            QCOMPARE(form->memObservacao->toPlainText(), QStringLiteral("a\nb"));
            QCOMPARE(QApplication::focusWidget(), form->memObservacao);

            form->edtCodigo->setFocus();
            QTest::keyClick(form->edtCodigo, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), form->edtDescricao);

            QTableView *view = form->grdDerivado->tableView();
            view->setFocus();
            form->grdDerivado->setFocusedColumn(0);
            QTest::keyClick(view, Qt::Key_Return);
            QCOMPARE(form->grdDerivado->focusedColumn(), 1);
            QTest::keyClick(view, Qt::Key_Return);
            QCOMPARE(form->grdDerivado->focusedColumn(), 0); // from the last back to the first
            QCOMPARE(QApplication::focusWidget(), view);
            click("B_Sair");
        },
        [&] { form->AlteraRegistro(*suite->query); });
    QVERIFY(responder->messages().isEmpty());
}

void DetailGridTest::keysOfThePopupMenus_data()
{
    // The control that gets the key is given by name, because the same key depends on where the
    // focus is: Insert in grdItens calls the grid's add, while in edtDescricao it saves and starts
    // a new record.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("adicionados");
    QTest::addColumn<int>("modificados");
    QTest::addColumn<bool>("open");
    QTest::addColumn<db::Query::State>("state"); // right after the key

    const int none = Qt::NoModifier;
    using S = db::Query::State;
    // The editor's own record is not saved by this, so the query stays in Edit.
    QTest::newRow("Insert in the grid adds there")
        << "grdItens" << int(Qt::Key_Insert) << none << 1 << 0 << true << S::Edit;
    QTest::newRow("Enter in the grid modifies")
        << "grdItens" << int(Qt::Key_Return) << none << 0 << 1 << true << S::Edit;
    QTest::newRow("Insert elsewhere saves and starts a new record")
        << "edtDescricao" << int(Qt::Key_Insert) << none << 0 << 0 << true << S::Insert;
    QTest::newRow("Ctrl+S saves and closes")
        << "edtDescricao" << int(Qt::Key_S) << int(Qt::ControlModifier) << 0 << 0 << false << S::Browse;
    QTest::newRow("Esc asks and closes")
        << "edtDescricao" << int(Qt::Key_Escape) << none << 0 << 0 << false << S::Browse;
}

void DetailGridTest::keysOfThePopupMenus()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, adicionados);
    QFETCH(int, modificados);
    QFETCH(bool, open);
    QFETCH(db::Query::State, state);
    suite->query->first();
    answer = ui::mrYes; // what is still pending when the window closes is saved
    whileModal(
        [&] {
            typeInto(form->edtDescricao, QStringLiteral("Nova"));
            QWidget *target = child<QWidget>(form.get(), focus.toLatin1().constData());
            // The grid is a frame around a table view, and it is the view that takes the keys.
            if (auto *grid = qobject_cast<ui::DataGrid *>(target)) target = grid->tableView();
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(form->adicionados, adicionados);
            QCOMPARE(form->modificados, modificados);
            QCOMPARE(form->isVisible(), open);
            QCOMPARE(suite->query->state(), state);
            // The keys that leave the window open still need it closed. Where "Nova" is not yet
            // saved, the close question is answered with Yes, so all rows end with the same stored
            // value.
            if (open) click("B_Sair");
        },
        [&] { form->AlteraRegistro(*suite->query); });
    if (QTest::currentTestFailed()) return;
    QCOMPARE(errors, QStringList());
    QCOMPARE(suite->stored(1), QStringLiteral("Nova"));
}

// The save and new commands are off during the consultation and get back the states from before.
// As Novo1 was off at the start, it must be off at the end, and its button with it, while the save
// command is on again.
void DetailGridTest::consultaRegistroWithoutSaveAndNew()
{
    child<QAction>(form.get(), "Novo1")->setEnabled(false); // the new command was already off
    whileModal(
        [&] {
            for (const char *name : {"B_Novo", "B_Grava"})
                QVERIFY2(!child<QToolButton>(form.get(), name)->isEnabled(), name);
            QVERIFY(!child<QAction>(form.get(), "Grava1")->isEnabled());
            QVERIFY(!child<QAction>(form.get(), "Novo1")->isEnabled());
            click("B_Sair");
        },
        [&] { form->ConsultaRegistro(*suite->query); });
    QVERIFY(child<QToolButton>(form.get(), "B_Grava")->isEnabled());
    QVERIFY(child<QAction>(form.get(), "Grava1")->isEnabled());
    QVERIFY(!child<QToolButton>(form.get(), "B_Novo")->isEnabled());
    QVERIFY(!child<QAction>(form.get(), "Novo1")->isEnabled());
}

void DetailGridTest::cliqueTituloSortsOnTheServer_data()
{
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QStringList>("expected");

    const QString select =
        QStringLiteral("SELECT t.CODIGO_TIPO_MANUTENCAO, t.DESCRICAO FROM kelvo_fro.tipo_manutencao t");
    const QString where = QStringLiteral("/* Clausula WHERE */");
    const QString order = QStringLiteral("/* Clausula ORDER BY */");
    const QString byDescricao = QStringLiteral("ORDER BY \"DESCRICAO\"");
    // The line after the ORDER BY marker is replaced, so only one sort clause remains.
    QTest::newRow("with the markers") << QStringList{select, where, order, QStringLiteral(" ORDER BY 1")}
                                      << QStringList{select, where, order, byDescricao};
    // A statement without the markers gets both of them added, and the sort clause after them, so
    // that a later click finds its place.
    QTest::newRow("without them") << QStringList{select} << QStringList{select, where, order, byDescricao};
}

void DetailGridTest::cliqueTituloSortsOnTheServer()
{
    QFETCH(QStringList, statement);
    QFETCH(QStringList, expected);
    suite->query->setSql(statement);
    suite->query->open();
    // Columns count from 0, so 1 is DESCRICAO.
    form->CliqueTitulo(form->grdItens, 1);
    QCOMPARE(suite->query->sql(), expected);
    QStringList order;
    for (suite->query->first(); !suite->query->eof(); suite->query->next())
        order << suite->current("DESCRICAO");
    QCOMPARE(order, (QStringList{"Corretiva", "Preditiva", "Preventiva"}));
    // The wait cursor must be taken back by the end of the call, or it would stay over the whole
    // application.
    QVERIFY(!QApplication::overrideCursor());
}

// As in the browse template: a second click on the same title shows what was saved meanwhile,
// although the statement's text does not change.
void DetailGridTest::cliqueTituloOnTheSortedColumnReadsAgain()
{
    // Walks the query to its end, so the current record is a different one afterwards.
    auto descricoes = [this] {
        QStringList all;
        for (suite->query->first(); !suite->query->eof(); suite->query->next())
            all << suite->current("DESCRICAO");
        return all;
    };
    form->CliqueTitulo(form->grdItens, 1);
    const QStringList sorted = suite->query->sql();
    QCOMPARE(descricoes(), (QStringList{"Corretiva", "Preditiva", "Preventiva"}));
    // Inserted past the query, which does not learn of the row until it reads again. A click that
    // skips the read because the statement is already sorted this way would miss it.
    suite->database->execute(QStringLiteral(
        "INSERT INTO kelvo_fro.tipo_manutencao (CODIGO_TIPO_MANUTENCAO, DESCRICAO) VALUES (4, 'Aferição')"));
    form->CliqueTitulo(form->grdItens, 1);
    QCOMPARE(suite->query->sql(), sorted);
    QCOMPARE(descricoes(), (QStringList{"Aferição", "Corretiva", "Preditiva", "Preventiva"}));
}

// Switches the language while the form is open and checks captions, keyed texts and the delete
// question in each. "&Grava" and the tooltip are expected to be the same in all three languages,
// so a text without a translation has to stay readable and must not become empty.
void DetailGridTest::languageSwitchRetranslatesTheOpenForm()
{
    struct Case
    {
        int language;
        QString novo, grava, sair, ids0, ids1;
    };
    // Portuguese comes last, so its texts must be restored from a translation and are not just
    // left over from the start.
    const Case cases[] = {
        {ui::LanguageDispatcher::Spanish, "&Nuevo", "&Grava", "&Salir", "Desea borrar el registro?",
         "Desea gravar el registro?"},
        {ui::LanguageDispatcher::English, "&New", "&Grava", "E&xit", "Do you delete record?",
         "Do you save record?"},
        {ui::LanguageDispatcher::Portuguese, "&Novo", "&Grava", "&Sair", "Deseja excluir registro?",
         "Dados alterados. Deseja gravar o registro?"},
    };
    ui::LanguageDispatcher dispatcher(QStringLiteral(":/i18n/detailgrid"));
    form->show();
    for (const Case &c : cases) {
        dispatcher.setActiveLanguage(c.language);
        QCOMPARE(child<QToolButton>(form.get(), "B_Novo")->text(), c.novo);
        QCOMPARE(child<QAction>(form.get(), "Novo1")->text(), c.novo);
        QCOMPARE(child<QToolButton>(form.get(), "B_Grava")->text(), c.grava);
        QCOMPARE(child<QToolButton>(form.get(), "B_Sair")->text(), c.sair);
        QCOMPARE(child<QToolButton>(form.get(), "B_Sair")->toolTip(), QStringLiteral("Fechar a janela"));
        QCOMPARE(TF_DetailGrid5::keyedText(QStringLiteral("IDS_1")), c.ids1);
        // Clears the messages of the language before, so that the list below holds this round's
        // question alone.
        responder->clear();
        // With No the question is asked but nothing is deleted, so each language starts from the
        // same records.
        answer = ui::mrNo;
        qint32 retorno = 0;
        form->ExcluiRegistro(*suite->query, true, retorno);
        QCOMPARE(responder->texts(), QStringList{c.ids0});
    }
}

// Creates the application object and runs the private slots as tests. The class with Q_OBJECT is
// defined in a source file, so its moc output has to be included below it.
QTEST_MAIN(DetailGridTest)
#include "test_detailgrid.moc"
