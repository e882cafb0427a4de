/*
 * Keeps one process-wide table of translated texts, filled from a single section of an INI file
 * and consulted on each lookup. Loading drops the old table first, then checks, reads and parses
 * the file, and marks the table as loaded only at the end. Lookups fall back to the caller's
 * default, so they work before a load and after a failed one.
 */
#include "platform/ui/BuiltInTexts.h"

#include "platform/ui/SettingsFile.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

namespace ui {

namespace {

struct Translation
{
    // Set even when the section gave no texts, so it can't be derived from the hash being empty.
    bool loaded = false;
    QHash<QString, QString> texts; // keys in lower case
};

Translation &current()
{
    static Translation translation;
    return translation;
}

// The texts of one language's section. A line that cannot be read (not UTF-8, neither a section, a
// "key=text" line nor a comment, or under a broken section header) is skipped and its line number
// put in `skipped`: what it would have translated keeps the built-in text.
QHash<QString, QString> parseSection(const QByteArray &content, const QString &wanted, QList<int> &skipped)
{
    QHash<QString, QString> texts;
    enum { NoSection, Wanted, Other } section = NoSection;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        // A new decoder per line keeps one line's encoding error from condemning the lines after
        // it.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString line = decoder.decode(lines[number]);
        if (decoder.hasError()) {
            skipped << int(number + 1);
            continue;
        }
        // Also drops the '\r' that splitting on '\n' leaves in files with Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                // Whose lines follow is unknown: none of them is taken.
                section = NoSection;
                skipped << int(number + 1);
                continue;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated header resumes the wanted section, so its parts add up.
            section = name.compare(wanted, Qt::CaseInsensitive) == 0 ? Wanted : Other;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Position 0 means an empty key, as in "=text". Malformed lines are reported in other
        // languages' sections too.
        if (equals <= 0 || section == NoSection) {
            skipped << int(number + 1);
            continue;
        }
        // Only the first '=' separates: "a=b=c" gives key "a" and text "b=c". A repeated key keeps
        // its last text.
        if (section == Wanted)
            texts.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    return texts;
}

} // namespace

QString BuiltInTexts::text(const QString &key, const QString &defaultText)
{
    const Translation &t = current();
    if (!t.loaded) return defaultText;
    // A missing key also yields an empty string, so one test covers both cases.
    const QString translated = t.texts.value(key.toLower());
    return translated.isEmpty() ? defaultText : translated;
}

bool BuiltInTexts::load(const QString &iniPath, int languageIndex, QString *problem)
{
    clear();
    if (const QString refused = settingsFileProblem(iniPath); !refused.isEmpty()) {
        if (problem) *problem = refused;
        return false;
    }
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem) *problem = file.errorString();
        return false;
    }
    // The extra byte tells a file over the limit from one exactly at it.
    QByteArray bytes = file.read(kSettingsFileLimit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kSettingsFileLimit) {
        if (problem) *problem = file.errorString();
        return false;
    }
    // A UTF-8 byte order mark would otherwise precede the first '[' and hide that header.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QList<int> skipped;
    Translation &t = current();
    t.texts = parseSection(bytes, QStringLiteral("Language%1").arg(languageIndex), skipped);
    t.loaded = true;
    if (!skipped.isEmpty()) {
        QStringList numbers;
        for (int number : skipped)
            numbers << QString::number(number);
        qWarning("%s: linhas ignoradas (fora do formato ou não UTF-8): %s", qPrintable(iniPath),
                 qPrintable(numbers.join(QStringLiteral(", "))));
    }
    return true;
}

void BuiltInTexts::clear()
{
    current() = Translation();
}

bool BuiltInTexts::isLoaded()
{
    return current().loaded;
}

} // namespace ui
