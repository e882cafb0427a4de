// Pre-closing, closing, their undo and the reopen checks, driven through the workbench's buttons and
// the closing dialog.
#include "BrowserFixture.h"

#include "editing/U_OrdemServicoDetalhe.h"
#include "platform/ui/DataEditors.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <sqlite3.h>

namespace {

// Gives the digits to type into the closing date field: day, month, year, 24-hour time, without
// separators. 5 March 2026 at 14:07:09 becomes 05032026140709. The case of the letters matters, as
// MM is the month and mm the minutes.
QString texto(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("ddMMyyyyHHmmss"));
}

} // namespace

// Each test has the same path: abre() opens the fixture, writes the permission lists and shows the
// screen; focusOrder() picks the order the buttons will act on; a button is pressed; then the
// recorded messages are compared, and after them the stored row. The fixture's orders stand for
// the stages: 1 is new, 2 open, 3 pre-closed and 4 closed. Changes made through fixture.sql()
// after the list was read play the part of another workstation, since the screen does not know of
// them until it reads again.
class EncerramentoTest : public QObject
{
    Q_OBJECT
    BrowserFixture fixture;
    // Set by abre() and valid until cleanup(); null between tests.
    TF_OrdemServico *form = nullptr;
    // A control of the screen, by its name.
    template <class T = QWidget> T *controle(const char *nome) const
    {
        // The search matches the type as well as the name, so the result is null when the name
        // exists on a control of another class.
        return form->findChild<T *>(QLatin1String(nome));
    }

    // Reads one column of an order straight from the database, so that a test sees what was stored
    // and not what the list still holds.
    QVariant coluna(int order, const QString &column)
    {
        // The column goes into the text through arg() because an identifier cannot be a bound
        // parameter; the order number is bound as :1.
        return fixture.value(
            QStringLiteral("SELECT %1 FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = :1")
                .arg(column),
            {order});
    }

    // Starts a test as the given user. The order of steps counts: the lists hang on the parameter
    // row of company 1, which exists once the fixture is open, and they are in place before the
    // screen is shown.
    void abre(const QString &user = QStringLiteral("DEMO"))
    {
        fixture.open(user);
        // The lists of company 1, spelt with other cases and blanks than the connected users' names.
        const QVariant parametro = fixture.value(QStringLiteral(
            "SELECT id_parametro_empresa FROM kelvo_fro.parametro_empresa WHERE codigo_empresa = 1"));
        // Both lists are emptied first, so that a permission found by a test can come from no
        // other row than the ones inserted below.
        fixture.sql(
            QStringLiteral("DELETE kelvo_fro.parametro_usuario_pre_encer WHERE id_parametro_empresa = :1"),
            {parametro});
        fixture.sql(
            QStringLiteral("DELETE kelvo_fro.parametro_usuario_encerramento WHERE id_parametro_empresa = :1"),
            {parametro});
        // DEMO ends up in both lists, SUPERVISOR in the pre-closing list alone and ENCERRADOR in
        // the closing list alone. The permission tests rest on this split.
        for (const QString &u : {QStringLiteral(" Demo"), QStringLiteral(" supervisor ")})
            fixture.sql(
                QStringLiteral(
                    "INSERT INTO kelvo_fro.parametro_usuario_pre_encer (id_parametro_empresa, usuario) "
                    "VALUES (:1, :2)"),
                {parametro, u});
        for (const QString &u : {QStringLiteral("dEMO  "), QStringLiteral("Encerrador")})
            fixture.sql(
                QStringLiteral(
                    "INSERT INTO kelvo_fro.parametro_usuario_encerramento (id_parametro_empresa, usuario) "
                    "VALUES (:1, :2)"),
                {parametro, u});
        form = fixture.show();
        QVERIFY(form);
        // Keyboard focus and shortcuts need an active window, and several tests send keys right
        // after this.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // Answers the closing dialog: types the date-time (none: left empty) and remarks, presses
    // "&Encerrar", and when the dialog stays open records so and leaves it with "&Sair".
    void encerraCom(const QString &data, const QStringList &linhas, bool *ficouAberto = nullptr)
    {
        // The answer is set up before the button is pressed, because the click at the end does not
        // return until the modal dialog has closed.
        whenModal([=](QWidget *dialog) {
            auto *obs = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtObservacao"));
            auto *dataEdit = dialog->findChild<QLineEdit *>(QStringLiteral("edtDataEncerramento"));
            QVERIFY(obs && dataEdit);
            // The remarks must start blank, otherwise the text compared after the closing would
            // hold more than what is typed here.
            QVERIFY(obs->toPlainText().isEmpty());
            obs->setFocus();
            // Return is pressed between lines and not after the last, so two lines give one line
            // break: "troca de oleo" and "e filtros" are stored as "troca de oleo\ne filtros".
            for (int i = 0; i < linhas.size(); ++i) {
                if (i > 0) QTest::keyClick(obs, Qt::Key_Return);
                QTest::keyClicks(obs, linhas.at(i));
            }
            dataEdit->setFocus();
            // The digits go in where the cursor stands, so it is put at the start; focus alone may
            // leave it elsewhere in the field.
            dataEdit->setCursorPosition(0);
            QTest::keyClicks(dataEdit, data);
            // The click runs its handler before returning, so the dialog's visibility on the next
            // line already tells the outcome: hidden when the closing was accepted, visible when
            // it was refused.
            dialog->findChild<QToolButton *>(QStringLiteral("B_Encerrar"))->click();
            if (ficouAberto) *ficouAberto = dialog->isVisible();
            // A dialog left open after a refusal would keep the click on the closing button from
            // returning, and the test would hang.
            if (dialog->isVisible()) dialog->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click();
        });
        form->B_Encerramento->click();
    }

private slots:
    // Qt Test calls this slot after each test function and each data row, failed ones included, so
    // a test starts from a newly opened fixture and not from the orders left by the one before.
    void cleanup()
    {
        fixture.close();
        form = nullptr;
    }

    // The two rows differ in the state the undo must bring back: order 1 returns to "N", order 2
    // to "A".
    void preClosingStoresTheServerTimeAndOnlyThatColumn_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("new") << 1;
        QTest::newRow("open") << 2;
    }

    // Presses the button twice on the same order, first to pre-close and then to undo, and checks
    // the database and the list after each press.
    void preClosingStoresTheServerTimeAndOnlyThatColumn()
    {
        QFETCH(int, order);
        abre();
        // The list is read and the order focused before the other user's update, so the screen
        // holds the old maintenance type. Writing the whole row back from it would lose the 5.
        QVERIFY(focusOrder(form, order));
        // Another user changes the order meanwhile: that change survives the pre-closing.
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_tipo_manutencao = 5 WHERE "
                                   "sequencial_ordem_servico = :1"),
                    {order});
        ui::MessageResponder responder;
        // The server's clock is read on both sides of the click, and the stored time must lie
        // between the two, ends included. A time taken from the workstation's clock is not what is
        // expected here.
        const QDateTime before = fixture.value(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime();
        QCOMPARE(form->B_PreEncerramento->text(), QStringLiteral("P&ré-Encerramento"));
        form->B_PreEncerramento->click();
        const QDateTime after = fixture.value(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime();
        QCOMPARE(responder.texts(), QStringList());
        const QDateTime stored = coluna(order, QStringLiteral("data_pre_encerramento")).toDateTime();
        QVERIFY2(stored >= before && stored <= after, qPrintable(stored.toString()));
        // Still the other user's value, which shows that the pre-closing wrote its own column and
        // not the row as the list had read it.
        QCOMPARE(coluna(order, QStringLiteral("codigo_tipo_manutencao")).toInt(), 5);
        // The list was read again: the order is pre-closed there, with the undo mode.
        QVERIFY(focusOrder(form, order));
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("P"));
        // One button serves both directions; its caption tells which one the next press will take
        // for the focused order.
        QCOMPARE(form->B_PreEncerramento->text(), QStringLiteral("Desfaz P&ré-Encerramento"));

        // The same button now clears the date. The order's state then follows from its remaining
        // data, hence the different letters expected for orders 1 and 2.
        form->B_PreEncerramento->click();
        QVERIFY(coluna(order, QStringLiteral("data_pre_encerramento")).isNull());
        QVERIFY(focusOrder(form, order));
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(),
                 order == 2 ? QStringLiteral("A") : QStringLiteral("N"));
    }

    // Two refusals in a row with one responder: the first by the opening date, the second by the
    // validations that run on saving.
    void preClosingRefusals()
    {
        abre();
        ui::MessageResponder responder;
        // Opened ahead of the server clock: listed with the period off.
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET data_abertura = SYSDATE + 1 WHERE "
                                   "sequencial_ordem_servico = 1"));
        form->chkPeriodo->setChecked(false);
        // The list has to be searched again after the filter is changed, as focusOrder() can focus
        // just what is listed.
        form->B_Localiza->click();
        QVERIFY(focusOrder(form, 1));
        form->B_PreEncerramento->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral(
                     "Operação não permitida! A Data de Abertura deverá ser menor ou igual que a Data "
                     "Atual. Por favor verifique.")});
        // The icon is checked too: a refusal is shown as an error, not as a notice or a question.
        QCOMPARE(responder.messages().first().icon, ui::MessageIcon::Error);
        QVERIFY(coluna(1, QStringLiteral("data_pre_encerramento")).isNull());

        // A write refused by the save validations leaves the stored order as it was.
        responder.clear();
        // Employee 300 is dismissed, which makes the requester of order 2 invalid. The pre-closing
        // does not touch the requester, yet the save validations still look at it and refuse.
        fixture.sql(QStringLiteral(
            "UPDATE kelvo_rh.funcionario SET data_demissao = SYSDATE WHERE codigo_funcionario = 300"));
        // Taken after the set-up, so that the comparison below covers nothing but the effect of
        // the press.
        const QString before = fixture.orderRow(2);
        QVERIFY(focusOrder(form, 2));
        form->B_PreEncerramento->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("ATENÇÃO! Código Solicitante inválido. Por favor verifique.")});
        QCOMPARE(fixture.orderRow(2), before);
        // The refused change was given up in the dataset as well: left in edit state, it would
        // still be pending when the user moved to another order.
        QCOMPARE(form->MainTable->state(), db::Query::State::Browse);
    }

    // Each row gives a distance from the pre-closing of order 3 and the message expected; an empty
    // message means that the closing is accepted.
    void closingDate_data()
    {
        QTest::addColumn<int>("offset"); // seconds after the pre-closing; INT_MIN: nothing typed;
                                         // INT_MAX: a day that does not exist (31/02)
        QTest::addColumn<QString>("refusal");
        // The accepted range includes both ends: 0 and 86400 seconds pass, while -1 and 86401 are
        // refused, each with its own message.
        QTest::newRow("at the pre-closing") << 0 << QString();
        QTest::newRow("exactly one day later") << 86400 << QString();
        QTest::newRow("one second more")
            << 86401 << "Operação não permitida! Data de encerramento futura ! Por favor verifique.";
        QTest::newRow("one second before") << -1
                                           << "Operação não permitida! A Data de Encerramento deverá ser "
                                              "maior ou igual a Data de Pré-Encerramento. "
                                              "Por favor verifique.";
        // A missing date and an impossible one have different messages, so the dialog must tell a
        // blank field from one filled with digits that form no date.
        QTest::newRow("empty")
            << INT_MIN
            << "OPERAÇÃO NÃO PERMITIDA! É necessário informar a Data de Encerramento. Por favor "
               "verifique.";
        QTest::newRow("impossible day")
            << INT_MAX
            << "OPERAÇÃO NÃO PERMITIDA! A Data de Encerramento informada não é uma "
               "data válida. Por favor verifique.";
    }

    // Closes order 3 from the dialog with the date of the row, then checks either the stored
    // closing or that nothing was stored.
    void closingDate()
    {
        QFETCH(int, offset);
        QFETCH(QString, refusal);
        abre();
        // The pre-closing is read from the database, so the offsets are exact to the second
        // whatever moment the fixture gave it.
        const QDateTime pre = coluna(3, QStringLiteral("data_pre_encerramento")).toDateTime();
        QVERIFY(focusOrder(form, 3));
        QCOMPARE(form->B_Encerramento->text(), QStringLiteral("Encerrament&o"));
        ui::MessageResponder responder;
        bool ficouAberto = false;
        // The two marker values are sorted out first, before any arithmetic on the date. With the
        // offset 86400 and a pre-closing on the 10th at 08:00:00, the digits typed are those of
        // the 11th at 08:00:00.
        encerraCom(offset == INT_MIN   ? QString()
                   : offset == INT_MAX ? QStringLiteral("31022026100000")
                                       : texto(pre.addSecs(offset)),
                   {QStringLiteral("troca de oleo"), QStringLiteral("e filtros")}, &ficouAberto);
        // A refusal keeps the dialog open, so the user can correct the date without typing the
        // remarks again; an accepted closing shuts it.
        QCOMPARE(ficouAberto, !refusal.isEmpty());
        QCOMPARE(responder.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (refusal.isEmpty()) {
            QCOMPARE(coluna(3, QStringLiteral("data_encerramento")).toDateTime(), pre.addSecs(offset));
            // The line break typed with Return must be stored as a single "\n".
            QCOMPARE(coluna(3, QStringLiteral("observacao_encerramento")).toString(),
                     QStringLiteral("troca de oleo\ne filtros"));
            QVERIFY(focusOrder(form, 3));
            QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(),
                     QStringLiteral("E"));
            QCOMPARE(form->B_Encerramento->text(), QStringLiteral("Desfaz Encerrament&o"));
        } else {
            // Date and remarks are written together or not at all: the remarks were typed in the
            // refused cases too and must not have reached the row.
            QVERIFY(coluna(3, QStringLiteral("data_encerramento")).isNull());
            QVERIFY(coluna(3, QStringLiteral("observacao_encerramento")).isNull());
        }
    }

    // On a closed order the closing button opens no dialog: the press clears the date and the
    // remarks at once, so no modal answer is set up here.
    void reopenClearsTheClosingAndKeepsThePreClosing()
    {
        abre();
        const QVariant pre = coluna(4, QStringLiteral("data_pre_encerramento"));
        QVERIFY(focusOrder(form, 4));
        ui::MessageResponder responder;
        form->B_Encerramento->click();
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(coluna(4, QStringLiteral("data_encerramento")).isNull());
        QVERIFY(coluna(4, QStringLiteral("observacao_encerramento")).isNull());
        QCOMPARE(coluna(4, QStringLiteral("data_pre_encerramento")), pre);
        QVERIFY(focusOrder(form, 4));
        // With the pre-closing date kept, the order goes back one stage, from "E" to "P", and not
        // to open.
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("P"));
    }

    // Each row holds statements that change the surroundings of order 4, then the message
    // expected; an empty message means that the reopening goes through. The cases turn on
    // equipment 101 and maintenance plan 2.
    void reopenRefusals_data()
    {
        QTest::addColumn<QStringList>("prepare");
        QTest::addColumn<QString>("refusal");
        // The asset is reached through the equipment, since the date of writing off stands in the
        // asset's row and not in the equipment's.
        QTest::newRow("asset written off")
            << QStringList{"UPDATE kelvo_fis.bem SET data_baixa = SYSDATE WHERE id_bem = "
                           "(SELECT id_bem FROM kelvo_fro.equipamento WHERE codigo_equipamento = 101)"}
            << "Não foi possível reabrir a Ordem de Serviço tendo em vista que o Bem encontra-se baixado.";
        // Order 10 is given to company 2 on purpose of the case: a later closed order of the same
        // equipment and plan blocks the reopening even when it belongs to another company.
        QTest::newRow("later closed order with the same plan")
            << QStringList{"INSERT INTO kelvo_fro.ordem_servico (sequencial_ordem_servico, codigo_empresa, "
                           "codigo_equipamento, "
                           "data_abertura, data_pre_encerramento, data_encerramento) "
                           "VALUES (10, 2, 101, SYSDATE, SYSDATE, SYSDATE)",
                           "INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, "
                           "sequencial_ordem_servico, "
                           "numero_item, tipo, codigo_preventiva) VALUES (101, 10, 1, 'P', 2)"}
            << "Não foi possível Desfazer o Encerramento, pois existe Ordem de Serviço superior de mesmo "
               "Plano(s).";
        // Order 1 receives an item with plan 2 while it is unclosed. The message names the plan
        // and then the order holding it, hence (2) and (1).
        QTest::newRow("earlier unclosed order holding the plan")
            << QStringList{"INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, "
                           "sequencial_ordem_servico, "
                           "numero_item, tipo, codigo_preventiva) VALUES (11, 1, 1, 'P', 2)"}
            << "OPERAÇÃO NÃO PERMITIDA! O Plano de Manutenção (2) esta vinculada a uma Ordem de Serviço "
               "aberta (1). "
               "Por favor verifique.";
        // The same plan 2, but on an order of equipment 102: the plan alone does not block, it has
        // to be on the same equipment.
        QTest::newRow("another equipment's order does not count")
            << QStringList{"INSERT INTO kelvo_fro.ordem_servico (sequencial_ordem_servico, codigo_empresa, "
                           "codigo_equipamento, "
                           "data_abertura) VALUES (10, 1, 102, SYSDATE)",
                           "INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, "
                           "sequencial_ordem_servico, "
                           "numero_item, tipo, codigo_preventiva) VALUES (101, 10, 1, 'P', 2)"}
            << QString();
    }

    void reopenRefusals()
    {
        QFETCH(QStringList, prepare);
        QFETCH(QString, refusal);
        abre();
        for (const QString &statement : prepare)
            fixture.sql(statement);
        // Read after the preparing statements, which may themselves touch the orders, so that a
        // difference later can come from the press alone.
        const QString before = fixture.orderRow(4);
        QVERIFY(focusOrder(form, 4));
        ui::MessageResponder responder;
        form->B_Encerramento->click();
        QCOMPARE(responder.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // One comparison for both outcomes: the row of order 4 must be unchanged when a refusal is
        // expected and changed when none is.
        QCOMPARE(fixture.orderRow(4) == before, !refusal.isEmpty());
        if (!refusal.isEmpty()) QCOMPARE(responder.messages().first().icon, ui::MessageIcon::Error);
    }

    // Two users against two operations. Each list grants its own operation and not the other, and
    // the names match although the lists hold them as " supervisor " and "Encerrador".
    void permissionsMatchRegardlessOfCaseAndBlanks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("preClosing"); // else the reopen of order 4
        QTest::addColumn<QString>("refusal");
        QTest::newRow("pre-closing list") << "SUPERVISOR" << true << QString();
        QTest::newRow("only in the closing list") << "ENCERRADOR" << true
                                                  << "ATENÇÃO! O usuário \"ENCERRADOR\" não possui permissão "
                                                     "para Pré Encerramento. Por favor verifique.";
        QTest::newRow("closing list") << "ENCERRADOR" << false << QString();
        QTest::newRow("only in the pre-closing list") << "SUPERVISOR" << false
                                                      << "ATENÇÃO! O usuário \"SUPERVISOR\" não possui "
                                                         "permissão para Encerramento. Por favor verifique.";
    }

    void permissionsMatchRegardlessOfCaseAndBlanks()
    {
        QFETCH(QString, user);
        QFETCH(bool, preClosing);
        QFETCH(QString, refusal);
        abre(user);
        // Order 2 can be pre-closed and order 4 reopened. Neither operation opens a dialog, so a
        // plain click is enough for both.
        const int order = preClosing ? 2 : 4;
        const QString before = fixture.orderRow(order);
        QVERIFY(focusOrder(form, order));
        ui::MessageResponder responder;
        (preClosing ? form->B_PreEncerramento : form->B_Encerramento)->click();
        QCOMPARE(responder.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // A user without permission must leave the row untouched, and one with permission must
        // change it, so a silent press that does nothing also fails.
        QCOMPARE(fixture.orderRow(order) == before, !refusal.isEmpty());
    }

    // After an operation the list is read again and the focus is back on the order acted on: the next
    // press of the key acts on that order again, here undoing what the first did.
    void twoPressesOfThePreClosingKeyActOnTheSameOrder()
    {
        abre();
        ui::MessageResponder responder;
        // The whole table is kept, not just order 2, so a second press that landed on a
        // neighbouring order would show.
        const QString before = fixture.allOrders();
        QVERIFY(focusOrder(form, 2));
        // Typed on the window as the user types it, with the list focused. A button's key animates a
        // click, which lands a moment later.
        form->cxGridOrdemServicoDBTV->tableView()->setFocus();
        // Alt+R comes from the "&r" in the caption. The letter is the same in "Desfaz
        // P&ré-Encerramento", which is why the same key also undoes.
        QTest::keyClick(form->windowHandle(), Qt::Key_R, Qt::AltModifier);
        // Polled instead of checked once, because the animated click has not yet run its handler
        // when keyClick() returns.
        QTRY_VERIFY(!coluna(2, QStringLiteral("data_pre_encerramento")).isNull());
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 2);
        QCOMPARE(form->B_PreEncerramento->text(), QStringLiteral("Desfaz P&ré-Encerramento"));
        QTest::keyClick(form->windowHandle(), Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(coluna(2, QStringLiteral("data_pre_encerramento")).isNull());
        QCOMPARE(responder.texts(), QStringList());
        // Pre-closing and undoing must cancel out: after the second press the stored orders are
        // equal to those before the first.
        QCOMPARE(fixture.allOrders(), before);
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 2);
    }

    // Another workstation closed the order after this list read it: undoing its pre-closing would
    // leave a closed order without one. Nothing is written; the list shows the order as it now is.
    void anOperationOnAnOrderChangedMeanwhileIsRefused()
    {
        abre();
        QVERIFY(focusOrder(form, 3));
        // The list still believes the order to be merely pre-closed, so the button offers the
        // undo. The update that follows makes that offer out of date.
        QCOMPARE(form->B_PreEncerramento->text(), QStringLiteral("Desfaz P&ré-Encerramento"));
        fixture.sql(
            QStringLiteral("UPDATE kelvo_fro.ordem_servico SET data_encerramento = data_pre_encerramento "
                           "WHERE sequencial_ordem_servico = 3"));
        // Taken after the other workstation's closing, so the comparison shows that this closing
        // survives the refused undo.
        const QString before = fixture.orderRow(3);
        ui::MessageResponder responder;
        form->B_PreEncerramento->click();
        QCOMPARE(responder.texts(),
                 QStringList{
                     QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido. "
                                    "Atualize a lista e refaça a alteração.")});
        QCOMPARE(fixture.orderRow(3), before);
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 3);
        // The refusal also reads the list again: the order stays focused, now as "E", and the
        // closing button turns to its undo mode.
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("E"));
        QCOMPARE(form->B_Encerramento->text(), QStringLiteral("Desfaz Encerrament&o"));
    }

    // An editor session on a new order leaves its equipment choice behind; closing another order
    // afterwards is no edit of that order's equipment, and the gate register is not asked again.
    void closingAfterAnEditorSessionOnAnotherOrder()
    {
        abre();
        whenModal([](QWidget *janela) {
            auto *editor = qobject_cast<TF_OrdemServicoDetalhe *>(janela);
            QVERIFY(editor);
            // Tab leaves the field and so makes the editor take up the typed code; the check on
            // new_equipamento confirms that the choice to be left behind really exists before the
            // editor is closed.
            editor->edtEquipamento->setFocus();
            QTest::keyClicks(editor->edtEquipamento, QStringLiteral("101"));
            QTest::keyClick(editor->edtEquipamento, Qt::Key_Tab);
            QCOMPARE(editor->new_equipamento, 101.0);
            editor->close();
        });
        {
            // This responder lives just for the editor session and answers No to what it asks. A
            // second one is created for the pre-closing, so the messages compared there are not
            // mixed with the editor's.
            ui::MessageResponder discard(answerNo);
            form->B_Novo->click();
        }
        // The vehicle of order 1 (internal service) has left the yard since.
        fixture.sql(
            QStringLiteral("UPDATE kelvo_fro.portaria SET data_baixa = SYSDATE WHERE id_portaria = 9001"));
        // Order 1's vehicle now has a passage out after the entry that was ended above, so a new
        // look at the gate register during the pre-closing would find a different situation from
        // the one at the opening.
        fixture.passage(9002, QStringLiteral("S"), 101, 28900);
        QVERIFY(focusOrder(form, 1));
        ui::MessageResponder responder;
        form->B_PreEncerramento->click();
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!coluna(1, QStringLiteral("data_pre_encerramento")).isNull());
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 1);
    }

    // "&Sair" or Esc in the closing dialog writes nothing, and the list is read again with the focus
    // on the order.
    void leavingTheClosingDialogWritesNothingAndRefreshes_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Sair") << false;
        QTest::newRow("Esc") << true;
    }

    void leavingTheClosingDialogWritesNothingAndRefreshes()
    {
        QFETCH(bool, esc);
        abre();
        QVERIFY(focusOrder(form, 3));
        // Taken before the other user's update, unlike in the refusal tests, so the orders are
        // expected to differ from it at the end.
        const QString before = fixture.allOrders();
        // Changed meanwhile where the list does not look: the refresh brings it.
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_funcionario = 302 WHERE "
                                   "sequencial_ordem_servico = 3"));
        // Noted in the callback and checked after the dialog has gone, so that the callback goes
        // on to close the dialog whatever the focus was.
        bool focoNaObservacao = false;
        whenModal([&](QWidget *dialogo) {
            // The dialog must open with the remarks focused. Esc is then sent to that very field,
            // which shows that the key gets through from the text editor to the dialog.
            focoNaObservacao = QApplication::focusWidget() == dialogo->findChild<QWidget *>("edtObservacao");
            if (esc)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                dialogo->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click();
        });
        form->B_Encerramento->click();
        QVERIFY(focoNaObservacao);
        // The difference is the other user's employee 302: leaving the dialog must not write back
        // the row as it was read earlier.
        QVERIFY(fixture.allOrders() != before);
        QVERIFY(coluna(3, QStringLiteral("data_encerramento")).isNull());
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 3);
        // The new employee appears without a search by the user, which proves that leaving the
        // dialog reads the list again.
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).asInteger(), 302);
    }

    // After an operation, whatever its end (done, refused, left), the focus is in the list on the order
    // it concerns, wherever it was before, and the keys go on there: Down moves to the next order.
    void keysGoOnInTheListAfterAnOperation_data()
    {
        // The rows cover the ways an operation can end: done, refused, answered No, or left
        // through the dialog.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");  // to questions
        QTest::addColumn<int>("focused"); // the order the list focuses afterwards, 0: the deleted one's place
        QTest::newRow("pre-closing") << 2 << "B_PreEncerramento" << int(ui::mrYes) << 2;
        QTest::newRow("its undo") << 3 << "B_PreEncerramento" << int(ui::mrYes) << 3;
        QTest::newRow("closing, left with Sair") << 3 << "B_Encerramento" << int(ui::mrYes) << 3;
        QTest::newRow("reopening") << 4 << "B_Encerramento" << int(ui::mrYes) << 4;
        QTest::newRow("save of an edit") << 2 << "B_Altera" << int(ui::mrYes) << 2;
        QTest::newRow("delete refused") << 3 << "B_Exclui" << int(ui::mrYes) << 3;
        QTest::newRow("delete answered No") << 2 << "B_Exclui" << int(ui::mrNo) << 2;
        QTest::newRow("delete") << 1 << "B_Exclui" << int(ui::mrYes) << 0;
    }

    void keysGoOnInTheListAfterAnOperation()
    {
        QFETCH(int, order);
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(int, focused);
        abre();
        QWidget *lista = controle<ui::DataGrid>("cxGridOrdemServicoDBTV")->tableView();
        QVERIFY(focusOrder(form, order));
        // The numbers in the order in which the list shows them; needed later to find the place of
        // a deleted order.
        const QList<int> before = shownNumbers(form);
        // The focus is put outside the list first, otherwise finding it there afterwards would
        // prove nothing.
        controle("edtPlaca")->setFocus();
        const QPointer<QTimer> janela = whenModal([](QWidget *window) {
            // The closing dialog is left, the editor saves what it shows.
            if (auto *grava = window->findChild<QToolButton *>(QStringLiteral("B_Grava"))) grava->click();
            // One callback serves both windows. The editor is saved through B_Grava and may have
            // closed by then, so B_Sair is pressed only while the window is still visible.
            if (auto *sair = window->findChild<QToolButton *>(QStringLiteral("B_Sair"));
                sair && window->isVisible())
                sair->click();
        });
        // A message with nothing but an Ok button gets Ok, as the answer of the row would not fit
        // it; the others are questions and get that answer.
        ui::MessageResponder responder([answer](const ui::RecordedMessage &m) {
            return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : answer;
        });
        form->findChild<QToolButton *>(button)->click();
        // The pointer becomes null by itself once the timer is destroyed, and deleting null does
        // nothing. A timer still waiting would otherwise answer the next modal window to appear.
        delete janela.data();                 // an operation without a window leaves it waiting
        QCOMPARE(form->focusWidget(), lista); // the screen's focus, as it becomes active again
        const QList<int> after = shownNumbers(form);
        const int numero =
            form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger();
        // After a delete the focus goes to the order that moved up into the place, or to the last
        // one if the place was at the end. With 7, 8, 9 listed, deleting 7 leads to 8 (index 0 of
        // what remains), while deleting 9 gives index 2, out of range, and so falls back to 8.
        if (focused)
            QCOMPARE(numero, focused);
        else
            QCOMPARE(numero, after.value(before.indexOf(order), after.value(after.size() - 1)));
        const int at = after.indexOf(numero);
        QVERIFY(at >= 0);
        // Sent to the window and not to the list, so the key reaches whatever has the focus. On
        // the last row Down has nowhere to go, so Up is pressed and the row above is expected.
        QTest::keyClick(form->windowHandle(), at + 1 < after.size() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(),
                 after.value(at + 1 < after.size() ? at + 1 : at - 1));
    }

    // Another workstation writes to the file while an order is pre-closed: the wait gives up at the
    // bound with the message of an operation, which speaks of no typing kept, and nothing is written.
    void anOperationThatWaitsTooLongForAnotherWorkstationSaysSo()
    {
        abre();
        // The bound is in milliseconds and belongs to the application's own connection, the one
        // that will have to wait.
        sqlite3_busy_timeout(fixture.host->handle.get(), 300); // the host's bound, short for the test
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(fixture.host->path.toUtf8().constData(), &other), SQLITE_OK);
        // Closes the second connection on each way out of the test from here on, including a
        // comparison that fails and returns early.
        const auto closeOther = qScopeGuard([other] { sqlite3_close(other); });
        QVERIFY(focusOrder(form, 2));
        const QString before = fixture.allOrders();
        // Takes the write lock at once, without waiting for a first write. The application's
        // pre-closing then finds the file locked for as long as this transaction is open.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const QString shown = errorShownBy(controle<QToolButton>("B_PreEncerramento"));
        // The lock is released before the comparisons, so that a failing one does not leave it to
        // the clean-up, and the orders are read from a free file.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        QCOMPARE(shown,
                 QStringLiteral("A Ordem de Serviço está em uso por outra estação de trabalho. Nada foi "
                                "gravado. Tente novamente em alguns instantes."));
        QCOMPARE(fixture.allOrders(), before);
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 2);
    }

    // The closing dialog's fields stand one under the other from the top, the date right under the
    // remarks and whole, clear of the dialog's bottom edge. The picture is kept for a person to look at.
    void closingDialogStacksItsFieldsFromTheTop()
    {
        abre();
        QVERIFY(focusOrder(form, 3));
        // Filled in by the callback while the dialog is open and judged after it has closed, when
        // the widgets can no longer be relied on.
        QRect numero, observacao, data;
        int alturaNumero = 0, alturaData = 0, alturaJanela = 0;
        whenModal([&](QWidget *dialogo) {
            // Positions are turned into the dialog's own coordinates, since a widget's plain
            // geometry is relative to its parent and could not be compared across containers.
            const auto lugar = [dialogo](const char *nome) {
                auto *w = dialogo->findChild<QWidget *>(QLatin1String(nome));
                return QRect(w->mapTo(dialogo, QPoint(0, 0)), w->size());
            };
            numero = lugar("txtNumeroOrdemServico");
            observacao = lugar("edtObservacao");
            data = lugar("edtDataEncerramento");
            alturaNumero =
                dialogo->findChild<QWidget *>(QStringLiteral("txtNumeroOrdemServico"))->sizeHint().height();
            alturaData =
                dialogo->findChild<QWidget *>(QStringLiteral("edtDataEncerramento"))->sizeHint().height();
            alturaJanela = dialogo->height();
            // The folder is made under the working directory beforehand, as saving the picture
            // does not create it.
            QDir().mkpath(QStringLiteral("output"));
            dialogo->grab().save(QStringLiteral("output/encerramento.png"));
            dialogo->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click();
        });
        controle<QToolButton>("B_Encerramento")->click();
        // A height above zero shows that the callback ran; with the starting values the
        // comparisons below would speak of empty rectangles.
        QVERIFY(alturaJanela > 0);
        // No band between the rows: each as tall as its text, the next right under it.
        QVERIFY2(numero.height() <= alturaNumero + 4, qPrintable(QString::number(numero.height())));
        // QRect::bottom() is the last row inside the rectangle, so two touching fields differ by 1
        // and the limit of 12 allows 11 free pixels between them.
        QVERIFY2(observacao.top() - numero.bottom() <= 12, qPrintable(QString::number(observacao.top())));
        QVERIFY2(data.top() - observacao.bottom() <= 12, qPrintable(QString::number(data.top())));
        QVERIFY(data.height() >= alturaData);
        // In a dialog 300 high, a date field ending at row 292 gives 8 and just passes, with the 7
        // rows from 293 to 299 free below it.
        QVERIFY2(alturaJanela - data.bottom() >= 8,
                 qPrintable(QStringLiteral("%1 %2").arg(data.bottom()).arg(alturaJanela)));
    }

    void withAnEmptyListTheClosingButtonsDoNothing()
    {
        abre();
        // With the four states unticked no order can match, which gives an empty list without
        // deleting anything.
        for (QCheckBox *status :
             {form->ckbNovas, form->ckbAbertas, form->ckbPreEncerradas, form->ckbEncerradas})
            status->setChecked(false);
        form->B_Localiza->click();
        QCOMPARE(form->MainTable->rowCount(), 0);
        QVERIFY(!form->B_PreEncerramento->isEnabled() && !form->B_Encerramento->isEnabled());
        const QString before = fixture.allOrders();
        ui::MessageResponder responder;
        // The handlers are called directly because click() does nothing on a disabled button. They
        // must themselves cope with having no focused order, without a message and without a
        // write.
        form->B_PreEncerramentoClick();
        form->B_EncerramentoClick();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(fixture.allOrders(), before);
    }
};

// Supplies main(), which creates the application object and runs the private slots. The include
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(EncerramentoTest)
#include "test_encerramento.moc"
