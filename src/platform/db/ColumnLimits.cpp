/*
 * Checks what a user typed against a column's declared limits and answers with a Portuguese
 * sentence, or an empty string when there is nothing to refuse. typedRefusal picks the check by
 * the field's type: numberRefusal for numbers, textRefusal for text and memos, which in turn
 * counts through characterCount. Nothing here keeps state or alters the input, so acting on a
 * refusal is up to the caller.
 */
#include "platform/db/ColumnLimits.h"

#include "platform/db/Field.h"

#include <cmath>

namespace db {

// QString stores UTF-16 units, so size() would count an emoji twice: "a" followed by one emoji is
// three units but gives 2 here.
int characterCount(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A well-formed pair is one character; a lone half counts as one as well.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

QString textRefusal(const QString &label, const QString &text, int maxCharacters, bool lineBreaks)
{
    // Control characters are looked for before the length, so a text with both problems is refused
    // for its first control character.
    for (const QChar c : text) {
        const ushort code = c.unicode();
        // Covers 0x00 to 0x1f and 0x7f to 0x9f; the no-break space at 0xa0 passes.
        const bool control = code < 0x20 || (code >= 0x7f && code < 0xa0);
        if (!control) continue;
        if (lineBreaks && (code == '\n' || code == '\r' || code == '\t')) continue;
        if (code == 0)
            return QStringLiteral("O campo \"%1\" não aceita o caractere nulo (NUL) e nada foi alterado.")
                .arg(label);
        if (code == '\n' || code == '\r')
            return QStringLiteral("O campo \"%1\" não aceita quebras de linha e nada foi alterado.")
                .arg(label);
        // A tab arrives here when line breaks are not allowed: code 9 becomes "9", is padded to
        // "0009" and reads U+0009.
        return QStringLiteral("O campo \"%1\" não aceita o caractere de controle U+%2 e nada foi alterado.")
            .arg(label, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    // Zero means no length limit, which is how memos are checked for control characters alone.
    if (maxCharacters > 0) {
        const int count = characterCount(text);
        if (count > maxCharacters)
            return QStringLiteral(
                       "O campo \"%1\" aceita no máximo %2 caracteres e o texto digitado ou colado "
                       "tem %3: nada foi alterado.")
                .arg(label)
                .arg(maxCharacters)
                .arg(count);
    }
    return {};
}

QString numberRefusal(const QString &label, const QString &typed, int precision, int scale)
{
    QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    // Without a declared precision the digits a double keeps exactly, in any place.
    const int decimals = precision > 0 ? std::max(0, scale) : -1;
    // With precision 12 and scale 1, decimals is 1 and whole is 11. A decimals of -1 means that
    // decimals are not limited.
    const int whole = precision > 0 ? std::max(0, precision - decimals) : kUndeclaredPrecision;
    QString normal = text;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok) return {};
    // Decimals as typed, trailing zeros aside: 1,50 fits one decimal.
    const qsizetype point = normal.indexOf(QLatin1Char('.'));
    int typedDecimals = 0;
    if (point >= 0) {
        qsizetype end = point + 1;
        while (end < normal.size() && normal[end].isDigit())
            ++end;
        QString fraction = normal.mid(point + 1, end - point - 1);
        // "2,00" ends up with no decimals and so fits an integer column.
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        typedDecimals = int(fraction.size());
    }
    // With whole at 3 the bound is 1000: 999,9 passes and 1000 is refused, whatever the sign. NaN
    // compares false with everything, hence the separate test for finite values.
    const bool tooLarge = !std::isfinite(value) || std::fabs(value) >= std::pow(10.0, whole);
    if (!tooLarge && (decimals < 0 || typedDecimals <= decimals)) return {};
    if (decimals < 0)
        return QStringLiteral("O campo \"%1\" aceita números de até %2 dígitos e nada foi alterado.")
            .arg(label)
            .arg(whole);
    if (decimals == 0)
        return QStringLiteral("O campo \"%1\" aceita números inteiros de até %2 dígitos e nada foi alterado.")
            .arg(label)
            .arg(whole);
    return QStringLiteral("O campo \"%1\" aceita números de até %2 dígitos antes da vírgula e %3 depois, "
                          "e nada foi alterado.")
        .arg(label)
        .arg(whole)
        .arg(decimals);
}

QString typedRefusal(const Field &field, const QString &label, const QString &typed, bool lineBreaks)
{
    switch (field.type()) {
    case ColumnType::Float:
        return numberRefusal(label, typed, field.precision(), field.scale());
    case ColumnType::String:
        return textRefusal(label, typed, field.size(), lineBreaks);
    case ColumnType::Memo:
        return textRefusal(label, typed, 0, lineBreaks);
    default:
        return {};
    }
}

} // namespace db
