/*
 * Converts numbers and dates to and from text in the manner of Oracle's TO_CHAR, TO_NUMBER and
 * TO_DATE. Number masks are split at the decimal point: the value is rounded first and its digits
 * are then laid into the mask's positions from the right. A date format is cut once into a list of
 * pieces, which drives both writing and reading, so a new code has to be handled in each
 * direction. Refusals are thrown as OracleError with an ORA- text, except that parseNumber returns
 * an empty optional. Nothing is kept between calls, but reading a date depends on the server clock
 * for the parts the text leaves out.
 */
#include "platform/db/sqlite/OracleFormat.h"

#include "platform/db/DayCount.h"

#include <algorithm>
#include <cmath>
#include <QRegularExpression>
#include <utility>

namespace db::sqlite::format {

// Every refusal here ends in this throw. Being noreturn, it lets callers go on without a return
// value after a failed check.
[[noreturn]] void fail(const QString &message)
{
    throw OracleError(message.toStdString());
}

[[noreturn]] void invalidNumber()
{
    fail(QStringLiteral("ORA-01722: número inválido"));
}

// Writes a number without a mask: 0.5 gives ".5" and -0.5 gives "-.5", as Oracle drops the zero
// before the point.
QString numberText(double number, QChar decimal)
{
    // Whole numbers below 1e15 go through qint64 so that they never show an exponent. isfinite has
    // to hold as well, since infinity equals its own trunc and cannot be cast to an integer.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    QString text = QString::number(number, 'g', 15).toUpper();
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    // The separator is replaced last, because the tests above look for a '.'.
    text.replace(QLatin1Char('.'), decimal);
    return text;
}

// Returns an empty value for text that is no number, leaving the caller to choose between an error
// and another reading. Group separators are not accepted: with a decimal comma, "1.234,5" becomes
// "1.234.5" and fails the pattern.
std::optional<double> parseNumber(QString text, QChar decimal)
{
    text = text.trimmed();
    if (decimal != QLatin1Char('.')) text.replace(decimal, QLatin1Char('.'));
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    return text.toDouble();
}

// ---------------------------------------------------------------------------------------------
// Number masks: 0 9 , . G D and FM.

bool isNumberMask(const QString &format)
{
    // Only tells number masks from other formats; formatNumber still refuses some that pass, such
    // as "9.9,9" with its comma after the point.
    QString mask = format;
    if (mask.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) mask.remove(0, 2);
    if (mask.isEmpty()) return false;
    int decimals = 0;
    for (QChar c : mask) {
        // A character outside Latin-1 becomes 0 here and so falls into the refusal below.
        const char ch = char(c.toUpper().toLatin1());
        if (ch == '.' || ch == 'D')
            ++decimals;
        else if (ch != '0' && ch != '9' && ch != ',' && ch != 'G')
            return false;
    }
    return decimals <= 1;
}

namespace {

// |value| with `decimals` digits after a '.', rounded half away from zero as Oracle's decimal
// numbers are (printf would give 2 for 2.5, and 1.00 for the binary 1.005).
QString roundedDigits(double value, int decimals)
{
    const double scaled = value * std::pow(10.0, decimals);
    // From 9e15 on, a double no longer holds the half that the rounding adds, and the qint64 cast
    // would soon overflow. The negated test sends NaN this way too.
    if (!(scaled < 9e15)) return QString::number(value, 'f', decimals);
    // The small term makes up for binary fractions just under a half: 1.005 with two decimals
    // scales to 100.49999999999999, and the term lifts the sum past 101, giving "1.01". It grows
    // with the value because the error of a double does.
    const double rounded = std::floor(scaled + 0.5 + 1e-12 * std::max(1.0, scaled));
    // Padding to decimals + 1 leaves a digit before the point: 0.05 with two decimals is "5", then
    // "005", then "0.05".
    QString digits = QString::number(qint64(rounded)).rightJustified(decimals + 1, QLatin1Char('0'));
    if (decimals > 0) digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return digits;
}

} // namespace

// Without FM the result keeps a fixed width, the mask's length plus one for the sign. 1234.5 under
// "99G999D00", with ',' as decimal and '.' as group, gives "  1.234,50": one blank for the unused
// 9, one for the absent minus.
QString formatNumber(double value, QString mask, QChar decimal, QChar group)
{
    bool fm = false;
    if (mask.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fm = true;
        mask.remove(0, 2);
    }
    mask = mask.toUpper();
    // Only the first point splits the mask; a second one lands in the fraction part and is refused
    // there.
    int point = -1;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('.') || mask[i] == QLatin1Char('D')) {
            point = i;
            break;
        }
    }
    const QString integerMask = point < 0 ? mask : mask.left(point);
    const QString fractionMask = point < 0 ? QString() : mask.mid(point + 1);
    int fractionDigits = 0;
    for (QChar c : fractionMask) {
        if (c != QLatin1Char('0') && c != QLatin1Char('9'))
            fail(QStringLiteral("ORA-01481: modelo de formato de número inválido"));
        ++fractionDigits;
    }
    const int positions = int(integerMask.count(QLatin1Char('0')) + integerMask.count(QLatin1Char('9')));

    // Rounding comes before the width check, since it can add a digit: 999.6 under "999" becomes
    // "1000" and no longer fits.
    const QString digits = roundedDigits(std::fabs(value), fractionDigits);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString integerDigits = dot < 0 ? digits : digits.left(dot);
    const QString fractionText = dot < 0 ? QString() : digits.mid(dot + 1);
    if (integerDigits == QLatin1String("0") && (fractionDigits > 0 || positions == 0))
        integerDigits.clear(); // ".50" rather than "0.50" unless the mask asks for the zero
    // -0.001 shown with two decimals is no longer negative
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) {
                              return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                          });

    // Too many integer digits give a row of '#' as wide as the full result, never a truncated
    // number.
    if (integerDigits.size() > positions) return QString(mask.size() + 1, QLatin1Char('#'));

    QString integerPart;
    int leadingBlanks = 0;
    bool started = false; // a digit (or a forced zero) has been written
    int position = 0;
    for (QChar c : integerMask) {
        if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A separator appears only after a digit; before that it turns into a blank so that
            // the columns stay aligned.
            if (started)
                integerPart += c == QLatin1Char('G') ? group : QLatin1Char(',');
            else
                ++leadingBlanks;
            continue;
        }
        // Aligns the digits to the right: with 5 positions and 4 digits the first position has
        // index -1 (nothing to show) and the second has index 0.
        const int index = position++ - (positions - int(integerDigits.size()));
        if (index >= 0) {
            integerPart += integerDigits[index];
            // A forced zero also starts the number, so later 9 positions are filled: 5 under
            // "0999" is "0005".
            started = true;
        } else if (c == QLatin1Char('0') || started) {
            integerPart += QLatin1Char('0');
            started = true;
        } else {
            ++leadingBlanks;
        }
    }

    QString fractionPart;
    if (point >= 0) {
        fractionPart = mask[point] == QLatin1Char('D') ? QString(decimal) : QStringLiteral(".");
        QString fraction = fractionText;
        if (fm) {
            // FM drops the zeros that stand in trailing 9 positions.
            int keep = int(fraction.size());
            // Stops at a mask 0 or at a digit other than zero: 1 under "FM90.09" keeps "1.0". The
            // point itself stays even when no decimals are left, so "FM90.99" gives "1.".
            while (keep > 0 && fractionMask[keep - 1] == QLatin1Char('9') &&
                   fraction[keep - 1] == QLatin1Char('0'))
                --keep;
            fraction.truncate(keep);
        }
        fractionPart += fraction;
    }

    const QString sign = negative ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "));
    // The blanks go before the sign, which puts the minus right beside the first character of the
    // number.
    const QString blanks = fm ? QString() : QString(leadingBlanks, QLatin1Char(' '));
    return blanks + sign + integerPart + fractionPart;
}

// ---------------------------------------------------------------------------------------------
// Date formats: DD MM YYYY RRRR YYY YY RR Y HH24 HH12 HH MI SS AM PM, "text" and punctuation.

namespace {

// What the codes of a date format mean, once spelling variants are merged: YYYY and RRRR are both
// Year4, HH and HH12 both Hour12.
enum class DateElement {
    Literal,
    Year4,
    Year3,
    Year2,
    RoundYear2,
    Year1,
    Month,
    Day,
    Hour24,
    Hour12,
    Minute,
    Second,
    Meridiem,
    FillMode
};

struct DatePiece
{
    DateElement element;
    // Filled only for Literal pieces; empty for the others.
    QString literal;
};

QList<DatePiece> parseDateFormat(const QString &format)
{
    // The first match wins, so a longer code must stand before any code it begins with: with YY
    // ahead of YYYY, a four-digit year would be read as two short ones.
    static const struct
    {
        const char *code;
        DateElement element;
    } codes[] = {
        {"YYYY", DateElement::Year4},    {"RRRR", DateElement::Year4},  {"HH24", DateElement::Hour24},
        {"HH12", DateElement::Hour12},   {"YYY", DateElement::Year3},   {"A.M.", DateElement::Meridiem},
        {"P.M.", DateElement::Meridiem}, {"HH", DateElement::Hour12},   {"YY", DateElement::Year2},
        {"RR", DateElement::RoundYear2}, {"MM", DateElement::Month},    {"MI", DateElement::Minute},
        {"DD", DateElement::Day},        {"SS", DateElement::Second},   {"AM", DateElement::Meridiem},
        {"PM", DateElement::Meridiem},   {"FM", DateElement::FillMode}, {"Y", DateElement::Year1}};
    QList<DatePiece> pieces;
    // Codes are matched in upper case, while literals are copied from the original format and keep
    // their case.
    const QString upper = format.toUpper();
    int i = 0;
    while (i < upper.size()) {
        const QChar c = upper[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = upper.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) fail(QStringLiteral("ORA-01821: formato de data não reconhecido"));
            pieces.append({DateElement::Literal, format.mid(i + 1, end - i - 1)});
            i = int(end) + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            pieces.append({DateElement::Literal, QString(format[i])});
            ++i;
            continue;
        }
        bool found = false;
        for (const auto &code : codes) {
            const QLatin1String text(code.code);
            if (upper.mid(i, text.size()) == text) {
                pieces.append({code.element, {}});
                i += int(text.size());
                found = true;
                break;
            }
        }
        // A letter or digit that starts no code is an error unless quoted, so a plain "T" between
        // date and time is refused.
        if (!found) fail(QStringLiteral("ORA-01821: formato de data não reconhecido"));
    }
    return pieces;
}

// The numbers a date and time are made of.
struct DateNumbers
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

// The number an element writes and reads as it is; null for the elements that derive it (the short
// years, the 12-hour clock) and for those that are no number.
int DateNumbers::*wholeNumber(DateElement element)
{
    static const std::pair<DateElement, int DateNumbers::*> whole[] = {
        {DateElement::Year4, &DateNumbers::year},    {DateElement::Month, &DateNumbers::month},
        {DateElement::Day, &DateNumbers::day},       {DateElement::Hour24, &DateNumbers::hour},
        {DateElement::Minute, &DateNumbers::minute}, {DateElement::Second, &DateNumbers::second}};
    for (const auto &[candidate, number] : whole)
        if (candidate == element) return number;
    return nullptr;
}

// How many digits a number element has.
int digitsOf(DateElement element)
{
    // The width that formatDate pads to and the most digits that parseDate takes; the two-digit
    // codes share the default.
    switch (element) {
    case DateElement::Year4:
        return 4;
    case DateElement::Year3:
        return 3;
    case DateElement::Year1:
        return 1;
    default:
        return 2;
    }
}

} // namespace

QString formatDate(const QDateTime &dateTime, const QString &format)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const DateNumbers numbers{date.year(), date.month(),  date.day(),
                              time.hour(), time.minute(), time.second()};
    // FM is a switch, not a prefix: each occurrence turns the zero padding off or on again for the
    // pieces after it.
    bool fill = false;
    auto number = [&](int value, int width) {
        QString text = QString::number(value);
        return fill ? text : text.rightJustified(width, QLatin1Char('0'));
    };
    QString out;
    for (const DatePiece &piece : parseDateFormat(format)) {
        // Elements copied straight from a field end here; the switch below has only those that
        // need working out.
        if (int DateNumbers::*whole = wholeNumber(piece.element)) {
            out += number(numbers.*whole, digitsOf(piece.element));
            continue;
        }
        switch (piece.element) {
        case DateElement::Literal:
            out += piece.literal;
            break;
        case DateElement::FillMode:
            fill = !fill;
            break;
        case DateElement::Year3:
            out += number(date.year() % 1000, 3);
            break;
        case DateElement::Year2:
        case DateElement::RoundYear2:
            out += number(date.year() % 100, 2);
            break;
        case DateElement::Year1:
            out += QString::number(date.year() % 10);
            break;
        case DateElement::Hour12:
            // Midnight and noon both show 12; 13 shows 1.
            out += number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2);
            break;
        case DateElement::Meridiem:
            // The hour decides, not the code in the format: 9:00 under "HH PM" gives "09 AM".
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        default:
            break;
        }
    }
    return out;
}

// Reads `text` by `format` as Oracle does: separators in the text need not match the format's, and
// the text may stop early (a date without its time).
QDateTime parseDate(const QString &text, const QString &format)
{
    // Parts that the text or the format leaves out default to the first day of the current month
    // at midnight, by the server's clock: "10:30" under "HH24:MI" falls on that day.
    const QDate today = ServerClock::now().date();
    DateNumbers read{today.year(), today.month(), 1, 0, 0, 0};
    bool pm = false, meridiem = false;
    int i = 0;
    const int n = int(text.size());
    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    // Takes up to maxDigits digits and may stop sooner, so "5/3/2024" and "05032024" both fit
    // "DD/MM/YYYY". An empty result means the text has ended; any other character in a digit's
    // place is an error.
    auto readNumber = [&](int maxDigits) -> std::optional<int> {
        skipSpaces();
        int value = 0, digits = 0;
        while (i < n && digits < maxDigits && text[i].isDigit()) {
            value = value * 10 + text[i].digitValue();
            ++i;
            ++digits;
        }
        if (digits == 0) {
            if (i >= n) return std::nullopt;
            fail(QStringLiteral(
                "ORA-01858: foi encontrado um caractere não numérico onde um numérico era esperado"));
        }
        return value;
    };

    for (const DatePiece &piece : parseDateFormat(format)) {
        if (piece.element == DateElement::Literal) {
            // One literal skips a whole run of punctuation and blanks, or nothing at all if a
            // letter or digit comes next.
            while (i < n && !text[i].isLetterOrNumber())
                ++i;
            continue;
        }
        // Nothing to do when reading, as numbers without leading zeros are accepted anyway.
        if (piece.element == DateElement::FillMode) continue;
        if (piece.element == DateElement::Meridiem) {
            skipSpaces();
            // Unlike a number, the marker may not be missing: text that ends just before it is
            // refused.
            const QString word = text.mid(i, 2).toUpper();
            if (word != QLatin1String("AM") && word != QLatin1String("PM"))
                fail(QStringLiteral("ORA-01855: é necessário AM/A.M. ou PM/P.M."));
            pm = word == QLatin1String("PM");
            meridiem = true;
            i += 2;
            continue;
        }
        const std::optional<int> value = readNumber(digitsOf(piece.element));
        if (!value) break; // the rest takes its defaults
        if (int DateNumbers::*whole = wholeNumber(piece.element)) {
            read.*whole = *value;
            continue;
        }
        switch (piece.element) {
        case DateElement::Year3:
            read.year = today.year() / 1000 * 1000 + *value;
            break;
        case DateElement::Year2:
            read.year = today.year() / 100 * 100 + *value;
            break;
        case DateElement::RoundYear2: {
            // RR: the two-digit year nearest to the current century's half.
            const int century = today.year() / 100 * 100;
            const int current = today.year() % 100;
            // With a current year of 2024, 98 gives 1998 and 30 gives 2030; in 2060, 10 would give
            // 2110.
            read.year = century + *value;
            if (current < 50 && *value >= 50)
                read.year -= 100;
            else if (current >= 50 && *value < 50)
                read.year += 100;
            break;
        }
        case DateElement::Year1:
            read.year = today.year() / 10 * 10 + *value;
            break;
        case DateElement::Hour12:
            read.hour = *value;
            // Checked at once, because the modulo applied for AM and PM below would turn 13 into a
            // valid hour.
            if (read.hour < 1 || read.hour > 12)
                fail(QStringLiteral("ORA-01849: a hora deve estar entre 1 e 12"));
            break;
        default:
            break;
        }
    }
    skipSpaces();
    // Blanks at the end are allowed; anything else left over means that the text is longer than
    // the format.
    if (i < n)
        fail(QStringLiteral(
            "ORA-01830: a imagem do formato de data termina antes de converter toda a string de "
            "entrada"));
    // Done after the loop because the marker may come before or after the hour. 12 AM becomes 0,
    // 12 PM stays 12 and 3 PM becomes 15.
    if (meridiem) read.hour = read.hour % 12 + (pm ? 12 : 0);
    // Month and year are checked before the day, since the length of the month can only be asked
    // of a valid QDate.
    if (read.month < 1 || read.month > 12) fail(QStringLiteral("ORA-01843: mês inválido"));
    if (read.year < 1 || read.year > 9999)
        fail(QStringLiteral("ORA-01841: o ano (completo) deve estar entre -4713 e +9999, não podendo ser 0"));
    if (read.day < 1 || read.day > QDate(read.year, read.month, 1).daysInMonth())
        fail(QStringLiteral("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês"));
    if (read.hour > 23) fail(QStringLiteral("ORA-01850: a hora deve estar entre 0 e 23"));
    if (read.minute > 59) fail(QStringLiteral("ORA-01851: os minutos devem estar entre 0 e 59"));
    if (read.second > 59) fail(QStringLiteral("ORA-01852: os segundos devem estar entre 0 e 59"));
    return QDateTime(QDate(read.year, read.month, read.day), QTime(read.hour, read.minute, read.second));
}

} // namespace db::sqlite::format
