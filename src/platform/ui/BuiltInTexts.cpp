#include "platform/ui/BuiltInTexts.h"

#include <optional>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace ui {

namespace {

struct Translation
{
    bool loaded = false;
    QHash<QString, QString> texts; // keys in lower case
};

Translation &current()
{
    static Translation translation;
    return translation;
}

// The section of one language, or nothing when the file breaks the format.
std::optional<QHash<QString, QString>> parseSection(const QString &content, const QString &wanted)
{
    QHash<QString, QString> texts;
    bool inWanted = false;
    bool inAnySection = false;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) return std::nullopt;
            const QString name = line.mid(1, line.size() - 2).trimmed();
            inAnySection = true;
            inWanted = name.compare(wanted, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || !inAnySection) return std::nullopt;
        if (inWanted) texts.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    return texts;
}

} // namespace

QString BuiltInTexts::text(const QString &key, const QString &defaultText)
{
    const Translation &t = current();
    if (!t.loaded) return defaultText;
    const QString translated = t.texts.value(key.toLower());
    return translated.isEmpty() ? defaultText : translated;
}

bool BuiltInTexts::load(const QString &iniPath, int languageIndex)
{
    clear();
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    auto texts = parseSection(content, QStringLiteral("Language%1").arg(languageIndex));
    if (!texts) return false;
    Translation &t = current();
    t.texts = std::move(*texts);
    t.loaded = true;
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
