#pragma once

#include "platform/ui/GridFilterModel.h"
#include "platform/ui/QueryModel.h"
#include "platform/ui/RowMarks.h"

#include <exception>
#include <functional>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QTableView;
class QHeaderView;
class QKeyEvent;

namespace ui {

class GridFilterPopup;
class GridFooter;
class GridMemoPopup;
class GridHeader;
class GridView;

// The table view of a query: columns bound to fields, a check-box column that posts at once,
// a paint hook for per-cell colours, a footer with counts, sorting by a header click and a
// filter drop-down per column, both on the client side. The grid's current row is the query's
// current row, both ways. Rows hidden by a filter are not "shown" rows.
class DataGrid : public QWidget
{
    Q_OBJECT
    // A read-only grid changes nothing: its check-box columns do not toggle.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Not owned. Columns bind to its fields by name, each time it opens.
    void setQuery(db::Query *query);
    db::Query *query() const;

    // Columns. With none, the grid shows every field of the query. column() gives the current
    // width and visibility, also of a column made from a field.
    int addColumn(const GridColumn &column); // returns its index
    void setColumns(const QVector<GridColumn> &columns);
    void clearColumns();
    int columnCount() const;
    GridColumn column(int index) const;
    int columnByName(const QString &name) const; // object name or field name, any case; -1 if none
    void setColumnVisible(int index, bool visible);
    bool isColumnVisible(int index) const;

    QTableView *tableView() const;
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    QueryModel *queryModel() const { return m_model; }
    GridFilterModel *filterModel() const { return m_proxy; }

    // Called per painted cell; the focused row keeps the selection colours whatever it sets.
    void setCellPaintHook(CellPaintHook hook);

    // Look.
    void setRowColors(const QColor &base, const QColor &alternate = {}); // invalid alternate: none
    void setSelectionColors(const QColor &background, const QColor &text);
    void setTextColor(const QColor &color);
    void setHeaderColor(const QColor &color);
    void setHeaderAlignment(Qt::Alignment alignment);
    void setFooterColor(const QColor &color);
    QColor selectionBackground() const { return m_selectionBackground; }
    QColor selectionText() const { return m_selectionText; }

    // Footer: one optional summary per column, under the column.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // Count of the shown rows; a display format such as "Total:,0", or none for the plain number.
    void setFooterCount(int column, const QString &displayFormat = {}, Qt::Alignment alignment = {});
    void clearFooterSummary(int column);
    QString footerText(int column) const; // empty for a column without summary
    QRect footerRect(int column) const;   // where the summary is drawn, in footer coordinates
    QWidget *footer() const;

    // Rows as shown (filtered and sorted), in display order. shownQueryRows reads the rows not yet
    // read first: it serves operations on every row of the list.
    int shownRowCount() const;
    int queryRowForShownRow(int shownRow) const; // -1 when out of range
    int shownRowForQueryRow(int queryRow) const; // -1 when hidden by a filter
    QList<int> shownQueryRows() const;
    // Marks, unmarks or inverts the marks of every shown row in a column over marks. A list still
    // being read is read to its end first, with a progress window when that takes a while.
    void markShownRows(int column, RowMarks::Action action);

    // Sorting on the client side; the query's own order is untouched.
    void sortByColumn(int column, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const; // -1: the query's order
    Qt::SortOrder sortOrder() const;
    // Off: a title click still flips the sort indicator and emits titleClicked, but the rows stay
    // in the query's order, for screens that sort on the server by reopening the query.
    void setClientSorting(bool on);
    bool clientSorting() const;

    // Filters.
    void setColumnFilter(int column, const GridFilter &filter);
    GridFilter columnFilter(int column) const;
    void clearFilters();
    bool isFiltered() const;
    QStringList filterValues(int column) const; // the values the drop-down offers, computed now
    void showFilterPopup(int column);
    GridFilterPopup *filterPopup() const { return m_filterPopup; }
    QRect filterButtonRect(int column) const; // in header coordinates; empty when not filterable

    // Popup memos: the cell's button on the focused row, F2, Alt+Down and Enter open the whole
    // text of the focused row's cell, read-only.
    void showMemoPopup(int column);
    GridMemoPopup *memoPopup() const { return m_memoPopup; }
    QRect memoButtonRect(int shownRow, int column) const; // in viewport coordinates; empty when none

    // The focused cell.
    int focusedColumn() const;
    QString focusedFieldName() const;
    void setFocusedColumn(int column);
    // The next visible column in display order, from the last back to the first (Enter in forms).
    void moveToNextColumn();

signals:
    void cellDoubleClicked(int queryRow, int column);
    void titleClicked(int column);
    void filterChanged();
    void sortChanged(int column, Qt::SortOrder order);
    // Once per repaint of the cells, before the first cell is painted: what the paint hook needs
    // that depends on no cell (a lookup for the focused row) is worked out here, not per cell.
    void aboutToPaint();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridHeader;
    friend class GridFooter;

    struct Summary
    {
        QString format;
        Qt::Alignment alignment;
    };

    void applyColumns();
    void applyColumnLayout();
    QStringList layoutKey() const;
    void rememberWidth(int index, int width);
    void applyPalette();
    void updateRowHeight();
    void onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onQueryCurrentRowChanged();
    void moveQueryTo(int queryRow);
    void syncToQuery();
    void scheduleSync();
    void ensureCurrentShown();
    void report(std::exception_ptr error);
    void invalidateFooter();
    Qt::Alignment footerAlignment(int column) const;
    int viewportOffset() const; // where the cells' viewport starts, in footer coordinates
    bool isFilterable(int column) const;
    void toggleCheck(const QModelIndex &proxyIndex);
    bool togglesRowCheck(const QKeyEvent *event);
    QList<int> visualOrder() const; // the shown columns, left to right
    bool opensMemo(const QKeyEvent *event) const;

    QueryModel *m_model;
    GridFilterModel *m_proxy;
    GridView *m_view;
    GridHeader *m_header;
    GridFooter *m_footer;
    GridFilterPopup *m_filterPopup;
    GridMemoPopup *m_memoPopup;
    QVector<GridColumn> m_columns;
    QMap<int, Summary> m_summaries;
    mutable QMap<int, QString> m_footerTexts; // formatted summaries, dropped when rows change
    mutable bool m_footerValid = false;
    QPointer<db::Query> m_query; // Not owned.
    QMetaObject::Connection m_queryMoved;
    struct AutoColumn
    {
        int width = -1;
        bool visible = true;
    };
    QHash<QString, AutoColumn> m_autoLayout; // columns made from fields, by field name in upper case
    QStringList m_layoutKey;                 // the field names the columns were last laid out for
    bool m_applyingLayout = false;
    int m_focusedColumn = -1;
    int m_modelBusy = 0; // > 0 while the view's model announces a change
    bool m_movingQuery = false;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_syncScheduled = false;
    bool m_pendingViewMove = false; // the view moved while its model was busy
    QColor m_base = Qt::white;
    QColor m_alternate;
    QColor m_text = Qt::black;
    QColor m_selectionBackground = QColor(10, 36, 106);
    QColor m_selectionText = Qt::white;
    QColor m_headerColor;
    QColor m_footerColor;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;

    friend class GridDelegate;
};

} // namespace ui
