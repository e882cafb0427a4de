/*
 * Runs the library inside the test process and looks at its shared objects, its error windows and
 * its database connection. Each test, and each data row, gets a newly loaded library and a new
 * database from init, and cleanup calls LibExit before unloading. Tests about a host's session
 * call sync first, while the one about the library's own connection leaves it out. Errors are
 * thrown through ui::runHandler, and a whenModal hook set beforehand reads and closes the window
 * that follows.
 */
#include "host_fixture.h"

#include "data/U_Datamodule_Library.h"
#include "framework/Globais.h"
#include "framework/U_Erro.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "library/Library.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Handlers.h"
#include "routines/U_Rotinas.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"

#include <QPlainTextEdit>
#include <QtTest>

// The library linked statically, to look at what the entry points leave inside it.
class LibraryFrameTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<HostFixture> fixture;

    // Hands the host's session to the library, after which its Database1 is attached to that
    // session and has no connection of its own.
    void sync() { DBSync(nullptr, &fixture->session, nullptr); }

private slots:
    // As a host does: the connection the library opens by itself gets the suite's routines.
    void initTestCase() { suitedb::installRoutines(); }

    void init()
    {
        library::load();
        // The previous test's fixture is destroyed only by this assignment, so its session is
        // still there when cleanup calls LibExit.
        fixture = std::make_unique<HostFixture>();
        fixture->open(10);
    }

    void cleanup()
    {
        LibExit();
        library::unload();
    }

    void libExitFreesTheSharedInstancesInOrder()
    {
        sync();
        QStringList order;
        // Records names in the order the objects die, not in the order they are watched. The name
        // is captured by value because the object can no longer be asked for it when destroyed
        // fires.
        auto watch = [&](QObject *object, const QString &name) {
            QObject::connect(object, &QObject::destroyed, [&order, name] { order << name; });
        };
        // This cast does not adjust the address as a static_cast would. It is right only while the
        // QObject part sits at the very start of the object.
        watch(reinterpret_cast<QObject *>(F_PesquisaGlobal5), QStringLiteral("F_PesquisaGlobal5"));
        watch(reinterpret_cast<QObject *>(F_PesquisaGlobal2), QStringLiteral("F_PesquisaGlobal2"));
        watch(reinterpret_cast<QObject *>(F_PesquisaGlobal), QStringLiteral("F_PesquisaGlobal"));
        watch(F_Erro, QStringLiteral("F_Erro"));
        watch(DataModule_Library, QStringLiteral("DataModule_Library"));
        LibExit();
        QCOMPARE(order, (QStringList{"F_PesquisaGlobal5", "F_PesquisaGlobal2", "F_PesquisaGlobal", "F_Erro",
                                     "DataModule_Library"}));
        // The pointers must be null as well: cleanup calls LibExit a second time, and one left set
        // would point to a freed object.
        QVERIFY(!F_PesquisaGlobal5 && !F_PesquisaGlobal2 && !F_PesquisaGlobal && !F_Erro &&
                !DataModule_Library);
        // The host's session survives the data module.
        QCOMPARE(fixture->sessionNames(), QStringList());
        library::load(); // for cleanup()
    }

    void errorInAHandlerShowsTheDatabasesUserMessage()
    {
        sync();
        QString shown;
        QString clipboard;
        // Set before the error is thrown, because the modal window holds up runHandler until
        // something closes it. The texts are copied out while the window is still open.
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("F_Erro"));
            shown = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            clipboard = F_Erro->clipboardText();
            // Enter in the memo closes the window (the menu's "Fechar").
            QTest::keyClick(modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")), Qt::Key_Return);
        });
        const QString technical =
            QStringLiteral("UNIQUE constraint failed: kelvo_fro__ordem_servico.SEQUENCIAL_ORDEM_SERVICO");
        ui::runHandler(nullptr, [&] { throw db::Error(technical); });
        // The expected text is asked of the database function itself, with the technical message
        // bound to :1, so the test holds no copy of the wording.
        const QString expected =
            fixture->host
                ->execute(QStringLiteral("select kelvo.pkg_erro.mensagem_erro(:1) m from dual"),
                          [&](const QString &) { return technical; })
                .rows.at(0)
                .at(0)
                .toString();
        // If the function returned its input unchanged, the next comparison could not tell a
        // translated message from a raw one.
        QVERIFY(expected != technical);
        QCOMPARE(shown, expected);
        QCOMPARE(clipboard, QStringLiteral("****** Mensagem Exibida ******\n") + expected +
                                QStringLiteral("\n\n****** Mensagem Técnica ******\n") + technical +
                                QLatin1Char('\n'));
        // The window is hidden, not freed; F_Erro stays valid until LibExit.
        QVERIFY(!F_Erro->isVisible());
    }

    // An accounting error shows what the accounting step left pending, or nothing when it left
    // nothing, and clears the inconsistencies either way.
    void accountingErrorShowsThePendingRowsAndCleansUp_data()
    {
        QTest::addColumn<int>("pending");
        QTest::newRow("nothing stored: no window") << 0;
        QTest::newRow("two pending: the window lists them") << 2;
    }

    void accountingErrorShowsThePendingRowsAndCleansUp()
    {
        QFETCH(int, pending);
        sync();
        // Each %1 is replaced, so i = 2 stores key 2 and document '102'. With pending 0 nothing is
        // inserted.
        for (int i = 1; i <= pending; ++i)
            fixture->host->execute(
                QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_pendente (codigo_empresa, data, chave, "
                               "especie, documento, descricao_erro) VALUES (1, SYSDATE, %1, 'NF', '10%1', "
                               "'Conta sem contrapartida')")
                    .arg(i));
        // -1 stands for no window seen, which differs from a window that lists 0 rows.
        int listed = -1;
        QString shown;
        QPointer<QTimer> watch = whenModal([&](QWidget *modal) {
            shown = modal->objectName();
            if (auto *window = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(modal))
                listed = window->Q_Inconsistencia->rowCount();
            modal->close();
        });
        // Both data rows throw the same text, so the number of pending rows alone decides whether
        // a window opens.
        ui::runHandler(nullptr, [] {
            throw db::Error(QStringLiteral("ORA-20000: CTB_ONLINE falha na contabilização"));
        });
        // With nothing pending no window uses up the hook, and its timer would stay alive. The
        // QPointer is null if the timer is already gone, which makes the delete harmless.
        delete watch.data();
        QCOMPARE(shown, pending ? QStringLiteral("F_ProcessarContabilizacaoInconsistencia") : QString());
        QCOMPARE(listed, pending ? pending : -1);
        // Counts through the host's connection, so what it sees is what the library's clean-up
        // left for the host.
        const auto count = [this](const char *table) {
            return fixture->host->execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                .rows.at(0)
                .at(0)
                .toInt();
        };
        QCOMPARE(count("kelvo_fis.inconsistencia_contabilizacao"), 0);
        QCOMPARE(count("kelvo_fis.inconsistencia_pendente"), 0);
    }

    void afterDbSyncTheLibraryIssuesNoRoleOrCompanyStatement()
    {
        // The row offers company 3 while the session is on company 1, so a company statement
        // issued from it would be noticed.
        fixture->leave(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("3"), 1);
        sync();
        QCOMPARE(EmpresaAtual().toInt(), 1); // the host's session keeps its company
        QVERIFY(DataModule_Library->Database1->isAttached());
    }

    // A connection the library opens by itself enables the role and sets the formats and the company.
    void ownConnectionRunsTheAfterConnectSteps_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<double>("expected");
        // "3,5" must arrive as 3.5, with the comma read as the decimal sign. Text that is no
        // number and a missing parameter both fall back to company 1.
        QTest::newRow("comma decimal") << QStringLiteral("3,5") << 3.5;
        QTest::newRow("not a number") << QStringLiteral("ABC") << 1.0;
        QTest::newRow("missing") << QString() << 1.0;
    }

    void ownConnectionRunsTheAfterConnectSteps()
    {
        QFETCH(QString, company);
        QFETCH(double, expected);
        // Makes the comma the decimal sign of the default QLocale, which the "3,5" row depends on.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString password = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
        qputenv("KELVO_ROLE_PASSWORD", password.toUtf8());
        {
            // The same password goes into the database and the environment. This handle is
            // released at the end of the block, before the library connects.
            auto raw = suitedb::open(fixture->path);
            suitedb::setRolePassword(raw.get(), QStringLiteral("KELVO_USER"), password);
        }
        QStringList params{QStringLiteral("SERVER NAME=") + fixture->path, QStringLiteral("USER NAME=DEMO")};
        // A null QString leaves the parameter out altogether, which is the "missing" row.
        if (!company.isNull()) params << QStringLiteral("DEFAULT COMPANY=") + company;
        DataModule_Library->Database1->setParams(params);
        // sync was not called and nothing opens the connection explicitly, so this query depends
        // on the library connecting from the parameters.
        const db::ResultSet r = DataModule_Library->Database1->execute(
            QStringLiteral("SELECT KELVO.PKG_KELVO.GET_EMPRESA e FROM DUAL"));
        QCOMPARE(r.rows.at(0).at(0).toDouble(), expected);

        // A wrong role password fails the connection, and the password shows nowhere.
        DataModule_Library->Database1->close();
        // The role is enabled when a connection opens, so the wrong password matters only because
        // the earlier connection was closed first.
        qputenv("KELVO_ROLE_PASSWORD", "WRONGPASSWORD00000000000000000");
        try {
            DataModule_Library->Database1->open();
            QFAIL("the role was enabled with a wrong password");
        } catch (const db::Error &e) {
            // An error carries a message and a statement, and either could repeat the password.
            // Searching for its first part also finds a shortened copy.
            QVERIFY(!e.message().contains(QStringLiteral("WRONGPASSWORD")));
            QVERIFY(!e.statement().contains(QStringLiteral("WRONGPASSWORD")));
        }
        QVERIFY(!DataModule_Library->Database1->isConnected());
        qunsetenv("KELVO_ROLE_PASSWORD");
    }
};

QTEST_MAIN(LibraryFrameTest)
#include "test_library_frame.moc"
