/*
 * Shows the rows of a db::Query as a flat Qt table and writes check box clicks back to it. The
 * query holds the data; the model keeps its own row count, the focused row and a list of field
 * indexes by column, and follows the query's signals. Such a signal arrives when the query has
 * already changed, so the row count here lags until Qt has been told, and queryRowOf() bridges the
 * gap. Reads go from data() or multiData() through that mapping to the query's values.
 */
#include "platform/ui/QueryModel.h"

#include "platform/ui/RowMarks.h"

#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <optional>
#include <QCollator>
#include <QDateTime>
#include <QtDebug>

namespace ui {

const QCollator &textCollator()
{
    // One collator for the thread: building one per comparison would dominate a sort. The users'
    // texts are Portuguese whatever the workstation's locale: accented letters sort with their base.
    thread_local const QCollator instance = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
}

namespace {

Qt::Alignment defaultAlignment(const db::Field *field)
{
    return (field && field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

// Nulls come first and equal each other, then numbers compare by value, dates by time, and
// whatever remains by Portuguese collation. The text '10' against the number 9.0 converts both and
// gives 1, but the two texts '10' and '9' go to the collator, which compares digits as characters
// and puts '10' first.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = db::isNullValue(a), bn = db::isNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (db::isNumber(a) && db::isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (db::isNumber(a) != db::isNumber(b)) {
        // A number against a text that reads as one ('1' and 1.0) compares by value.
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB) return x < y ? -1 : (y < x ? 1 : 0);
    }
    return textCollator().compare(a.toString(), b.toString());
}

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

QueryModel::~QueryModel()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

// The model does not own the query. A null query leaves no rows, and setting the same one again
// does nothing. The old connections are dropped before the reset, so a signal from the former
// query cannot alter rows that now belong to the new one.
void QueryModel::setQuery(db::Query *query)
{
    if (query == m_query) return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_query = query;
    resetFromQuery();
    endResetModel();
    if (!query) return;
    m_connections << connect(query, &db::Query::rowsReset, this, [this] {
        beginResetModel();
        resetFromQuery();
        endResetModel();
    });
    m_connections << connect(query, &db::Query::rowInserted, this, &QueryModel::onRowInserted);
    m_connections << connect(query, &db::Query::rowsFetched, this, &QueryModel::onRowsFetched);
    m_connections << connect(query, &db::Query::rowRemoved, this, &QueryModel::onRowRemoved);
    m_connections << connect(query, &db::Query::rowChanged, this, &QueryModel::onRowChanged);
    m_connections << connect(query, &db::Query::fieldChanged, this, &QueryModel::onFieldChanged);
    m_connections << connect(query, &db::Query::currentRowChanged, this, &QueryModel::onCurrentRowChanged);
    m_connections << connect(query, &QObject::destroyed, this, [this] {
        // The pointer is cleared before resetFromQuery() runs, which then finds no query and
        // leaves zero rows instead of asking an object that is being destroyed.
        beginResetModel();
        m_query = nullptr;
        resetFromQuery();
        endResetModel();
    });
}

void QueryModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

// Call only between beginResetModel() and endResetModel(), as it may change row and column counts
// at once. Without an active query there are no rows and no focused row. A pending shift is
// dropped too, since model and query rows agree again.
void QueryModel::resetFromQuery()
{
    const bool active = m_query && m_query->isActive();
    m_rowCount = active ? m_query->rowCount() : 0;
    m_focusedRow = active ? m_query->currentRow() : -1;
    m_pendingRow = -1;
    m_pendingShift = 0;
    resolveFields();
}

// Rebuilds the lists that run parallel to the columns: field index, checked value and mark key
// index, with -1 for a field the query lacks. Without configured columns, each query field stands
// for itself and the checked and mark lists stay empty.
void QueryModel::resolveFields()
{
    m_fieldIndexes.clear();
    m_checkedValues.clear();
    m_markKeyIndexes.clear();
    for (const auto &c : std::as_const(m_markConnections))
        disconnect(c);
    m_markConnections.clear();
    const bool active = m_query && m_query->isActive();
    if (m_columns.isEmpty()) {
        const int n = active ? m_query->fieldCount() : 0;
        for (int i = 0; i < n; ++i)
            m_fieldIndexes << i;
        return;
    }
    for (const GridColumn &c : std::as_const(m_columns)) {
        const db::Field *f = active ? m_query->findField(c.fieldName) : nullptr;
        m_fieldIndexes << (f ? f->index() : -1);
        // A number column's cells meet its checked value as a number: read the value once here,
        // not for every cell painted.
        QVariant checked = c.checkedValue;
        // On a numeric field a checked value given as the text '1' becomes 1.0 here, while a text
        // such as 'S' does not convert and stays as it was.
        if (c.checkBox && f && f->isNumeric() && !db::isNullValue(checked) && !db::isNumber(checked)) {
            bool ok = false;
            const double number = checked.toDouble(&ok);
            if (ok) checked = number;
        }
        m_checkedValues << checked;
        const db::Field *key = active && c.marks ? m_query->findField(c.marksKey) : nullptr;
        m_markKeyIndexes << (key ? key->index() : -1);
        if (c.marks) {
            const int column = int(m_markKeyIndexes.size()) - 1;
            m_markConnections << connect(c.marks, &RowMarks::changed, this, [this, column] {
                if (m_rowCount > 0)
                    emit dataChanged(index(0, column), index(m_rowCount - 1, column), {Qt::CheckStateRole});
            });
        }
    }
}

int QueryModel::fieldIndex(int column) const
{
    return m_fieldIndexes.value(column, -1);
}

db::Field *QueryModel::field(int column) const
{
    // The index dates from the last resolveFields(), so it is checked against the present field
    // count: the result is null, not an access out of range, if the query has fewer fields now.
    const int index = fieldIndex(column);
    return index >= 0 && m_query && index < m_query->fieldCount() ? m_query->field(index) : nullptr;
}

QString QueryModel::fieldName(int column) const
{
    if (!m_columns.isEmpty())
        return column >= 0 && column < m_columns.size() ? m_columns[column].fieldName : QString();
    const db::Field *f = field(column);
    return f ? f->name() : QString();
}

GridColumn QueryModel::gridColumn(int column) const
{
    if (!m_columns.isEmpty()) return m_columns.value(column);
    GridColumn c;
    if (const db::Field *f = field(column)) {
        c.fieldName = f->name();
        c.caption = f->displayLabel();
        c.objectName = f->name();
    }
    return c;
}

void QueryModel::setCellPaintHook(CellPaintHook hook)
{
    m_paintHook = std::move(hook);
    if (m_rowCount > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole, Qt::FontRole});
}

CellStyle QueryModel::cellStyle(int queryRow, int column, int modelRow) const
{
    CellStyle style;
    if (!m_paintHook || queryRow < 0) return style;
    CellPaintInfo info;
    info.modelRow = modelRow;
    info.queryRow = queryRow;
    info.column = column;
    info.fieldName = fieldName(column);
    info.focusedRow = queryRow == m_focusedRow;
    try {
        m_paintHook(info, style);
    } catch (const db::Abort &) {
        // a hook may give up on a cell: it keeps the grid's colours
    } catch (const std::exception &e) {
        // Painting cannot show a message box (it would paint again behind it): log and go on.
        qWarning("DataGrid paint hook failed: %s", e.what());
    } catch (...) {
        qWarning("DataGrid paint hook failed");
    }
    return style;
}

// Translates a model row while a change is being announced, when the query is already one row
// longer or shorter. Inserting at 2: model row 1 stays 1, but model row 2 is found at query row 3.
// Removing 2: model row 3 is found at query row 2, and model row 2 gives -1 because its data is
// gone. Without a pending change both numberings agree.
int QueryModel::queryRowOf(int modelRow) const
{
    if (m_pendingShift == 0 || modelRow < m_pendingRow) return modelRow;
    if (m_pendingShift > 0) return modelRow + 1;
    return modelRow == m_pendingRow ? -1 : modelRow - 1;
}

QVariant QueryModel::rawValue(int queryRow, int column) const
{
    const int index = fieldIndex(column);
    if (!m_query || index < 0) return {};
    return m_query->value(queryRow, index);
}

bool QueryModel::isPopupMemo(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].popupMemo;
}

QString QueryModel::displayText(int queryRow, int column) const
{
    QString text = fullText(queryRow, column);
    // A popup memo shows its first line in the cell: 'abc', a line break and 'def' give 'abc'.
    // Without a line break the search stops at the end of the text and nothing is cut.
    if (isPopupMemo(column)) {
        const auto end = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r');
        });
        text.truncate(end - text.cbegin());
    }
    return text;
}

QString QueryModel::fullText(int queryRow, int column) const
{
    const db::Field *f = field(column);
    if (!f) return {};
    // The column's format, else the field's (which a form may set after the list opened).
    const QString &format = column < m_columns.size() && !m_columns[column].displayFormat.isEmpty()
                                ? m_columns[column].displayFormat
                                : f->displayFormat();
    // A format applies only when field type and value type both fit; otherwise, as for a text
    // field with a format, the query's plain text is used. A null is blank when there is a format.
    if (!format.isEmpty()) {
        const QVariant v = m_query->value(queryRow, f->index());
        if (db::isNullValue(v)) return {};
        if (f->type() == db::ColumnType::Float && v.typeId() == QMetaType::Double)
            return db::formatFloat(v.toDouble(), format);
        if (f->type() == db::ColumnType::DateTime && v.typeId() == QMetaType::QDateTime)
            return db::formatDateTime(v.toDateTime(), format);
    }
    return m_query->plainText(queryRow, f->index());
}

// There are two kinds of box: with marks, the row's key is looked up in the column's RowMarks;
// otherwise the field's value is compared with the checked value that resolveFields() prepared.
bool QueryModel::isChecked(int queryRow, int column) const
{
    if (column < m_columns.size() && m_columns[column].marks) {
        const int key = m_markKeyIndexes.value(column, -1);
        return key >= 0 && m_columns[column].marks->contains(m_query->value(queryRow, key).toLongLong());
    }
    return db::sameValue(rawValue(queryRow, column), m_checkedValues.value(column));
}

bool QueryModel::isCheckable(int column) const
{
    if (column < 0 || column >= m_columns.size()) return false;
    const GridColumn &c = m_columns[column];
    return c.checkBox && !c.readOnly && m_query && m_query->isActive() && fieldIndex(column) >= 0 &&
           (!c.marks || m_markKeyIndexes.value(column, -1) >= 0);
}

void QueryModel::toggleCheck(int queryRow, int column)
{
    if (!isCheckable(column) || queryRow < 0 || queryRow >= m_query->rowCount()) return;
    db::Query &query = *m_query;
    db::Field *f = field(column);
    // A row left in edit state by a refused post stays where it is: moving would post it first.
    if (query.currentRow() != queryRow) query.setCurrentRow(queryRow);
    // The query may not have moved, and going on would then change the wrong row.
    if (query.currentRow() != queryRow) return;
    const GridColumn &c = m_columns[column];
    // Marks live outside the query, so no edit or post happens; the cells repaint through the
    // RowMarks::changed connection made in resolveFields().
    if (c.marks) {
        c.marks->toggle(query.value(queryRow, m_markKeyIndexes[column]).toLongLong());
        return;
    }
    // Worked out before edit(), from the value as it stands. A value that is neither the checked
    // nor the unchecked one counts as unchecked, so the first click turns it into the checked
    // value.
    const QVariant next = isChecked(queryRow, column) ? c.uncheckedValue : c.checkedValue;
    query.edit();
    f->setValue(next);
    query.post();
}

// Keys come in the order of the given rows, duplicates kept. Without a resolved key field the list
// is empty, so its length need not match the number of rows.
QList<qint64> QueryModel::markKeys(int column, const QList<int> &queryRows) const
{
    QList<qint64> keys;
    const int key = m_markKeyIndexes.value(column, -1);
    if (key < 0 || !m_query) return keys;
    keys.reserve(queryRows.size());
    for (int row : queryRows)
        keys << m_query->value(row, key).toLongLong();
    return keys;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query && m_query->isActive() && m_query->canFetchMore();
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent)) return;
    // Qt calls this from its event handlers, which must see no exception.
    try {
        // Nothing is inserted here: new rows enter the model through the rowsFetched signal and
        // onRowsFetched().
        m_query->fetchMore();
    } catch (const db::Abort &) {
    } catch (...) {
        Application::instance().handleException(QObject::parent() ? QObject::parent() : this,
                                                std::current_exception());
    }
}

void QueryModel::fetchAll()
{
    if (m_query && m_query->isActive()) m_query->fetchAll();
}

void QueryModel::onRowsFetched(int first, int last)
{
    // Appending works only if the batch continues exactly where the model ends: with 100 rows
    // held, a batch of 100 to 149 needs a query of 150 rows. On a mismatch the two are out of
    // step, and the model starts afresh.
    if (!m_query || first != m_rowCount || last < first || m_query->rowCount() != last + 1) {
        beginResetModel();
        resetFromQuery();
        endResetModel();
        return;
    }
    beginInsertRows({}, first, last);
    m_rowCount = last + 1;
    endInsertRows();
}

QModelIndex QueryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_rowCount || column >= modelColumns()) return {};
    return createIndex(row, column);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : modelColumns();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    // A cell's text and a mark's state, asked for every cell the grid paints, go the short way
    // (also past the checks of checkIndex, which ask the model's sizes through virtual calls).
    if ((role == Qt::DisplayRole || role == Qt::CheckStateRole) && index.isValid() && index.model() == this &&
        index.row() < m_rowCount && index.column() < modelColumns()) {
        const int column = index.column();
        const bool checkBox = column < m_columns.size() && m_columns[column].checkBox;
        // True for text asked of a plain column or a state asked of a check box column. The two
        // crossed cases have no value and fall through to multiData(), which leaves them empty.
        if (checkBox == (role == Qt::CheckStateRole)) {
            const int queryRow = queryRowOf(index.row());
            const db::Query *query = m_query.data();
            if (!query || !query->isActive() || queryRow < 0 || queryRow >= query->rowCount()) return {};
            if (checkBox) return int(isChecked(queryRow, column) ? Qt::Checked : Qt::Unchecked);
            return displayText(queryRow, column);
        }
    }
    QModelRoleData roleData(role);
    multiData(index, QModelRoleDataSpan(roleData));
    return roleData.data();
}

void QueryModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        for (QModelRoleData &d : roleDataSpan)
            d.clearData();
        return;
    }
    fillRoles(index.row(), index.column(), index.row(), roleDataSpan);
}

// sourceRow says where the data is, while modelRow is only the number reported to the paint hook,
// so the two may differ for a caller that numbers its rows in its own way.
void QueryModel::fillRoles(int sourceRow, int column, int modelRow, QModelRoleDataSpan roleDataSpan) const
{
    const int queryRow = queryRowOf(sourceRow);
    const bool valid = m_query && m_query->isActive() && queryRow >= 0 && queryRow < m_query->rowCount();
    const bool checkBox = column >= 0 && column < m_columns.size() && m_columns[column].checkBox;
    std::optional<CellStyle> style;
    // Colours and font are three roles but need one hook call: the style is computed at the first
    // of them and kept for the rest of the span.
    auto styleOf = [&]() -> const CellStyle & {
        if (!style) style = cellStyle(queryRow, column, modelRow);
        return *style;
    };
    for (QModelRoleData &d : roleDataSpan) {
        d.clearData();
        if (!valid) continue;
        switch (d.role()) {
        case Qt::DisplayRole:
            if (!checkBox) d.setData(displayText(queryRow, column));
            break;
        case Qt::EditRole:
            d.setData(rawValue(queryRow, column));
            break;
        case Qt::TextAlignmentRole: {
            // The column's alignment wins, then centred for check boxes, then right for numeric
            // fields and left for the rest. The vertical part is filled in separately: AlignRight
            // alone becomes AlignRight with AlignVCenter.
            Qt::Alignment a = column < m_columns.size() ? m_columns[column].alignment : Qt::Alignment();
            if (checkBox && !a) a = Qt::AlignCenter;
            if (!a) a = defaultAlignment(field(column));
            if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
            d.setData(int(a));
            break;
        }
        case Qt::CheckStateRole:
            if (checkBox) d.setData(int(isChecked(queryRow, column) ? Qt::Checked : Qt::Unchecked));
            break;
        case Qt::ForegroundRole:
            if (styleOf().textColor.isValid()) d.setData(styleOf().textColor);
            break;
        case Qt::BackgroundRole:
            if (styleOf().background.isValid()) d.setData(styleOf().background);
            break;
        case Qt::FontRole:
            if (styleOf().bold) {
                QFont font;
                font.setBold(true);
                d.setData(font);
            }
            break;
        default:
            break;
        }
    }
}

bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    const int row = queryRowOf(index.row());
    // The toggle runs only if the wanted state differs from the present one, so a repeated request
    // does not flip the box back. A partial state counts as unchecked.
    const bool wanted = value.toInt() == Qt::Checked;
    if (!isCheckable(index.column()) || wanted == isChecked(row, index.column())) return false;
    // Qt calls this from its event handlers, which must see no exception.
    try {
        toggleCheck(row, index.column());
    } catch (const db::Abort &) {
    } catch (...) {
        // Reported as coming from the grid that shows the model, as every other grid error is.
        Application::instance().handleException(parent() ? parent() : this, std::current_exception());
    }
    return true;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole: {
        const GridColumn c = gridColumn(section);
        // An empty caption on a check box column stays empty; other columns fall back to the
        // field's label, then to the configured field name.
        if (!c.caption.isEmpty() || c.checkBox) return c.caption;
        const db::Field *f = field(section);
        return f ? f->displayLabel() : c.fieldName;
    }
    case Qt::InitialSortOrderRole:
        return int(Qt::AscendingOrder);
    default:
        return {};
    }
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isCheckable(index.column())) f |= Qt::ItemIsUserCheckable;
    return f;
}

void QueryModel::onRowInserted(int row)
{
    if (!m_query || m_query->rowCount() != m_rowCount + 1 || row < 0 || row > m_rowCount) {
        beginResetModel();
        resetFromQuery();
        endResetModel();
        return;
    }
    // Set before beginInsertRows(), whose signal lets views read cells while the model still
    // counts the old rows and the query already has the new one. Both are cleared before
    // endInsertRows(), when count and query agree again.
    m_pendingRow = row;
    m_pendingShift = 1;
    // The focus is kept in query rows: with the focus on 3, an insertion at 2 makes it 4.
    if (m_focusedRow >= row) ++m_focusedRow;
    beginInsertRows({}, row, row);
    m_pendingRow = -1;
    m_pendingShift = 0;
    ++m_rowCount;
    endInsertRows();
}

void QueryModel::onRowRemoved(int row)
{
    if (!m_query || m_query->rowCount() != m_rowCount - 1 || row < 0 || row >= m_rowCount) {
        beginResetModel();
        resetFromQuery();
        endResetModel();
        return;
    }
    m_pendingRow = row;
    m_pendingShift = -1;
    // If the focused row itself goes, no row has the focus until the query reports a current row
    // again.
    if (m_focusedRow == row)
        m_focusedRow = -1;
    else if (m_focusedRow > row)
        --m_focusedRow;
    beginRemoveRows({}, row, row);
    m_pendingRow = -1;
    m_pendingShift = 0;
    --m_rowCount;
    endRemoveRows();
}

// Uses the query row as a model row, which holds only while no insertion or removal is being
// announced.
void QueryModel::emitRowChanged(int queryRow)
{
    if (queryRow < 0 || queryRow >= m_rowCount || columnCount() == 0) return;
    emit dataChanged(index(queryRow, 0), index(queryRow, columnCount() - 1));
}

void QueryModel::onRowChanged(int row)
{
    emitRowChanged(row);
}

void QueryModel::onFieldChanged(db::Field *changed)
{
    if (!m_query || !changed) return;
    const int row = m_query->currentRow();
    if (row < 0 || row >= m_rowCount) return;
    // More than one column may show the same field, so the loop does not stop at the first match.
    for (int c = 0; c < m_fieldIndexes.size(); ++c)
        if (m_fieldIndexes[c] == changed->index()) emit dataChanged(index(row, c), index(row, c));
}

void QueryModel::onCurrentRowChanged(int row)
{
    const int previous = m_focusedRow;
    // Stored before the signals go out, since the repaint they cause asks the hook about the new
    // focus.
    m_focusedRow = row;
    if (previous == row || !m_paintHook) return;
    // The paint hook sees whether a row is the focused one: both rows repaint with new styles.
    const QList<int> roles{Qt::ForegroundRole, Qt::BackgroundRole, Qt::FontRole};
    for (int r : {previous, row})
        if (r >= 0 && r < m_rowCount && columnCount() > 0)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1), roles);
}

} // namespace ui
