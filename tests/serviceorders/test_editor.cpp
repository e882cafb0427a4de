// The order editor opened from the workbench as the user opens it, driven by keys and clicks: the
// header's lookups, the requested services with their dialog, the order of the items, the gate
// passage and the meter reading checks. Every write is read back from the database.
#include "EditorFixture.h"
#include "RegistroAlteradoCases.h"

#include "platform/ui/GridMemoPopup.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <sqlite3.h>

// Drives the order editor through a real window and checks the result twice, on the screen and in
// the database. A test stores its rows through the fixture and opens an order with abre (0 for a
// new one) or by a click with a whenModal handler set. The handler runs while the click is still
// blocked in the editor's modal loop, so it reads the editor's fields there and keeps what is
// judged later in locals. Once the editor has closed, the test compares the messages collected and
// the stored rows. A failed QCOMPARE inside a handler leaves just that handler, although the test
// is still marked as failed.
class EditorTest : public QObject, EditorFixture
{
    Q_OBJECT

    // Another workstation: a connection of its own to the same file.
    suitedb::Handle m_outraConexao;
    // Attached to the raw pointer of m_outraConexao, so it must go before the handle does.
    // Declared after it, it is also destroyed first if the object ends without cleanup.
    std::unique_ptr<db::Database> m_outra;
    // Builds the second workstation on demand, so tests that don't need it run with one
    // connection. The lambda handed to the cases runs its SQL through m_outra and not through the
    // form's database, which is what makes a change look foreign to the editor. It captures this,
    // so it may be called only until cleanup resets m_outra.
    CasosRegistroAlterado casos()
    {
        m_outraConexao = suitedb::open(fixture.host->path);
        m_outra = std::make_unique<db::Database>(QStringLiteral("Outra_Estacao"));
        m_outra->attach(HostSession{"sqlite", m_outraConexao.get()});
        return {fixture, form, [this](const QString &sql) { m_outra->execute(sql); }};
    }

private slots:
    // Runs before each data row as well as before each plain test, so no row starts with the
    // window a previous row left. QVERIFY here stops the test body from running on a screen that
    // didn't open.
    void init() { QVERIFY(abreTela()); }
    void cleanup()
    {
        // The order matters: the database lets go of the connection, is destroyed, and then the
        // handle is released. Releasing the handle first would leave m_outra with a pointer to a
        // closed connection. Tests that never called casos() have no m_outra, hence the check.
        if (m_outra) m_outra->detach();
        m_outra.reset();
        m_outraConexao = {};
        fechaTela();
    }

    // Qt Test calls a data slot before init, when there is neither a screen nor a second
    // connection, so the rows come from a static function and not from casos().
    void refusedSaveShowsWhatDiffers_data() { CasosRegistroAlterado::dados(); }
    // The temporary returned by casos() lives until the end of the full expression, which covers
    // the whole run of the case, and m_outra stays alive after it until cleanup.
    void refusedSaveShowsWhatDiffers() { casos().confere(); }
    void thirdChangeAfterKeepingIsRefusedAgain() { casos().terceiraAlteracao(); }
    void orderDeletedMeanwhileOffersOnlyCancel() { casos().excluida(); }
    void requestedServiceChangedAtBothWorkstations() { casos().servicoNosDois(); }

    // Another workstation writes to the file while this one saves an order: the save gives up once the
    // host's busy timeout has passed, with the message (the engine cannot tell who writes), nothing is
    // stored and the editor keeps what was typed; once the other is done, saving again stores it and
    // closes the editor.
    void saveWhileAnotherWorkstationWritesEndsWithTheMessage()
    {
        // The save below waits this long for the lock before giving up, so the value is also about
        // how long the refused save takes. Set on the host's own handle, because the timeout
        // belongs to a connection and not to the file.
        sqlite3_busy_timeout(fixture.host->handle.get(), 300); // the host's bound, short for the test
        // A bare SQLite connection and not the one from casos(): the test must hold a transaction
        // open by hand while the editor tries to save.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(fixture.host->path.toUtf8().constData(), &other), SQLITE_OK);
        // A failing QCOMPARE returns from the test early, so the close is tied to the scope.
        // SQLite rolls back a transaction still open on a connection it closes, and the lock
        // doesn't outlive the test.
        const auto closeOther = qScopeGuard([other] { sqlite3_close(other); });
        QString shown, retry;
        QVariant typed;
        QString stored;
        bool open = false, closed = false;
        // Registered before B_Altera is clicked, because that click doesn't return until the
        // editor has closed. What the handler finds is copied to locals and compared after the
        // click.
        whenModal(kEditor, [&](QWidget *) {
            auto *grava = editor->findChild<QToolButton *>(QStringLiteral("B_Grava"));
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without any write. Other
            // connections can still read, so the stored row can be fetched at this point, but they
            // can't start writing until the rollback. A plain BEGIN would take no lock yet and the
            // first save would go through.
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            shown = errorShownBy(grava);
            open = editor->isVisible();
            typed = form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).value();
            // Read while the lock is still held, so it shows what the refused save left behind and
            // not what the second one writes.
            stored = fixture.orderRow(1);
            // The lock has to be gone before the second click, or the retry would run into the
            // same timeout.
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            retry = errorShownBy(grava);
            closed = !editor->isVisible();
            // If the retry failed, the editor would stay open and the click that opened it would
            // never return. Hiding it ends the modal loop and lets the comparisons below report
            // the failure.
            if (!closed) editor->hide();
        });
        // The baseline is taken before the editor opens, so any write made during the refused save
        // shows as a difference from it.
        const QString before = fixture.orderRow(1);
        QVERIFY(focusOrder(form, 1));
        form->B_Altera->click();
        QCOMPARE(shown,
                 QStringLiteral("A Ordem de Serviço está em uso por outra estação de trabalho. Nada foi "
                                "gravado e o que foi digitado foi mantido. Tente novamente em alguns "
                                "instantes."));
        QVERIFY(open);
        QCOMPARE(typed.toInt(), 302);
        QCOMPARE(stored, before);
        // An empty text means that the second click brought up no error, with the same requester
        // code 302 still in the field and nothing typed again.
        QCOMPARE(retry, QString());
        QVERIFY(closed);
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 302);
    }

    // The whole road by keyboard: a new order, its header typed, a plan item added (which saves the
    // order first), the order saved.
    void firstServiceOfANewOrderSavesTheOrderFirst()
    {
        // Answers the message boxes and keeps their texts in order. Without it a message would
        // wait for a user and block the test.
        ui::MessageResponder responder;
        QString numero;
        QStringList dialogoAbriu;
        // Order 0 stands for a new order. Its number is shown as soon as the editor opens, but no
        // row exists under it yet, which the check before the dialog confirms.
        abre(0, [&] {
            numero = campo("SEQUENCIAL_ORDEM_SERVICO");
            digitaCabecalho(QStringLiteral("101"));
            QCOMPARE(editor->txtSolicitante->text(),
                     fixture
                         .value(QStringLiteral(
                             "SELECT nome FROM kelvo_rh.funcionario WHERE codigo_funcionario = 300"))
                         .toString());
            QCOMPARE(campo("ID_PORTARIA"), QStringLiteral("9001"));
            QCOMPARE(campo("ULTIMO_ODOMETRO_HORIMETRO"), QStringLiteral("30000"));
            QVERIFY(fixture.orderRow(numero.toInt()).isEmpty());
            // The lambda runs while the dialog is open. The list collects one entry per run, so
            // its size of 1 later proves that the dialog did open, and once; a single string
            // couldn't tell an unwritten order from a dialog that never came up.
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                // The order was written before the dialog opened.
                dialogoAbriu << fixture.orderRow(numero.toInt());
                QCOMPARE(d->txtOrdem->text(), QStringLiteral("0001"));
                QCOMPARE(editor->Q_ServicosSolicitados->fieldByName(QStringLiteral("TIPO")).asString(),
                         QStringLiteral("P"));
                QVERIFY(!d->edtKmHorimetroAtual->isVisible());
                // Plan 901 asks for no meter reading, so the reading input is hidden both before
                // and after the code is entered. Plan 902 is the one the other tests use to bring
                // it up.
                digita(d->edtPlanoManutencao, QStringLiteral("901"));
                QCOMPARE(d->txtPlanoManutencao->text(), QStringLiteral("REVISÃO DE FREIOS"));
                QVERIFY(!d->edtKmHorimetroAtual->isVisible());
                QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier); // "&Grava"
            });
            QCOMPARE(editor->Q_ServicosSolicitados->rowCount(), 1);
            // Column 2 shows the code and the description joined, though the table stores just the
            // code. It is read through the view's model, as the user sees it, after the dialog has
            // closed and before the order is saved again.
            QCOMPARE(
                editor->cxGridServicosSolicitadosDBTV->tableView()->model()->index(0, 2).data().toString(),
                QStringLiteral("901 - REVISÃO DE FREIOS"));
            // Ctrl+S reaches the editor here and the dialog above, each with its own save. This
            // one closes the editor, which lets abre return.
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        });
        QCOMPARE(responder.texts(), QStringList());
        // Checked before first(), which needs a list that isn't empty.
        QCOMPARE(dialogoAbriu.size(), 1);
        QVERIFY(!dialogoAbriu.first().isEmpty());
        QCOMPARE(
            fixture
                .value(QStringLiteral(
                           "SELECT codigo_equipamento || '/' || codigo_solicitante || '/' || id_portaria "
                           "FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = :1"),
                       {numero.toInt()})
                .toString(),
            QStringLiteral("101/300/9001"));
        QCOMPARE(fixture
                     .value(QStringLiteral(
                                "SELECT numero_item || ' ' || tipo || ' ' || codigo_preventiva "
                                "FROM kelvo_fro.item_ordem_servico WHERE sequencial_ordem_servico = :1"),
                            {numero.toInt()})
                     .toString(),
                 QStringLiteral("1 P 901"));
    }

    // By keyboard alone: a new order with a requested service, saved; reopened, its service opened
    // and deleted; then the order deleted from the list.
    void keyboardAlone()
    {
        ui::MessageResponder responder;
        // To the focused control of the window in front. Shortcuts work in the active window only: the
        // window left by a dialog is active again first.
        const auto tecla = [this](int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
            // Picks the target at the moment of the key press and not when the lambda is made, so
            // the same helper serves the list, the editor and the dialog in turn as they open and
            // close.
            QWidget *janela = QApplication::activeModalWidget();
            if (!janela) janela = form;
            if (!janela->isActiveWindow()) {
                janela->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(janela));
            }
            // With no focused control the key goes to the window itself, so a shortcut still has a
            // receiver instead of a null pointer.
            QWidget *alvo = QApplication::focusWidget();
            QTest::keyClick(alvo ? alvo : janela, Qt::Key(key), mod);
        };
        // Moves to the services grid by Tab, as a user without a mouse would, and so doesn't
        // depend on how many controls lie between. The limit of 12 keeps a grid that can't be
        // reached by Tab from looping for ever; the check after the loop then fails.
        const auto ateAGrade = [&] {
            for (int i = 0;
                 i < 12 && !editor->cxGridServicosSolicitadosDBTV->isAncestorOf(QApplication::focusWidget());
                 ++i)
                tecla(Qt::Key_Tab);
            QVERIFY(editor->cxGridServicosSolicitadosDBTV->isAncestorOf(QApplication::focusWidget()));
        };
        QString numero;
        bool ran = false;
        // One handler does the whole visit to the editor. It is set before Insert is pressed in
        // the list, because that key press returns only after the editor has closed.
        whenModal(kEditor, [&](QWidget *) {
            numero = campo("SEQUENCIAL_ORDEM_SERVICO");
            // The codes are typed wherever the focus is, so this also tests the tab order:
            // requester 300, equipment 101, maintenance type 1, responsible 301. A control that
            // took an extra Tab stop between them would receive the next code, and the stored
            // codigo_funcionario would no longer be 301.
            for (const char *codigo : {"300", "101", "1", "301"}) {
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(codigo));
                tecla(Qt::Key_Tab);
            }
            ateAGrade();
            // Nested inside the editor's handler and set before Insert, since that key opens the
            // dialog and blocks until Ctrl+S closes it. The next Ctrl+S, sent after the return,
            // then goes to the editor.
            whenModal(kDialogo, [&](QWidget *) {
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("901"));
                tecla(Qt::Key_S, Qt::ControlModifier);
            });
            tecla(Qt::Key_Insert);
            tecla(Qt::Key_S, Qt::ControlModifier);
            // Set as the last step. A check that fails earlier in the handler returns from it and
            // leaves this false, and so does a handler that never ran.
            ran = true;
        });
        form->cxGridOrdemServicoDBTV->tableView()->setFocus();
        tecla(Qt::Key_Insert);
        QVERIFY(ran);
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!editor->isVisible());
        QCOMPARE(fixture.items(numero.toInt()).size(), 1);
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_funcionario FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = :1"),
                            {numero.toInt()})
                     .toInt(),
                 301);

        // Cleared for the second visit; left true from the first one it would hide an editor that
        // didn't open.
        ran = false;
        bool dialogoAbriu = false;
        whenModal(kEditor, [&](QWidget *) {
            ateAGrade();
            whenModal(kDialogo, [&](QWidget *) {
                dialogoAbriu = true;
                tecla(Qt::Key_Escape);
            });
            // Return on the grid opens the service and its handler leaves with Esc. Ctrl+Delete
            // then acts on the same row, because the cursor hasn't moved, and the last Esc closes
            // the editor.
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Delete, Qt::ControlModifier);
            tecla(Qt::Key_Escape);
            ran = true;
        });
        QVERIFY(focusOrder(form, numero.toInt()));
        form->cxGridOrdemServicoDBTV->tableView()->setFocus();
        // Alt+Return in the list opens the order for change. Plain Return is the key used in the
        // services grid inside the editor.
        tecla(Qt::Key_Return, Qt::AltModifier);
        QVERIFY(ran);
        QVERIFY(dialogoAbriu);
        QVERIFY(!editor->isVisible());
        QCOMPARE(fixture.items(numero.toInt()), QStringList());

        // The list's cursor is put on the order again before deleting, so that Ctrl+Delete can't
        // hit another order after the editor has closed.
        QVERIFY(focusOrder(form, numero.toInt()));
        tecla(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(fixture.orderRow(numero.toInt()).isEmpty());
        // One question for the service deleted inside the editor and one for the order deleted
        // from the list. The count leaves other messages out of the judgement.
        QCOMPARE(responder.texts().count(QStringLiteral("Deseja excluir registro?")), 2);
    }

    // Starts a plan item with a reading and turns it into a free-text one before saving. The
    // switch has to clear what was already entered, or the stored item would carry a plan and a
    // reading next to its text. The layout is checked too, since the dialog moves its controls
    // when the reading input comes and goes.
    void aFreeTextServiceAndTheTypeSwitch()
    {
        ui::MessageResponder responder;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                digita(d->edtPlanoManutencao, QStringLiteral("902"));
                // A plan that asks for a reading shows the reading input, in its place, and focuses it.
                QVERIFY(d->edtKmHorimetroAtual->isVisible());
                QVERIFY(d->edtKmHorimetroAtual->hasFocus());
                // Positions with the reading input shown. After the switch the type group's top
                // goes from 74 to 86, 12 pixels lower, while the text box goes from 141 up to 114
                // and grows from 108 to 130.
                QCOMPARE(d->rgTipoServicoSolicitado->geometry().top(), 74);
                QCOMPARE(d->rgTipoServicoSolicitado->geometry().height(), 107);
                QCOMPARE(d->edtServicoSolicitado->geometry().top(), 141);
                QCOMPARE(d->edtServicoSolicitado->geometry().height(), 108);
                // A reading is entered and left by Tab so that the field holds 55 before the
                // switch. With an empty field the later check for null would pass even if nothing
                // were cleared.
                QTest::keyClicks(d->edtKmHorimetroAtual, QStringLiteral("55"));
                QTest::keyClick(d->edtKmHorimetroAtual, Qt::Key_Tab);
                clicaOpcao(d->rgTipoServicoSolicitado->button(1));
                // The plan, its description and the reading go; the memo opens for typing.
                db::Query &q = *editor->Q_ServicosSolicitados;
                // The fields are read from the query and not from the inputs, because a hidden
                // input could still look empty while its value went on to be saved.
                QVERIFY(q.fieldByName(QStringLiteral("CODIGO_PREVENTIVA")).isNull());
                QVERIFY(q.fieldByName(QStringLiteral("DESCRICAO_PREVENTIVA")).isNull());
                QVERIFY(q.fieldByName(QStringLiteral("KM_ATUAL")).isNull());
                QVERIFY(!d->edtKmHorimetroAtual->isVisible());
                QCOMPARE(d->rgTipoServicoSolicitado->geometry().top(), 86);
                QCOMPARE(d->edtServicoSolicitado->geometry().top(), 114);
                QCOMPARE(d->edtServicoSolicitado->geometry().height(), 130);
                QVERIFY(d->edtPlanoManutencao->readOnlyLook());
                QVERIFY(!d->btnPlanoManutencao->isEnabled());
                QVERIFY(!d->edtServicoSolicitado->readOnlyLook());
                d->edtServicoSolicitado->setFocus();
                QTest::keyClicks(d->edtServicoSolicitado, QStringLiteral("Trocar lampada do painel"));
                QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("B_Grava")), Qt::LeftButton);
            });
        });
        QCOMPARE(responder.texts(), QStringList());
        // NVL puts a dash in place of the missing plan, so the null can be told apart in the
        // joined text. The expected value therefore reads type S, no plan, then the text as typed.
        QCOMPARE(fixture
                     .value(QStringLiteral(
                         "SELECT tipo || '|' || NVL(TO_CHAR(codigo_preventiva), '-') || '|' || servico "
                         "FROM kelvo_fro.item_ordem_servico WHERE sequencial_ordem_servico = 1"))
                     .toString(),
                 QStringLiteral("S|-|Trocar lampada do painel"));
    }

    // Each row is one attempt to save an item of order 1. A plan of 0 and an empty reading mean
    // that nothing is typed in that input. The last column tells both whether a row must exist
    // afterwards and, turned round, whether the dialog must still be open.
    void rowValidation_data()
    {
        QTest::addColumn<int>("plan");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("written");
        QTest::newRow("no plan")
            << 0 << QString()
            << QStringList{"ATENÇÃO! É necessário informar um Plano de Manutenção. Por favor verifique."}
            << false;
        QTest::newRow("plan asks for a reading, none typed")
            << 902 << QString()
            << QStringList{"ATENÇÃO! É obrigatório informar o Km/Horímetro Atual . Por favor verifique."}
            << false;
        // The one row that is stored. With plan 902 and reading 1234 the query further down gives
        // 902/1234.
        QTest::newRow("plan asks for a reading, typed") << 902 << "1234" << QStringList{} << true;
        // The conflict is with order 2, which gets an item with plan 901 at the start of the test.
        // That item is there for the other rows as well but doesn't touch them, since they use 902
        // or no plan.
        QTest::newRow("plan in another open order of the equipment")
            << 901 << QString()
            << QStringList{"OPERAÇÃO NÃO PERMITIDA! O Plano de Manutenção já foi incluído na Ordem de "
                           "Serviço (2). Por "
                           "favor verifique."}
            << false;
    }

    void rowValidation()
    {
        QFETCH(int, plan);
        QFETCH(QString, reading);
        QFETCH(QStringList, messages);
        QFETCH(bool, written);
        // Item 21 goes to order 2 as its number 1, of type P with plan 901. It is stored before
        // the editor opens so that the check finds it in the database.
        fixture.item(21, 2, 1, QStringLiteral("P"), 901);
        ui::MessageResponder responder;
        bool aberto = false;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                if (plan) digita(d->edtPlanoManutencao, QString::number(plan));
                if (!reading.isEmpty()) digita(d->edtKmHorimetroAtual, reading);
                // Messages from entering the code or the reading are dropped here, so that the
                // first one kept belongs to the click on save.
                responder.clear();
                QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("B_Grava")), Qt::LeftButton);
                // Read right after the click, inside the handler: a refused save leaves the dialog
                // open for correction, a good one closes it. After dialogo returns the dialog is
                // closed either way.
                aberto = d->isVisible();
            });
        });
        // Compares as many leading messages as the row expects. Leaving a refused dialog comes
        // after the click, and what is said then isn't judged here.
        QCOMPARE(responder.texts().mid(0, messages.size()), messages);
        QCOMPARE(aberto, !written);
        const QVariant stored =
            fixture.value(QStringLiteral("SELECT codigo_preventiva || '/' || km_atual FROM "
                                         "kelvo_fro.item_ordem_servico WHERE sequencial_ordem_servico = 1"));
        // The fixture gives a null value when the query finds no row, so this one comparison
        // covers both outcomes: a stored item for the accepted row, none for the refused ones.
        QCOMPARE(stored.isNull(), !written);
        if (written) QCOMPARE(stored.toString(), QStringLiteral("%1/%2").arg(plan).arg(reading));
    }

    // A plan that another item of the order holds is not offered, and typed it is not found.
    void planOfAnotherItemOfTheOrderIsNotFound()
    {
        // Item 11 of order 1 already holds plan 901, so a second item with it must be refused by
        // the lookup itself, long before any save.
        fixture.item(11, 1, 1, QStringLiteral("P"), 901);
        ui::MessageResponder responder;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                digita(d->edtPlanoManutencao, QStringLiteral("901"));
                QVERIFY(d->edtPlanoManutencao->hasFocus());
                QCOMPARE(d->txtPlanoManutencao->text(), QString());
                // Erased, the code is no longer refused.
                digita(d->edtPlanoManutencao, QString());
            });
        });
        // value(0) gives an empty string when nothing was said, so a missing message shows up as a
        // failed comparison and not as an access past the end of the list.
        QCOMPARE(responder.texts().value(0),
                 QStringLiteral("ATENÇÃO! Plano Manutenção não Localizado. Por favor verifique."));
        QCOMPARE(fixture.items(1), QStringList{"11:1"});
    }

    // Leaving the dialog with a plan code the check refuses discards the code with the unsaved row:
    // the dialog closes without asking to save, and nothing is written.
    void refusedPlanCodeDoesNotHoldTheDialog_data()
    {
        // Three switches: a new item or item 11, the field left by Tab before closing or not, and
        // Esc or the exit button. The four rows cover both values of each without running all
        // eight combinations. The refusal is expected exactly where the field was left, since a
        // code that was just typed hasn't been checked yet.
        QTest::addColumn<bool>("novo");
        QTest::addColumn<bool>("saiDoCampo");
        QTest::addColumn<bool>("porEsc");
        QTest::addColumn<QStringList>("mensagens");
        const QStringList recusa{
            QStringLiteral("ATENÇÃO! Plano Manutenção não Localizado. Por favor verifique.")};
        QTest::newRow("new item, code refused on leaving, Esc") << true << true << true << recusa;
        QTest::newRow("new item, code typed, Sair") << true << false << false << QStringList();
        QTest::newRow("changed item, code typed, Esc") << false << false << true << QStringList();
        QTest::newRow("changed item, code refused on leaving, Sair") << false << true << false << recusa;
    }

    // Closing with a refused code has to work, or the user would be caught between the field that
    // takes the focus back and the window that can't be left. Item 11 with plan 901 is both the
    // row to change and the proof that nothing was written.
    void refusedPlanCodeDoesNotHoldTheDialog()
    {
        QFETCH(bool, novo);
        QFETCH(bool, saiDoCampo);
        QFETCH(bool, porEsc);
        QFETCH(QStringList, mensagens);
        fixture.item(11, 1, 1, QStringLiteral("P"), 901);
        ui::MessageResponder responder;
        abre(1, [&] {
            if (!novo) clicaLinha(editor->cxGridServicosSolicitadosDBTV, 0);
            dialogo(novo ? editor->B_AdicionaServico : editor->B_AlteraServico,
                    [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                        d->edtPlanoManutencao->setFocus();
                        // Ctrl+A selects what is in the field, so that 999 replaces 901 in the
                        // changed item instead of being added to it. In a new item the field is
                        // empty and the key does nothing.
                        QTest::keyClick(d->edtPlanoManutencao, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(d->edtPlanoManutencao, QStringLiteral("999"));
                        if (saiDoCampo) QTest::keyClick(d->edtPlanoManutencao, Qt::Key_Tab);
                        // Holds in both cases for different reasons: after Tab the refusal brings
                        // the focus back, and without Tab the focus never left.
                        QVERIFY(d->edtPlanoManutencao->hasFocus());
                        if (porEsc)
                            QTest::keyClick(d->edtPlanoManutencao, Qt::Key_Escape);
                        else
                            QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("B_Sair")),
                                              Qt::LeftButton);
                        QVERIFY(!d->isVisible());
                    });
            // The pending insert or edit was cancelled, not left open in the query. The row count
            // of 1 shows that a new item's unsaved row went with it.
            QCOMPARE(editor->Q_ServicosSolicitados->state(), db::Query::State::Browse);
            QCOMPARE(editor->Q_ServicosSolicitados->rowCount(), 1);
        });
        // The whole list is compared, so a question about saving, or a second refusal caused by
        // the closing, would fail the test.
        QCOMPARE(responder.texts(), mensagens);
        QCOMPARE(fixture.items(1), QStringList{"11:1"});
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_preventiva FROM kelvo_fro.item_ordem_servico "
                                           "WHERE id_item_ordem_servico = 11"))
                     .toInt(),
                 901);
    }

    // F3 in the plan field lists the equipment's plans that no other item of the order holds; the
    // one chosen is checked at once and shows the reading input when it asks for a reading.
    void planSearchByF3()
    {
        // Plan 901 is taken by item 11, which makes it the one that must be missing from the list.
        fixture.item(11, 1, 1, QStringLiteral("P"), 901);
        ui::MessageResponder responder;
        QStringList listados;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                // Set before F3 is pressed, because the search window is modal and the key press
                // returns only after a choice has closed it.
                whenModal(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget *pesquisa) {
                    auto *grade = pesquisa->findChild<ui::DataGrid *>(QStringLiteral("DBGrid1"));
                    // The list is read before any word is searched, while it still holds
                    // everything on offer. After the search for TROCA the absence of 901 would
                    // prove nothing, as its description is REVISÃO DE FREIOS.
                    for (int i = 0; i < grade->query()->rowCount(); ++i)
                        listados << grade->query()->value(i, 0).toString();
                    auto *palavra = pesquisa->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
                    palavra->setFocus();
                    QTest::keyClicks(palavra, QStringLiteral("TROCA"));
                    QTest::keyClick(palavra, Qt::Key_Return);
                    // Several matches: Enter moved to the list, newest plan first; Enter there chooses.
                    if (pesquisa->isVisible()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                });
                d->edtPlanoManutencao->setFocus();
                QTest::keyClick(d->edtPlanoManutencao, Qt::Key_F3);
                // Checked straight after F3 returns, with no Tab in between: the code, its
                // description and the reading input must already be in place from the choice
                // alone.
                QCOMPARE(d->edtPlanoManutencao->text(), QStringLiteral("902"));
                QCOMPARE(d->txtPlanoManutencao->text(), QStringLiteral("TROCA DE ÓLEO"));
                QVERIFY(d->edtKmHorimetroAtual->isVisible());
            });
        });
        QVERIFY(listados.contains(QStringLiteral("902")));
        QVERIFY(!listados.contains(QStringLiteral("901")));
        // Judges warnings alone and lets other messages pass.
        QCOMPARE(responder.texts().filter(QStringLiteral("ATENÇÃO")), QStringList());
    }

    // "&Novo" in the dialog writes the item and starts the next one, numbered after it.
    void newInTheDialogSavesAndStartsTheNextItem()
    {
        // The dialog stays open across two items here, so the first one must be looked for in the
        // database before it closes.
        ui::MessageResponder responder;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                digita(d->edtPlanoManutencao, QStringLiteral("901"));
                QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("B_Novo")), Qt::LeftButton);
                // Read while the dialog is still open, so the item can only have been written by
                // the click on the new button.
                QCOMPARE(fixture.items(1).size(), 1);
                QCOMPARE(d->txtOrdem->text(), QStringLiteral("0002"));
                // The query already stands on the next row, not yet stored: number 2, type P again
                // by default, and no plan carried over from the item just saved.
                QCOMPARE(editor->Q_ServicosSolicitados->state(), db::Query::State::Insert);
                QCOMPARE(editor->Q_ServicosSolicitados->fieldByName(QStringLiteral("TIPO")).asString(),
                         QStringLiteral("P"));
                QVERIFY(d->edtPlanoManutencao->text().isEmpty());
            });
            // The second item was started but never saved, and closing the dialog dropped it. One
            // row is left, the one with plan 901.
            QCOMPARE(editor->Q_ServicosSolicitados->rowCount(), 1);
        });
        QCOMPARE(responder.texts().filter(QStringLiteral("ATENÇÃO")), QStringList());
        QCOMPARE(fixture
                     .value(QStringLiteral(
                         "SELECT numero_item || ' ' || codigo_preventiva FROM kelvo_fro.item_ordem_servico "
                         "WHERE sequencial_ordem_servico = 1"))
                     .toString(),
                 QStringLiteral("1 901"));
    }

    // Numbers stay without gaps after a deletion. Item 12 has number 2; when it goes, item 13
    // moves from 3 to 2 and item 11 keeps 1. The check reads pairs of id and number, so it also
    // shows that the right item was deleted.
    void deletingTheSecondOfThreeRenumbers()
    {
        fixture.item(11, 1, 1, QStringLiteral("P"), 901);
        fixture.item(12, 1, 2, QStringLiteral("S"), QVariant(), QStringLiteral("lavar"));
        fixture.item(13, 1, 3, QStringLiteral("S"), QVariant(), QStringLiteral("lubrificar"));
        ui::MessageResponder responder;
        abre(1, [&] {
            // Grid rows count from 0, so row 1 is the second item. The click puts the query's
            // cursor on it, and the delete button works on that cursor.
            clicaLinha(editor->cxGridServicosSolicitadosDBTV, 1);
            QTest::mouseClick(editor->B_ExcluiServico, Qt::LeftButton);
            QCOMPARE(editor->Q_ServicosSolicitados->rowCount(), 2);
        });
        QCOMPARE(responder.texts().value(0), QStringLiteral("Deseja excluir registro?"));
        QCOMPARE(fixture.items(1), (QStringList{"11:1", "13:2"}));
    }

    // Each row moves one of three items by one place. The expected list holds pairs of id and
    // number in the new order; the two refused moves from the ends leave it as it was and give a
    // message.
    void moves_data()
    {
        QTest::addColumn<QList<int>>("numbers"); // of items 11, 12, 13
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        const QString primeira = QStringLiteral("Registro Selecionado já se Encontra na Primeira Ordem!");
        const QString ultima = QStringLiteral("Registro Selecionado já se Encontra na Ultima Ordem!");
        QTest::newRow("first up") << QList<int>{1, 2, 3} << 0 << true << primeira
                                  << QStringList{"11:1", "12:2", "13:3"};
        QTest::newRow("last down") << QList<int>{1, 2, 3} << 2 << false << ultima
                                   << QStringList{"11:1", "12:2", "13:3"};
        // Item 12 has number 2 and its lower neighbour, item 13, has 3; the two swap numbers. The
        // next row reaches the same final order from the other side, by moving item 13 up.
        QTest::newRow("second down") << QList<int>{1, 2, 3} << 1 << false << QString()
                                     << QStringList{"11:1", "13:2", "12:3"};
        QTest::newRow("third up") << QList<int>{1, 2, 3} << 2 << true << QString()
                                  << QStringList{"11:1", "13:2", "12:3"};
        // With numbers 2, 3 and 4 the first item still can't move up. The end of the list is
        // decided by the item's place and not by its number being 1, and the refused move doesn't
        // renumber the items either.
        QTest::newRow("first up, numbers from 2")
            << QList<int>{2, 3, 4} << 0 << true << primeira << QStringList{"11:2", "12:3", "13:4"};
    }

    void moves()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        // Ids 11, 12 and 13 get the numbers of the data row in the same order, so grid row r shows
        // item 11 + r at the start.
        for (int i = 0; i < 3; ++i)
            fixture.item(11 + i, 1, numbers.at(i), QStringLiteral("S"), QVariant(),
                         QStringLiteral("serviço %1").arg(i));
        ui::MessageResponder responder;
        int selecionado = 0;
        abre(1, [&] {
            clicaLinha(editor->cxGridServicosSolicitadosDBTV, row);
            QTest::mouseClick(up ? editor->btnAdiantarOrdem : editor->btnRetardarOrdem, Qt::LeftButton);
            // Read inside the handler, right after the move and while the editor's query is still
            // open.
            selecionado = editor->Q_ServicosSolicitados->fieldByName(QStringLiteral("ID_ITEM_ORDEM_SERVICO"))
                              .asInteger();
        });
        QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(fixture.items(1), after);
        // The moved item is known by its id, because its grid row has changed. For the second item
        // moved down this expects 12, although it now stands on row 2.
        QCOMPARE(selecionado, 11 + row); // the cursor stays on the moved item
    }

    // The requested services depend on the equipment: a plan belongs to it. While the order has
    // items, a new equipment code is turned down at the field, the old value comes back and the
    // focus stays there. The query at the end shows that closing the editor didn't write 102 after
    // all.
    void equipmentChangeRefusedWhileTheOrderHasItems()
    {
        fixture.item(11, 1, 1, QStringLiteral("P"), 901);
        ui::MessageResponder responder;
        abre(1, [&] {
            digita(editor->edtEquipamento, QStringLiteral("102"));
            QCOMPARE(campo("CODIGO_EQUIPAMENTO"), QStringLiteral("101"));
            QVERIFY(editor->edtEquipamento->hasFocus());
        });
        QCOMPARE(responder.texts().value(0),
                 QStringLiteral("ATENÇÃO! Por favor excluir os serviços solicitados."));
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_equipamento FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 101);
    }

    // The editor is reused. An order saved at once, before the window was made the active one (a
    // click on "&Grava" of a loaded machine), leaves the equipment field with the focus; showing the
    // next order moves the focus and runs that field's exit check, which must judge the order shown,
    // not the one before. Order 7 (equipment 102, with a requested service) keeps its equipment and
    // nothing is said.
    void nextOrderIsNotJudgedByTheLastOne()
    {
        // Equipment 102 differs from order 1's 101, so a check that used the previous order's data
        // would see a change of equipment in an order that has a service, and would refuse it.
        fixture.order(7, 1, fixture.today(0.3), QStringLiteral("NULL"), QStringLiteral("NULL"), 102);
        fixture.item(71, 7, 1, QStringLiteral("S"), QVariant(), QStringLiteral("TROCAR LONA"));
        // Runs the list's search again, so that order 7, stored after the screen was opened, is
        // there to be opened later.
        form->B_Localiza->click();
        ui::MessageResponder responder;
        // A timer of 0 fires on each pass of the event loop. It does nothing until the editor is
        // the active modal window, so its click comes as early as possible, without waiting for
        // the window to be activated.
        QTimer logoQueAbre;
        logoQueAbre.setInterval(0);
        QObject::connect(&logoQueAbre, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != editor) return;
            // Stopped before the click, which may run the event loop itself; otherwise the timer
            // could fire again in the middle of the save.
            logoQueAbre.stop();
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        logoQueAbre.start();
        QVERIFY(focusOrder(form, 1));
        form->B_Altera->click();
        // Confirms that the first order really was saved and closed by the timer's click, which is
        // the state the second half needs.
        QVERIFY(!editor->isVisible());
        QString equipamento;
        // The same editor now shows order 7. Nothing is typed, so a changed field or a message
        // could only come from the exit check of the equipment field.
        abre(7, [&] { equipamento = campo("CODIGO_EQUIPAMENTO"); });
        QCOMPARE(equipamento, QStringLiteral("102"));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_equipamento FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 7"))
                     .toInt(),
                 102);
    }

    // A new order has no stored services, also when another workstation has stored an order with
    // services under the number drawn for it meanwhile: its equipment is taken, and the save stores it
    // under the next number.
    void newOrderWhoseNumberWasTakenKeepsItsEquipment()
    {
        ui::MessageResponder responder;
        abre(0, [&] {
            // The number is drawn when the editor opens, not when it saves. Fixing it at 7 here
            // lets the next lines store a rival order under exactly that number.
            QCOMPARE(campo("SEQUENCIAL_ORDEM_SERVICO"), QStringLiteral("7"));
            fixture.order(7, 1, fixture.today(0.3), QStringLiteral("NULL"), QStringLiteral("NULL"), 102);
            fixture.item(71, 7, 1, QStringLiteral("S"), QVariant(), QStringLiteral("TROCAR LONA"));
            // Equipment is entered after the rival's service exists under number 7. A check that
            // looked for items by number alone would find item 71 and refuse the code.
            digitaCabecalho(QStringLiteral("101"));
            QCOMPARE(campo("CODIGO_EQUIPAMENTO"), QStringLiteral("101"));
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        });
        // The one message expected. Since the whole list is compared, a refusal of the equipment
        // would show up here as well.
        QCOMPARE(responder.texts(), QStringList{QStringLiteral(
                                        "O número 7 já foi utilizado por outra Ordem de Serviço. A Ordem de "
                                        "Serviço foi gravada com o número 8.")});
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_equipamento FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 8"))
                     .toInt(),
                 101);
    }

    // One unknown code for each of four header fields. The control is given by object name so that
    // one test body can serve them all; the rows differ just in the name put into the message.
    void codeLookups_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("requester inactive") << "edtSolicitante"
                                            << "999"
                                            << "ATENÇÃO! Solicitante não localizado. Por favor verifique.";
        QTest::newRow("maintenance type") << "edtTipoManutencao"
                                          << "99"
                                          << "ATENÇÃO! Tipo Manutenção não localizado. Por favor verifique.";
        QTest::newRow("responsible")
            << "edtResponsavelManutencao"
            << "999"
            << "ATENÇÃO! Responsável Manutenção não localizado. Por favor verifique.";
        QTest::newRow("equipment") << "edtEquipamento"
                                   << "99999"
                                   << "ATENÇÃO! Equipamento não localizado. Por favor verifique.";
    }

    void codeLookups()
    {
        QFETCH(QString, control);
        QFETCH(QString, code);
        QFETCH(QString, message);
        ui::MessageResponder responder;
        abre(0, [&] {
            auto *edit = editor->findChild<ui::DBEdit *>(control);
            digita(edit, code);
            // The field keeps the refused text, so the user can correct a digit instead of typing
            // the code again.
            QCOMPARE(edit->text(), code); // the code stays for correction
        });
        // The first message is the one for this lookup. Closing the editor with the wrong code
        // still in the field may add others, which aren't compared.
        QCOMPARE(responder.texts().value(0), message);
    }

    // Order 3 opens for reading. The locked state is checked on the inputs, on the buttons and on
    // the keyboard path separately, because a disabled button doesn't by itself stop a key handled
    // by the grid.
    void preClosedOrderOpensLocked()
    {
        abre(3, [&] {
            for (ui::DBEdit *e : {editor->edtSolicitante, editor->edtEquipamento, editor->edtTipoManutencao,
                                  editor->edtResponsavelManutencao})
                QVERIFY(e->readOnlyLook());
            for (QToolButton *b : {editor->btnSolicitante, editor->btnEquipamento, editor->B_AdicionaServico,
                                   editor->B_AlteraServico, editor->B_ExcluiServico, editor->btnAdiantarOrdem,
                                   editor->btnRetardarOrdem})
                QVERIFY(!b->isEnabled());
            QVERIFY(!editor->rgTipoServico->isEnabled());
            // The lists stay readable.
            QCOMPARE(editor->Q_ServicosSolicitados->rowCount(), 1);
            // Insert on the grid is the key that adds a service in an open order. The editor must
            // still be the front modal window afterwards, so no dialog came up.
            QTest::keyClick(editor->cxGridServicosSolicitadosDBTV->tableView(), Qt::Key_Insert);
            QVERIFY(QApplication::activeModalWidget() == editor);
        });
        QCOMPARE(fixture.items(3), QStringList{"31:1"});
    }

    // A user who may not change orders (CONSULTA) reads the order in the editor: every field is
    // read-only, the disabled "&Novo" and "&Grava" look disabled (their captions are not drawn in the
    // enabled buttons' navy), and their keys type nothing into the field and write nothing.
    void aUserWhoMayNotChangeReadsWithoutChanging()
    {
        // init has already opened the screen for the usual user. It is closed first, because the
        // rights under test are those of the user the screen is opened with.
        fechaTela();
        QVERIFY(abreTela(QStringLiteral("CONSULTA")));
        const QString antes = fixture.orderRow(1);
        // Pixels of the enabled caption's navy, or of its anti-aliased edge on the white toolbar.
        const auto navy = [](QWidget *button) {
            // The button is painted into an image, so the test sees the colour on the screen and
            // not just the enabled flag.
            const QImage picture = button->grab().toImage();
            int count = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    // A pixel counts when blue exceeds both red and green by more than 60. Full
                    // navy (0, 0, 128) gives 128, and an edge half mixed with white, about (127,
                    // 127, 191), gives 64, so both count. White and grey have equal channels and
                    // give 0.
                    count += c.blue() - c.red() > 60 && c.blue() - c.green() > 60;
                }
            return count;
        };
        abre(1, [&] {
            auto *novo = editor->findChild<QToolButton *>(QStringLiteral("B_Novo"));
            auto *grava = editor->findChild<QToolButton *>(QStringLiteral("B_Grava"));
            auto *sair = editor->findChild<QToolButton *>(QStringLiteral("B_Sair"));
            QVERIFY(!novo->isEnabled() && !grava->isEnabled() && sair->isEnabled());
            // The exit button stays enabled and serves as the control: navy found here proves that
            // the counting works, so the two zeros below mean disabled captions and not a blind
            // test.
            QVERIFY(navy(sair) > 0);
            QCOMPARE(navy(novo), 0);
            QCOMPARE(navy(grava), 0);
            for (const char *name : {"edtSolicitante", "edtEquipamento", "edtUltimoOdometroHorimetro",
                                     "edtTipoManutencao", "edtResponsavelManutencao"})
                QVERIFY2(editor->findChild<QLineEdit *>(QLatin1String(name))->isReadOnly(), name);
            QVERIFY(editor->findChild<QDateTimeEdit *>(QStringLiteral("edtDataAbertura"))->isReadOnly());
            // The service type takes no click either.
            clicaOpcao(editor->findChild<ui::DBRadioGroup *>(QStringLiteral("rgTipoServico"))->button(1));
            QCOMPARE(campo("TIPO_SERVICO"), QStringLiteral("I"));

            auto *solicitante = editor->findChild<QLineEdit *>(QStringLiteral("edtSolicitante"));
            // Compared with what was shown before the keys, so the test doesn't need to know which
            // requester the order has.
            const QString mostrado = solicitante->text();
            solicitante->setFocus();
            // Focus can arrive with a later event, so this waits for it. The keys below would
            // prove nothing in a field that hasn't the focus.
            QTRY_VERIFY(solicitante->hasFocus());
            // The mnemonics of the disabled save and new buttons. Since those buttons don't take
            // them, the keys could end up as letters in the field; neither that nor the digits
            // after them may change its text.
            QTest::keyClick(solicitante, Qt::Key_G, Qt::AltModifier);
            QTest::keyClick(solicitante, Qt::Key_N, Qt::AltModifier);
            QTest::keyClicks(solicitante, QStringLiteral("302"));
            QCOMPARE(solicitante->text(), mostrado);
            QVERIFY(editor->isVisible());
            QVERIFY(QApplication::activeModalWidget() == editor);
        });
        QCOMPARE(fixture.orderRow(1), antes);
    }

    // Worked and stopped time by bulletin; materials taken by requisition, applied straight from an
    // entry note and returned, each by its own document.
    void bulletinsAndMaterials()
    {
        // Rows for order 2, with some for order 1 that must not appear. A date difference of 0.125
        // is an eighth of a day, 3 hours, and 0.0625 is an hour and a half. Requisition 7 gives
        // order 2 two filters and return 3 brings one back; requisition 8 and its return 4 belong
        // to order 1. Of the 20 litres on the note, 8 go to order 2. The grease has a quantity for
        // the same order too, but its note line isn't marked as direct application.
        const char *const dados[] = {
            "INSERT INTO kelvo_fro.tipo_servico_bis (sequencial_codigo_servico, descricao) VALUES (901, "
            "'MECÂNICA')",
            "INSERT INTO kelvo_fro.motivo_parada_bis (codigo_motivo_parada_bis, descricao) VALUES (901, "
            "'AGUARDANDO PEÇA')",
            "UPDATE kelvo_fro.item_bis SET sequencial_codigo_servico = 901, hora_inicial = SYSDATE - 0.125, "
            "hora_final = SYSDATE WHERE sequencial_item_bis = 1",
            // An hour and a half stopped in the same bulletin.
            "INSERT INTO kelvo_fro.item_bis (sequencial_item_bis, sequencial_bis, sequencial_ordem_servico, "
            "codigo_motivo_parada_bis, hora_inicial, hora_final) VALUES (2, 1, 2, 901, SYSDATE - 0.0625, "
            "SYSDATE)",
            "INSERT INTO kelvo_mat.material (codigo_material, nome, codigo_unidade_medida) VALUES "
            "(90005, 'FILTRO', 'UN'), (90006, 'ÓLEO DE MOTOR', 'LT'), (90007, 'GRAXA', 'KG')",
            "INSERT INTO kelvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_empresa, "
            "data_requisicao, sequencial_ordem_servico) VALUES (2026, 7, 1, SYSDATE, 2), "
            "(2026, 8, 1, SYSDATE, 1)",
            "INSERT INTO kelvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, "
            "codigo_material, "
            "quantidade_retirada, codigo_unidade_digitada_ret) VALUES (2026, 7, 1, 90005, 2, 'UN'), "
            "(2026, 8, 1, 90005, 1, 'UN')",
            // One filter of the two comes back; a return of another order's requisition is not this one's.
            "INSERT INTO kelvo_mat.devolucao (ano_devolucao, numero_devolucao, codigo_empresa, "
            "data_devolucao, "
            "ano_requisicao, numero_requisicao) VALUES (2026, 3, 1, SYSDATE, 2026, 7), "
            "(2026, 4, 1, SYSDATE, 2026, 8)",
            "INSERT INTO kelvo_mat.item_devolucao (ano_devolucao, numero_devolucao, item, codigo_material, "
            "quantidade_devolvida, codigo_unidade_devolvida) VALUES (2026, 3, 1, 90005, 1, 'UN'), "
            "(2026, 4, 1, 90005, 1, 'UN')",
            // Oil applied straight to the order from entry note 4711; the grease of the same note went to
            // the store, not to the order.
            "INSERT INTO kelvo_mat.fornecedor (codigo_fornecedor, razao_social) VALUES (9901, 'LUBRIFICANTES "
            "DO SUL')",
            "INSERT INTO kelvo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
            "numero_nota, data_entrada) VALUES (9901, 1, 9901, 4711, SYSDATE)",
            "INSERT INTO kelvo_mat.item_nota_entrada (sequencial_nota_entrada, codigo_material, "
            "codigo_almoxarifado, quantidade, codigo_unidade_medida, aplicacao_direta) VALUES "
            "(9901, 90006, 1, 20, 'LT', 1), (9901, 90007, 1, 5, 'KG', 0)",
            "INSERT INTO kelvo_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
            "sequencial_nota_entrada, codigo_material, codigo_almoxarifado, num_os_frotas, "
            "quantidade_os_manutencao) VALUES (1, 9901, 90006, 1, 2, 8), (2, 9901, 90007, 1, 2, 1)",
        };
        // Run in the order listed, which puts a document before its items and a material before
        // its use. The texts have accents, hence the conversion from UTF-8.
        for (const char *d : dados)
            fixture.sql(QString::fromUtf8(d));
        QStringList boletins;
        QStringList materiais;
        // Walks a query from its first row to the end and joins the chosen fields with a bar. An
        // empty field leaves two bars side by side, so a value in the wrong column changes the
        // text. It moves the query's cursor, which is harmless here because nothing is edited
        // afterwards.
        const auto linhas = [](db::Query &q, const QStringList &campos) {
            QStringList out;
            for (q.first(); !q.eof(); q.next()) {
                QStringList celulas;
                for (const QString &campo : campos)
                    celulas << q.fieldByName(campo).asString();
                out << celulas.join(QLatin1Char('|'));
            }
            return out;
        };
        abre(2, [&] {
            // Both lists are copied while the editor is open on order 2, since the queries belong
            // to it and follow the order shown.
            boletins = linhas(*editor->Q_BoletimServico,
                              {"HORAS_TRABALHADAS", "HORAS_PARADAS", "MOTIVO_PARADA", "SERVICO_EXECUTADO"});
            materiais = linhas(*editor->Q_MateriaisUtilizados,
                               {"CODIGO_MATERIAL", "TIPO", "DOCUMENTO", "QUANTIDADE", "UNIDADE_MEDIDA"});
        });
        // The bulletin rows are compared without regard to their order. After sorting, the one
        // starting with a digit comes first, because a digit sorts before the bar. The materials
        // aren't sorted, so their order in the list is part of the check.
        boletins.sort();
        // A worked row fills the hours worked and the service, a stopped row the hours stopped and
        // the reason, and the other fields stay empty. That is why one has three bars in a row and
        // the other begins and ends with one.
        QCOMPARE(boletins, (QStringList{"003:00|||MECÂNICA", "|001:30|AGUARDANDO PEÇA|"}));
        QCOMPARE(materiais,
                 (QStringList{"90005|Requisição|2026/7|2|UN", "90005|Retorno de Materiais|2026/3|1|UN",
                              "90006|Nota Entrada|4711|8|LT"}));
    }

    // The long texts of the lists show their first line; the whole text opens in a popup that
    // changes nothing, and Esc closes the popup, not the editor.
    void longTextsOpenInAPopup_data()
    {
        // The stored column holds the query that reads the full text back, since the two lists
        // keep it in different tables. One row opens the popup by its button and the other by F2,
        // so both ways in are used, one on each tab page.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("requested service, its button")
            << 0 << "cxGridServicosSolicitadosDBTV"
            << "DESCRICAO_SERVICO"
            << "SELECT servico FROM kelvo_fro.item_ordem_servico WHERE id_item_ordem_servico = 21" << false;
        QTest::newRow("bulletin, F2")
            << 1 << "cxGridBoletimServicoDBTV"
            << "OBSERVACAO"
            << "SELECT observacao FROM kelvo_fro.item_bis WHERE sequencial_item_bis = 1" << true;
    }

    // The same text of three lines goes into a service of order 2 and into its bulletin line, so
    // one body fits both lists. Exact comparison with that text at the end shows that neither the
    // keys typed in the popup nor its closing changed the line breaks or the content.
    void longTextsOpenInAPopup()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(bool, byKey);
        const QString texto =
            QStringLiteral("Trocar o filtro de óleo\nverificar a mangueira\nreapertar as abraçadeiras");
        fixture.item(21, 2, 1, QStringLiteral("S"), QVariant(), texto);
        fixture.sql(
            QStringLiteral("UPDATE kelvo_fro.item_bis SET observacao = :1 WHERE sequencial_item_bis = 1"),
            {texto});
        ui::MessageResponder responder;
        abre(2, [&] {
            QTabBar *abas = editor->pgItensOrdemServico->tabBar();
            // The tab is clicked before the grid is measured, because cell rectangles are of use
            // for clicking only once the page is shown. For page 0, already in front, the click
            // changes nothing.
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(page).center());
            QCOMPARE(editor->pgItensOrdemServico->currentIndex(), page);
            auto *grade = editor->findChild<ui::DataGrid *>(grid);
            QVERIFY(grade);
            const int coluna = grade->columnByName(field);
            QTableView *view = grade->tableView();
            const QModelIndex celula = view->model()->index(0, coluna);
            QCOMPARE(celula.data().toString(), QStringLiteral("Trocar o filtro de óleo"));
            // Selects the cell. F2 acts on the selected cell, and the check after this click makes
            // sure that selecting alone doesn't open the popup.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(celula).center());
            ui::GridMemoPopup *popup = grade->memoPopup();
            QVERIFY(!popup->isVisible());
            if (byKey)
                QTest::keyClick(view, Qt::Key_F2);
            else
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  grade->memoButtonRect(0, coluna).center());
            // The popup may show a moment after the key or click, so visibility is waited for; the
            // same goes for its closing further down.
            QTRY_VERIFY(popup->isVisible());
            QCOMPARE(popup->text(), texto);
            // Both adding and removing are tried, since a field could block one and let the other
            // through.
            QTest::keyClicks(popup->editor(), QStringLiteral("abc"));
            QTest::keyClick(popup->editor(), Qt::Key_Backspace);
            QCOMPARE(popup->text(), texto);
            QTest::keyClick(popup->editor(), Qt::Key_Escape);
            QTRY_VERIFY(!popup->isVisible());
            QVERIFY(editor->isVisible());
            // Still browsing: looking at the text didn't put the services query into edit, so
            // closing the editor has nothing to save.
            QCOMPARE(editor->Q_ServicosSolicitados->state(), db::Query::State::Browse);
        });
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(fixture.value(stored).toString(), texto);
    }

    // The editor and its dialog follow the language chosen while they exist.
    void textsByLanguage_data()
    {
        // The texts stand in the order in which the test collects them: five from the editor, then
        // three from the dialog. They are compared exactly, including the two spaces inside the
        // caption of the second option.
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Spanish") << 2
                                 << QStringList{"Orden de Servicio Detalle",
                                                "Externo",
                                                "Descripción Servicio",
                                                "Boletín de Servicios",
                                                "Observaciones",
                                                "Orden de Servicio Detalle - Servicios Solicitados",
                                                "Servicio  Solicitado",
                                                "Km/Horómetro Actual"};
        QTest::newRow("English") << 3
                                 << QStringList{"Service Order Detail",
                                                "External",
                                                "Service Description",
                                                "Service Bulletins",
                                                "Remarks",
                                                "Service Order Detail - Requested Services",
                                                "Requested  Service",
                                                "Current Km/Hour Meter"};
    }

    void textsByLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // Made and switched before the editor is opened, and kept in the test's scope so that it
        // lives as long as the editor and the dialog it translates.
        ui::LanguageDispatcher idiomas(QStringLiteral(":/i18n/ordemservico"));
        idiomas.setActiveLanguage(language);
        ui::MessageResponder responder;
        QStringList seen;
        // Finds a column by its field name and not by its position, so the check survives a change
        // in the order of the columns.
        const auto titulo = [](ui::DataGrid *grade, const char *campo) {
            return grade->tableView()
                ->model()
                ->headerData(grade->columnByName(QLatin1String(campo)), Qt::Horizontal)
                .toString();
        };
        abre(1, [&] {
            // Takes a window title, an option, a tab and two column headings, because these are
            // set in different ways and a translation could reach one kind and miss another.
            seen << editor->windowTitle() << editor->rgTipoServico->button(1)->text()
                 << titulo(editor->cxGridServicosSolicitadosDBTV, "DESCRICAO_SERVICO")
                 << editor->pgItensOrdemServico->tabText(1)
                 << titulo(editor->cxGridBoletimServicoDBTV, "OBSERVACAO");
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                seen << d->windowTitle() << d->rgTipoServicoSolicitado->button(1)->text()
                     << d->findChild<QLabel *>(QStringLiteral("lblKmHorimetroAtual"))->text();
            });
        });
        QCOMPARE(seen, texts);
    }

    // Internal service takes the equipment's reading when it stands in the yard.
    void internalService_data()
    {
        // The only difference between the rows is whether passage 9001 of equipment 101 is still
        // open.
        QTest::addColumn<bool>("open");
        QTest::newRow("open entry") << true;
        QTest::newRow("no open entry") << false;
    }

    void internalService()
    {
        QFETCH(bool, open);
        // Giving the entry a closing date takes the equipment out of the yard. This is done before
        // the editor opens, so the lookup meets it already closed.
        if (!open)
            fixture.sql(QStringLiteral(
                "UPDATE kelvo_fro.portaria SET data_baixa = SYSDATE WHERE id_portaria = 9001"));
        ui::MessageResponder responder;
        abre(0, [&] {
            digita(editor->edtEquipamento, QStringLiteral("101"));
            // Without an open entry the refusal empties the code, unlike an unknown code, which
            // stays in the field. The description must be empty as well, so that no name is left
            // beside a missing code.
            QCOMPARE(campo("CODIGO_EQUIPAMENTO"), open ? QStringLiteral("101") : QString());
            QCOMPARE(campo("DESCRICAO_EQUIPAMENTO").isEmpty(), !open);
            if (open) {
                QCOMPARE(campo("ULTIMO_ODOMETRO_HORIMETRO"), QStringLiteral("30000"));
                QVERIFY(editor->edtUltimoOdometroHorimetro->isVisible());
                // For internal service the reading comes from the gate, so the field is shown but
                // can't be typed in. The external case is the opposite: empty and open.
                QVERIFY(!editor->edtUltimoOdometroHorimetro->isEnabled());
                QCOMPARE(editor->txtDescricaoMedidor->text(), QStringLiteral("Odômetro"));
            }
        });
        QCOMPARE(responder.texts(),
                 open ? QStringList() : QStringList{"Equipamento não se encontra no pátio!"});
    }

    // Equipment 102 enters at 1000 and leaves at 1100; inside, it has entered again at 1500.
    // Outside, the reading must be above the last entry, so 1000 is refused and 1001 passes,
    // though it is below the exit's 1100. Inside, it must lie between the last two entries: 1600
    // is too high, 900 too low and 1200 fits. An empty ending means that no message is expected.
    void externalReadings_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("passages"); // the second line; %1 the driver's name
        const QString ultima =
            QStringLiteral("Última entrada na portaria: passagem 9103, 1.500,0 km, motorista 302 - %1.");
        QTest::newRow("outside, equal to the entry")
            << false << "1000"
            << " não pode ser inferior a passagem na portaria!"
            << "Última entrada na portaria: passagem 9101, 1.000,0 km, motorista 302 - %1.";
        QTest::newRow("outside, one above") << false << "1001" << QString() << QString();
        QTest::newRow("inside, above the last entry")
            << true << "1600"
            << " não pode ser superior a passagem na portaria!" << ultima;
        QTest::newRow("inside, below the previous entry")
            << true << "900"
            << " não pode ser inferior a penúltima passagem na portaria!"
            << "Penúltima entrada na portaria: passagem 9101, 1.000,0 km, motorista 302 - %1. " + ultima;
        QTest::newRow("inside, between the entries") << true << "1200" << QString() << QString();
    }

    void externalReadings()
    {
        QFETCH(bool, inside);
        QFETCH(QString, reading);
        QFETCH(QString, ending);
        QFETCH(QString, passages);
        // The messages show readings as 1.500,0, with a point for thousands and a comma for
        // decimals. The object sets that regional format for the length of the test, so the result
        // doesn't depend on the machine's settings.
        const LocalidadeBrasileira regional;
        fixture.passage(9101, QStringLiteral("E"), 102, 1000, true);
        // The last argument is true for a passage that a later one follows. The exit is followed
        // by the entry 9103 only when the equipment is inside; otherwise it is the latest passage.
        fixture.passage(9102, QStringLiteral("S"), 102, 1100, inside);
        if (inside) fixture.passage(9103, QStringLiteral("E"), 102, 1500);
        ui::MessageResponder responder;
        abre(0, [&] {
            // The type is switched before the equipment is typed. A new order starts as internal,
            // and there equipment that stands outside would be turned down for not being in the
            // yard.
            clicaOpcao(editor->rgTipoServico->button(1));
            digita(editor->edtEquipamento, QStringLiteral("102"));
            // The order is tied to the latest passage, be it the entry 9103 or the exit 9102. The
            // limits for the reading still come from the entries.
            QCOMPARE(campo("ID_PORTARIA"), inside ? QStringLiteral("9103") : QStringLiteral("9102"));
            QVERIFY(editor->edtUltimoOdometroHorimetro->isEnabled());
            QVERIFY(campo("ULTIMO_ODOMETRO_HORIMETRO").isEmpty());
            digita(editor->edtUltimoOdometroHorimetro, reading);
            // Only a warning: the reading stays.
            QCOMPARE(campo("ULTIMO_ODOMETRO_HORIMETRO"), reading);
            // After a warning the focus returns to the reading so that it can be corrected. For
            // accepted readings the focus isn't checked.
            if (!ending.isEmpty()) QVERIFY(editor->edtUltimoOdometroHorimetro->hasFocus());
        });
        // The name is read from the database because the message takes it from there, and the
        // expected text needn't repeat it.
        const QString motorista =
            fixture
                .value(QStringLiteral("SELECT nome FROM kelvo_rh.funcionario WHERE codigo_funcionario = 302"))
                .toString();
        // The message is put together from the meter's name, the rule broken and a second line
        // with the passages. arg() replaces both places of %1 in the row that names two entries,
        // so one call is enough.
        QCOMPARE(responder.texts(), ending.isEmpty()
                                        ? QStringList()
                                        : QStringList{QStringLiteral("O Odômetro") + ending +
                                                      QLatin1Char('\n') + passages.arg(motorista)});
    }

    // From "Interno" to "Externo" the reading goes and the meter field opens for typing.
    void serviceTypeChangeLooksThePassageUpAgain()
    {
        // Equipment 101 is in the yard with reading 30000, so the internal lookup fills the field
        // first. Without that the later check for an empty reading would say nothing about the
        // switch.
        ui::MessageResponder responder;
        abre(0, [&] {
            digita(editor->edtEquipamento, QStringLiteral("101"));
            QCOMPARE(campo("ULTIMO_ODOMETRO_HORIMETRO"), QStringLiteral("30000"));
            // The focus is put into the group before the click so that moving it to the requester
            // afterwards really leaves the group, and what the editor does on leaving runs before
            // the fields are read.
            editor->rgTipoServico->button(0)->setFocus();
            clicaOpcao(editor->rgTipoServico->button(1));
            editor->edtSolicitante->setFocus();
            QVERIFY(campo("ULTIMO_ODOMETRO_HORIMETRO").isEmpty());
            QCOMPARE(campo("DESCRICAO_TIPO_SERVICO"), QStringLiteral("Externo"));
            // Two separate conditions must change: the input has to be enabled and has to lose its
            // read-only look, or the user couldn't tell that typing is now possible.
            QVERIFY(editor->edtUltimoOdometroHorimetro->isEnabled());
            QVERIFY(!editor->edtUltimoOdometroHorimetro->readOnlyLook());
        });
        QCOMPARE(responder.texts(), QStringList());
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots of the
// class. Since the class is declared in a .cpp file, its generated moc code has to be included
// after it, as done below.
QTEST_MAIN(EditorTest)
#include "test_editor.moc"
