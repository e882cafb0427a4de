/*
 * Cuts a statement at its marker lines and joins it again with one part replaced. orderedBy() and
 * withWhere() both start from split() and only return new lines; sortBy() also puts them into a
 * query, which it closes and reopens.
 */
#include "framework/StatementClauses.h"

#include "platform/db/Query.h"
#include "platform/db/SqlNames.h"

namespace clauses {

int lastLineWith(const QStringList &lines, const QString &text)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text)) return i;
    return -1;
}

StatementParts split(const QStringList &lines)
{
    StatementParts parts;
    parts.head = lines;
    // ORDER BY is cut off first because its part runs to the end; the WHERE part is then whatever
    // follows its marker in the rest. Lines A, WHERE marker, B, ORDER BY marker, C give head A,
    // where with B, orderBy with C.
    const int orderBy = lastLineWith(parts.head, kOrderByMarker);
    if (orderBy >= 0) {
        parts.orderBy = parts.head.mid(orderBy);
        parts.head = parts.head.mid(0, orderBy);
    }
    const int where = lastLineWith(parts.head, kWhereMarker);
    if (where >= 0) {
        parts.where = parts.head.mid(where);
        parts.head = parts.head.mid(0, where);
    }
    return parts;
}

QStringList orderedBy(const QStringList &lines, const QString &column, const QString &direction)
{
    StatementParts parts = split(lines);
    if (parts.where.isEmpty()) parts.where << kWhereMarker;
    parts.orderBy =
        QStringList{kOrderByMarker, QStringLiteral("ORDER BY ") + db::quoteIdentifier(column) + direction};
    return parts.lines();
}

void sortBy(db::Query &dataSet, const QString &column, const QString &direction)
{
    const QStringList lines = orderedBy(dataSet.sql(), column, direction);
    dataSet.close(); // also when the text stays the same: the list is read again
    dataSet.setSql(lines);
    dataSet.open();
}

QStringList withWhere(const QStringList &lines, const QStringList &condition)
{
    StatementParts parts = split(lines);
    parts.where = QStringList{kWhereMarker} + condition;
    return parts.lines();
}

} // namespace clauses
