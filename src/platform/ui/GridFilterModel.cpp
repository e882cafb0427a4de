#include "platform/ui/GridFilterModel.h"

#include "platform/ui/QueryModel.h"

#include <algorithm>
#include <QHash>

namespace ui {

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
    setSourceModel(source);
    setDynamicSortFilter(true);
    setSortRole(Qt::EditRole);
}

void GridFilterModel::setColumnFilter(int column, const GridFilter &filter)
{
    if (m_filters.value(column) == filter) return;
    if (filter.isActive())
        m_filters.insert(column, filter);
    else
        m_filters.remove(column);
    invalidateRowsFilter();
    emit filtersChanged();
}

void GridFilterModel::clearFilters()
{
    if (m_filters.isEmpty()) return;
    m_filters.clear();
    invalidateRowsFilter();
    emit filtersChanged();
}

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

bool GridFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Straight to the query's values: going through data() would build a QVariant per role.
    return compareValues(m_source->rawValue(left.row(), left.column()),
                         m_source->rawValue(right.row(), right.column())) < 0;
}

QStringList GridFilterModel::distinctValues(int column) const
{
    if (column < 0 || column >= m_source->columnCount()) return {};
    QHash<QString, QVariant> seen; // display text -> a raw value that shows as it
    const int rows = m_source->rowCount();
    for (int r = 0; r < rows; ++r) {
        if (!acceptsRow(r, column)) continue;
        QString text = m_source->displayText(r, column);
        if (text.trimmed().isEmpty() || seen.contains(text)) continue;
        seen.insert(text, m_source->rawValue(r, column));
    }
    std::vector<std::pair<QVariant, QString>> entries;
    entries.reserve(size_t(seen.size()));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        entries.emplace_back(it.value(), it.key());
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
    QModelRoleData roleData(role);
    multiData(index, QModelRoleDataSpan(roleData));
    return roleData.data();
}

void GridFilterModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    const QModelIndex source = mapToSource(index);
    if (!source.isValid()) {
        for (QModelRoleData &d : roleDataSpan)
            d.clearData();
        return;
    }
    // The paint hook learns the row in display order, not the query's.
    m_source->fillRoles(source.row(), source.column(), index.row(), roleDataSpan);
}

} // namespace ui
