#include "library/Library.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_Rotinas.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/Globais.h"
#include "framework/U_Erro.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/Messages.h"
#include "platform/report/Output.h"
#include "printing/U_Preview.h"
#include "serviceorders/U_OrdemServico.h"
#include "suitedb/Routines.h"

#include <QApplication>

namespace {

// The workstation's clock. Tests fix it through ORDEMSERVICO_LOCAL_CLOCK (an ISO date-time), since
// they reach the library only through its entry points.
QDateTime localNow()
{
    const QString fixed = qEnvironmentVariable("ORDEMSERVICO_LOCAL_CLOCK");
    if (!fixed.isEmpty()) {
        const QDateTime dt = QDateTime::fromString(fixed, Qt::ISODate);
        if (dt.isValid())
            return dt;
    }
    return QDateTime::currentDateTime();
}

template <class T>
void release(T *&reference)
{
    T *object = reference;
    reference = nullptr;
    delete object;
}

} // namespace

namespace library {

void load()
{
    // The embedded engine needs the suite's routines on a connection the library opens by itself.
    suitedb::installRoutines();
    ui::Application &application = ui::Application::instance();
    F_PesquisaGlobal5 = application.createForm<TF_PesquisaGlobal5>();
    F_PesquisaGlobal2 = application.createForm<TF_PesquisaGlobal2>();
    F_PesquisaGlobal = application.createForm<TF_PesquisaGlobal>();
    F_Erro = application.createForm<TF_Erro>();
    // Reports of every screen are looked at in the preview window.
    InstalaVisualizacao();
    DataModule_Library = new TDataModule_Library(&application);
    db::FormatSettings::global().shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void unload()
{
    report::setPreviewHandler({});
    if (ui::Application::exists())
        ui::Application::destroyInstance();
}

} // namespace library

extern "C" {

void DBSync(void *, HostSession *hostDatabaseHandle, void *)
{
    ui::Application &application = ui::Application::instance();
    application.mainWindow();
    application.setExceptionHook([](QObject *sender, const std::exception &error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
    });
    db::Database *database = DataModule_Library->Database1;
    database->closeDataSets();
    database->close();
    if (!hostDatabaseHandle)
        throw db::Error(QStringLiteral("Sessão do banco de dados não informada."));
    database->attach(*hostDatabaseHandle);
    const QString lines = LeParametrosSessao();
    database->detach();
    database->setParams(lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    database->attach(*hostDatabaseHandle);
    bool ok = false;
    int language = database->param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        language = 1;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

void Ex_F_OrdemServico(void *, unsigned char modal)
{
    ui::Application &application = ui::Application::instance();
    TF_OrdemServico *form = application.createForm<TF_OrdemServico>();
    F_OrdemServico = form;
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
        delete form;
        return;
    }
    form->show();
}

void LibExit()
{
    if (ui::Application::exists())
        ui::Application::instance().clearExceptionHook();
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal);
    release(F_Erro);
    release(DataModule_Library);
}

} // extern "C"
