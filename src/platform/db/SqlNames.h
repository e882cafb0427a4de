#pragma once

#include <QString>

namespace db {

// A column or table name as a double-quoted identifier, inner quotes doubled: a name read from the
// database or a grid reaches a statement's text only this way.
QString quoteIdentifier(const QString &name);

} // namespace db
