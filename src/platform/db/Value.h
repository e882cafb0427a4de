#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace db {

// A parameter's value as the engines bind it, stored as Oracle would store it: empty texts and empty
// large objects are null, truth values and whole numbers that a double holds exactly are integers (so
// that a concatenation shows 3, not 3.0), texts are UTF-8.
struct BindValue
{
    enum Kind { Null, Integer, Real, DateTime, Date, Bytes, Text };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0; // any double, not a number and infinities included
    QDateTime dateTime;
    QDate date;
    QByteArray bytes; // the large object, or the text
};
BindValue bindValueOf(const QVariant &value);

// A value is null when it holds nothing, a null of any type or an empty text: Oracle stores an empty
// text as null (and bindValueOf binds it so), so every layer, the grid included, reads it so.
bool isNullValue(const QVariant &value);

// A number of any C++ type, a truth value included.
bool isNumber(const QVariant &value);

// Equal as the database would compare them: nulls equal only nulls, numbers by value whatever their
// type (also against a text that reads as the number), dates as dates, large objects byte by byte,
// anything else as text.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace db
