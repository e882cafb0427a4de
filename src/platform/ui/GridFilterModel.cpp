/*
 * Presents a QueryModel sorted and filtered without touching the query. Filters work on display
 * texts, while sorting works on keys prepared from the raw values of one column at a time. Those
 * keys are indexed by source row, so slots on the source's signals patch or drop them as rows
 * change, and the next comparison rebuilds them if needed. Sorting, filtering and listing values
 * first make the source fetch its remaining rows.
 */
#include "platform/ui/GridFilterModel.h"

#include "platform/db/Value.h"
#include "platform/ui/QueryModel.h"

#include <algorithm>
#include <QDateTime>
#include <QHash>

namespace ui {

// The two blank kinds ignore surrounding spaces, but Value wants the exact text: a cell showing
// "AB " fails a filter for "AB".
bool GridFilter::accepts(const QString &displayText) const
{
    switch (kind) {
    case Kind::None:
        return true;
    case Kind::Blanks:
        return displayText.trimmed().isEmpty();
    case Kind::NonBlanks:
        return !displayText.trimmed().isEmpty();
    case Kind::Value:
        return displayText == value;
    }
    return true;
}

GridFilterModel::GridFilterModel(QueryModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    // Connected before setSourceModel, so the keys are current when the proxy re-sorts a
    // changed or inserted row.
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Without keys m_keyColumn is -1, which is below any changed column, so this also
                // returns when there is nothing to update.
                if (m_keyColumn < topLeft.column() || m_keyColumn > bottomRight.column()) return;
                // An empty role list means that any role may have changed.
                if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
                    return;
                if (int(m_keys.size()) != m_source->rowCount()) return dropKeys();
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                    m_keys[size_t(r)] = makeKey(r, m_keyColumn);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                if (m_keyColumn < 0) return;
                // The keys must describe the rows as they were before the insert: with 100 keys
                // and rows 10 to 12 added, the source must now have 103. On any other count the
                // positions cannot be relied on, so the keys are dropped and rebuilt at the next
                // comparison.
                if (int(m_keys.size()) + (last - first + 1) != m_source->rowCount()) return dropKeys();
                std::vector<SortKey> added;
                for (int r = first; r <= last; ++r)
                    added.push_back(makeKey(r, m_keyColumn));
                m_keys.insert(m_keys.begin() + first, std::make_move_iterator(added.begin()),
                              std::make_move_iterator(added.end()));
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_keyColumn < 0) return;
        if (int(m_keys.size()) - (last - first + 1) != m_source->rowCount()) return dropKeys();
        // The end of the erased range is exclusive, hence the + 1: removing rows 4 to 6 erases
        // three keys.
        m_keys.erase(m_keys.begin() + first, m_keys.begin() + last + 1);
    });
    // After a reset or a new layout a row number may stand for another record even if the count is
    // the same, which the size check in keysOf() would not notice.
    connect(source, &QAbstractItemModel::modelReset, this, [this] { dropKeys(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { dropKeys(); });
    setSourceModel(source);
    // After the proxy took the new rows in: a list re-read under a sort or filter reads all of them.
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        if (sortColumn() >= 0 || isFiltered()) m_source->fetchAll();
    });
    setDynamicSortFilter(true);
    setSortRole(Qt::EditRole);
}

void GridFilterModel::sort(int column, Qt::SortOrder order)
{
    // Column -1 restores the source order, which needs no further rows.
    if (column >= 0) m_source->fetchAll();
    QSortFilterProxyModel::sort(column, order);
}

void GridFilterModel::setColumnFilter(int column, const GridFilter &filter)
{
    // A column without an entry yields an inactive filter, so clearing it again neither rebuilds
    // the rows nor emits the signal.
    if (m_filters.value(column) == filter) return;
    if (filter.isActive()) m_source->fetchAll();
    // Only active filters are stored, since isFiltered() and filteredColumns() take an entry's
    // presence to mean that the column is filtered.
    if (filter.isActive())
        m_filters.insert(column, filter);
    else
        m_filters.remove(column);
    // One layout change rather than a removal per hidden range: on 100,000 rows the view
    // would handle tens of thousands of removals.
    invalidate();
    emit filtersChanged();
}

void GridFilterModel::clearFilters()
{
    if (m_filters.isEmpty()) return;
    m_filters.clear();
    invalidate();
    emit filtersChanged();
}

// A row must pass the filter of every column except exceptColumn; -1 exempts none. With filters on
// columns 1 and 3, distinctValues(3) tests only column 1, so its list still offers the values that
// column 3 now hides. Filters on columns the source does not have are skipped.
bool GridFilterModel::acceptsRow(int sourceRow, int exceptColumn) const
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() == exceptColumn || it.key() >= m_source->columnCount()) continue;
        if (!it.value().accepts(m_source->displayText(sourceRow, it.key()))) return false;
    }
    return true;
}

bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || m_filters.isEmpty()) return true;
    return acceptsRow(sourceRow, -1);
}

// Reduces a value to something cheap to compare: a null keeps the default Null kind, dates become
// milliseconds, and strings become collation keys. Other types count as numbers if they convert to
// double, otherwise as text. A string is text even when it holds digits.
GridFilterModel::SortKey GridFilterModel::makeKey(int sourceRow, int column) const
{
    SortKey key;
    const QVariant v = m_source->rawValue(sourceRow, column);
    if (db::isNullValue(v)) return key;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        key.kind = SortKey::Number;
        key.number = double(v.toDateTime().toMSecsSinceEpoch());
        return key;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        key.kind = SortKey::Text;
        key.text = textCollator().sortKey(v.toString());
        return key;
    default:
        bool ok = false;
        key.number = v.toDouble(&ok);
        if (ok) {
            key.kind = SortKey::Number;
        } else {
            key.kind = SortKey::Text;
            key.text = textCollator().sortKey(v.toString());
        }
        return key;
    }
}

// Returns the keys of a column, building them when another column was cached or the row count
// differs. The reference is to the shared cache, so a later call for another column overwrites
// what it shows.
const std::vector<GridFilterModel::SortKey> &GridFilterModel::keysOf(int column) const
{
    const int rows = m_source->rowCount();
    if (m_keyColumn != column || int(m_keys.size()) != rows) {
        m_keys.clear();
        m_keys.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_keys.push_back(makeKey(r, column));
        m_keyColumn = column;
    }
    return m_keys;
}

// Both indexes are source indexes of the same column, so one key list serves both sides.
bool GridFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const std::vector<SortKey> &keys = keysOf(left.column());
    const SortKey &a = keys[size_t(left.row())];
    const SortKey &b = keys[size_t(right.row())];
    // The order of the SortKey::Kind values decides here: Null, then Number, then Text.
    if (a.kind != b.kind) return a.kind < b.kind; // nulls first
    switch (a.kind) {
    case SortKey::Null:
        // Two nulls are equal, and a strict ordering must answer false for equal items.
        return false;
    case SortKey::Number:
        return a.number < b.number;
    case SortKey::Text:
        // makeKey() sets the optional text for every key of kind Text, so both dereferences hold.
        return a.text->compare(*b.text) < 0;
    }
    return false;
}

QStringList GridFilterModel::distinctValues(int column) const
{
    if (column < 0 || column >= m_source->columnCount()) return {};
    QHash<QString, QVariant> seen; // display text -> a raw value that shows as it
    // The fetch comes before the row count is taken, so that the loop covers the rows it adds.
    m_source->fetchAll();
    const int rows = m_source->rowCount();
    for (int r = 0; r < rows; ++r) {
        if (!acceptsRow(r, column)) continue;
        QString text = m_source->displayText(r, column);
        // Blank cells are left out, and the first row showing a text supplies the raw value that
        // places it in the list.
        if (text.trimmed().isEmpty() || seen.contains(text)) continue;
        seen.insert(text, m_source->rawValue(r, column));
    }
    std::vector<std::pair<QVariant, QString>> entries;
    entries.reserve(size_t(seen.size()));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        entries.emplace_back(it.value(), it.key());
    // The hash has no useful order, so entries are sorted by raw value; the text settles ties and
    // keeps the result the same from call to call.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        const int c = compareValues(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    QStringList result;
    result.reserve(qsizetype(entries.size()));
    for (const auto &e : entries)
        result << e.second;
    return result;
}

QVariant GridFilterModel::data(const QModelIndex &index, int role) const
{
    // A cell's text and a mark's state, asked for every cell painted, take the source's short way
    // (neither depends on the row in display order).
    if (role == Qt::DisplayRole || role == Qt::CheckStateRole)
        return m_source->data(mapToSource(index), role);
    // Other roles go through multiData() as a span of one, so both entry points give the source
    // the display row.
    QModelRoleData roleData(role);
    multiData(index, QModelRoleDataSpan(roleData));
    return roleData.data();
}

void GridFilterModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    const QModelIndex source = mapToSource(index);
    // An index that maps to no source row gets its roles cleared, so no stale data stays in the
    // caller's span.
    if (!source.isValid()) {
        for (QModelRoleData &d : roleDataSpan)
            d.clearData();
        return;
    }
    // The paint hook learns the row in display order, not the query's.
    m_source->fillRoles(source.row(), source.column(), index.row(), roleDataSpan);
}

} // namespace ui
