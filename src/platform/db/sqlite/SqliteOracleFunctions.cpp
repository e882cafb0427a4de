// The Oracle built-ins that the dialect bridge's rewrites call on the embedded engine. They follow
// Oracle's rules, not SQLite's: an empty text is NULL, positions count characters, numbers turn
// into text with the session's decimal separator.

#include "platform/db/DayCount.h"
#include "platform/db/Refusals.h"
#include "platform/db/sqlite/OracleFormat.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace db::sqlite {

namespace {

using format::fail;
using format::formatDate;
using format::formatNumber;
using format::invalidNumber;
using format::isNumberMask;
using format::numberText;
using format::OracleError;
using format::parseDate;
using format::parseNumber;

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

// A text value in plain ASCII, where bytes are characters: the functions that a list calls for every
// row work on it without converting. Null for any other value.
const char *asciiText(sqlite3_value *value, int *bytes)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT) return nullptr;
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    *bytes = sqlite3_value_bytes(value);
    for (int i = 0; i < *bytes; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return nullptr;
    return text;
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
        int exprBytes = 0, searchBytes = 0;
        const char *exprText = asciiText(expr, &exprBytes);
        const char *searchText = exprText ? asciiText(search, &searchBytes) : nullptr;
        if (searchText)
            return exprBytes == searchBytes && std::equal(exprText, exprText + exprBytes, searchText);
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
    int bytes = 0;
    const char *ascii = asciiText(argv[0], &bytes);
    Chars chars;
    if (!ascii) chars = charsOf(argv[0], s);
    const qint64 size = ascii ? bytes : chars.size();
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
    if (ascii) return sqlite3_result_text(context, ascii + start, int(length), SQLITE_TRANSIENT);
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
    const QByteArrayView mask(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                              sqlite3_value_bytes(argv[1]));
    const double value = numberOf(argv[0], s);
    // A list writes the same number with the same mask row after row (its company's code): the
    // last short text written is kept for the next call of the thread. Plain characters: nothing
    // to free when the library is unloaded.
    struct LastNumber
    {
        char mask[32];
        int maskBytes = 0; // 0: nothing kept
        double value = 0;
        char16_t decimal = 0, group = 0;
        char text[64];
        int textBytes = 0;
    };
    thread_local LastNumber last;
    if (last.maskBytes > 0 && last.maskBytes == mask.size() &&
        std::memcmp(last.mask, mask.data(), size_t(mask.size())) == 0 &&
        std::memcmp(&last.value, &value, sizeof value) == 0 && last.decimal == s.nlsDecimal.unicode() &&
        last.group == s.nlsGroup.unicode()) {
        if (last.textBytes == 0) return sqlite3_result_null(context);
        return sqlite3_result_text(context, last.text, last.textBytes, SQLITE_TRANSIENT);
    }
    const QString format = QString::fromUtf8(mask);
    if (isNumberMask(format)) {
        const QString text = formatNumber(value, format, s.nlsDecimal, s.nlsGroup);
        const QByteArray utf8 = text.toUtf8();
        last.maskBytes = 0;
        if (mask.size() <= qsizetype(sizeof last.mask) && utf8.size() <= qsizetype(sizeof last.text)) {
            std::memcpy(last.mask, mask.data(), size_t(mask.size()));
            last.value = value;
            last.decimal = s.nlsDecimal.unicode();
            last.group = s.nlsGroup.unicode();
            std::memcpy(last.text, utf8.constData(), size_t(utf8.size()));
            last.textBytes = int(utf8.size());
            last.maskBytes = int(mask.size());
        }
        return resultText(context, text);
    }
    resultText(context, formatDate(fromDayCount(value), format));
}

void toDate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const Session &s = sessionOf(context);
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(context);
    // A date bound as a parameter or read from a column is already a day count.
    if (isNumeric(argv[0])) return sqlite3_result_double(context, sqlite3_value_double(argv[0]));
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

// The connection that draws the numbers of `db`. A statement that only reads holds a read
// transaction, and the engine cannot turn that into a write transaction while another process
// writes: it would fail at once with "database is locked", without waiting. So numbers are drawn
// in a write transaction of their own on a second connection, which waits for the lock as any
// writer does; like Oracle's, a number drawn is never taken back by the caller's rollback. A
// connection that already writes draws on itself (a second writer would wait for it forever), and
// so do databases without a file or outside write-ahead logging, where a second writer would wait
// for the first connection's readers.
sqlite3 *sequenceConnectionOf(sqlite3 *db)
{
    if (sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE) return db;
    Session &s = session(db);
    if (s.sequenceConnection) return s.sequenceConnection.get();
    if (s.sequenceConnectionUnusable) return db;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file || sqlite3_db_readonly(db, "main") == 1) {
        s.sequenceConnectionUnusable = true;
        return db;
    }
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(file, &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::shared_ptr<sqlite3> side(raw, [](sqlite3 *c) { sqlite3_close_v2(c); });
    if (rc != SQLITE_OK) fail(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "sem memória"));
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    Statement mode;
    bool wal = false;
    if (sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &mode.handle, nullptr) == SQLITE_OK &&
        sqlite3_step(mode.handle) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode.handle, 0)), "wal") == 0;
    if (!wal) {
        s.sequenceConnectionUnusable = true;
        return db;
    }
    s.sequenceConnection = std::move(side);
    return raw;
}

// Draws the next number of a sequence on `drawer`; false when there is no such sequence. Engine
// errors are left in the connection (sqlite3_errcode) and reported by a thrown message.
bool drawNumber(sqlite3 *drawer, sqlite3_value *name, qint64 &value, int &error)
{
    Statement statement;
    error =
        sqlite3_prepare_v2(drawer,
                           "UPDATE ora__sequences SET last_value = last_value + increment WHERE name = ?1 "
                           "RETURNING last_value",
                           -1, &statement.handle, nullptr);
    if (error != SQLITE_OK) {
        error = SQLITE_OK;
        return false; // no sequence table at all
    }
    sqlite3_bind_value(statement.handle, 1, name);
    error = sqlite3_step(statement.handle);
    if (error == SQLITE_DONE) {
        error = SQLITE_OK;
        return false;
    }
    if (error != SQLITE_ROW) return true;
    value = sqlite3_column_int64(statement.handle, 0);
    error = sqlite3_step(statement.handle);
    if (error == SQLITE_DONE) error = SQLITE_OK;
    return true;
}

void nextval(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(context);
    sqlite3 *db = sqlite3_context_db_handle(context);
    sqlite3 *drawer = sequenceConnectionOf(db);
    const bool ownTransaction = drawer != db;
    const QString name = rawText(argv[0]);
    int error =
        ownTransaction ? sqlite3_exec(drawer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    qint64 value = 0;
    const bool found = error == SQLITE_OK && drawNumber(drawer, argv[0], value, error);
    if (error == SQLITE_OK && found && ownTransaction)
        error = sqlite3_exec(drawer, "COMMIT", nullptr, nullptr, nullptr);
    if (error != SQLITE_OK || !found) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(drawer));
        if (ownTransaction && !sqlite3_get_autocommit(drawer))
            sqlite3_exec(drawer, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!found && error == SQLITE_OK)
            fail(QStringLiteral("ORA-02289: a sequência %1 não existe").arg(name.toUpper()));
        if ((error & 0xff) == SQLITE_BUSY)
            fail(QStringLiteral("O banco de dados está ocupado por outra estação e o número da sequência %1 "
                                "não pôde ser gerado. Tente novamente.")
                     .arg(name.toUpper()));
        // The number exists but could not be drawn: the real reason, not the engine's English.
        if ((error & 0xff) == SQLITE_FULL || (error & 0xff) == SQLITE_READONLY) {
            logEngineRefusal(message, QStringLiteral("nextval(%1)").arg(name));
            fail(QStringLiteral("O número da sequência %1 não pôde ser gerado. %2")
                     .arg(name.toUpper(), refusalMessage((error & 0xff) == SQLITE_FULL ? Refusal::DiskFull
                                                                                       : Refusal::ReadOnly)));
        }
        fail(message);
    }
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
    // A double-quoted name that is no column is an error, as on Oracle, not a text literal.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace db::sqlite
