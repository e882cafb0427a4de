#pragma once

#include <optional>
#include <QDateTime>
#include <QString>
#include <stdexcept>

// Oracle's conversions between numbers, dates and text, as the built-ins of the embedded engine
// need them. Errors carry Oracle's code and a Portuguese text, as a Brazilian server reports them.
namespace db::sqlite::format {

struct OracleError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &message);
[[noreturn]] void invalidNumber(); // ORA-01722

// A number as TO_CHAR writes it without a format: integral values without a decimal point, no
// leading zero before the separator (".5").
QString numberText(double number, QChar decimal);
// Text as Oracle reads it into a number: `decimal` or '.' as the separator; nothing when invalid.
std::optional<double> parseNumber(QString text, QChar decimal);

// Whether a TO_CHAR format is a number mask (0 9 , . G D, optionally FM) rather than a date format.
bool isNumberMask(const QString &format);
QString formatNumber(double value, QString mask, QChar decimal, QChar group);

// Date formats: DD MM YYYY RRRR YYY YY RR Y HH24 HH12 HH MI SS AM PM FM, "text" and punctuation.
QString formatDate(const QDateTime &dateTime, const QString &format);
// Reads text by a date format leniently, as Oracle does: separators need not match and the text
// may stop early (a date without its time). Missing parts: the current year and month, day 1, 00:00:00.
QDateTime parseDate(const QString &text, const QString &format);

} // namespace db::sqlite::format
