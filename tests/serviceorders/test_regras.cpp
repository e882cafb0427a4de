// The service order's rules without a window: status from the dates, the closing buttons' modes, the
// gate check of the save validation, permissions, and each closing operation on each state, with the
// stored order left as it was read or changed meanwhile by another connection. The operations run on
// the embedded engine and on a PostgreSQL server of the test's own.
#include "BrowserFixture.h"
#include "pg_suite.h"

#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Error.h"
#include "platform/db/postgres/PgConnection.h"

using namespace RegrasOrdemServico;

namespace {

// The base moment for the date sets: datas() puts the pre-closing one hour after it (09:00) and
// the closing two hours after it (10:00), so the dates always stand in the order a real order
// would have.
const QDateTime kDia(QDate(2026, 12, 10), QTime(8, 0));

// Builds the dates of an order from letters: A for the opening, P for the pre-closing, E for the
// closing. A letter left out gives a null QDateTime, which is how a date not set is told to the
// rules. "AE" gives 08:00, null, 10:00; the order of the letters makes no difference. The three
// values are passed by position.
DatasOrdem datas(const char *quais)
{
    const QByteArray q(quais);
    return {q.contains('A') ? kDia : QDateTime(), q.contains('P') ? kDia.addSecs(3600) : QDateTime(),
            q.contains('E') ? kDia.addSecs(7200) : QDateTime()};
}

// Stands in the refusal column for a db::StaleRow exception, so that one column can hold both the
// refusals the rules return as text and the one they throw. operations() puts it in the result
// when it catches the exception.
const char *kStale = "STALE";

} // namespace

class RegrasTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::PgSuite> suite;
    // Owns the server connection the library works on; null in the cases on a file. The session
    // only carries its raw handle, so the connection has to outlive the open fixture.
    std::unique_ptr<db::postgres::PgConnection> connection;
    HostSession session{};
    BrowserFixture fixture;

    // The library opened as the host opens it, without the screen, on the file or on the server.
    void abre(bool servidor)
    {
        // The embedded engine needs nothing of the server, so these cases run on a machine without
        // PostgreSQL too.
        if (!servidor) {
            fixture.open();
            return;
        }
        // Made by the first case that asks for the server and kept for the later ones;
        // cleanupTestCase() lets it go.
        if (!suite) suite = std::make_unique<testsupport::PgSuite>(0, QStringLiteral("Outra_Estacao"));
        // Only a missing installation is a reason to skip. A server that is installed but not
        // available is recorded as a failure, so that a broken set-up does not pass for an absent
        // one.
        if (!suite->available()) {
            if (!test::PgTestServer::installed()) QSKIP(qPrintable(suite->reason()));
            QFAIL(qPrintable(suite->reason()));
        }
        // The server keeps its rows from one case to the next, so what an earlier case left is
        // deleted first, the dependent tables before ordem_servico. The orders that lida() finds
        // afterwards come from openOn().
        db::Database &outra = suite->database();
        for (const char *table : {"kelvo_fro.item_bis", "kelvo_fro.bis", "kelvo_fro.item_ordem_servico",
                                  "kelvo_fro.ordem_servico"})
            outra.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Only this one row goes; the other rows of the table stay.
        outra.execute(QStringLiteral("DELETE FROM kelvo_fro.portaria WHERE id_portaria = 9001"));
        // A new connection for each case, apart from the suite's own: the library works on this
        // one, while the suite's database is handed to the fixture as the other side.
        connection = db::postgres::PgConnection::open(suite->conninfo(), QStringLiteral("DEMO"));
        session = HostSession{"postgresql", connection->nativeHandle()};
        fixture.openOn(session, outra);
    }

    // The order as the list reads it.
    OrdemServico lida(int numero)
    {
        // The database is found by its name, so abre() has to come first. The order returned is a
        // copy of the row as it was at this moment: operations() changes the stored row afterwards
        // and counts on this copy still holding the old dates.
        db::Query q(nullptr, QStringLiteral("Data_Base"));
        // The meter's name is not a column of the order: it is derived from the equipment, 'O'
        // giving "Odômetro" and 'H' giving "Horímetro". Anything else gives an empty text, the
        // sign of equipment without a meter that validaGravacao() goes by.
        q.setSql(QStringLiteral(
            "SELECT os.*, eq.id_bem, DECODE(eq.odometro_horimetro, 'O', 'Odômetro', 'H', 'Horímetro', '') "
            "descricao_medidor FROM kelvo_fro.ordem_servico os JOIN kelvo_fro.equipamento eq ON "
            "eq.codigo_equipamento = os.codigo_equipamento WHERE os.sequencial_ordem_servico = :n"));
        q.param(QStringLiteral("n")).setValue(numero);
        q.open();
        return OrdemServico::daLinha(q);
    }

private slots:
    // Runs after each data row. The fixture closes before the connection goes, because its session
    // uses the connection's handle; the other way round it would close on a freed one. Tests that
    // open nothing, such as the one on the status, leave fixture.data null.
    void cleanup()
    {
        if (fixture.data) fixture.close();
        connection.reset();
    }
    void cleanupTestCase() { suite.reset(); }

    void statusAndModesFollowTheDates_data()
    {
        QTest::addColumn<QString>("dates");
        QTest::addColumn<bool>("bulletin");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("preEnabled");
        QTest::addColumn<bool>("undoPre");
        QTest::addColumn<bool>("closeEnabled");
        QTest::addColumn<bool>("reopen");
        // This row and the next have the same dates and differ only in the bulletin: without one
        // the status is N, with one it is A. The buttons do not depend on it.
        QTest::newRow("new") << "A" << false << "N" << true << false << false << false;
        QTest::newRow("open") << "A" << true << "A" << true << false << false << false;
        QTest::newRow("pre-closed without work") << "AP" << false << "P" << true << true << true << false;
        // Mode and enabling are separate answers: a closed order has its pre-closing button in the
        // undo mode, yet disabled, since the closing must be reopened first.
        QTest::newRow("closed") << "APE" << true << "E" << false << true << true << true;
        // Without a pre-closing date the closing button stays disabled, even though the closing
        // date already puts it in the reopen mode.
        QTest::newRow("closed without pre-closing")
            << "AE" << false << "E" << false << false << false << true;
        QTest::newRow("no opening date") << "" << false << "N" << false << false << false << false;
    }

    void statusAndModesFollowTheDates()
    {
        QFETCH(QString, dates);
        QFETCH(bool, bulletin);
        QFETCH(QString, status);
        QFETCH(bool, preEnabled);
        QFETCH(bool, undoPre);
        QFETCH(bool, closeEnabled);
        QFETCH(bool, reopen);
        const DatasOrdem d = datas(dates.toLatin1().constData());
        // The status is an enumeration whose values are the letters themselves, so the cast gives
        // the text to compare, such as "P".
        QCOMPARE(QString(QChar(char(situacao(d, bulletin)))), status);
        const EstadoBotoes botoes = estadoBotoes(d);
        QCOMPARE(botoes.preEncerramentoHabilitado, preEnabled);
        QCOMPARE(modoPreEncerramento(d) == ModoPreEncerramento::Desfazer, undoPre);
        QCOMPARE(botoes.encerramentoHabilitado, closeEnabled);
        QCOMPARE(modoEncerramento(d) == ModoEncerramento::Reabrir, reopen);
    }

    // The gate register is asked again only for what this edit changed, never from elsewhere.
    void gateCheckRunsOnlyForANewOrderOrAChangeInThisEdit_data()
    {
        QTest::addColumn<bool>("nova");
        QTest::addColumn<bool>("equipamento");
        QTest::addColumn<bool>("tipo");
        QTest::addColumn<bool>("asked");
        QTest::newRow("nothing changed") << false << false << false << false;
        QTest::newRow("new order") << true << false << false << true;
        QTest::newRow("equipment changed") << false << true << false << true;
        QTest::newRow("service type changed") << false << false << true << true;
    }

    void gateCheckRunsOnlyForANewOrderOrAChangeInThisEdit()
    {
        abre(false);
        Alteracao alteracao;
        QFETCH(bool, nova);
        QFETCH(bool, equipamento);
        QFETCH(bool, tipo);
        alteracao.nova = nova;
        alteracao.equipamentoAlterado = equipamento;
        alteracao.tipoServicoAlterado = tipo;
        QFETCH(bool, asked);
        // Both answers of the gate register are tried. Where the question is due, the answer
        // decides between an empty text and the refusal; where it is not, even a negative answer
        // must leave the result empty and the counter at 0.
        for (const bool found : {true, false}) {
            int perguntas = 0;
            // Read again on each pass, because the check receives the order by a reference it may
            // write through.
            OrdemServico ordem = lida(1);
            const QString recusa = validaGravacao(ordem, alteracao, [&](OrdemServico &) {
                ++perguntas;
                return found;
            });
            QCOMPARE(perguntas, asked ? 1 : 0);
            QCOMPARE(recusa, asked && !found ? QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Não existe movimento "
                                                              "Entrada/Saída de Portaria para o Veículo. Por "
                                                              "favor verifique.")
                                             : QString());
        }
    }

    // Equipment without a meter has no reading to ask for.
    void aReadingIsRequiredOnlyWithAMeter()
    {
        abre(false);
        OrdemServico ordem = lida(1);
        ordem.leitura.reset();
        // An edit with nothing changed does not ask the gate register, so an empty function is
        // enough here; calling it would throw.
        QCOMPARE(validaGravacao(ordem, {}, {}),
                 QStringLiteral("ATENÇÃO! É necessário informar o Odômetro. Por favor verifique."));
        // The reading is still missing: only the meter's name has gone, and that alone lifts the
        // requirement.
        ordem.descricaoMedidor.clear();
        QCOMPARE(validaGravacao(ordem, {}, {}), QString());
    }

    // Users listed for some companies only: a permission answered without the company would pass
    // one of these rows. The demo lists ENCERRADOR for closing in companies 1 to 3, SUPERVISOR for
    // pre-closing in all four, CONSULTA nowhere; PARCIAL is listed here for pre-closing in company 2.
    void permissionsByCompanyAndUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("company");
        QTest::addColumn<bool>("preClose");
        QTest::addColumn<bool>("close");
        QTest::newRow("listed for both") << "DEMO" << 1 << true << true;
        QTest::newRow("listed nowhere") << "CONSULTA" << 1 << false << false;
        QTest::newRow("closing, a listed company") << "ENCERRADOR" << 3 << false << true;
        QTest::newRow("closing, another company") << "ENCERRADOR" << 4 << false << false;
        QTest::newRow("pre-closing, the listed company") << "PARCIAL" << 2 << true << false;
        QTest::newRow("pre-closing, another company") << "PARCIAL" << 1 << false << false;
        QTest::newRow("pre-closing, every company") << "SUPERVISOR" << 4 << true << false;
    }

    void permissionsByCompanyAndUser()
    {
        QFETCH(QString, user);
        QFETCH(int, company);
        QFETCH(bool, preClose);
        QFETCH(bool, close);
        abre(false);
        // Parameter 102 is the one of company 2, which is why PARCIAL passes there and is refused
        // in company 1.
        fixture.sql(QStringLiteral("INSERT INTO kelvo_fro.parametro_usuario_pre_encer (id_parametro_empresa, "
                                   "usuario) VALUES (102, 'PARCIAL')"));
        // The permission functions receive only the company and take the user from the session, so
        // the user is set before they are asked.
        fixture.setUser(user);
        QCOMPARE(usuarioPodePreEncerrar(company), preClose);
        QCOMPARE(usuarioPodeEncerrar(company), close);
        if (!close)
            QCOMPARE(mensagemSemPermissao(QStringLiteral("Encerramento")),
                     QStringLiteral("ATENÇÃO! O usuário \"%1\" não possui permissão para Encerramento. Por "
                                    "favor verifique.")
                         .arg(user));
    }

    // Each operation on each state, with the stored order as read or changed by another connection
    // after it was read: a refusal or a stale order writes nothing.
    void anOrderOpenInAnEditorIsToldToTheOtherSessions_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // On the server the workstation that has an order open says so in one statement, and another
    // session hears it until the order is let go; on a file nobody is told and nothing is run.
    void anOrderOpenInAnEditorIsToldToTheOtherSessions()
    {
        QFETCH(bool, server);
        abre(server);
        std::unique_ptr<db::postgres::PgConnection> outra;
        // The session's name has the form user@station. The notice expected further down is made
        // of its two parts, OUTRA and estacao-2.
        if (server)
            outra = db::postgres::PgConnection::open(suite->conninfo() +
                                                         QStringLiteral(" application_name=OUTRA@estacao-2"),
                                                     QStringLiteral("OUTRA"));
        // What the other session sees of an order. On a file there is no other session and the
        // answer is always empty, so the same checks serve both rows.
        const auto vista = [&](qint64 numero) {
            return outra ? outra->presenceOf(kOrdemEmAlteracao, qint32(numero)) : std::nullopt;
        };
        const int porPasso = server ? 1 : 0;

        OrdemEmAlteracao aqui;
        // The count is a running total, so each step is measured as a difference. The other
        // session is asked only after the comparison, and the count is taken afresh after its
        // announcement, so that its own statements are not mixed in.
        quint64 antes = db::statementCount();
        QCOMPARE(aqui.abre(2), QString());
        QCOMPARE(db::statementCount() - antes, quint64(porPasso));
        QCOMPARE(bool(vista(2)), server);

        // The other session opens it too: this one is told who, in one statement.
        if (outra) QVERIFY(outra->announcePresence(kOrdemEmAlteracao, 2));
        antes = db::statementCount();
        // This session has order 2 open as well, but the notice names only the other one.
        const QString aviso = avisoOrdemAberta(2);
        QCOMPARE(db::statementCount() - antes, quint64(porPasso));
        QCOMPARE(aviso, server ? QStringLiteral("A Ordem de Serviço 2 está aberta para alteração por OUTRA "
                                                "na estação estacao-2.")
                               : QString());
        if (outra) outra->withdrawPresence(kOrdemEmAlteracao, 2);

        // Another order opened lets the first go; closing lets the second go.
        QCOMPARE(aqui.abre(3), QString());
        QVERIFY(!vista(2));
        QCOMPARE(bool(vista(3)), server);
        aqui.fecha();
        QVERIFY(!vista(3));
        QCOMPARE(avisoOrdemAberta(3), QString());
    }

    void operations_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("meanwhile"); // a statement of another connection, or none
        QTest::addColumn<QString>("refusal");   // kStale: refused as changed by another user
        QTest::addColumn<QString>("stored");    // pre-closing and closing set after it: "P", "PE", ...

        // The texts are compared whole: the two spaces in "ser  Pré" are part of the expected
        // message.
        const QString aberta = QStringLiteral(
            "Operação não permitida! A Ordem de Serviço deverá estar com a Situação \"Aberta\" para ser  Pré "
            "Encerrada. Por favor verifique.");
        const QString encerrada = QStringLiteral(
            "Operação não permitida! A Ordem de Serviço já está encerrada. Por favor verifique.");
        // The first arg() fills the assignment and the second the order's number:
        // "data_encerramento = data_encerramento + 1" and 4 give an UPDATE that moves the closing
        // date of order 4 by a day.
        const QString set =
            QStringLiteral("UPDATE kelvo_fro.ordem_servico SET %1 WHERE sequencial_ordem_servico = %2");
        // An empty meanwhile leaves the stored order as it was read, and an empty refusal means
        // that the operation must succeed. In stored, "" is an order with neither date and "-" one
        // that no longer exists.
        struct Case
        {
            const char *name;
            const char *operation;
            int order;
            QString meanwhile;
            QString refusal;
            const char *stored;
        } cases[] = {
            {"pre-close a new order", "pre", 1, {}, {}, "P"},
            {"pre-close, pre-closed meanwhile", "pre", 1,
             set.arg("data_pre_encerramento = SYSDATE - 1").arg(1), kStale, "P"},
            {"pre-close a pre-closed order", "pre", 3, {}, aberta, "P"},
            {"pre-close a closed order", "pre", 4, {}, aberta, "PE"},
            {"undo a pre-closing", "undoPre", 3, {}, {}, ""},
            {"undo a pre-closing, closed meanwhile", "undoPre", 3,
             set.arg("data_encerramento = data_pre_encerramento").arg(3), kStale, "PE"},
            {"undo the pre-closing of a closed order", "undoPre", 4, {}, encerrada, "PE"},
            {"close", "close", 3, {}, {}, "PE"},
            {"close, pre-closing undone meanwhile", "close", 3,
             set.arg("data_pre_encerramento = NULL").arg(3), kStale, ""},
            {"close, deleted meanwhile", "close", 3,
             QStringLiteral("DELETE FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 3"), kStale,
             "-"},
            {"close an order not pre-closed",
             "close",
             1,
             {},
             QStringLiteral("Operação não permitida! A Ordem de Serviço deverá estar Pré-Encerrada para ser "
                            "Encerrada. Por favor verifique."),
             ""},
            {"reopen", "reopen", 4, {}, {}, "P"},
            {"reopen, pre-closing date changed meanwhile", "reopen", 4,
             set.arg("data_pre_encerramento = data_pre_encerramento - 1").arg(4), kStale, "PE"},
            {"reopen, closing date changed meanwhile", "reopen", 4,
             set.arg("data_encerramento = data_encerramento + 1").arg(4), kStale, "PE"},
        };
        // Each of the 14 cases becomes two rows, such as "file: close" and "server: close", so
        // both engines are held to the same results.
        for (bool server : {false, true})
            for (const Case &c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(server ? "server:" : "file:", c.name)))
                    << server << c.operation << c.order << c.meanwhile << c.refusal << c.stored;
    }

    void operations()
    {
        QFETCH(bool, server);
        QFETCH(QString, operation);
        QFETCH(int, order);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        abre(server);
        // The order of these steps makes the stale cases: the order is read, then changed behind
        // its back, and only then photographed. Taken before the change, the photograph would
        // blame the operation for what the other connection wrote.
        const OrdemServico ordem = lida(order);
        if (!meanwhile.isEmpty()) fixture.sql(meanwhile);
        const QString before = fixture.orderRow(order);
        // A minute after the pre-closing, so that the closing never comes before it. For an order
        // without a pre-closing the result is an invalid date, which goes only into a closing that
        // is refused.
        const QDateTime fechamento = ordem.datas.preEncerramento.addSecs(60);

        QString got;
        // A rule returns its refusal as text, empty when the operation was done; a row changed or
        // deleted since it was read comes as an exception instead. An unexpected one also ends up
        // in the comparison below and fails the case.
        try {
            if (operation == QLatin1String("pre")) got = preEncerrar(ordem);
            if (operation == QLatin1String("undoPre")) got = desfazerPreEncerramento(ordem);
            if (operation == QLatin1String("close"))
                got = encerrar(ordem, fechamento, QStringLiteral("ok\nfim"));
            if (operation == QLatin1String("reopen")) got = reabrir(ordem);
        } catch (const db::StaleRow &e) {
            got = QLatin1String(kStale);
            QCOMPARE(e.message(),
                     QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de "
                                    "lido. Atualize a lista e refaça a alteração."));
        }
        QCOMPARE(got, refusal);
        if (!refusal.isEmpty()) QCOMPARE(fixture.orderRow(order), before); // nothing written

        QFETCH(QString, stored);
        const db::ResultSet r = fixture.sql(
            QStringLiteral("SELECT data_pre_encerramento, data_encerramento, observacao_encerramento FROM "
                           "kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = :1"),
            {order});
        // For the deleted order the check ends here: the lines below read the first row, which
        // does not exist.
        if (stored == QLatin1String("-")) {
            QVERIFY(r.rows.isEmpty());
            return;
        }
        // Rebuilds the letters from the stored dates, pre-closing first: both set give "PE", a
        // reopened order gives "P".
        QString now;
        if (!r.rows.at(0).at(0).isNull()) now += QLatin1Char('P');
        if (!r.rows.at(0).at(1).isNull()) now += QLatin1Char('E');
        QCOMPARE(now, stored);
        // A closing stores the moment it was given, not the time of the server, and keeps the line
        // break of the note.
        if (refusal.isEmpty() && operation == QLatin1String("close")) {
            QCOMPARE(r.rows.at(0).at(1).toDateTime(), fechamento);
            QCOMPARE(r.rows.at(0).at(2).toString(), QStringLiteral("ok\nfim"));
        }
        // Reopening clears the closing note along with the date.
        if (refusal.isEmpty() && operation == QLatin1String("reopen")) QVERIFY(r.rows.at(0).at(2).isNull());
    }
};

// Supplies main() with the application object. The include after it brings in the code moc
// generates for a Q_OBJECT class declared in a source file; without it the program does not link.
QTEST_MAIN(RegrasTest)
#include "test_regras.moc"
