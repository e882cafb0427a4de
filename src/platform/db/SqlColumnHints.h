#pragma once

#include "platform/db/OracleBridge.h"
#include "platform/db/SqlTokenizer.h"

namespace db::sql {

// What can be told of the outermost select list's columns (by result position, up to the first
// "*"): SYSDATE and TO_DATE(...) are dates, RPAD(x, 30) a text of 30 characters, and so on.
QVector<ColumnHint> columnHints(const Tokens &tokens);

} // namespace db::sql
