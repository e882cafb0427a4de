// A host program for the tests of the plug-in's life in a process of its own: it loads the plug-in as
// a suite executable does, answers every modal window the plug-in shows (printing its text on
// stderr, "modal: <text>"), and can leave out what careless hosts leave out.
//
//   plugin_probe PLUGIN DATABASE [--no-session] [--no-unload]
//
// A DATABASE that does not exist is created with a small demo data set.
// --no-session passes DBSync a null session; --no-unload exits after LibExit without dlclose.
// Exit code 0 when the calls returned, 1 when the plug-in cannot be loaded.
#include "platform/db/HostSession.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <dlfcn.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Answers a modal window once it is the active one (keys and clicks reach it then).
void answerModalWindows()
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            say(QStringLiteral("modal: ") + box->text());
            const QList<QAbstractButton *> buttons = box->buttons();
            if (!buttons.isEmpty())
                buttons.first()->click();
            else
                box->close();
            return;
        }
        // A form of the library: the error form shows its text in a memo.
        const auto *memo = modal->findChild<QPlainTextEdit *>();
        say(QStringLiteral("modal: ") + (memo ? memo->toPlainText() : modal->objectName()));
        modal->close();
    });
    timer->start();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        say(QStringLiteral("uso: plugin_probe PLUGIN DATABASE [--no-session] [--no-unload]"));
        return 2;
    }
    const bool noSession = arguments.contains(QStringLiteral("--no-session"));
    const bool noUnload = arguments.contains(QStringLiteral("--no-unload"));

    suitedb::installRoutines();
    if (!QFile::exists(arguments.at(2))) suitedb::create(arguments.at(2), suitedb::DemoOptions{20, 7}, false);
    suitedb::Handle handle = suitedb::open(arguments.at(2));
    db::sqlite::session(handle.get()).user = QStringLiteral("DEMO");
    HostSession session{"sqlite", handle.get()};

    void *library = dlopen(QFile::encodeName(arguments.at(1)).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        say(QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    auto dbSync = reinterpret_cast<void (*)(void *, HostSession *, void *)>(dlsym(library, "DBSync"));
    auto exFOrdemServico =
        reinterpret_cast<void (*)(void *, unsigned char)>(dlsym(library, "Ex_F_OrdemServico"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));

    answerModalWindows();
    dbSync(nullptr, noSession ? nullptr : &session, nullptr);
    exFOrdemServico(nullptr, 0);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("F_OrdemServico") && w->isVisible()) {
            say(QStringLiteral("screen shown"));
            w->close();
        }
    }
    libExit();
    if (!noUnload) dlclose(library);
    say(QStringLiteral("returned"));
    return 0;
}
