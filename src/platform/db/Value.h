#pragma once

#include <QVariant>

namespace db {

// A field value is null when it holds nothing or a null of any type.
bool isNullValue(const QVariant &value);

// Equal as the database would compare them: nulls equal only nulls, numbers by value whatever their
// type, dates as dates, large objects byte by byte, anything else as text.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace db
