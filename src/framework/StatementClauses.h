#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// Statements that forms rewrite at run time (a filter, a search, a sort by a title click) keep two
// marker lines: the WHERE part goes after the first, the ORDER BY part after the second. This unit is
// the one place that knows them and edits a statement's lines by them.
namespace clauses {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The index of the last line that contains `text`, or -1.
int lastLineWith(const QStringList &lines, const QString &text);

// A statement cut at its markers: `where` runs from the last WHERE marker and `orderBy` from the
// last ORDER BY marker to the end, each with its marker line first; either may be empty.
struct StatementParts
{
    QStringList head;
    QStringList where;
    QStringList orderBy;

    QStringList lines() const { return head + where + orderBy; }
};

StatementParts split(const QStringList &lines);

// The statement ordered by one column (quoted), with `direction` appended as given (" ASC", " DESC"
// or nothing): the former ORDER BY part goes, and a statement without a WHERE marker gets one, so a
// later filter knows its place.
QStringList orderedBy(const QStringList &lines, const QString &column, const QString &direction = {});

// A title click's server sort: the data set's statement becomes orderedBy(column, direction) and the
// list is read again, also when the text stays the same, so a click on the column already sorted
// shows what others saved since.
void sortBy(db::Query &dataSet, const QString &column, const QString &direction = {});

// The statement with `condition` (lines, the first starting with WHERE) in place of its WHERE part,
// before its ORDER BY part.
QStringList withWhere(const QStringList &lines, const QStringList &condition);

} // namespace clauses
