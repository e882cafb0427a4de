#include "library/Library.h"

#include "data/U_Datamodule_Library.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/Globais.h"
#include "framework/U_Erro.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Unfreed.h"
#include "platform/report/Output.h"
#include "platform/ui/Application.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ServerWaitWindow.h"
#include "printing/U_Preview.h"
#include "routines/U_Rotinas.h"
#include "serviceorders/U_OrdemServico.h"

#include <memory>
#include <QApplication>

namespace {

// The workstation's clock. Tests fix it through ORDEMSERVICO_LOCAL_CLOCK (an ISO date-time), since
// they reach the library only through its entry points.
QDateTime localNow()
{
    const QString fixed = qEnvironmentVariable("ORDEMSERVICO_LOCAL_CLOCK");
    if (!fixed.isEmpty()) {
        const QDateTime dt = QDateTime::fromString(fixed, Qt::ISODate);
        if (dt.isValid()) return dt;
    }
    return QDateTime::currentDateTime();
}

template <class T> void release(T *&reference)
{
    T *object = reference;
    reference = nullptr;
    delete object;
}

// The shared instances, in the order LibExit frees them.
void releaseShared()
{
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal);
    release(F_Erro);
    release(DataModule_Library);
}

// Where the load stands. It runs at the first entry point rather than inside dlopen: by then every
// static initializer of the image has run whatever the link order, and a failure can be reported
// instead of unwinding through the loader.
enum class LoadState { NotLoaded, Loaded, Failed };
// Both are plain or never destroyed: a host that exits without dlclose runs the unload routine
// after the image's static objects have been destroyed.
LoadState loadState = LoadState::NotLoaded;
QString &loadFailure()
{
    static db::Unfreed<QString> failure;
    return *failure;
}

// Runs an entry point's body: nothing crosses the C boundary. Errors take the library's one route
// (the error form once DBSync installed it, a plain error box before).
template <class Body> void entryPoint(Body body) noexcept
{
    try {
        library::load();
        body();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            ui::Application::instance().handleException(nullptr, error);
        } catch (...) {
            // Not even the application object could be made: nothing is left to report with.
        }
    }
}

} // namespace

namespace library {

void load()
{
    if (loadState == LoadState::Loaded) return;
    if (loadState == LoadState::Failed) throw db::Error(loadFailure());
    try {
        ui::Application &application = ui::Application::instance();
        F_PesquisaGlobal5 = application.createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal2 = application.createForm<TF_PesquisaGlobal2>();
        F_PesquisaGlobal = application.createForm<TF_PesquisaGlobal>();
        F_Erro = application.createForm<TF_Erro>();
        // Reports of every screen are looked at in the preview window.
        InstalaVisualizacao();
        DataModule_Library = new TDataModule_Library(&application);
        db::FormatSettings::global().shortDateFormat = QStringLiteral("dd/mm/yyyy");
        loadState = LoadState::Loaded;
    } catch (const std::exception &error) {
        // A half-made library is worse than none: what was created goes, and every later call
        // reports the same reason.
        releaseShared();
        report::setPreviewHandler({});
        loadState = LoadState::Failed;
        loadFailure() = QStringLiteral("A biblioteca Ordem Serviço não pôde ser iniciada: %1")
                            .arg(ui::Application::messageOf(error));
        throw db::Error(loadFailure());
    }
}

void unload()
{
    loadState = LoadState::NotLoaded;
    loadFailure().clear();
    report::setPreviewHandler({});
    if (ui::Application::exists()) ui::Application::destroyInstance();
}

} // namespace library

namespace {

void dbSync(HostSession *hostDatabaseHandle)
{
    ui::Application &application = ui::Application::instance();
    application.mainWindow();
    application.setExceptionHook([](QObject *sender, const std::exception &error) {
        if (F_Erro) F_Erro->Translate(sender, error);
    });
    db::Database *database = DataModule_Library->Database1;
    database->closeDataSets();
    database->close();
    if (!hostDatabaseHandle) throw db::Error(QStringLiteral("Sessão do banco de dados não informada."));
    database->attach(*hostDatabaseHandle);
    const QString lines = LeParametrosSessao();
    database->detach();
    database->setParams(lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    database->attach(*hostDatabaseHandle);
    bool ok = false;
    int language = database->param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok) language = 1;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

void exFOrdemServico(bool modal)
{
    ui::Application &application = ui::Application::instance();
    // The waits on the server show themselves over the screens (see ServerWaitWindow).
    if (!application.mainWindow()->findChild<ui::ServerWaitWindow *>())
        new ui::ServerWaitWindow(application.mainWindow());
    TF_OrdemServico *form = application.createForm<TF_OrdemServico>();
    F_OrdemServico = form;
    // A modal screen never outlives the call, also when the clock cannot be read.
    const std::unique_ptr<TF_OrdemServico> modalScreen(modal ? form : nullptr);
    const QDateTime server = DataHoraServidor();
    const QDateTime local = localNow();
    if (modal) {
        // More than 0.125 day (three hours) apart either way; both bounds are allowed.
        constexpr qint64 limitMs = 3 * 60 * 60 * 1000;
        const qint64 difference = local.msecsTo(server);
        if (difference > limitMs || difference < -limitMs)
            ui::warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        else
            form->showModal();
        return;
    }
    form->show();
}

void libExit()
{
    if (ui::Application::exists()) ui::Application::instance().clearExceptionHook();
    releaseShared();
    // A later entry point starts the library afresh.
    loadState = LoadState::NotLoaded;
}

} // namespace

extern "C" {

void DBSync(void *, HostSession *hostDatabaseHandle, void *)
{
    entryPoint([hostDatabaseHandle] { dbSync(hostDatabaseHandle); });
}

void Ex_F_OrdemServico(void *, unsigned char modal)
{
    entryPoint([modal] { exFOrdemServico(modal != 0); });
}

void LibExit()
{
    // Nothing to free when the load never ran or failed.
    if (loadState != LoadState::Loaded) return;
    entryPoint([] { libExit(); });
}

} // extern "C"
