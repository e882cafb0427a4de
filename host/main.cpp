// The suite executable in miniature: it opens the database session, leaves its parameters in the
// session table, loads the service order library and calls its entry points as every suite program
// does: DBSync, Ex_F_OrdemServico, LibExit.

#include "host/HostOptions.h"
#include "host/HostSettings.h"
#include "library/Library.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/Secrets.h"
#include "platform/db/ServerWait.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/db/Statements.h"
#include "platform/report/FileOutput.h"
#include "platform/report/Output.h"
#include "platform/report/PrintQueue.h"
#include "platform/ui/SettingsFile.h"
#include "printing/U_RelatorioOrdemServico.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <sqlite3.h>

namespace {

using DBSyncFn = void (*)(void *, HostSession *, void *);
using ExFOrdemServicoFn = void (*)(void *, unsigned char);
using LibExitFn = void (*)();

// Everything the host writes out: never with a connection's password.
void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", db::maskSecrets(text).toLocal8Bit().constData());
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Rows "*BDE*<parameter>" that the library's DBSync reads and deletes. The server's password stays
// out: the library works on this session and never logs in with it, and the rows outlive a start
// that fails.
void leaveSessionParameters(db::Database &database, const HostOptions &options)
{
    const QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("SERVER NAME"),
         db::isPostgresServer(options.database)
             ? db::withoutPassword(db::postgresServerName(options.database))
             : QStringLiteral("sqlite:") + QFileInfo(options.database).absoluteFilePath()},
        {QStringLiteral("USER NAME"), options.user},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("LOCK TIMEOUT"), QString::number(options.lockTimeoutMs)},
    };
    int order = 0;
    for (const auto &[name, value] : parameters) {
        ++order;
        database.execute(QStringLiteral("INSERT INTO kelvo.kelvo_session (name, c_value, n_value) "
                                        "VALUES (:name, :c_value, :n_value)"),
                         [&](const QString &param) -> QVariant {
                             if (param == QLatin1String("NAME")) return QStringLiteral("*BDE*") + name;
                             if (param == QLatin1String("C_VALUE")) return value;
                             return order;
                         });
    }
}

// Why the workbench may not open on the chosen company: it does not exist, or the user may not
// work with it. Empty when it may.
QString refusedCompany(db::Database &database, const HostOptions &options)
{
    const db::ResultSet found =
        database.execute(db::statement(QStringLiteral("Host/EmpresaDoUsuario")),
                         [&](const QString &) -> QVariant { return options.company; });
    const QVector<QVariant> row = found.rows.value(0);
    if (row.value(0).toInt() == 0) return QStringLiteral("A empresa %1 não existe.").arg(options.company);
    if (row.value(1).toInt() != 1)
        return QStringLiteral("O usuário %1 não tem permissão para a empresa %2.")
            .arg(options.user.toUpper())
            .arg(options.company);
    return {};
}

// What a message window says: its labels and read-only texts.
QString textOf(const QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().trimmed().isEmpty()) texts << label->text().trimmed();
    for (const QTextEdit *edit : window->findChildren<QTextEdit *>())
        if (edit->isVisible() && !edit->toPlainText().trimmed().isEmpty())
            texts << edit->toPlainText().trimmed();
    for (const QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>())
        if (edit->isVisible() && !edit->toPlainText().trimmed().isEmpty())
            texts << edit->toPlainText().trimmed();
    return texts.join(QLatin1Char(' '));
}

// Saves the screen once it is on view, then closes it (modal: the entry point returns). Nobody is
// there to answer a message: one shown instead of the screen or over it is written out and closed,
// and the run fails. False when no picture was saved.
class Screenshot
{
public:
    Screenshot(QString file, const QElapsedTimer &started) : m_file(std::move(file)), m_started(started)
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    bool succeeded() const { return m_saved && !m_messageSeen; }

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->objectName() == QLatin1String("F_OrdemServico")) continue;
            if (!w->isModal() && !qobject_cast<QDialog *>(w) && w != QApplication::activeModalWidget())
                continue;
            m_messageSeen = true;
            say(QStringLiteral("Mensagem exibida (fechada sem resposta): %1").arg(textOf(w)));
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
            return;
        }
        if (m_scheduled) return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("F_OrdemServico") || !w->isVisible()) continue;
            m_scheduled = true;
            say(QStringLiteral("Tela exibida em %1 ms").arg(m_started.elapsed()));
            QTimer::singleShot(300, w, [this, w] {
                try {
                    const QImage picture = w->grab().toImage();
                    report::writeWholeFile(m_file, [&](QIODevice &device) {
                        if (!picture.save(&device, "PNG"))
                            throw report::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": a "
                                                               "imagem não pôde ser codificada.")
                                                    .arg(m_file));
                    });
                    m_saved = true;
                } catch (const report::Error &e) {
                    say(e.message());
                }
                w->close();
            });
            return;
        }
    }

    QString m_file;
    const QElapsedTimer &m_started;
    QTimer m_timer;
    bool m_scheduled = false;
    bool m_saved = false;
    bool m_messageSeen = false;
};

// Whether any window is on view.
bool anyWindowShown()
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

// The library's windows do not end the program that loads them when they close (a suite program
// has a main window of its own); this host has none, so it ends with the last window on view.
class EndWithLastWindow : public QObject
{
public:
    EndWithLastWindow() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            // Once the handler that hid it is done: it may open another window in its place.
            QTimer::singleShot(0, this, [] {
                if (!anyWindowShown()) QCoreApplication::quit();
            });
        return false;
    }
};

// Prints orders without the screen: the library is linked into this program for it (the plug-in
// exports only the three entry points), and runs as loaded through them, DBSync first.
int printOrders(const HostOptions &options, HostSession &session)
{
    library::load();
    DBSync(nullptr, &session, nullptr);
    int status = 0;
    try {
        const QVector<qint64> orders(options.printOrders.begin(), options.printOrders.end());
        if (options.toPrinter) {
            const report::PrintJob job = imprimeOrdensServicoImpressora(orders, options.printer);
            if (job.waiting) {
                // Accepted, but nothing is on paper yet: the run has not done what it was asked.
                say(job.notice());
                status = 1;
            } else {
                say(QStringLiteral(
                        "Ordens de Serviço enviadas à impressora \"%1\": trabalho %2 (%3 páginas).")
                        .arg(job.queue)
                        .arg(job.id)
                        .arg(job.pages));
            }
        } else {
            imprimeOrdensServicoPdf(orders, options.pdf);
            say(QStringLiteral("Ordens de Serviço impressas em %1").arg(options.pdf));
        }
    } catch (const report::Error &e) {
        say(e.message());
        status = 1;
    } catch (const db::Error &e) {
        // A damaged file or a lost server: the library is left as it is left after a print.
        say(e.message());
        status = 1;
    }
    LibExit();
    library::unload();
    return status;
}

// A print needs no screen.
bool printRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--print-orders")) return true;
    return false;
}

// Qt takes "-plugin NAME" and "--plugin NAME" for an input plugin of its own and hands neither on:
// the host's option of that name is taken out of the arguments before Qt sees them.
QStringList takeHostPluginOption(int &argc, char **argv)
{
    QStringList taken;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if ((argument == "--plugin" || argument == "-plugin") && i + 1 < argc) {
            taken << QStringLiteral("--plugin") << QFile::decodeName(argv[++i]);
        } else if (argument.startsWith("--plugin=")) {
            taken << QFile::decodeName(argument);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return taken;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    // A print opens no window: it draws off screen whatever display the caller has, and loads no
    // display connection or graphics driver for it.
    if (printRequested(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!hasDisplay()) {
        say(QStringLiteral("Não há tela disponível (DISPLAY não definido).\n"
                           "Execute em uma sessão gráfica, ou sem tela com:\n"
                           "  QT_QPA_PLATFORM=offscreen ordemservico-host --screenshot tela.png\n"
                           "  xvfb-run ordemservico-host"));
        return 2;
    }
    const QStringList pluginOption = takeHostPluginOption(argc, argv);
    QApplication app(argc, argv);
    QString message;
    // The workstation's settings first: an option on the command line wins.
    const auto siteOptions = siteHostOptions(&message);
    if (!siteOptions) {
        say(message);
        return 1;
    }
    const QStringList arguments = app.arguments();
    // A value the settings give that the host refuses is the site's fault, not the command line's: it
    // is named alone, without the usage, and ends the run as a failure.
    if (!siteOptions->isEmpty() && !parseHostOptions(arguments.mid(0, 1) + *siteOptions, &message)) {
        say(QStringLiteral("ordemservico.ini: ") + message.section(QLatin1Char('\n'), 0, 0));
        return 1;
    }
    bool helpAsked = false;
    const auto options = parseHostOptions(
        arguments.mid(0, 1) + *siteOptions + arguments.mid(1) + pluginOption, &message, &helpAsked);
    if (!options) {
        say(message);
        // A script tells a wrong command line from a run that failed.
        return helpAsked ? 0 : 2;
    }
    // Before anything is written: an output must not land on the database.
    if (const QString refusal = refusedOutput(*options); !refusal.isEmpty()) {
        say(refusal);
        return 1;
    }

    db::setServerTimeoutMs(options->serverTimeoutMs);
    try {
        // Every connection of this process gets the suite's routines, the library's own included.
        suitedb::installRoutines();
        // A server holds the suite already (suitedb create --pg); a file is created with the demo when
        // missing.
        const bool server = db::isPostgresServer(options->database);
        if (!server && options->printing() && !QFileInfo::exists(options->database)) {
            say(QStringLiteral("Banco de dados não encontrado: %1").arg(options->database));
            return 1;
        }
        if (!server && !QFileInfo::exists(options->database)) {
            say(QStringLiteral("Criando banco de demonstração em %1 ...").arg(options->database));
            suitedb::create(options->database, suitedb::DemoOptions{}, false);
        }
        suitedb::Handle handle;
        std::unique_ptr<db::postgres::PgConnection> serverConnection;
        HostSession session{};
        if (server) {
            serverConnection = db::postgres::PgConnection::open(db::postgresConninfo(options->database),
                                                                options->user, options->lockTimeoutMs);
            // Another workstation that waits for what this one holds reads who it is from the server.
            db::postgres::PgConnection::nameSession(static_cast<pg_conn *>(serverConnection->nativeHandle()),
                                                    options->user.toUpper() + QLatin1Char('@') +
                                                        QSysInfo::machineHostName());
            session = HostSession{"postgresql", serverConnection->nativeHandle()};
        } else {
            handle = suitedb::open(options->database);
            sqlite3_busy_timeout(handle.get(), options->lockTimeoutMs);
            db::sqlite::session(handle.get()).user = options->user.toUpper();
            session = HostSession{"sqlite", handle.get()};
        }
        {
            db::Database hostDatabase(QStringLiteral("Host"));
            hostDatabase.attach(session);
            if (const QString refusal = refusedCompany(hostDatabase, *options); !refusal.isEmpty()) {
                hostDatabase.detach();
                say(refusal);
                return 1;
            }
            leaveSessionParameters(hostDatabase, *options);
            hostDatabase.detach();
        }

        if (options->printing()) return printOrders(*options, session);

        QString pluginPath = options->plugin;
        if (pluginPath.isEmpty()) {
            // Beside the program in the build tree; in its own folder of an installed tree.
            pluginPath = QCoreApplication::applicationDirPath() + QStringLiteral("/libordemservico.so");
            if (!QFileInfo::exists(pluginPath))
                pluginPath = ui::installedPluginFolder() + QStringLiteral("/libordemservico.so");
        }
        void *library = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            say(QStringLiteral("Não foi possível carregar a biblioteca: %1")
                    .arg(QString::fromLocal8Bit(dlerror())));
            return 1;
        }
        auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
        auto exFOrdemServico = reinterpret_cast<ExFOrdemServicoFn>(dlsym(library, "Ex_F_OrdemServico"));
        auto libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
        if (!dbSync || !exFOrdemServico || !libExit) {
            say(QStringLiteral("A biblioteca não exporta DBSync, Ex_F_OrdemServico e LibExit."));
            dlclose(library);
            return 1;
        }

        std::unique_ptr<Screenshot> screenshot;
        if (!options->screenshot.isEmpty())
            screenshot = std::make_unique<Screenshot>(options->screenshot, started);
        dbSync(nullptr, &session, nullptr);
        exFOrdemServico(nullptr, options->modeless ? 0 : 1);
        if (options->modeless && anyWindowShown()) {
            EndWithLastWindow ending;
            app.exec();
        }
        libExit();
        const bool failed = screenshot && !screenshot->succeeded();
        if (failed && !QFileInfo::exists(options->screenshot))
            say(QStringLiteral("A tela não foi exibida: nenhuma imagem gravada."));
        screenshot.reset();
        dlclose(library);
        return failed ? 1 : 0;
    } catch (const db::Error &e) {
        say(e.message());
    } catch (const std::exception &e) {
        say(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
