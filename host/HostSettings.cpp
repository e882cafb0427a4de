/*
 * Turns the workstation's settings file into command-line style options, so that parseHostOptions
 * checks values from both sources. The steps run from the file's presence, through its readability
 * and INI syntax, to each key under [Host]; the first failure fills `message` and ends the
 * function. Values pass through as text, unchecked here.
 */
#include "host/HostSettings.h"

#include "platform/ui/SettingsFile.h"

#include <QFileInfo>
#include <QSettings>

std::optional<QStringList> siteHostOptions(QString *message)
{
    const QString file = ui::siteFile(QStringLiteral("ordemservico.ini"));
    // An empty list lets main go on with the command line alone; nullopt would end the run.
    if (!QFileInfo::exists(file)) return QStringList();
    if (const QString problem = ui::settingsFileProblem(file); !problem.isEmpty()) {
        *message =
            QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2.").arg(file, problem);
        return std::nullopt;
    }
    // Keys match with exact case. A new pair needs an option that parseHostOptions accepts, and
    // its key in the error text below.
    static const QList<QPair<QString, QString>> kKeys = {
        {QStringLiteral("Database"), QStringLiteral("db")},
        {QStringLiteral("User"), QStringLiteral("user")},
        {QStringLiteral("Company"), QStringLiteral("company")},
        {QStringLiteral("Language"), QStringLiteral("language")},
        {QStringLiteral("LockTimeout"), QStringLiteral("lock-timeout")}};
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *message = QStringLiteral("O arquivo de configuração %1 não está no formato INI.").arg(file);
        return std::nullopt;
    }
    ini.beginGroup(QStringLiteral("Host"));
    QStringList options;
    for (const QString &key : ini.childKeys()) {
        auto known =
            std::find_if(kKeys.begin(), kKeys.end(), [&](const auto &pair) { return pair.first == key; });
        if (known == kKeys.end()) {
            *message =
                QStringLiteral("Configuração desconhecida em %1: [Host] %2 (use Database, User, Company, "
                               "Language ou LockTimeout).")
                    .arg(file, key);
            return std::nullopt;
        }
        // A value with a comma reads as a list; a connection string may hold one.
        const QVariant value = ini.value(key);
        // "a,b" without quotes arrives as the list {"a", "b"}; joining restores "a,b".
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString();
        // Both placeholders are filled in one call, so a "%1" inside the value stays as it is.
        options << QStringLiteral("--%1=%2").arg(known->second, text);
    }
    return options;
}
