#pragma once

#include <optional>
#include <QCollatorSortKey>
#include <QMap>
#include <QSortFilterProxyModel>
#include <vector>

namespace ui {

class QueryModel;

// The filter of one grid column, by the display text of its cells.
struct GridFilter
{
    enum class Kind { None, Blanks, NonBlanks, Value };
    Kind kind = Kind::None;
    QString value; // the display text that Kind::Value keeps

    static GridFilter all() { return {}; }
    static GridFilter blanks() { return {Kind::Blanks, {}}; }
    static GridFilter nonBlanks() { return {Kind::NonBlanks, {}}; }
    static GridFilter equalTo(const QString &text) { return {Kind::Value, text}; }
    bool isActive() const { return kind != Kind::None; }
    bool accepts(const QString &displayText) const;
    friend bool operator==(const GridFilter &, const GridFilter &) = default;
};

// Sorts and filters a QueryModel on the client side: the query keeps its own order and rows.
// Sorting compares raw values (nulls first, numbers by value, dates by time, texts by collation);
// filters compare display texts, as the user sees them.
class GridFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit GridFilterModel(QueryModel *source, QObject *parent = nullptr);

    QueryModel *queryModel() const { return m_source; }

    void setColumnFilter(int column, const GridFilter &filter);
    GridFilter columnFilter(int column) const { return m_filters.value(column); }
    void clearFilters();
    bool isFiltered() const { return !m_filters.isEmpty(); }
    QList<int> filteredColumns() const { return m_filters.keys(); }

    // The distinct non-empty display texts of a column over the rows that the other columns'
    // filters let through, ordered by value. Walks the rows: call it when a menu opens.
    QStringList distinctValues(int column) const;

    // A sort or a filter works on every row: the rows not yet read are read first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;

signals:
    void filtersChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // A row's value of the sort column, ready to compare: a sort makes some 1.7 million
    // comparisons over 100,000 rows, and reading the query's rows for each is memory-bound.
    struct SortKey
    {
        enum Kind : quint8 { Null, Number, Text };
        Kind kind = Null;
        double number = 0;
        std::optional<QCollatorSortKey> text;
    };

    bool acceptsRow(int sourceRow, int exceptColumn) const;
    SortKey makeKey(int sourceRow, int column) const;
    const std::vector<SortKey> &keysOf(int column) const;
    void dropKeys() const
    {
        m_keyColumn = -1;
        m_keys.clear();
    }

    QueryModel *m_source; // Not owned.
    QMap<int, GridFilter> m_filters;
    // Kept in step with the source by slots that run before the proxy's own.
    mutable std::vector<SortKey> m_keys;
    mutable int m_keyColumn = -1;
};

} // namespace ui
