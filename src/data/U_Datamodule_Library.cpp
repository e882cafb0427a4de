/*
 * Builds what the library's screens share: the database connection, the language dispatcher and
 * the check-list pictures. DeploymentSettings::load gathers the connection values, designParams
 * turns them into the parameter list, and Database1AfterConnect prepares a new session with the
 * role, the session settings and the company. ImageList checks its files when built but draws a
 * picture on first request. A missing settings or translation file is passed over, while one that
 * cannot be read raises db::Error.
 */
#include "data/U_Datamodule_Library.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/BuiltInTexts.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/SettingsFile.h"
#include "routines/U_Rotinas.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSvgRenderer>

// The constructor does not set this; the destructor clears it if it still points to the module
// being destroyed.
TDataModule_Library *DataModule_Library = nullptr;

namespace {

// The check-list artwork, compiled in from assets/: silhouettes by fleet type 0 to 29, then the tyre
// pictures (0 mounted, 1 empty position).
const QStringList kSilhuetas = [] {
    // The position in the list is the fleet type, and the number in the name has two digits: type
    // 3 gives tipo_frota_03.svg.
    QStringList files;
    for (int tipo = 0; tipo < 30; ++tipo)
        files << QStringLiteral(":/assets/silhuetas/tipo_frota_%1.svg").arg(tipo, 2, 10, QLatin1Char('0'));
    return files;
}();
// The order must match FiguraPneu, whose values PneuCheio 0 and PneuContorno 1 are indexes into
// this list.
const QStringList kPneus = {QStringLiteral(":/assets/pneu_montado.svg"),
                            QStringLiteral(":/assets/pneu_vazio.svg")};

} // namespace

ImageList::ImageList(QSize size, const QStringList &files) : m_size(size), m_files(files)
{
    // A missing drawing is reported here, when the module is built, instead of halfway through a
    // print. The resize below leaves null images, which image() takes as not drawn yet.
    for (const QString &file : files)
        if (!QFile::exists(file)) throw db::Error(QStringLiteral("Figura não encontrada: %1.").arg(file));
    m_images.resize(files.size());
}

QImage ImageList::image(int index) const
{
    if (index < 0 || index >= m_files.size()) return {};
    // A reference into the cache, filled although the method is const. When drawing throws, the
    // entry stays null and the next call tries again.
    QImage &image = m_images[index];
    if (image.isNull()) {
        QSvgRenderer renderer(m_files[index]);
        if (!renderer.isValid())
            throw db::Error(QStringLiteral("Não foi possível desenhar a figura %1.").arg(m_files[index]));
        QImage drawn(m_size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before the drawing goes on top.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(m_size)));
        painter.end();
        image = drawn;
    }
    return image;
}

DeploymentSettings DeploymentSettings::load()
{
    DeploymentSettings s;
    const QString file = ui::siteFile(QStringLiteral("ordemservico.ini"));
    if (QFileInfo::exists(file)) {
        if (const QString problem = ui::settingsFileProblem(file); !problem.isEmpty())
            throw db::Error(
                QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2.").arg(file, problem));
        QSettings ini(file, QSettings::IniFormat);
        s.serverName = ini.value(QStringLiteral("Database/ServerName")).toString();
        s.userName = ini.value(QStringLiteral("Database/UserName")).toString();
        s.password = ini.value(QStringLiteral("Database/Password")).toString();
        s.rolePassword = ini.value(QStringLiteral("Database/RolePassword")).toString();
    }
    // Used after the file has been read, so a variable wins over the ini value; an empty or unset
    // variable leaves that value as it is.
    auto fromEnvironment = [](const char *name, QString &target) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) target = value;
    };
    fromEnvironment("ORDEMSERVICO_SERVER_NAME", s.serverName);
    fromEnvironment("ORDEMSERVICO_USER_NAME", s.userName);
    fromEnvironment("ORDEMSERVICO_PASSWORD", s.password);
    fromEnvironment("KELVO_ROLE_PASSWORD", s.rolePassword);
    return s;
}

QStringList TDataModule_Library::designParams(const DeploymentSettings &settings)
{
    return {QStringLiteral("SERVER NAME=") + settings.serverName,
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("USER NAME=") + settings.userName,
            QStringLiteral("PASSWORD=") + settings.password,
            QStringLiteral("DEFAULT COMPANY=1")};
}

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new db::Database(kDatabaseName, this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setParams(designParams(DeploymentSettings::load()));
    // Hooked up while the module is being built, so that the first session too gets its role and
    // settings.
    Database1->afterConnect = [this](db::Database &) { Database1AfterConnect(); };
    // Every wait of the workbench on another workstation's lock is on an order or what belongs to it.
    Database1->setLockWaitMessage([](const QString &holders) { return MensagemOrdemEmUso(holders, true); });

    siLangDispatcher_Main = new ui::LanguageDispatcher(QStringLiteral(":/i18n/ordemservico"), this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setSiteTranslations(ui::installedTranslationFolder() +
                                               QStringLiteral("/ordemservico"));

    ImageListCheckListVeiculos = ImageList(QSize(256, 150), kSilhuetas);
    ImageListPneus = ImageList(QSize(48, 70), kPneus);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = ui::siteFile(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path)) return; // the grid's built-in texts stay as they are
    QString problem;
    if (!ui::BuiltInTexts::load(path, 1, &problem))
        throw db::Error(
            QStringLiteral("Não foi possível ler o arquivo de tradução %1: %2.").arg(path, problem));
}

void TDataModule_Library::Database1AfterConnect()
{
    // Read anew on each connect, because the module keeps no copy of the role password.
    const QString rolePassword = DeploymentSettings::load().rolePassword;
    // The password goes into the statement text (a role takes no bind variable), so only the shape
    // the suite gives it is accepted.
    static const QRegularExpression shape(QStringLiteral("^[A-Z0-9]{1,30}$"));
    if (rolePassword.isEmpty())
        throw db::Error(
            QStringLiteral("A senha da função KELVO_USER não está configurada (KELVO_ROLE_PASSWORD)."));
    if (!shape.match(rolePassword).hasMatch())
        throw db::Error(QStringLiteral("A senha configurada para a função KELVO_USER é inválida."));

    db::Query q(nullptr, kDatabaseName);
    // A role set this way lasts for the session, so it is set again on each connect, and it comes
    // first so that the statements after it run with the role's rights.
    q.setSql(QStringLiteral("SET ROLE KELVO_USER IDENTIFIED BY ") + rolePassword);
    q.execSql();
    q.setSql(db::statementLines(QStringLiteral("U_Datamodule_Library/SetNlsParameters")));
    q.execSql();
    q.setSql(db::statementLines(QStringLiteral("U_Datamodule_Library/SetEmpresa")));
    bool ok = false;
    // A host may have replaced the parameter list; a company text that does not read as a number
    // falls back to 1, the same value designParams gives.
    double empresa = db::textToFloat(Database1->param(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok) empresa = 1;
    q.param(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}
