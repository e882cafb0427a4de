#pragma once

#include "platform/db/Query.h"

#include <exception>
#include <functional>
#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QVector>

namespace ui {

class RowMarks;

// A column of a data grid, bound to a field of the grid's query by name.
struct GridColumn
{
    QString fieldName;
    QString caption;
    int width = -1;          // -1: the grid's default width
    QString displayFormat;   // overrides the field's display format when set
    Qt::Alignment alignment; // none: numbers right, everything else left
    bool readOnly = true;
    bool visible = true;
    bool checkBox = false;
    // A long text, read-only: the cell shows its first line and a button that opens the whole
    // text in a popup.
    bool popupMemo = false;
    QVariant checkedValue;
    QVariant uncheckedValue;
    // A check box over marks kept beside the rows: checked when the row's `marksKey` field is marked.
    // Toggling it writes nothing to the row. Not owned.
    RowMarks *marks = nullptr;
    QString marksKey;
    bool filterable = true;
    bool moveable = false;
    QString objectName;
};

// What the paint hook learns of the cell being painted.
struct CellPaintInfo
{
    int modelRow = -1; // the row in the model that asks: in a grid, the row in display order
    int queryRow = -1;
    int column = -1;
    QString fieldName;
    bool focusedRow = false; // the query's current row
};

// What the paint hook may change. Invalid colours keep the grid's own.
struct CellStyle
{
    QColor textColor;
    QColor background;
    bool bold = false;
};

using CellPaintHook = std::function<void(const CellPaintInfo &, CellStyle &)>;

// A table model over an open db::Query. Values come from the query's rows as they were read
// (db::Query::value), never from the database; the model follows the query's signals, so
// inserts, deletes and edits made through the query show at once.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);
    ~QueryModel() override;

    void setQuery(db::Query *query);
    db::Query *query() const { return m_query; }

    // No columns: one column per field of the query, as the query gives them.
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    GridColumn gridColumn(int column) const; // the defined column, or one made from the field
    int fieldIndex(int column) const;        // -1 when the query has no such field
    db::Field *field(int column) const;
    QString fieldName(int column) const;

    void setCellPaintHook(CellPaintHook hook);
    const CellPaintHook &cellPaintHook() const { return m_paintHook; }
    CellStyle cellStyle(int queryRow, int column, int modelRow) const;

    QVariant rawValue(int queryRow, int column) const;
    QString displayText(int queryRow, int column) const; // a popup memo's first line
    QString fullText(int queryRow, int column) const;    // the same, of a popup memo every line
    bool isPopupMemo(int column) const;
    bool isChecked(int queryRow, int column) const;
    bool isCheckable(int column) const;
    // Puts the query on the row, writes the other of the checked/unchecked values and posts at
    // once, so the query's before-post checks run. Throws what the query throws. A column over
    // marks toggles the row's mark instead, and posts nothing.
    void toggleCheck(int queryRow, int column);
    // The marks' keys of the given rows, for a column over marks (empty otherwise).
    QList<qint64> markKeys(int column, const QList<int> &queryRows) const;

    // Rows come as the query reads them: the view asks for more as it scrolls to the end.
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    void fetchAll(); // before anything that needs every row (a sort, a filter)

    // Without the base's checks through virtual calls: the grid asks an index of every cell it paints.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Fills the roles of one cell of this model; modelRow is the row as the asking model numbers it.
    void fillRoles(int sourceRow, int column, int modelRow, QModelRoleDataSpan roleDataSpan) const;

private:
    void resetFromQuery();
    void onRowInserted(int row);
    void onRowsFetched(int first, int last);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onFieldChanged(db::Field *field);
    void onCurrentRowChanged(int row);
    void resolveFields();
    int queryRowOf(int modelRow) const;
    int modelColumns() const
    {
        return m_columns.isEmpty() ? int(m_fieldIndexes.size()) : int(m_columns.size());
    }
    void emitRowChanged(int queryRow);

    QPointer<db::Query> m_query; // Not owned.
    QVector<GridColumn> m_columns;
    QVector<int> m_fieldIndexes;       // per model column
    QVector<QVariant> m_checkedValues; // per model column, as its field compares it
    QVector<int> m_markKeyIndexes;     // per model column: the field of the marks' key, or -1
    QList<QMetaObject::Connection> m_markConnections;
    CellPaintHook m_paintHook;
    int m_rowCount = 0;
    int m_focusedRow = -1;
    // While a row change is being announced the query already holds it: rows from m_pendingRow
    // on are shifted by m_pendingShift (+1 insert, -1 remove) so that the model answers as it
    // stood before the change until the announcement ends.
    int m_pendingRow = -1;
    int m_pendingShift = 0;
    QList<QMetaObject::Connection> m_connections;
};

// Values compared as the grid compares them for sorting: nulls first (db::isNullValue), numbers
// by value, dates by time, texts by the locale's collation. Check boxes and filters take
// db::sameValue and db::isNullValue, the database layer's one rule.
int compareValues(const QVariant &a, const QVariant &b);
// The collation of compareValues, for sort keys.
const QCollator &textCollator();

} // namespace ui
