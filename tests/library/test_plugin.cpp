/*
 * Loads the plug-in at run time and drives it through its three exported functions, then looks at
 * the process's windows and the host's session rows. One database and one loaded copy serve nearly
 * all the tests, so screens, clocks and language carry over from one to the next. Qt Test runs the
 * slots in the order they are declared, and that order matters: the own-connection test must come
 * before the first dbSync, and the last test needs a screen left by the one before it.
 */
#include "host_fixture.h"

#include "platform/db/DayCount.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"

#include <dlfcn.h>
#include <QAbstractButton>
#include <QtTest>

class PluginTest : public QObject
{
    Q_OBJECT

    using DBSyncFn = void (*)(void *, HostSession *, void *);
    using ExFn = void (*)(void *, unsigned char);
    using LibExitFn = void (*)();

    // The plug-in is given the address of this fixture's session. It outlives the plug-in because
    // cleanupTestCase unloads before the test object is destroyed.
    HostFixture fixture;
    void *library = nullptr;
    DBSyncFn dbSync = nullptr;
    ExFn exFOrdemServico = nullptr;
    LibExitFn libExit = nullptr;

    // Fills the handle and the three function pointers together. A failure during initTestCase
    // makes Qt Test skip the test functions, so none of them calls a null pointer.
    void loadLibrary()
    {
        // RTLD_NOW resolves every function at load time, so a missing one fails here with a
        // message and not at a later call. RTLD_LOCAL keeps the plug-in's names out of the lookups
        // of libraries loaded afterwards.
        library = dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library, dlerror());
        dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
        exFOrdemServico = reinterpret_cast<ExFn>(dlsym(library, "Ex_F_OrdemServico"));
        libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
        QVERIFY(dbSync && exFOrdemServico && libExit);
    }

    // LibExit is code inside the plug-in, so it has to run before dlclose. Afterwards the function
    // pointers are stale until loadLibrary sets them again.
    void unloadLibrary()
    {
        libExit();
        dlclose(library);
        library = nullptr;
    }

    // The server's clock is the host's engine clock; the workstation's comes through the environment.
    void setClocks(const QDateTime &server, const QDateTime &local)
    {
        db::ServerClock::setFixed(server);
        // The ISO form keeps whole seconds, which is fine enough for the cases that differ by one
        // second.
        qputenv("ORDEMSERVICO_LOCAL_CLOCK", local.toString(Qt::ISODate).toUtf8());
    }

private slots:
    void initTestCase()
    {
        // As a host does: every connection of the process gets the suite's routines.
        suitedb::installRoutines();
        fixture.open();
        loadLibrary();
    }

    void cleanupTestCase()
    {
        // The handle is null if the last test stopped between unloading and loading; there is
        // nothing to close then.
        if (library) unloadLibrary();
        db::ServerClock::setFixed({});
    }

    void exportsExactlyTheThreeEntryPoints()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(PLUGIN_PATH)});
        QVERIFY(nm.waitForFinished());
        QStringList exported;
        for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // nm prints address, type and name for a defined symbol. The capital letters stand for
            // global code, data, zeroed data and weak symbols; the empty last line has no parts
            // and drops out.
            if (parts.size() == 3 && (parts[1] == QLatin1String("T") || parts[1] == QLatin1String("D") ||
                                      parts[1] == QLatin1String("B") || parts[1] == QLatin1String("W")))
                exported << parts[2];
        }
        // Sorted so that the comparison does not depend on the order in which nm lists the names.
        exported.sort();
        QCOMPARE(exported, (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_OrdemServico"),
                                        QStringLiteral("LibExit")}));
    }

    void carriesNoSuiteDatabaseCode()
    {
        QProcess nm;
        // Without -D nm reads the full symbol table, local symbols included, and -C turns the
        // names back into C++ so that "suitedb::" can be found.
        nm.start(QStringLiteral("nm"), {QStringLiteral("-C"), QStringLiteral(PLUGIN_PATH)});
        QVERIFY(nm.waitForFinished());
        const QString symbols = QString::fromLatin1(nm.readAllStandardOutput());
        QVERIFY2(!symbols.contains(QStringLiteral("suitedb::")), "the plug-in links the suite database");
    }

    // Before DBSync the library opens a connection of its own; the routines on it come from the
    // host process, which the plug-in does not link.
    void ownConnectionBeforeDbSyncHasTheHostsRoutines()
    {
        const QString password = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
        // The database and the environment must hold the same password, or the plug-in's own
        // connection could not enable its role.
        suitedb::setRolePassword(fixture.handle.get(), QStringLiteral("KELVO_USER"), password);
        qputenv("KELVO_ROLE_PASSWORD", password.toUtf8());
        qputenv("ORDEMSERVICO_SERVER_NAME", fixture.path.toUtf8());
        qputenv("ORDEMSERVICO_USER_NAME", "DEMO");
        QStringList errors;
        // Collects the text of a message box, or the name of another window, and closes it so the
        // call cannot hang. The comparison with an empty list then prints what appeared.
        const QPointer<QTimer> answering = whenModal([&](QWidget *modal) {
            errors << (qobject_cast<QMessageBox *>(modal) ? qobject_cast<QMessageBox *>(modal)->text()
                                                          : modal->objectName());
            modal->close();
        });
        exFOrdemServico(nullptr, 0);
        // No window is expected, so the hook is still waiting; left alive, it could answer a
        // window of a later test.
        delete answering.data();
        // Removed before the comparisons, since a failed one leaves the function at once.
        qunsetenv("KELVO_ROLE_PASSWORD");
        qunsetenv("ORDEMSERVICO_SERVER_NAME");
        qunsetenv("ORDEMSERVICO_USER_NAME");
        QCOMPARE(errors, QStringList());
        const auto screens = visibleWindows(QStringLiteral("F_OrdemServico"));
        QCOMPARE(screens.size(), 1);
        screens.first()->close();
    }

    void dbSyncConsumesTheHostRowsAndSelectsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("spanish") << QStringLiteral("2") << QStringLiteral("Orden de Servicio");
        QTest::newRow("english") << QStringLiteral("3") << QStringLiteral("Service Order");
        QTest::newRow("PT is not a number") << QStringLiteral("PT") << QStringLiteral("Ordem Serviço");
        QTest::newRow("missing") << QString() << QStringLiteral("Ordem Serviço");
    }

    void dbSyncConsumesTheHostRowsAndSelectsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        // Two rows carry the "*BDE*" prefix and must be consumed. The third does not, and must
        // still be there after the call.
        fixture.leave(QStringLiteral("*BDE*USER NAME"), QStringLiteral("DEMO"), 1);
        if (!language.isNull()) fixture.leave(QStringLiteral("*BDE*LANGUAGE"), language, 2);
        fixture.leave(QStringLiteral("OUTRA COISA"), QStringLiteral("fica"), 3);
        dbSync(nullptr, &fixture.session, nullptr);
        QCOMPARE(fixture.sessionNames(), QStringList{QStringLiteral("OUTRA COISA")});
        // Removes the row that was rightly left behind, because the next data row uses the same
        // database and expects it just once.
        fixture.host->execute(QStringLiteral("DELETE kelvo.kelvo_session"));

        exFOrdemServico(nullptr, 0);
        // Closed screens are hidden but still exist, so the visible ones are taken; those of
        // earlier rows may carry titles in another language.
        const auto screens = visibleWindows(QStringLiteral("F_OrdemServico"));
        QVERIFY(!screens.isEmpty());
        QCOMPARE(screens.last()->windowTitle(), title);
        for (QWidget *w : screens)
            w->close();
    }

    void secondDbSyncFindsNoRowsAndFallsBackToPortuguese()
    {
        fixture.leave(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        // The first call uses up the row with language 3. The second finds none and must go back
        // to Portuguese, not keep English from the call before.
        dbSync(nullptr, &fixture.session, nullptr);
        dbSync(nullptr, &fixture.session, nullptr);
        exFOrdemServico(nullptr, 0);
        const auto screens = visibleWindows(QStringLiteral("F_OrdemServico"));
        QVERIFY(!screens.isEmpty());
        QCOMPARE(screens.last()->windowTitle(), QStringLiteral("Ordem Serviço"));
        for (QWidget *w : screens)
            w->close();
    }

    void modalClockCheckHasInclusiveBounds_data()
    {
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<bool>("shown");
        // The limit is 3 * 3600 = 10800 seconds either way: 10800 still opens the screen, 10801
        // gives the message.
        QTest::newRow("exactly 3 h ahead") << 3 * 3600 << true;
        QTest::newRow("exactly 3 h behind") << -3 * 3600 << true;
        QTest::newRow("3 h and 1 s ahead") << 3 * 3600 + 1 << false;
        QTest::newRow("3 h and 1 s behind") << -(3 * 3600 + 1) << false;
    }

    void modalClockCheckHasInclusiveBounds()
    {
        QFETCH(int, secondsAhead);
        QFETCH(bool, shown);
        const QDateTime local(QDate(2026, 12, 15), QTime(12, 0, 0));
        setClocks(local.addSecs(secondsAhead), local);
        dbSync(nullptr, &fixture.session, nullptr);
        // Hidden screens of earlier tests are counted too, so the check at the end compares with
        // this number and not with zero.
        const int screensBefore = windows(QStringLiteral("F_OrdemServico")).size();
        QString seen;
        // A window comes in both cases, the screen or the message, so here the hook is always
        // used.
        whenModal([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                seen = box->text();
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
            } else {
                seen = modal->objectName();
                modal->close();
            }
        });
        // The second argument 1 asks for a modal screen, so the call returns only once the hook
        // has closed the window; 0 opens a modeless one.
        exFOrdemServico(nullptr, 1);
        if (shown)
            QCOMPARE(seen, QStringLiteral("F_OrdemServico"));
        else
            QCOMPARE(seen, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        QCoreApplication::processEvents();
        QVERIFY2(windows(QStringLiteral("F_OrdemServico")).size() == screensBefore,
                 "the modal screen is destroyed in both cases");
    }

    void modelessIgnoresTheClockAndKeepsEveryScreen()
    {
        const QDateTime local(QDate(2026, 12, 15), QTime(12, 0, 0));
        // Ten hours is far beyond the three the modal call allows, so a clock check here would
        // stop both screens.
        setClocks(local.addSecs(10 * 3600), local);
        dbSync(nullptr, &fixture.session, nullptr);
        exFOrdemServico(nullptr, 0);
        exFOrdemServico(nullptr, 0);
        QCOMPARE(visibleWindows(QStringLiteral("F_OrdemServico")).size(), 2);
        const auto screens = windows(QStringLiteral("F_OrdemServico"));
        screens.first()->close();
        QVERIFY2(!screens.first()->isVisible(), "closing a modeless screen hides it");
        // Closing leaves the number of screens unchanged. The next test depends on that, for it
        // opens none of its own.
        QCOMPARE(windows(QStringLiteral("F_OrdemServico")).size(), screens.size());
    }

    void libExitLeavesModelessScreensToTheUnload()
    {
        // value(0) gives null for an empty list, so a missing screen is reported by the check
        // below and does not crash. The QPointer turns null when the screen is destroyed.
        QPointer<QWidget> screen = windows(QStringLiteral("F_OrdemServico")).value(0);
        QVERIFY(screen);
        libExit();
        QVERIFY2(screen, "a modeless screen outlives LibExit");
        QVERIFY(windows(QStringLiteral("F_Erro")).isEmpty());
        // unloadLibrary is not used here, because LibExit has already run and the state between
        // the two steps is what was checked. The screen's code lives in the plug-in, so it has to
        // be destroyed before that code is unmapped.
        dlclose(library);
        library = nullptr;
        QVERIFY2(!screen, "unloading destroys it with the application object");
        // Loaded again, the library starts afresh.
        loadLibrary();
        dbSync(nullptr, &fixture.session, nullptr);
        // Exactly one error window exists after the reload: dbSync made a new one and none was
        // left from the first load.
        QCOMPARE(windows(QStringLiteral("F_Erro")).size(), 1);
    }
};

QTEST_MAIN(PluginTest)
#include "test_plugin.moc"
