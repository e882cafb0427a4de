/*
 * Finds the folders and files the programs read and judges whether a settings file may be read.
 * The folders are worked out from the host executable's folder plus relative paths fixed at build
 * time, so the application object must exist before they are asked for. siteFile() builds on
 * siteSettingsFolder(), and settingsFileProblem() is a separate check on any path.
 */
#include "platform/ui/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace ui {

QString settingsFileProblem(const QString &path)
{
    struct stat info
    {
    };
    // stat() follows symbolic links, so a link to a regular file passes, while a missing file
    // gives the system's error text.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return QStringLiteral("é uma pasta");
    if (!S_ISREG(info.st_mode)) return QStringLiteral("não é um arquivo comum");
    if (info.st_size > kSettingsFileLimit)
        return QStringLiteral("tem mais de %1 MB").arg(kSettingsFileLimit / (1024 * 1024));
    return {};
}

namespace {

// ORDEMSERVICO_*_FROM_BIN: the paths from bin/ of the install layout (cmake/InstallLayout.cmake).
QString fromHostFolder(const char *relative)
{
    // cleanPath() resolves any ".." segments, without which the comparison with "/usr/etc" in
    // siteSettingsFolder() could not match.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(relative));
}

} // namespace

QString installedPluginFolder()
{
    return fromHostFolder(ORDEMSERVICO_PLUGIN_FROM_BIN);
}

QString installedTranslationFolder()
{
    return fromHostFolder(ORDEMSERVICO_DATA_FROM_BIN) + QStringLiteral("/translations");
}

QString siteSettingsFolder()
{
    QString folder = fromHostFolder(ORDEMSERVICO_SYSCONF_FROM_BIN);
    // As GNU and Debian lay out the prefix /usr: its settings are in /etc.
    if (folder == QLatin1String("/usr/etc")) folder = QStringLiteral("/etc");
    return folder + QStringLiteral("/ordemservico");
}

QString siteFile(const QString &name)
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside)) return beside;
    const QString site = siteSettingsFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(site)) return site;
    return beside;
}

} // namespace ui
