#pragma once

#include <QString>

namespace ui {

// What an administrator leaves beside the host (settings, translations) is a small regular file.
constexpr qint64 kSettingsFileLimit = 4 * 1024 * 1024;

// Why such a file is not read: it is no regular file (reading a pipe would wait for a writer, for
// ever) or is larger than such a file is. Empty when it may be read.
QString settingsFileProblem(const QString &path);

// Where an installed tree keeps what the programs read, found from the host executable's folder, so
// that the tree works wherever it was installed (`cmake --install --prefix DIR`, the package's /usr).
QString installedPluginFolder();      // PREFIX/lib/.../ordemservico
QString installedTranslationFolder(); // PREFIX/share/ordemservico/translations
QString siteSettingsFolder();         // PREFIX/etc/ordemservico; /etc/ordemservico for the prefix /usr

// A settings or translation file that an administrator leaves: beside the host executable when it is
// there (a folder that holds the whole suite, the build tree), else in the site's settings folder.
// The path beside the host when the file is in neither.
QString siteFile(const QString &name);

} // namespace ui
