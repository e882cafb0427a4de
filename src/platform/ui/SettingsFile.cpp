#include "platform/ui/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <QFile>
#include <sys/stat.h>

namespace ui {

QString settingsFileProblem(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return QStringLiteral("é uma pasta");
    if (!S_ISREG(info.st_mode)) return QStringLiteral("não é um arquivo comum");
    if (info.st_size > kSettingsFileLimit)
        return QStringLiteral("tem mais de %1 MB").arg(kSettingsFileLimit / (1024 * 1024));
    return {};
}

} // namespace ui
