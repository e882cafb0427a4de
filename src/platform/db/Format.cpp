/*
 * Converts numbers and dates to text and back, either by a mask or in a plain default form. A
 * number mask is cut into sections, one is chosen by the sign of the value, and its placeholders
 * decide digits, grouping and decimals; a date mask is read from left to right in runs of one
 * letter. Whole numbers and dates in the default formats take shorter paths that skip the general
 * work and must give the same text as it does. The separators come from the settings passed in, or
 * from the default locale where those are unset.
 */
#include "platform/db/Format.h"

#include "platform/db/DayCount.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <QLocale>
#include <QRegularExpression>

namespace db {

QChar FormatSettings::decimal() const
{
    // The locale is asked on each call, so a change of the default QLocale takes effect while the
    // separator is unset.
    return decimalSeparator.isNull() ? QLocale().decimalPoint().at(0) : decimalSeparator;
}

QChar FormatSettings::thousands() const
{
    return thousandSeparator.isNull() ? QLocale().groupSeparator().at(0) : thousandSeparator;
}

FormatSettings &FormatSettings::global()
{
    // Built on the first call and handed out by reference: a change made through it is seen by
    // whoever uses this object afterwards. Nothing here locks it.
    static FormatSettings settings;
    return settings;
}

namespace {

// Splits a mask into its ';' sections, ignoring separators inside quotes.
QStringList sections(const QString &mask)
{
    QStringList result;
    QString current;
    QChar quote;
    for (QChar ch : mask) {
        if (!quote.isNull()) {
            // Quotes stay in the section, since formatSection() needs them to tell literal text
            // from placeholders.
            current += ch;
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            current += ch;
        } else if (ch == QLatin1Char(';')) {
            result << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last section is added even when empty, so the result has at least one entry and
    // formatFloat() can use parts[0] unchecked.
    result << current;
    return result;
}

// Formats the magnitude by one section and leaves the sign to formatFloat(). For 1234.5 and
// "#,##0.00" the integer mask "#,##0" asks for grouping and at least one digit, the fraction mask
// "00" for exactly two decimals; "1234.50" is split at the point and put together as 1.234,50 when
// the separators are '.' and ','.
QString formatSection(double value, const QString &section, const FormatSettings &settings)
{
    // Find the placeholder span: from the first to the last of 0 # , . outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            continue;
        }
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('.') ||
            ch == QLatin1Char(',')) {
            if (first < 0) first = i;
            last = i;
        }
    }
    auto literal = [](const QString &text) {
        QString out;
        QChar q;
        for (QChar ch : text) {
            if (!q.isNull()) {
                if (ch == q)
                    q = QChar();
                else
                    out += ch;
            } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                q = ch;
            } else {
                out += ch;
            }
        }
        return out;
    };
    // Without a placeholder the section is pure text and the value does not appear in it.
    if (first < 0) return literal(section);
    const QString prefix = literal(section.left(first));
    const QString suffix = literal(section.mid(last + 1));
    const QString mask = section.mid(first, last - first + 1);

    const int point = mask.indexOf(QLatin1Char('.'));
    const QString integerMask = point < 0 ? mask : mask.left(point);
    const QString fractionMask = point < 0 ? QString() : mask.mid(point + 1);
    const bool grouping = integerMask.contains(QLatin1Char(','));
    int minInteger = 0;
    for (QChar ch : integerMask)
        if (ch == QLatin1Char('0')) ++minInteger;
    // The last 0 sets the decimals that must be shown, the last 0 or # those that may be. With
    // ".0#" the minimum is 1 and the maximum 2, so 2.5 is first written as 2.50 and then cut to
    // 2.5, while 2 stays 2.0.
    int minFraction = 0, maxFraction = 0;
    for (int i = 0; i < fractionMask.size(); ++i) {
        if (fractionMask[i] == QLatin1Char('0')) {
            minFraction = maxFraction = i + 1;
        } else if (fractionMask[i] == QLatin1Char('#')) {
            maxFraction = i + 1;
        }
    }

    const double magnitude = std::fabs(value);
    QString digits = QString::number(magnitude, 'f', maxFraction);
    QString intPart = digits, fracPart;
    const int dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    while (fracPart.size() > minFraction && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Without a 0 before the point, a zero integer part is dropped: 0.5 with "#.##" starts with
    // the separator. If no decimals remain either, the fallback below writes a single 0.
    if (intPart == QLatin1String("0") && minInteger == 0) intPart.clear();
    while (intPart.size() < minInteger)
        intPart.prepend(QLatin1Char('0'));
    if (grouping && intPart.size() > 3) {
        QString grouped;
        int count = 0;
        for (int i = intPart.size() - 1; i >= 0; --i) {
            grouped.prepend(intPart[i]);
            // The test of i keeps a separator from leading the number: 123456 gets one separator,
            // not two.
            if (++count % 3 == 0 && i > 0) grouped.prepend(settings.thousands());
        }
        intPart = grouped;
    }
    QString number = intPart;
    if (!fracPart.isEmpty()) number += settings.decimal() + fracPart;
    if (number.isEmpty()) number = QStringLiteral("0");
    return prefix + number + suffix;
}

} // namespace

QString formatFloat(double value, const QString &mask, const FormatSettings &settings)
{
    if (mask.isEmpty()) return floatToText(value, settings);
    const QStringList parts = sections(mask);
    // The second section is for negative values and the third for zero; one that is missing or
    // empty leaves the value to the first. No sign is added to a negative section, so
    // "0.00;(0.00)" shows -2.5 as 2.50 in parentheses.
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return formatSection(value, parts[1], settings);
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        return formatSection(value, parts[2], settings);
    QString text = formatSection(value, parts[0], settings);
    // Rounded to nothing, a negative number shows no sign.
    if (value < 0) {
        bool nonZero = false;
        for (QChar ch : text)
            if (ch.isDigit() && ch != QLatin1Char('0')) nonZero = true;
        // The sign goes before any literal prefix: -5 with "$0" gives -$5.
        if (nonZero) text.prepend(QLatin1Char('-'));
    }
    return text;
}

namespace {
// Appends `value` with at least `width` digits, left-padded with zeros (a grid formats every date
// cell it paints: no printf on that path).
void appendPadded(QString &out, int value, int width)
{
    char digits[12];
    int n = 0;
    unsigned v = unsigned(value < 0 ? -value : value);
    // Digits are collected from the last to the first and written out backwards below. The loop
    // runs at least once so that 0 gets a digit. The width counts digits without the sign: -5 at
    // width 2 gives -05.
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 11);
    if (value < 0) out += QLatin1Char('-');
    for (int pad = width - n; pad > 0; --pad)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}
} // namespace

QString formatDateTime(const QDateTime &value, const QString &mask, const FormatSettings &settings)
{
    Q_UNUSED(settings);
    if (!value.isValid()) return {};
    QString out;
    out.reserve(mask.size() + 4);
    const QDate date = value.date();
    const QTime time = value.time();
    // The numbered parts of the mask: the letter, the number, its full width.
    struct Part
    {
        char letter;
        int value;
        int width;
    };
    // The letter m is the month wherever it stands, and minutes are n: "hh:mm" at 14:30 in March
    // gives 14:03.
    const Part parts[] = {{'d', date.day(), 2},    {'m', date.month(), 2},  {'h', time.hour(), 2},
                          {'n', time.minute(), 2}, {'s', time.second(), 2}, {'z', time.msec(), 3}};
    int i = 0;
    // Counts how often the letter repeats from i on, in either case. It does not move i; the
    // callers do that after writing the part.
    auto run = [&](QChar ch) {
        int n = 0;
        while (i + n < mask.size() && mask[i + n].toLower() == ch)
            ++n;
        return n;
    };
    while (i < mask.size()) {
        const QChar ch = mask[i];
        const QChar lower = ch.toLower();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes; if the closing quote is absent, the rest
            // of the mask is taken as text.
            const int end = mask.indexOf(ch, i + 1);
            out += mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            i = end < 0 ? mask.size() : end + 1;
            continue;
        }
        if (lower == QLatin1Char('y')) {
            const int n = run(lower);
            // One or two letters give the last two digits of the year, three or more give four
            // digits.
            if (n <= 2)
                appendPadded(out, date.year() % 100, 2);
            else
                appendPadded(out, date.year(), 4);
            i += n;
            continue;
        }
        const auto part = std::find_if(std::begin(parts), std::end(parts),
                                       [lower](const Part &p) { return lower == QLatin1Char(p.letter); });
        if (part == std::end(parts)) {
            out += ch;
            ++i;
            continue;
        }
        // A single letter shows the number as it is, a longer run padded to the full width.
        const int n = run(lower);
        // Padding needs a run of the full width: 7 milliseconds are 007 with "zzz" but 7 with
        // "zz".
        appendPadded(out, part->value, n >= part->width ? part->width : 1);
        i += n;
    }
    return out;
}

QString floatToText(double value, const FormatSettings &settings)
{
    // Codes and counts are whole numbers: the shortest text of a double is costly to find, and a grid
    // writes the text of every number cell it shows.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char16_t digits[20];
        int first = 20;
        const qint64 whole = qint64(value);
        quint64 rest = quint64(whole < 0 ? -whole : whole);
        do {
            digits[--first] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (whole < 0) digits[--first] = u'-';
        return QString(reinterpret_cast<const QChar *>(digits + first), 20 - first);
    }
    // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 gives 0.3. Very large and
    // very small values come back with an exponent and are written again with six decimals, so
    // 0.0000001 becomes 0.000000 and is trimmed to 0.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) text = QString::number(value, 'f', 6);
    // Zeros are trimmed only after a point, otherwise 1000 would lose its own.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // Replaced last, because the trimming above looks for a point.
    text.replace(QLatin1Char('.'), settings.decimal());
    return text;
}

namespace {
// Guards the quick path: defaultDateTimeText() has these two layouts built in, so a change to
// either literal must be made there too.
bool defaultDateTimeFormats(const FormatSettings &settings)
{
    static const QString defaultDate = QStringLiteral("dd/mm/yyyy"), defaultTime = QStringLiteral("hh:nn:ss");
    return settings.shortDateFormat == defaultDate && settings.longTimeFormat == defaultTime;
}

// The formats every grid cell of a date shows, without reading the masks.
QString defaultDateTimeText(const WallClock &clock)
{
    char16_t text[19];
    // Writes exactly two digits, so v must lie between 0 and 99. For the year, split into hundreds
    // and rest, this means 0 to 9999, which fourDigitYear() or wallClockOfDayCount() ensures.
    auto two = [&text](int at, int v) {
        text[at] = char16_t(u'0' + v / 10);
        text[at + 1] = char16_t(u'0' + v % 10);
    };
    two(0, clock.day);
    text[2] = u'/';
    two(3, clock.month);
    text[5] = u'/';
    two(6, clock.year / 100);
    two(8, clock.year % 100);
    // Milliseconds count as a time although they are not shown: half a second past midnight prints
    // 00:00:00, just as the comparison with QTime(0, 0) in dateTimeToText() has it.
    if (clock.hour == 0 && clock.minute == 0 && clock.second == 0 && clock.msec == 0)
        return QString(reinterpret_cast<const QChar *>(text), 10);
    text[10] = u' ';
    two(11, clock.hour);
    text[13] = u':';
    two(14, clock.minute);
    text[16] = u':';
    two(17, clock.second);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

QString defaultDateTimeText(const QDate &date, const QTime &time)
{
    WallClock clock;
    date.getDate(&clock.year, &clock.month, &clock.day);
    clock.hour = time.hour();
    clock.minute = time.minute();
    clock.second = time.second();
    clock.msec = time.msec();
    return defaultDateTimeText(clock);
}

bool fourDigitYear(const QDate &date)
{
    return date.year() >= 0 && date.year() <= 9999;
}
} // namespace

QString dateTimeToText(const QDateTime &value, const FormatSettings &settings)
{
    if (!value.isValid()) return {};
    const QDate date = value.date();
    if (defaultDateTimeFormats(settings) && fourDigitYear(date))
        return defaultDateTimeText(date, value.time());
    QString text = formatDateTime(value, settings.shortDateFormat, settings);
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + formatDateTime(value, settings.longTimeFormat, settings);
    return text;
}

QString dayCountToText(double days, const FormatSettings &settings)
{
    WallClock clock;
    // Avoids building a QDateTime where it can: 45000.5 becomes 15/03/2023 12:00:00 straight from
    // the wall clock. When wallClockOfDayCount() declines, as for an hour the clocks skip, the
    // general path answers.
    if (defaultDateTimeFormats(settings) && wallClockOfDayCount(days, &clock))
        return defaultDateTimeText(clock);
    return dateTimeToText(fromDayCount(days), settings);
}

double textToFloat(const QString &text, bool *ok, const FormatSettings &settings)
{
    QString t = text.trimmed();
    // A point counts as decimal whatever the separator. With ',' both 1,5 and 1.5 are read as 1.5,
    // while 1.234,5 ends up with two points and fails, since thousands separators are not removed.
    // Empty text fails as well; a failure returns 0, so only ok tells it from a real zero.
    t.replace(settings.decimal(), QLatin1Char('.'));
    bool good = false;
    const double d = t.toDouble(&good);
    if (ok) *ok = good;
    return good ? d : 0.0;
}

QDateTime textToDateTime(const QString &text, const FormatSettings &settings)
{
    Q_UNUSED(settings);
    // Day, month and year in that order, whatever the settings say; the time and its seconds are
    // optional. Compiled once, on the first call.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return {};
    int year = m.captured(3).toInt();
    // Two-digit years fall between 1950 and 2049: 49 is 2049 and 50 is 1950.
    if (m.captured(3).size() <= 2) year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    // Seconds left out are an empty capture, which toInt() reads as 0.
    const QTime time = m.captured(4).isEmpty()
                           ? QTime(0, 0)
                           : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only the number of digits; 31/02 or 25:00 passes it and is refused here.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

} // namespace db
