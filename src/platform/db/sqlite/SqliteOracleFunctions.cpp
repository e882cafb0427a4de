// The Oracle built-ins that the dialect bridge's rewrites call on the embedded engine. They follow
// Oracle's rules, not SQLite's: an empty text is NULL, positions count characters, numbers turn
// into text with the session's decimal separator.

#include "platform/db/DayCount.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <QRegularExpression>
#include <sqlite3.h>
#include <stdexcept>

namespace db::sqlite {

namespace {

// An Oracle error raised inside a function; the dispatcher hands its text to SQLite.
struct OracleError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &message)
{
    throw OracleError(message.toStdString());
}

[[noreturn]] void invalidNumber()
{
    fail(QStringLiteral("ORA-01722: número inválido"));
}

using Chars = QList<uint>; // code points, so that positions count characters and not UTF-16 units

Session &sessionOf(sqlite3_context *context)
{
    return session(sqlite3_context_db_handle(context));
}

// Oracle has no empty text: '' is NULL.
bool isNull(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

bool isNumeric(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString rawText(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
}

// Oracle's TO_CHAR of a number without a format: integral values without a decimal point, no
// leading zero before the separator (".5").
QString numberText(double number, QChar decimal)
{
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    QString text = QString::number(number, 'g', 15).toUpper();
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    text.replace(QLatin1Char('.'), decimal);
    return text;
}

QString textOf(sqlite3_value *value, const Session &session)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(value), session.nlsDecimal);
    default:
        return rawText(value);
    }
}

// Reads a number as Oracle converts text implicitly: the session's decimal separator or '.'.
std::optional<double> parseNumber(QString text, QChar decimal)
{
    text = text.trimmed();
    if (decimal != QLatin1Char('.')) text.replace(decimal, QLatin1Char('.'));
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    return text.toDouble();
}

double numberOf(sqlite3_value *value, const Session &session)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        if (const auto number = parseNumber(rawText(value), session.nlsDecimal)) return *number;
        break;
    default:
        break;
    }
    invalidNumber();
}

// Oracle truncates a non-integral position or length.
qint64 integerOf(sqlite3_value *value, const Session &session)
{
    const double number = std::trunc(numberOf(value, session));
    if (!(std::fabs(number) < 9e18)) invalidNumber();
    return qint64(number);
}

void resultText(sqlite3_context *context, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultChars(sqlite3_context *context, const Chars &chars)
{
    resultText(context,
               QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size()));
}

void resultNumber(sqlite3_context *context, double number)
{
    if (number == std::trunc(number) && std::fabs(number) < 9e15)
        sqlite3_result_int64(context, qint64(number));
    else
        sqlite3_result_double(context, number);
}

Chars charsOf(sqlite3_value *value, const Session &session)
{
    return textOf(value, session).toUcs4();
}

// ---------------------------------------------------------------------------------------------
// Number masks: 0 9 , . G D and FM.

bool isNumberMask(const QString &format)
{
    QString mask = format;
    if (mask.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) mask.remove(0, 2);
    if (mask.isEmpty()) return false;
    int decimals = 0;
    for (QChar c : mask) {
        const char ch = char(c.toUpper().toLatin1());
        if (ch == '.' || ch == 'D')
            ++decimals;
        else if (ch != '0' && ch != '9' && ch != ',' && ch != 'G')
            return false;
    }
    return decimals <= 1;
}

QString formatNumber(double value, QString mask, const Session &session)
{
    bool fm = false;
    if (mask.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fm = true;
        mask.remove(0, 2);
    }
    mask = mask.toUpper();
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

    const QString digits = QString::number(std::fabs(value), 'f', fractionDigits);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString integerDigits = dot < 0 ? digits : digits.left(dot);
    const QString fractionText = dot < 0 ? QString() : digits.mid(dot + 1);
    if (integerDigits == QLatin1String("0") && (fractionDigits > 0 || positions == 0))
        integerDigits.clear(); // ".50" rather than "0.50" unless the mask asks for the zero
    // -0.001 shown with two decimals is no longer negative
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) {
                              return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                          });

    if (integerDigits.size() > positions) return QString(mask.size() + 1, QLatin1Char('#'));

    QString integerPart;
    int leadingBlanks = 0;
    bool started = false; // a digit (or a forced zero) has been written
    int position = 0;
    for (QChar c : integerMask) {
        if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            if (started)
                integerPart += c == QLatin1Char('G') ? session.nlsGroup : QLatin1Char(',');
            else
                ++leadingBlanks;
            continue;
        }
        const int index = position++ - (positions - int(integerDigits.size()));
        if (index >= 0) {
            integerPart += integerDigits[index];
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
        fractionPart = mask[point] == QLatin1Char('D') ? QString(session.nlsDecimal) : QStringLiteral(".");
        QString fraction = fractionText;
        if (fm) {
            // FM drops the zeros that stand in trailing 9 positions.
            int keep = int(fraction.size());
            while (keep > 0 && fractionMask[keep - 1] == QLatin1Char('9') &&
                   fraction[keep - 1] == QLatin1Char('0'))
                --keep;
            fraction.truncate(keep);
        }
        fractionPart += fraction;
    }

    const QString sign = negative ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "));
    const QString blanks = fm ? QString() : QString(leadingBlanks, QLatin1Char(' '));
    return blanks + sign + integerPart + fractionPart;
}

// ---------------------------------------------------------------------------------------------
// Date formats: DD MM YYYY RRRR YYY YY RR Y HH24 HH12 HH MI SS AM PM, "text" and punctuation.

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
    QString literal;
};

QList<DatePiece> parseDateFormat(const QString &format)
{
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
        if (!found) fail(QStringLiteral("ORA-01821: formato de data não reconhecido"));
    }
    return pieces;
}

QString formatDate(const QDateTime &dateTime, const QString &format)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    bool fill = false;
    auto number = [&](int value, int width) {
        QString text = QString::number(value);
        return fill ? text : text.rightJustified(width, QLatin1Char('0'));
    };
    QString out;
    for (const DatePiece &piece : parseDateFormat(format)) {
        switch (piece.element) {
        case DateElement::Literal:
            out += piece.literal;
            break;
        case DateElement::FillMode:
            fill = !fill;
            break;
        case DateElement::Year4:
            out += number(date.year(), 4);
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
        case DateElement::Month:
            out += number(date.month(), 2);
            break;
        case DateElement::Day:
            out += number(date.day(), 2);
            break;
        case DateElement::Hour24:
            out += number(time.hour(), 2);
            break;
        case DateElement::Hour12:
            out += number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2);
            break;
        case DateElement::Minute:
            out += number(time.minute(), 2);
            break;
        case DateElement::Second:
            out += number(time.second(), 2);
            break;
        case DateElement::Meridiem:
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        }
    }
    return out;
}

// Reads `text` by `format` as Oracle does: separators in the text need not match the format's, and
// the text may stop early (a date without its time).
QDateTime parseDate(const QString &text, const QString &format)
{
    const QDate today = ServerClock::now().date();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, meridiem = false;
    int i = 0;
    const int n = int(text.size());
    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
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
            while (i < n && !text[i].isLetterOrNumber())
                ++i;
            continue;
        }
        if (piece.element == DateElement::FillMode) continue;
        if (piece.element == DateElement::Meridiem) {
            skipSpaces();
            const QString word = text.mid(i, 2).toUpper();
            if (word != QLatin1String("AM") && word != QLatin1String("PM"))
                fail(QStringLiteral("ORA-01855: é necessário AM/A.M. ou PM/P.M."));
            pm = word == QLatin1String("PM");
            meridiem = true;
            i += 2;
            continue;
        }
        const int width = piece.element == DateElement::Year4   ? 4
                          : piece.element == DateElement::Year3 ? 3
                          : piece.element == DateElement::Year1 ? 1
                                                                : 2;
        const std::optional<int> value = readNumber(width);
        if (!value) break; // the rest takes its defaults
        switch (piece.element) {
        case DateElement::Year4:
            year = *value;
            break;
        case DateElement::Year3:
            year = today.year() / 1000 * 1000 + *value;
            break;
        case DateElement::Year2:
            year = today.year() / 100 * 100 + *value;
            break;
        case DateElement::RoundYear2: {
            // RR: the two-digit year nearest to the current century's half.
            const int century = today.year() / 100 * 100;
            const int current = today.year() % 100;
            year = century + *value;
            if (current < 50 && *value >= 50)
                year -= 100;
            else if (current >= 50 && *value < 50)
                year += 100;
            break;
        }
        case DateElement::Year1:
            year = today.year() / 10 * 10 + *value;
            break;
        case DateElement::Month:
            month = *value;
            break;
        case DateElement::Day:
            day = *value;
            break;
        case DateElement::Hour24:
            hour = *value;
            break;
        case DateElement::Hour12:
            hour = *value;
            if (hour < 1 || hour > 12) fail(QStringLiteral("ORA-01849: a hora deve estar entre 1 e 12"));
            break;
        case DateElement::Minute:
            minute = *value;
            break;
        case DateElement::Second:
            second = *value;
            break;
        default:
            break;
        }
    }
    skipSpaces();
    if (i < n)
        fail(QStringLiteral(
            "ORA-01830: a imagem do formato de data termina antes de converter toda a string de "
            "entrada"));
    if (meridiem) hour = hour % 12 + (pm ? 12 : 0);
    if (month < 1 || month > 12) fail(QStringLiteral("ORA-01843: mês inválido"));
    if (year < 1 || year > 9999)
        fail(QStringLiteral("ORA-01841: o ano (completo) deve estar entre -4713 e +9999, não podendo ser 0"));
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        fail(QStringLiteral("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês"));
    if (hour > 23) fail(QStringLiteral("ORA-01850: a hora deve estar entre 0 e 23"));
    if (minute > 59) fail(QStringLiteral("ORA-01851: os minutos devem estar entre 0 e 59"));
    if (second > 59) fail(QStringLiteral("ORA-01852: os segundos devem estar entre 0 e 59"));
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// ---------------------------------------------------------------------------------------------
// The functions. Each receives arguments already counted by the dispatcher.

void decode(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    sqlite3_value *expr = argv[0];
    // Oracle converts expr and every search value to the type of the first search value.
    const bool numeric = isNull(argv[1]) ? isNumeric(expr) : isNumeric(argv[1]);
    auto matches = [&](sqlite3_value *search) {
        if (isNull(expr) || isNull(search)) return isNull(expr) && isNull(search);
        if (numeric) {
            try {
                return numberOf(expr, s) == numberOf(search, s);
            } catch (const OracleError &) {
                return false;
            }
        }
        return textOf(expr, s) == textOf(search, s);
    };
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (matches(argv[i])) {
            sqlite3_value *result = argv[i + 1];
            isNull(result) ? sqlite3_result_null(context) : sqlite3_result_value(context, result);
            return;
        }
    }
    if (i < argc && !isNull(argv[i]))
        sqlite3_result_value(context, argv[i]);
    else
        sqlite3_result_null(context);
}

void substr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) return sqlite3_result_null(context);
    }
    const Chars chars = charsOf(argv[0], s);
    const qint64 size = chars.size();
    qint64 position = integerOf(argv[1], s);
    if (position == 0) position = 1;
    const qint64 start = position > 0 ? position - 1 : size + position;
    if (start < 0 || start >= size) return sqlite3_result_null(context);
    qint64 length = size - start;
    if (argc > 2) {
        const qint64 wanted = integerOf(argv[2], s);
        if (wanted < 1) return sqlite3_result_null(context);
        length = qMin(length, wanted);
    }
    resultChars(context, chars.mid(start, length));
}

void pad(sqlite3_context *context, int argc, sqlite3_value **argv, bool left)
{
    const Session &s = sessionOf(context);
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) return sqlite3_result_null(context);
    }
    const Chars chars = charsOf(argv[0], s);
    const qint64 width = integerOf(argv[1], s);
    if (width < 1) return sqlite3_result_null(context);
    if (width > 32767) fail(QStringLiteral("ORA-01489: o resultado da concatenação de string é muito longo"));
    if (chars.size() >= width) return resultChars(context, chars.mid(0, width));
    const Chars filler = argc > 2 ? charsOf(argv[2], s) : Chars{uint(' ')};
    Chars padding;
    while (padding.size() < width - chars.size())
        padding.append(filler.at(padding.size() % filler.size()));
    resultChars(context, left ? padding + chars : chars + padding);
}

void rpad(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    pad(context, argc, argv, false);
}

void lpad(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    pad(context, argc, argv, true);
}

void toChar(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(context);
    if (argc == 1) {
        // A bare number may be a day count, but nothing says so: numbers stay numbers.
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) invalidNumber();
        return resultText(context, textOf(argv[0], s));
    }
    const QString format = rawText(argv[1]);
    const double value = numberOf(argv[0], s);
    if (isNumberMask(format)) return resultText(context, formatNumber(value, format, s));
    resultText(context, formatDate(fromDayCount(value), format));
}

void toDate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(context);
    const QString format = argc > 1 ? rawText(argv[1]) : s.nlsDateFormat;
    sqlite3_result_double(context, toDayCount(parseDate(textOf(argv[0], s), format)));
}

void toNumber(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(context);
    if (isNumeric(argv[0])) return sqlite3_result_value(context, argv[0]);
    QString text = rawText(argv[0]).trimmed();
    if (argc > 1) {
        // With a mask, its group characters may stand in the text and its decimal character decides.
        const QString format = rawText(argv[1]).toUpper();
        if (format.contains(QLatin1Char(','))) text.remove(QLatin1Char(','));
        if (format.contains(QLatin1Char('G'))) text.remove(s.nlsGroup);
        if (format.contains(QLatin1Char('D')) && s.nlsDecimal != QLatin1Char('.'))
            text.replace(s.nlsDecimal, QLatin1Char('.'));
        const auto number = parseNumber(text, QLatin1Char('.'));
        if (!number) invalidNumber();
        return resultNumber(context, *number);
    }
    const auto number = parseNumber(text, s.nlsDecimal);
    if (!number) invalidNumber();
    resultNumber(context, *number);
}

double truncateDigits(double value, qint64 digits)
{
    const double scale = std::pow(10.0, double(digits));
    double scaled = value * scale;
    // 1.15 * 100 is 114.99999999999999: undo such binary noise before cutting
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-9 * qMax(1.0, std::fabs(scaled))) scaled = nearest;
    return std::trunc(scaled) / scale;
}

void truncate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(context);
    const double value = numberOf(argv[0], s);
    if (argc == 1) return resultNumber(context, std::trunc(value)); // dates are positive: floor
    std::optional<double> digits;
    if (isNumeric(argv[1]))
        digits = sqlite3_value_double(argv[1]);
    else
        digits = parseNumber(rawText(argv[1]), s.nlsDecimal);
    if (digits) return resultNumber(context, truncateDigits(value, qint64(std::trunc(*digits))));

    // A date format: the unit to cut the day count down to.
    const QString unit = rawText(argv[1]).trimmed().toUpper();
    const QDateTime dateTime = fromDayCount(value);
    const QDate date = dateTime.date();
    QDateTime cut;
    if (unit == QLatin1String("DD") || unit == QLatin1String("DDD") || unit == QLatin1String("J"))
        cut = QDateTime(date, QTime(0, 0));
    else if (unit == QLatin1String("MM") || unit == QLatin1String("MON") || unit == QLatin1String("MONTH"))
        cut = QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0));
    else if (unit == QLatin1String("Q"))
        cut = QDateTime(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
    else if (QStringList{"YYYY", "YYY", "YY", "Y", "YEAR", "SYYYY", "RRRR", "RR"}.contains(unit))
        cut = QDateTime(QDate(date.year(), 1, 1), QTime(0, 0));
    else if (unit == QLatin1String("HH") || unit == QLatin1String("HH12") || unit == QLatin1String("HH24"))
        cut = QDateTime(date, QTime(dateTime.time().hour(), 0));
    else if (unit == QLatin1String("MI"))
        cut = QDateTime(date, QTime(dateTime.time().hour(), dateTime.time().minute()));
    else
        fail(QStringLiteral("ORA-01821: formato de data não reconhecido"));
    sqlite3_result_double(context, toDayCount(cut));
}

void sysdate(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_double(context, toDayCount(ServerClock::now()));
}

void currentUser(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, sessionOf(context).user.toUpper());
}

// RAII for a statement run inside a function.
struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

void nextval(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(context);
    sqlite3 *db = sqlite3_context_db_handle(context);
    const QString name = rawText(argv[0]);
    const QString missing = QStringLiteral("ORA-02289: a sequência %1 não existe").arg(name.toUpper());
    Statement statement;
    if (sqlite3_prepare_v2(db,
                           "UPDATE ora__sequences SET last_value = last_value + increment WHERE name = ?1 "
                           "RETURNING last_value",
                           -1, &statement.handle, nullptr) != SQLITE_OK)
        fail(missing); // no sequence table at all
    sqlite3_bind_value(statement.handle, 1, argv[0]);
    const int rc = sqlite3_step(statement.handle);
    if (rc == SQLITE_DONE) fail(missing);
    if (rc != SQLITE_ROW) fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const qint64 value = sqlite3_column_int64(statement.handle, 0);
    if (sqlite3_step(statement.handle) != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errmsg(db)));
    session(db).sequenceValues.insert(name.toLower(), value);
    sqlite3_result_int64(context, value);
}

void currval(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(context);
    const QString name = rawText(argv[0]);
    const Session &s = sessionOf(context);
    const auto found = s.sequenceValues.constFind(name.toLower());
    if (found == s.sequenceValues.constEnd())
        fail(QStringLiteral("ORA-08002: a sequência %1.CURRVAL ainda não foi definida nesta sessão")
                 .arg(name.toUpper()));
    sqlite3_result_int64(context, *found);
}

void toUpper(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(context);
    resultText(context, textOf(argv[0], sessionOf(context)).toUpper());
}

void toLower(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(context);
    resultText(context, textOf(argv[0], sessionOf(context)).toLower());
}

void instr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) return sqlite3_result_null(context);
    }
    const Chars text = charsOf(argv[0], s);
    const Chars wanted = charsOf(argv[1], s);
    const qint64 position = argc > 2 ? integerOf(argv[2], s) : 1;
    const qint64 occurrence = argc > 3 ? integerOf(argv[3], s) : 1;
    if (occurrence < 1)
        fail(QStringLiteral("ORA-01428: o argumento '%1' está fora do intervalo").arg(occurrence));
    if (position == 0) return sqlite3_result_int64(context, 0);
    const qint64 n = text.size(), m = wanted.size();
    auto matchesAt = [&](qint64 at) {
        return at >= 0 && at + m <= n && std::equal(wanted.begin(), wanted.end(), text.begin() + at);
    };
    qint64 found = 0;
    if (position > 0) {
        for (qint64 at = position - 1; at + m <= n; ++at) {
            if (matchesAt(at) && ++found == occurrence) return sqlite3_result_int64(context, at + 1);
        }
    } else {
        // A negative position searches backwards from that many characters before the end.
        for (qint64 at = qMin(n + position, n - m); at >= 0; --at) {
            if (matchesAt(at) && ++found == occurrence) return sqlite3_result_int64(context, at + 1);
        }
    }
    sqlite3_result_int64(context, 0);
}

void addMonths(sqlite3_context *context, int, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(context);
    const QDateTime dateTime = fromDayCount(numberOf(argv[0], s));
    const QDate date = dateTime.date();
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(int(integerOf(argv[1], s)));
    // The last day of a month stays the last day of the month, as Oracle has it.
    const int day =
        date.day() == date.daysInMonth() ? first.daysInMonth() : qMin(date.day(), first.daysInMonth());
    sqlite3_result_double(context, toDayCount(QDateTime(first.addDays(day - 1), dateTime.time())));
}

void lastDay(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(context);
    const QDateTime dateTime = fromDayCount(numberOf(argv[0], sessionOf(context)));
    const QDate date = dateTime.date();
    sqlite3_result_double(context, toDayCount(QDateTime(QDate(date.year(), date.month(), date.daysInMonth()),
                                                        dateTime.time())));
}

// ---------------------------------------------------------------------------------------------

using Implementation = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Definition
{
    const char *name;
    int minArguments;
    int maxArguments; // -1: no limit
    bool deterministic;
    Implementation implementation;
};

const Definition kDefinitions[] = {
    {"ora_decode", 3, -1, true, decode},     {"ora_substr", 2, 3, true, substr},
    {"ora_rpad", 2, 3, true, rpad},          {"ora_lpad", 2, 3, true, lpad},
    {"ora_to_char", 1, 2, true, toChar},     {"ora_to_date", 1, 2, true, toDate},
    {"ora_to_number", 1, 2, true, toNumber}, {"ora_trunc", 1, 2, true, truncate},
    {"ora_sysdate", 0, 0, false, sysdate},   {"ora_user", 0, 0, false, currentUser},
    {"ora_nextval", 1, 1, false, nextval},   {"ora_currval", 1, 1, false, currval},
    {"ora_upper", 1, 1, true, toUpper},      {"ora_lower", 1, 1, true, toLower},
    {"ora_instr", 2, 4, true, instr},        {"ora_add_months", 2, 2, true, addMonths},
    {"ora_last_day", 1, 1, true, lastDay},
};

// Counts the arguments and turns every exception into an SQL error: nothing may unwind into SQLite.
void dispatch(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const auto *definition = static_cast<const Definition *>(sqlite3_user_data(context));
    if (argc < definition->minArguments ||
        (definition->maxArguments >= 0 && argc > definition->maxArguments)) {
        const QByteArray message = QStringLiteral("ORA-00909: número inválido de argumentos (%1)")
                                       .arg(QLatin1String(definition->name))
                                       .toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    try {
        definition->implementation(context, argc, argv);
    } catch (const std::exception &e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "ORA-00600: erro interno", -1);
    }
}

} // namespace

void registerOracleFunctions(sqlite3 *connection)
{
    for (const Definition &definition : kDefinitions) {
        const int flags = SQLITE_UTF8 | (definition.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(connection, definition.name, -1, flags,
                                   const_cast<Definition *>(&definition), dispatch, nullptr, nullptr,
                                   nullptr);
    }
    // Oracle's LIKE tells upper from lower case.
    sqlite3_exec(connection, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
}

} // namespace db::sqlite
