// Two workstations on one PostgreSQL server of the test's own: the workbench opened through the
// library's entry points on one session, the other workstation on a session of its own (and, for the
// print, the host program). Orders created at once, prints at once, a save over another user's change,
// and the server taking the workbench's connection away.
#include "BrowserFixture.h"
#include "pg_suite.h"
#include "RegistroAlteradoCases.h"

#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/report/Document.h"
#include "printing/U_Preview.h"

#include <libpq-fe.h>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <sys/socket.h>

namespace {

const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");

// A session of its own on the server, outside the library: another workstation (named as the host
// names its session) that holds rows or tables, or the administrator changing the schema.
class ServerSession
{
public:
    explicit ServerSession(const QString &conninfo)
        : m_conn(PQconnectdb((conninfo + QStringLiteral(" application_name=OUTRA@estacao-2")).toUtf8()))
    {
    }
    ~ServerSession() { PQfinish(m_conn); }
    void run(const char *sql)
    {
        PGresult *result = PQexec(m_conn, sql);
        const ExecStatusType status = PQresultStatus(result);
        const QString message = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) QFAIL(qPrintable(message));
    }

private:
    PGconn *m_conn;
};

const QString kEmUso = QStringLiteral(
    "A Ordem de Serviço está em uso por outra estação de trabalho (OUTRA na estação estacao-2, usuário do "
    "banco postgres). Nada foi gravado e o que foi digitado foi mantido. Tente novamente em alguns "
    "instantes.");

} // namespace

class TwoSessionsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::PgSuite> suite;
    std::unique_ptr<db::postgres::PgConnection> connection; // the workbench's, as the host holds it
    HostSession session{};
    BrowserFixture fixture;
    TF_OrdemServico *form = nullptr;

    db::Database &other() { return suite->database(); }
    QVariant otherValue(const QString &statement)
    {
        const db::ResultSet r = other().execute(statement);
        return r.rows.isEmpty() ? QVariant() : r.rows.at(0).at(0);
    }
    QList<int> keyOneRows(db::Database &database)
    {
        QList<int> numbers;
        for (const auto &row :
             database
                 .execute(QStringLiteral("SELECT NUMERO FROM KELVO.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY 1"))
                 .rows)
            numbers << row.at(0).toInt();
        return numbers;
    }

    // The refused-save cases, the other workstation storing on a session of its own.
    CasosRegistroAlterado casos()
    {
        return {fixture, form, [this](const QString &sql) { other().execute(sql); }};
    }

private slots:
    void initTestCase()
    {
        suite = std::make_unique<testsupport::PgSuite>(0, QStringLiteral("Outra_Estacao"));
        if (!suite->available()) {
            if (!test::PgTestServer::installed()) QSKIP(qPrintable(suite->reason()));
            QFAIL(qPrintable(suite->reason()));
        }
    }

    void cleanupTestCase() { suite.reset(); }

    void init()
    {
        for (const char *table : {"kelvo_fro.item_bis", "kelvo_fro.bis", "kelvo_fro.item_ordem_servico",
                                  "kelvo_fro.ordem_servico"})
            other().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        other().execute(QStringLiteral("DELETE FROM kelvo_fro.portaria WHERE id_portaria = 9001"));
        connection = db::postgres::PgConnection::open(
            suite->conninfo() + QStringLiteral(" application_name=DEMO@estacao-1"), QStringLiteral("DEMO"));
        session = HostSession{"postgresql", connection->nativeHandle()};
        {
            // The host's bound on waits for another workstation's locks, short for the tests.
            db::Database host(QStringLiteral("Host"));
            host.attach(session);
            host.execute(QStringLiteral("INSERT INTO kelvo.kelvo_session (name, c_value, n_value) "
                                        "VALUES ('*BDE*LOCK TIMEOUT', '300', 1)"));
            host.detach();
        }
        fixture.openOn(session, other());
        form = fixture.show();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void cleanup()
    {
        fixture.close();
        form = nullptr;
        connection.reset();
    }

    // The other workstation stores order 7 while this one has drawn 7 for its new order: the save
    // takes 8 and says so, inside the save's transaction on the server.
    void ordersCreatedAtOnceBothSaved()
    {
        noEditor([&](QWidget *editor) {
            ordemValida(*form->MainTable);
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            QCOMPARE(form->MainTable->fieldByName(kSequencial).asInteger(), 7);
            other().execute(QStringLiteral("INSERT INTO kelvo_fro.ordem_servico (SEQUENCIAL_ORDEM_SERVICO, "
                                           "CODIGO_EMPRESA) VALUES (7, 2)"));
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        ui::MessageResponder responder(answerNo);
        form->B_Novo->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral(
                     "O número 7 já foi utilizado por outra Ordem de Serviço. A Ordem de Serviço foi "
                     "gravada com o número 8.")});
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_empresa FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 7"))
                     .toInt(),
                 2);
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 8"))
                     .toInt(),
                 302);
        QCOMPARE(PQtransactionStatus(static_cast<PGconn *>(connection->nativeHandle())), PQTRANS_IDLE);

        // The next new order of this workstation follows on.
        noEditor([&](QWidget *editor) {
            ordemValida(*form->MainTable);
            QCOMPARE(form->MainTable->fieldByName(kSequencial).asInteger(), 9);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        form->B_Novo->click();
        QCOMPARE(otherValue(QStringLiteral("SELECT COUNT(*) FROM kelvo_fro.ordem_servico")).toInt(), 9);
    }

    // Many workstations create orders at once: each time this one tries a number, another stores an
    // order under it first. The save goes on to the next number as long as the others store theirs,
    // and says which number it stored under; nothing is shown as an error.
    void manyOrdersCreatedAtOnceStillSaved()
    {
        int rounds = 0;
        const db::Query::Handler validation = form->MainTable->beforePost;
        form->MainTable->beforePost = [&](db::Query &q) {
            if (rounds < 8) {
                ++rounds;
                other().execute(
                    QStringLiteral("INSERT INTO kelvo_fro.ordem_servico (SEQUENCIAL_ORDEM_SERVICO, "
                                   "CODIGO_EMPRESA) VALUES (%1, 2)")
                        .arg(q.fieldByName(kSequencial).asInteger()));
            }
            validation(q);
        };
        const auto restore = qScopeGuard([&] { form->MainTable->beforePost = validation; });
        QString errors;
        noEditor([&](QWidget *editor) {
            ordemValida(*form->MainTable);
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            QCOMPARE(form->MainTable->fieldByName(kSequencial).asInteger(), 7);
            errors = errorShownBy(editor->findChild<QToolButton *>(QStringLiteral("B_Grava")));
        });
        ui::MessageResponder responder(answerNo);
        form->B_Novo->click();
        QCOMPARE(errors, QString());
        QCOMPARE(rounds, 8);
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral(
                     "O número 7 já foi utilizado por outra Ordem de Serviço. A Ordem de Serviço foi "
                     "gravada com o número 15.")});
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 15"))
                     .toInt(),
                 302);
        QCOMPARE(otherValue(QStringLiteral("SELECT COUNT(*) FROM kelvo_fro.ordem_servico")).toInt(), 15);
    }

    // While this workstation's preview shows orders 1 and 2, the other prints order 5 through the host
    // program: each session's key-1 rows stay its own, each document holds its own orders.
    void printsAtOnceKeepTheirOwnOrders()
    {
        other().execute(QStringLiteral("INSERT INTO KELVO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 6)"));
        QVERIFY(markOrders(form, {1, 2}));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("outra.pdf"));
        QStringList titulos;
        QList<int> ownRowsAfterTheOtherPrint;
        QString otherDocument;
        int otherExit = -1;
        whenModal(QStringLiteral("F_Preview"), [&](QWidget *window) {
            auto *preview = qobject_cast<TF_Preview *>(window);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            QProcess host;
            host.setProcessEnvironment(environment);
            host.start(QStringLiteral(HOST_PROGRAM),
                       {QStringLiteral("--db"), suite->serverName(), QStringLiteral("--print-orders"),
                        QStringLiteral("5"), QStringLiteral("--pdf"), pdf});
            host.waitForFinished(180000);
            otherExit = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            text.waitForFinished(60000);
            otherDocument = QString::fromUtf8(text.readAllStandardOutput());
            ownRowsAfterTheOtherPrint = keyOneRows(db::Database::byName(QStringLiteral("Data_Base")));
            preview->document()->produceAll();
            preview->document()->waitUntilProduced();
            for (int i = 0; i < preview->document()->pageCount(); ++i)
                for (const report::Item *item :
                     preview->document()->page(i)->findText(QStringLiteral("Ordem de Serviço: ")))
                    titulos << item->text;
            preview->close();
        });
        ui::MessageResponder responder;
        form->B_ImprimirOS->click();
        QCOMPARE(otherExit, 0);
        QCOMPARE(ownRowsAfterTheOtherPrint, (QList<int>{1, 2}));
        QCOMPARE(keyOneRows(other()), QList<int>{6});
        titulos.removeDuplicates();
        QCOMPARE(titulos,
                 (QStringList{QStringLiteral("Ordem de Serviço: 1"), QStringLiteral("Ordem de Serviço: 2")}));
        QVERIFY2(otherDocument.contains(QStringLiteral("Ordem de Serviço: 5")), qPrintable(otherDocument));
        for (const char *own : {"Ordem de Serviço: 1", "Ordem de Serviço: 2", "Ordem de Serviço: 6"})
            QVERIFY2(!otherDocument.contains(QString::fromUtf8(own) + QLatin1Char('\n')), own);
    }

    void refusedSaveShowsWhatDiffers_data() { CasosRegistroAlterado::dados(); }
    void refusedSaveShowsWhatDiffers() { casos().confere(); }
    void thirdChangeAfterKeepingIsRefusedAgain() { casos().terceiraAlteracao(); }
    void orderDeletedMeanwhileOffersOnlyCancel() { casos().excluida(); }
    void requestedServiceChangedAtBothWorkstations() { casos().servicoNosDois(); }

    void refusalNamesTheWorkstationThatHasTheOrderOpen_data() { CasosRegistroAlterado::dados(); }
    // The other workstation that stored the change still has the order open in its editor: the
    // dialog names it as the box at the opening does.
    void refusalNamesTheWorkstationThatHasTheOrderOpen()
    {
        auto outra = otherEditorOn(1);
        casos().confere(QStringLiteral(
            "A Ordem de Serviço 1 está aberta para alteração por OUTRA na estação estacao-2."));
    }

    // The other user changes order 1 after this list read it: the save in the editor is refused with
    // the dialog, nothing of it is written, the typed value stays; after a refresh the same change goes
    // through. A change of a column the save does not write is no conflict.
    void saveOverAnotherUsersChangeIsRefused()
    {
        QVERIFY(focusOrder(form, 1));
        QString refusal;
        QVariant typed;
        noEditor([&](QWidget *editor) {
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            other().execute(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_solicitante = 301 "
                                           "WHERE sequencial_ordem_servico = 1"));
            DialogoVisto visto;
            {
                RespondeRegistroAlterado cancela(QStringLiteral("btnCancelar"), &visto);
                refusal = errorShownBy(editor->findChild<QToolButton *>(QStringLiteral("B_Grava")));
            }
            if (refusal.isEmpty() && visto.vezes == 1) refusal = visto.mensagem;
            typed = form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).value();
        });
        {
            ui::MessageResponder responder(answerNo);
            form->B_Altera->click();
        }
        QCOMPARE(refusal,
                 QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido."));
        QCOMPARE(typed.toInt(), 302);
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 301);

        form->B_Localiza->click();
        QVERIFY(focusOrder(form, 1));
        other().execute(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET data_digitacao = SYSDATE WHERE "
                                       "sequencial_ordem_servico = 1"));
        noEditor([&](QWidget *editor) {
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            refusal = errorShownBy(editor->findChild<QToolButton *>(QStringLiteral("B_Grava")));
        });
        {
            ui::MessageResponder responder(answerNo);
            form->B_Altera->click();
        }
        QCOMPARE(refusal, QString());
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 302);
    }

    void failedCommitIsSavedByTheRetry_data()
    {
        QTest::addColumn<bool>("novo");
        QTest::addColumn<bool>("taken");
        QTest::newRow("changed order") << false << false;
        QTest::newRow("new order") << true << false;
        QTest::newRow("new order, its number stored elsewhere meanwhile") << true << true;
    }

    // A deferred rule of the server refuses the save at commit: the error shows, nothing is stored,
    // the editor stays with what was typed. Once the rule lets it pass, saving again writes the order
    // and only then the editor closes. A new order whose number another workstation stored between
    // the two is saved under the next one, and the user is told.
    void failedCommitIsSavedByTheRetry()
    {
        QFETCH(bool, novo);
        QFETCH(bool, taken);
        ServerSession admin(suite->conninfo());
        admin.run("CREATE TABLE IF NOT EXISTS kelvo_fro.recusa_confirmacao (motivo text)");
        admin.run(
            "CREATE OR REPLACE FUNCTION kelvo_fro.confere_confirmacao() RETURNS trigger LANGUAGE plpgsql "
            "AS $$ BEGIN IF EXISTS (SELECT 1 FROM kelvo_fro.recusa_confirmacao) THEN "
            "RAISE EXCEPTION 'Confirmação recusada pelo servidor'; END IF; RETURN NULL; END $$");
        admin.run("DROP TRIGGER IF EXISTS confere_confirmacao ON kelvo_fro.ordem_servico");
        admin.run("CREATE CONSTRAINT TRIGGER confere_confirmacao AFTER INSERT OR UPDATE ON "
                  "kelvo_fro.ordem_servico DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                  "EXECUTE FUNCTION kelvo_fro.confere_confirmacao()");
        const auto dropRule = qScopeGuard([&] {
            ServerSession(suite->conninfo())
                .run("DROP TRIGGER IF EXISTS confere_confirmacao ON kelvo_fro.ordem_servico");
        });
        const int number = novo ? 7 : 1;
        const QString solicitante =
            QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                           "sequencial_ordem_servico = %1");
        if (!novo) QVERIFY(focusOrder(form, 1));
        QString refusal, retry;
        QVariant typed, storedAfterRefusal;
        bool openAfterRefusal = false, openAfterRetry = true;
        whenModal(QStringLiteral("F_OrdemServicoDetalhe"), [&](QWidget *editor) {
            if (novo) ordemValida(*form->MainTable);
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            auto *grava = editor->findChild<QToolButton *>(QStringLiteral("B_Grava"));
            ServerSession(suite->conninfo()).run("INSERT INTO kelvo_fro.recusa_confirmacao VALUES ('teste')");
            refusal = errorShownBy(grava);
            openAfterRefusal = editor->isVisible();
            typed = form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).value();
            storedAfterRefusal = otherValue(solicitante.arg(number));
            ServerSession(suite->conninfo()).run("DELETE FROM kelvo_fro.recusa_confirmacao");
            if (taken)
                other().execute(
                    QStringLiteral("INSERT INTO kelvo_fro.ordem_servico (SEQUENCIAL_ORDEM_SERVICO, "
                                   "CODIGO_EMPRESA) VALUES (7, 2)"));
            retry = errorShownBy(grava);
            openAfterRetry = editor->isVisible();
            if (editor->isVisible()) editor->close();
        });
        ui::MessageResponder responder(answerNo);
        (novo ? form->B_Novo : form->B_Altera)->click();
        QCOMPARE(responder.texts(),
                 taken ? QStringList{QStringLiteral(
                             "O número 7 já foi utilizado por outra Ordem de Serviço. A Ordem "
                             "de Serviço foi gravada com o número 8.")}
                       : QStringList());
        QVERIFY2(refusal.contains(QStringLiteral("Confirmação recusada pelo servidor")), qPrintable(refusal));
        QVERIFY(openAfterRefusal);
        QCOMPARE(typed.toInt(), 302);
        QCOMPARE(storedAfterRefusal.isNull() ? -1 : storedAfterRefusal.toInt(), novo ? -1 : 300);
        QCOMPARE(retry, QString());
        QVERIFY(!openAfterRetry);
        QCOMPARE(otherValue(solicitante.arg(taken ? 8 : number)).toInt(), 302);
        QCOMPARE(PQtransactionStatus(static_cast<PGconn *>(connection->nativeHandle())), PQTRANS_IDLE);
    }

    // Another workstation holds order 1 while this one saves it: the save gives up at the bound with
    // the message naming who holds it, writes nothing and keeps what was typed; once the other lets go,
    // saving again writes it.
    void saveOfAnOrderHeldElsewhereEndsAtTheBound()
    {
        QVERIFY(focusOrder(form, 1));
        QString shown, retry;
        QVariant typed, stored;
        bool open = false;
        whenModal(QStringLiteral("F_OrdemServicoDetalhe"), [&](QWidget *editor) {
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            auto *grava = editor->findChild<QToolButton *>(QStringLiteral("B_Grava"));
            {
                ServerSession holder(suite->conninfo());
                holder.run("BEGIN");
                holder.run(
                    "SELECT 1 FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 1 FOR UPDATE");
                shown = errorShownBy(grava);
                open = editor->isVisible();
                typed = form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).value();
                stored = otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico "
                                                   "WHERE sequencial_ordem_servico = 1"));
            }
            retry = errorShownBy(grava);
            if (editor->isVisible()) editor->close();
        });
        {
            ui::MessageResponder responder(answerNo);
            form->B_Altera->click();
        }
        QCOMPARE(shown, kEmUso);
        QVERIFY(open);
        QCOMPARE(typed.toInt(), 302);
        QCOMPARE(stored.toInt(), 300);
        QCOMPARE(retry, QString());
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 302);
    }

    // Another workstation holds the whole table of orders: a refresh gives up at the bound with the
    // message naming who holds it, and the screen stays; once the other lets go, the list comes back.
    void refreshOfATableHeldElsewhereEndsAtTheBound()
    {
        const QList<int> before = shownNumbers(form);
        QVERIFY(!before.isEmpty());
        QString shown;
        {
            ServerSession holder(suite->conninfo());
            holder.run("BEGIN");
            holder.run("LOCK TABLE kelvo_fro.ordem_servico IN ACCESS EXCLUSIVE MODE");
            shown = errorShownBy(form->B_Localiza);
        }
        QCOMPARE(shown, kEmUso);
        QVERIFY(form->isVisible());
        QCOMPARE(errorShownBy(form->B_Localiza), QString());
        QCOMPARE(shownNumbers(form), before);
    }

    // Another workstation whose editor has order `numero` open, on a session named as the host names
    // its own.
    std::unique_ptr<db::postgres::PgConnection> otherEditorOn(int numero)
    {
        auto outra = db::postgres::PgConnection::open(
            suite->conninfo() + QStringLiteral(" application_name=OUTRA@estacao-2"), QStringLiteral("OUTRA"));
        outra->announcePresence(RegrasOrdemServico::kOrdemEmAlteracao, numero);
        return outra;
    }
    // Whether any session but the asking one says it has order `numero` open in an editor.
    bool openElsewhere(int numero)
    {
        return bool(other().connection().presenceOf(RegrasOrdemServico::kOrdemEmAlteracao, numero));
    }
    // Clicks `button` with the box about another workstation answered `answer` (other questions No):
    // what the boxes said, and how many times the window `modal` showed (each is closed at once).
    QStringList clickAnswering(QAbstractButton *button, int answer, const QString &modal, int *shown)
    {
        ui::MessageResponder responder([answer](const ui::RecordedMessage &m) {
            return m.buttonSet == ui::Buttons::ContinueCancel ? answer : answerNo(m);
        });
        *shown = 0;
        QPointer<QTimer> watch = whenModal(modal, [shown](QWidget *window) {
            ++*shown;
            window->close();
        });
        button->click();
        delete watch.data();
        for (const ui::RecordedMessage &m : responder.messages())
            if (m.buttonSet == ui::Buttons::ContinueCancel)
                [&] {
                    QCOMPARE(m.buttons,
                             (QStringList{QStringLiteral("C&ontinuar"), QStringLiteral("&Cancelar")}));
                }();
        return responder.texts();
    }

    void anOrderOpenElsewhereIsNamedBeforeTheEditorOpens_data()
    {
        QTest::addColumn<QString>("letGo");
        QTest::newRow("its editor closes") << QStringLiteral("closed");
        QTest::newRow("its program is killed") << QStringLiteral("killed");
        QTest::newRow("its connection is cut") << QStringLiteral("cut");
    }

    // Another workstation has order 1 open: opening it here names that workstation first; Cancelar
    // goes back to the list, Continuar opens the editor as always. Once the other lets it go, however
    // it ends, the order opens without the box.
    void anOrderOpenElsewhereIsNamedBeforeTheEditorOpens()
    {
        QFETCH(QString, letGo);
        const QString editor = QStringLiteral("F_OrdemServicoDetalhe");
        const QStringList box{QStringLiteral(
            "A Ordem de Serviço 1 está aberta para alteração por OUTRA na estação estacao-2.")};
        auto outra = otherEditorOn(1);
        QVERIFY(focusOrder(form, 1));
        int shown = 0;
        QCOMPARE(clickAnswering(form->B_Altera, ui::mrCancel, editor, &shown), box);
        QCOMPARE(shown, 0);
        QCOMPARE(form->MainTable->state(), db::Query::State::Browse);
        QCOMPARE(clickAnswering(form->B_Altera, ui::mrContinue, editor, &shown), box);
        QCOMPARE(shown, 1);

        auto *handle = static_cast<PGconn *>(outra->nativeHandle());
        if (letGo == QLatin1String("closed")) {
            outra->withdrawPresence(RegrasOrdemServico::kOrdemEmAlteracao, 1);
        } else if (letGo == QLatin1String("killed")) {
            // The socket goes as with a process that dies, without a word to the server.
            QCOMPARE(::shutdown(PQsocket(handle), SHUT_RDWR), 0);
        } else {
            QVERIFY(otherValue(
                        QStringLiteral("SELECT pg_terminate_backend(%1) FROM DUAL").arg(PQbackendPID(handle)))
                        .toBool());
        }
        // The server lets a gone session's locks go as it notices the end.
        QTRY_VERIFY_WITH_TIMEOUT(!openElsewhere(1), 60000);
        QCOMPARE(clickAnswering(form->B_Altera, ui::mrCancel, editor, &shown), QStringList());
        QCOMPARE(shown, 1);
    }

    // The order open in this workstation's editor is seen by the others until the editor closes;
    // the word costs one statement at the opening whether another workstation has the order or not,
    // none while typing or repainting, and none in a refresh.
    void anOrderOpenHereIsToldToTheOthersAtTheCostOfOneStatement()
    {
        QVERIFY(focusOrder(form, 2));
        std::optional<db::Presence> seen;
        quint64 atOpen = 0, whileTyping = 0;
        const auto open = [&](quint64 *statements) {
            const quint64 before = db::statementCount();
            noEditor([&](QWidget *window) {
                *statements = db::statementCount() - before;
                const quint64 typing = db::statementCount();
                auto *field = window->findChild<QWidget *>(QStringLiteral("edtUltimoOdometroHorimetro"));
                QVERIFY(field);
                QTest::keyClicks(field, QStringLiteral("12"));
                window->grab();
                whileTyping = db::statementCount() - typing;
                seen = other().connection().presenceOf(RegrasOrdemServico::kOrdemEmAlteracao, 2);
            });
            int shown = 0;
            clickAnswering(form->B_Altera, ui::mrContinue, QStringLiteral("-"), &shown);
        };
        quint64 firstOpen = 0; // reads once what later openings keep
        open(&firstOpen);
        open(&atOpen);
        QVERIFY(seen);
        QCOMPARE(seen->user, QStringLiteral("DEMO"));
        QCOMPARE(seen->station, QStringLiteral("estacao-1"));
        QCOMPARE(whileTyping, quint64(0));
        QVERIFY(!openElsewhere(2));

        const auto refresh = [&] {
            const quint64 before = db::statementCount();
            form->B_Localiza->click();
            return db::statementCount() - before;
        };
        const quint64 refreshAlone = refresh();
        auto outra = otherEditorOn(2);
        QCOMPARE(refresh(), refreshAlone);
        QVERIFY(focusOrder(form, 2));
        quint64 atOpenHeld = 0;
        open(&atOpenHeld);
        QCOMPARE(atOpenHeld, atOpen);
    }

    void closingOperationsOnAnOrderOpenElsewhereAskFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored"); // P pre-closed, E closed, after the answer
        QTest::newRow("pre-closing, cancelled") << "pre" << 1 << ui::mrCancel << "";
        QTest::newRow("its undo, cancelled") << "pre" << 3 << ui::mrCancel << "P";
        QTest::newRow("closing, cancelled") << "close" << 3 << ui::mrCancel << "P";
        QTest::newRow("reopening, cancelled") << "close" << 4 << ui::mrCancel << "PE";
        QTest::newRow("pre-closing, continued") << "pre" << 1 << ui::mrContinue << "P";
        QTest::newRow("its undo, continued") << "pre" << 3 << ui::mrContinue << "";
    }

    // Pre-closing, closing and their undo on an order another workstation has open name it first:
    // Cancelar writes nothing (the closing dialog does not even open), Continuar acts as always.
    void closingOperationsOnAnOrderOpenElsewhereAskFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, order);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        const QVariant company = otherValue(QStringLiteral(
            "SELECT id_parametro_empresa FROM kelvo_fro.parametro_empresa WHERE codigo_empresa = 1"));
        for (const char *list : {"parametro_usuario_pre_encer", "parametro_usuario_encerramento"}) {
            other().execute(
                QStringLiteral("DELETE FROM kelvo_fro.%1 WHERE usuario = 'DEMO'").arg(QLatin1String(list)));
            other().execute(
                QStringLiteral("INSERT INTO kelvo_fro.%1 (id_parametro_empresa, usuario) VALUES (%2, "
                               "'DEMO')")
                    .arg(QLatin1String(list))
                    .arg(company.toLongLong()));
        }
        form->B_Localiza->click();
        auto outra = otherEditorOn(order);
        QVERIFY(focusOrder(form, order));
        int dialogs = 0;
        ErrorWindows errors;
        const QStringList texts = clickAnswering(
            button == QLatin1String("pre") ? static_cast<QAbstractButton *>(form->B_PreEncerramento)
                                           : form->B_Encerramento,
            answer, QStringLiteral("F_OrdemServicoEncerramento"), &dialogs);
        QCOMPARE(texts,
                 QStringList{QStringLiteral("A Ordem de Serviço %1 está aberta para alteração por OUTRA "
                                            "na estação estacao-2.")
                                 .arg(order)});
        QCOMPARE(errors.texts, QStringList());
        if (answer == ui::mrCancel) QCOMPARE(dialogs, 0);
        const db::ResultSet r = other().execute(
            QStringLiteral(
                "SELECT data_pre_encerramento, data_encerramento FROM kelvo_fro.ordem_servico WHERE "
                "sequencial_ordem_servico = %1")
                .arg(order));
        QString now;
        if (!r.rows.at(0).at(0).isNull()) now += QLatin1Char('P');
        if (!r.rows.at(0).at(1).isNull()) now += QLatin1Char('E');
        QCOMPARE(now, stored);
    }

    // The server ends the workbench's connection while an order is being edited: the save's first
    // statement (a read) opens the session again and runs again, the user is told so once, the save
    // is done once with what was typed, nothing crashes and no error shows; the refreshes after it
    // work without a word.
    void killedConnectionIsReportedAndTheScreenStays()
    {
        const QString restored =
            QStringLiteral("A conexão com o servidor de banco de dados foi perdida (sessão encerrada pelo "
                           "administrador) e foi restabelecida.");
        QVERIFY(focusOrder(form, 1));
        bool editorLeft = false;
        auto errors = std::make_unique<ErrorWindows>();
        whenModal(QStringLiteral("F_OrdemServicoDetalhe"), [&](QWidget *editor) {
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            const int pid = PQbackendPID(static_cast<PGconn *>(connection->nativeHandle()));
            QVERIFY(pid > 0);
            QVERIFY(
                otherValue(QStringLiteral("SELECT pg_terminate_backend(%1) FROM DUAL").arg(pid)).toBool());
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
            if (editor->isVisible()) editor->close();
            editorLeft = !editor->isVisible();
        });
        ui::MessageResponder responder(answerNo);
        form->B_Altera->click();
        const QStringList shownByTheEditor = errors->texts;
        errors.reset();
        QVERIFY(editorLeft);
        QCOMPARE(shownByTheEditor, QStringList());
        QCOMPARE(responder.texts(), QStringList{restored});
        QCOMPARE(otherValue(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 302);
        QCOMPARE(otherValue(QStringLiteral("SELECT COUNT(*) FROM kelvo_fro.ordem_servico")).toInt(), 6);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(errorShownBy(form->B_Localiza), QString());
            QVERIFY(form->isVisible());
        }
        QCOMPARE(responder.texts().size(), 1);
    }
};

QTEST_MAIN(TwoSessionsTest)
#include "test_two_sessions_pg.moc"
