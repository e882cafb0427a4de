/*
 * Wraps a name in double quotes for SQL: a"b becomes "a""b".
 */
#include "platform/db/SqlNames.h"

namespace db {

QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace db
