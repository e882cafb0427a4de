#pragma once

#include <QString>

namespace ui {

// What an administrator leaves beside the host (settings, translations) is a small regular file.
constexpr qint64 kSettingsFileLimit = 4 * 1024 * 1024;

// Why such a file is not read: it is no regular file (reading a pipe would wait for a writer, for
// ever) or is larger than such a file is. Empty when it may be read.
QString settingsFileProblem(const QString &path);

} // namespace ui
