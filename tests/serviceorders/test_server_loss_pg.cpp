// The workbench on a PostgreSQL server of the test's own that goes away: restarted between two
// refreshes, under an open editor, during a save; down for good; its processes stopped. And the
// host and suitedb on a server that never answers. Everything through the real windows and programs.
#include "BrowserFixture.h"
#include "pg_suite.h"

#include "platform/db/postgres/PgConnection.h"
#include "platform/db/ServerWait.h"

#include <arpa/inet.h>
#include <csignal>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kPerdida = QStringLiteral("A conexão com o servidor de banco de dados foi perdida");
const QString kEntreNovamente =
    QStringLiteral("Nada mais pode ser lido ou gravado nesta sessão: entre novamente no programa.");

// A look at the database from outside the workbench: a session of its own for each question, so
// that a restart of the server never stands in its way.
QVariant valueOf(const QString &conninfo, const QString &sql)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    QVariant value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
        value = QString::fromUtf8(PQgetvalue(result, 0, 0));
    PQclear(result);
    PQfinish(conn);
    return value;
}

// Watches for the window a wait on the server shows, and closes nothing.
struct WaitWindowSeen
{
    WaitWindowSeen()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("F_EsperaServidor") && w->isVisible()) {
                    const auto *label = w->findChild<QLabel *>(QStringLiteral("lblEspera"));
                    if (label && !texts.contains(label->text())) texts << label->text();
                    if (onShown) std::exchange(onShown, {})(w);
                }
        });
        timer.start();
    }
    QTimer timer;
    QStringList texts;
    std::function<void(QWidget *)> onShown;
};

} // namespace

class ServerLossTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::PgSuite> suite;
    std::unique_ptr<db::postgres::PgConnection> connection; // the workbench's, as the host holds it
    HostSession session{};
    BrowserFixture fixture;
    TF_OrdemServico *form = nullptr;

    QVariant value(const QString &sql) { return valueOf(suite->conninfo(), sql); }
    int backendPid() const { return PQbackendPID(static_cast<PGconn *>(connection->nativeHandle())); }
    QString solicitante(int order)
    {
        return value(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                    "sequencial_ordem_servico = %1")
                         .arg(order))
            .toString();
    }

private slots:
    void initTestCase()
    {
        // Short bounds: the waits of these tests end in seconds.
        db::setServerTimeoutMs(4000);
        suite = std::make_unique<testsupport::PgSuite>(0, QStringLiteral("Outra_Estacao"));
        if (!suite->available()) {
            if (!test::PgTestServer::installed()) QSKIP(qPrintable(suite->reason()));
            QFAIL(qPrintable(suite->reason()));
        }
    }

    void cleanupTestCase() { suite.reset(); }

    void init()
    {
        if (!suite->server().available())
            QVERIFY2(suite->server().start(), qPrintable(suite->server().output()));
        // The test's own session may have gone with a restart: it opens afresh.
        suite->database().close();
        for (const char *table : {"kelvo_fro.item_bis", "kelvo_fro.bis", "kelvo_fro.item_ordem_servico",
                                  "kelvo_fro.ordem_servico"})
            suite->database().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        suite->database().execute(QStringLiteral("DELETE FROM kelvo_fro.portaria WHERE id_portaria = 9001"));
        connection = db::postgres::PgConnection::open(
            suite->conninfo() + QStringLiteral(" application_name=DEMO@estacao-1"), QStringLiteral("DEMO"));
        db::postgres::PgConnection::nameSession(static_cast<pg_conn *>(connection->nativeHandle()),
                                                QStringLiteral("DEMO@estacao-1"));
        session = HostSession{"postgresql", connection->nativeHandle()};
        fixture.openOn(session, suite->database());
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

    // The server restarts between two refreshes (or ends the session): the second refresh opens the
    // session again, is done again and shows the orders; the user reads one message, that the
    // connection came back, and no error. The session is as it was: its name, its user, its settings.
    void restartBetweenTwoRefreshes_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("reason");
        QTest::newRow("restart") << true << "o servidor foi reiniciado";
        QTest::newRow("ended by the administrator") << false << "sessão encerrada pelo administrador";
    }
    void restartBetweenTwoRefreshes()
    {
        QFETCH(bool, restart);
        QFETCH(QString, reason);
        form->B_Localiza->click();
        const QList<int> before = shownNumbers(form);
        QVERIFY(!before.isEmpty());
        const int pid = backendPid();
        if (restart)
            QVERIFY2(suite->server().restart(), qPrintable(suite->server().output()));
        else
            QCOMPARE(value(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)).toString(), "t");
        ui::MessageResponder responder;
        ErrorWindows errors;
        form->B_Localiza->click();
        QTRY_COMPARE(responder.texts(),
                     QStringList{kPerdida + QStringLiteral(" (%1) e foi restabelecida.").arg(reason)});
        QCOMPARE(errors.texts, QStringList());
        QCOMPARE(shownNumbers(form), before);
        QVERIFY(backendPid() != pid);
        const QString settings =
            value(QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = %1")
                      .arg(backendPid()))
                .toString();
        QCOMPARE(settings, QStringLiteral("DEMO@estacao-1"));
        const db::ResultSet who = db::Database::byName(QStringLiteral("Data_Base"))
                                      .execute(QStringLiteral("SELECT USER, current_setting('search_path') "
                                                              "FROM DUAL"));
        QCOMPARE(who.rows.at(0).at(0).toString(), QStringLiteral("DEMO"));
        QVERIFY(who.rows.at(0).at(1).toString().startsWith(QStringLiteral("compat, oracle")));
        // One message for the one loss.
        form->B_Localiza->click();
        QCOMPARE(responder.texts().size(), 1);
    }

    // The server restarts while an editor holds typed changes: the save's first read finds the session
    // gone, opens it again and goes on (the user is told), the save is done once. Or the session ends
    // during the save's statements: the save says that the session came back and the operation was not
    // done, the editor keeps the typing, and the next "&Grava" saves it, once. Either way the order's
    // presence is told to the other workstations again.
    void restartUnderAnOpenEditor_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("restart before the save") << "restart";
        QTest::newRow("session ended during the save") << "save";
    }
    void restartUnderAnOpenEditor()
    {
        QFETCH(QString, when);
        QVERIFY(focusOrder(form, 1));
        const QString orders =
            value(QStringLiteral("SELECT count(*) FROM kelvo_fro.ordem_servico")).toString();
        QStringList firstSave, secondSave;
        QString typed;
        bool presenceBack = false;
        const db::Query::Handler validation = form->MainTable->beforePost;
        whenModal(QStringLiteral("F_OrdemServicoDetalhe"), [&](QWidget *editor) {
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            if (when == QLatin1String("restart")) {
                QVERIFY(suite->server().restart());
            } else {
                // The session ends in the middle of the save, after its first statements.
                form->MainTable->beforePost = [&](db::Query &q) {
                    validation(q);
                    valueOf(suite->conninfo(),
                            QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backendPid()));
                };
            }
            auto *grava = editor->findChild<QToolButton *>(QStringLiteral("B_Grava"));
            {
                ErrorWindows errors;
                grava->click();
                firstSave = errors.texts;
            }
            form->MainTable->beforePost = validation;
            typed = form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).asString();
            presenceBack = value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                                "AND pid = %1")
                                     .arg(backendPid()))
                               .toInt() > 0;
            ErrorWindows errors;
            grava->click();
            secondSave = errors.texts;
            if (editor->isVisible()) editor->close();
        });
        ui::MessageResponder responder(answerNo);
        form->B_Altera->click();
        form->MainTable->beforePost = validation;
        if (when == QLatin1String("restart")) {
            QCOMPARE(firstSave, QStringList());
            QCOMPARE(
                responder.texts(),
                QStringList{kPerdida + QStringLiteral(" (o servidor foi reiniciado) e foi restabelecida.")});
        } else {
            QCOMPARE(firstSave,
                     QStringList{kPerdida + QStringLiteral(" (sessão encerrada pelo administrador) e foi "
                                                           "restabelecida. A operação em andamento não foi "
                                                           "concluída: repita-a.")});
        }
        QCOMPARE(typed, QStringLiteral("302"));
        QVERIFY(presenceBack);
        QCOMPARE(secondSave, QStringList());
        QCOMPARE(solicitante(1), QStringLiteral("302"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM kelvo_fro.ordem_servico")).toString(), orders);
    }

    // The server goes and stays away: the workstation tries for the bound with a window that can
    // cancel, then says once to enter the program again; nothing after it brings another box, and
    // every window closes.
    void serverThatStaysDown()
    {
        QVERIFY(suite->server().stop());
        WaitWindowSeen waits;
        ErrorWindows errors;
        form->B_Localiza->click();
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY2(errors.texts.at(0).startsWith(kPerdida) && errors.texts.at(0).endsWith(kEntreNovamente),
                 qPrintable(errors.texts.at(0)));
        QVERIFY2(waits.texts.join(QLatin1Char('\n')).contains(QStringLiteral("Conectando novamente")),
                 qPrintable(waits.texts.join(QLatin1Char('\n'))));
        // Every later touch of the lost session stays quiet, the editor and the exit included.
        form->B_Localiza->click();
        form->activateWindow();
        QApplication::processEvents();
        {
            ui::MessageResponder responder(answerNo);
            focusOrder(form, 1);
            // The editor may not even open without the session: the watch for it ends with the click.
            const QPointer<QTimer> editorWatch =
                whenModal(QStringLiteral("F_OrdemServicoDetalhe"), [](QWidget *editor) { editor->close(); });
            form->B_Altera->click();
            delete editorWatch.data();
        }
        QCOMPARE(errors.texts.size(), 1);
        form->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click();
        QTRY_VERIFY(!form->isVisible());
        QCOMPARE(errors.texts.size(), 1);
    }

    // The server's process of this session stops answering (a hung machine): past a second a window
    // says the server is slow and offers Cancelar; past the bound the statement is cancelled and the
    // user reads one sentence naming the server. Cancelar ends the wait at once, silently. Nothing is
    // written either way, and the next refresh works once the server answers again.
    void stoppedServerProcess_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("past the bound") << false;
        QTest::newRow("cancelled by the user") << true;
    }
    void stoppedServerProcess()
    {
        QFETCH(bool, cancel);
        if (geteuid() != 0 && !qEnvironmentVariableIsSet("PGTEST_SIGNALS"))
            QSKIP("the server's processes belong to another user");
        form->B_Localiza->click();
        const QList<int> before = shownNumbers(form);
        const int pid = backendPid();
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        const auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        WaitWindowSeen waits;
        if (cancel)
            waits.onShown = [](QWidget *window) {
                window->findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
            };
        ui::MessageResponder responder;
        ErrorWindows errors;
        form->B_Localiza->click();
        ::kill(pid, SIGCONT);
        QVERIFY2(waits.texts.join(QLatin1Char('\n')).contains(QStringLiteral("está demorando a responder")),
                 qPrintable(waits.texts.join(QLatin1Char('\n'))));
        if (cancel) {
            QCOMPARE(errors.texts, QStringList());
        } else {
            QVERIFY2(errors.texts.size() == 1, qPrintable(responder.texts().join(QLatin1Char('|'))));
            QVERIFY2(errors.texts.at(0).startsWith(QStringLiteral("O servidor de banco de dados local (porta "
                                                                  "5432) não respondeu em 4 segundos")),
                     qPrintable(errors.texts.at(0)));
        }
        // The next refresh finds the server again (on a session opened anew if it had to be cut).
        form->B_Localiza->click();
        QTRY_COMPARE(shownNumbers(form), before);
        QCOMPARE(errors.texts.size(), cancel ? 0 : 1);
    }

    // A server address that accepts the connection and never answers: the host's print and suitedb
    // end with a Portuguese sentence naming the server and exit 1 within the connection's bound. A
    // statement past the bound ends suitedb the same way.
    void programsOnAServerThatNeverAnswers_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("host print") << "host";
        QTest::newRow("suitedb sql") << "suitedb";
        QTest::newRow("suitedb sql, a statement past the bound") << "statement";
    }
    void programsOnAServerThatNeverAnswers()
    {
        QFETCH(QString, program);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const auto closeListener = qScopeGuard([listener] { ::close(listener); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        QCOMPARE(::listen(listener, 8), 0);
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
        const QString silent =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=suite user=postgres connect_timeout=2")
                .arg(ntohs(address.sin_port));
        QTemporaryDir folder;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORDEMSERVICO_SERVER_TIMEOUT"), QStringLiteral("2"));
        process.setProcessEnvironment(environment);
        QString expected;
        if (program == QLatin1String("host")) {
            process.start(QStringLiteral(HOST_PROGRAM),
                          {QStringLiteral("--db"), silent, QStringLiteral("--print-orders"),
                           QStringLiteral("1"), QStringLiteral("--pdf"),
                           folder.filePath(QStringLiteral("os.pdf"))});
            expected = QStringLiteral("Não foi possível conectar ao servidor de banco de dados: o servidor "
                                      "127.0.0.1:%1 não respondeu em 2 segundos.")
                           .arg(ntohs(address.sin_port));
        } else if (program == QLatin1String("suitedb")) {
            process.start(QStringLiteral(SUITEDB_PROGRAM), {QStringLiteral("sql"), QStringLiteral("--pg"),
                                                            silent, QStringLiteral("SELECT 1 FROM DUAL")});
            expected = QStringLiteral("Não foi possível conectar ao servidor de banco de dados: o servidor "
                                      "127.0.0.1:%1 não respondeu em 2 segundos.")
                           .arg(ntohs(address.sin_port));
        } else {
            process.start(QStringLiteral(SUITEDB_PROGRAM),
                          {QStringLiteral("sql"), QStringLiteral("--pg"), suite->conninfo(),
                           QStringLiteral("SELECT pg_sleep(60) FROM DUAL")});
            expected = QStringLiteral("O servidor de banco de dados local (porta 5432) não respondeu em 2 "
                                      "segundos: o comando foi cancelado e nada foi gravado.");
        }
        QVERIFY(process.waitForFinished(120000));
        const QString output =
            QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(output.contains(expected), qPrintable(output));
    }
};

QTEST_MAIN(ServerLossTest)
#include "test_server_loss_pg.moc"
