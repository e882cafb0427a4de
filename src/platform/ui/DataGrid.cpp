/*
 * Shows a query's rows in a sortable, filterable table with a footer and popups, and keeps one
 * current row common to the view and the query. Rows pass through m_model and then m_proxy, so a
 * shown row and a query row are different numbers and must be translated. A move in the view
 * reaches the query through moveQueryTo, a move of the query comes back through syncToQuery, and
 * m_syncing and m_movingQuery keep one from answering the other. While the proxy announces a
 * change m_modelBusy is above zero and both directions wait for the timer of scheduleSync. Widths
 * and visibility are stored here and put onto the header again when the field names change.
 */
#include "platform/ui/DataGrid.h"

#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/BuiltInTexts.h"
#include "platform/ui/GridFilterPopup.h"
#include "platform/ui/GridMemoPopup.h"
#include "platform/ui/GridParts.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtDebug>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

// The grid's own texts, translatable with the other built-in texts of the component suite.
QString builtInText(const char *key, const QString &defaultText)
{
    return BuiltInTexts::text(QString::fromLatin1(key), defaultText);
}

} // namespace

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new QueryModel(this)), m_proxy(new GridFilterModel(m_model, this)),
      m_view(new GridView(this)), m_header(new GridHeader(this)), m_footer(new GridFooter(this)),
      m_filterPopup(new GridFilterPopup(this)), m_memoPopup(new GridMemoPopup(this))
{
    m_view->setObjectName(QStringLiteral("tableView"));
    m_view->setHorizontalHeader(m_header);

    // Connected before the view's own handlers: the view may move its current row while the
    // model announces a change, and the query must not be moved from inside that announcement.
    auto busy = [this] { ++m_modelBusy; };
    // These five signals raise the count and the five finishing signals below lower it, so
    // overlapping changes keep it above zero until the last one ends.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, busy);
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeInserted, this, busy);
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, busy);
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeMoved, this, busy);
    connect(m_proxy, &QAbstractItemModel::layoutAboutToBeChanged, this, busy);

    // The view makes its own connections here. Slots run in the order of connection, so the
    // finishing handlers below find the view already adjusted to the change.
    m_view->setModel(m_proxy);

    // The floor at zero matters: a finishing signal without its announcement would leave -1, and
    // the next real change would then raise the count to 0 and pass as idle.
    auto done = [this] {
        m_modelBusy = std::max(0, m_modelBusy - 1);
        invalidateFooter();
    };
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, done);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, done);
    connect(m_proxy, &QAbstractItemModel::rowsMoved, this, done);
    // Sorting arrives as a layout change. The current index follows its record to another shown
    // row, so the view scrolls after it; the query has not moved and needs no sync.
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this, done] {
        done();
        if (m_modelBusy == 0 && m_view->currentIndex().isValid()) m_view->scrollTo(m_view->currentIndex());
    });
    // The count is lowered first because syncToQuery only reschedules itself while it is above
    // zero. The layout precedes the sync because the column to focus depends on which columns are
    // hidden.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this, done] {
        done();
        if (layoutKey() != m_layoutKey) applyColumnLayout();
        syncToQuery();
    });
    // A query standing on a filtered-out row is moved before filterChanged goes out, so listeners
    // run after that move was tried.
    connect(m_proxy, &GridFilterModel::filtersChanged, this, [this] {
        invalidateFooter();
        m_header->viewport()->update();
        ensureCurrentShown();
        emit filterChanged();
    });

    m_view->setItemDelegate(new GridDelegate(this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false); // Tab leaves the grid, as in the forms' other controls
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Switching sorting on sorts at once by the header's indicator; with section -1 set first, the
    // rows keep the query's order.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_header->setDefaultAlignment(m_headerAlignment);

    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the wrong one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::onViewCurrentChanged);
    // Receivers get the query's row number, so they need not know about sorting or filters.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || (index.flags() & Qt::ItemIsUserCheckable))
            return; // the check box took both clicks
        emit cellDoubleClicked(queryRowForShownRow(index.row()), index.column());
    });
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(m_header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { emit sortChanged(column, order); });
    // footerRect works from the header's section positions and the scroll offset, so whatever
    // shifts those has to repaint the footer too.
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        rememberWidth(logical, size);
        m_footer->update();
    });
    connect(m_header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_filterPopup, &GridFilterPopup::filterChosen, this,
            [this](int column, const GridFilter &filter) { setColumnFilter(column, filter); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    // A child that is not hidden explicitly appears together with its parent; the footer waits for
    // setFooterVisible.
    m_footer->hide();
    m_filterPopup->hide();
    m_memoPopup->hide();
    setFocusProxy(m_view);
    // Two filters are needed: the keys arrive at the view itself, the paint events at its
    // viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    applyPalette();
    updateRowHeight();
}

DataGrid::~DataGrid()
{
    // Let go of the query before the children go, so no query signal reaches a half-destroyed grid.
    disconnect(m_queryMoved);
    // Cleared before the model lets go, so that a reset announced from there makes syncToQuery
    // find no query and just clear the selection.
    m_query = nullptr;
    m_model->setQuery(nullptr);
}

void DataGrid::setQuery(db::Query *query)
{
    if (m_query == query) return;
    disconnect(m_queryMoved);
    // Set before the model receives the query, so a reset announced inside that call already syncs
    // with the new one.
    m_query = query;
    m_model->setQuery(query);
    if (query)
        m_queryMoved =
            connect(query, &db::Query::currentRowChanged, this, &DataGrid::onQueryCurrentRowChanged);
    syncToQuery();
}

db::Query *DataGrid::query() const
{
    return m_query;
}

QTableView *DataGrid::tableView() const
{
    return m_view;
}

QWidget *DataGrid::footer() const
{
    return m_footer;
}

// ---------------------------------------------------------------- columns

int DataGrid::addColumn(const GridColumn &column)
{
    // Each call hands the whole list to the model and lays the columns out again; for several
    // columns setColumns does that once.
    m_columns << column;
    applyColumns();
    return int(m_columns.size()) - 1;
}

void DataGrid::setColumns(const QVector<GridColumn> &columns)
{
    m_columns = columns;
    applyColumns();
}

void DataGrid::clearColumns()
{
    m_columns.clear();
    // Summaries are keyed by column index and would otherwise turn up under whichever column takes
    // that index next. setColumns leaves them in place.
    m_summaries.clear();
    applyColumns();
}

void DataGrid::applyColumns()
{
    m_layoutKey = {QStringLiteral("?")}; // the model reset lays the columns out again
    m_model->setColumns(m_columns);
    // When the model announced a reset, its handler has already laid the columns out and both keys
    // are equal; this covers a change that came without one.
    if (layoutKey() != m_layoutKey) applyColumnLayout();
}

void DataGrid::applyColumnLayout()
{
    m_layoutKey = layoutKey();
    // resizeSection makes the header emit sectionResized. Without this flag rememberWidth would
    // store the default size for a column whose width is 0, and it would no longer follow the
    // default.
    m_applyingLayout = true;
    for (int c = 0; c < int(m_layoutKey.size()); ++c) {
        const GridColumn definition = column(c);
        m_view->setColumnHidden(c, !definition.visible);
        m_header->resizeSection(c, definition.width > 0 ? definition.width : m_header->defaultSectionSize());
    }
    m_applyingLayout = false;
    m_footer->update();
}

void DataGrid::rememberWidth(int index, int width)
{
    // Hiding a section makes the header report size 0. Dropping such sizes keeps the last real
    // width for when the column is shown again.
    if (m_applyingLayout || width <= 0 || index < 0 || index >= columnCount()) return;
    // An index past the defined columns belongs to a column made from a field. Its width is kept
    // by field name, so it is found again when the field comes back at another position.
    if (index < m_columns.size())
        m_columns[index].width = width;
    else
        m_autoLayout[m_model->fieldName(index).toUpper()].width = width;
}

QStringList DataGrid::layoutKey() const
{
    // Laid out again only when other fields come: defined columns never change, and columns
    // made from the fields keep their width and visibility by field name.
    QStringList names;
    for (int c = 0; c < m_model->columnCount(); ++c)
        names << m_model->fieldName(c);
    return names;
}

int DataGrid::columnCount() const
{
    return m_model->columnCount();
}

GridColumn DataGrid::column(int index) const
{
    // An index out of range gives a default-constructed column, so callers need not check first.
    if (index < 0 || index >= columnCount()) return {};
    if (index < m_columns.size()) return m_columns[index];
    GridColumn made = m_model->gridColumn(index);
    // The model makes this column anew at each call, so the stored width and visibility are laid
    // over it. The upper-case key matches the one used when storing.
    const auto kept = m_autoLayout.constFind(made.fieldName.toUpper());
    if (kept != m_autoLayout.cend()) {
        made.width = kept->width;
        made.visible = kept->visible;
    }
    return made;
}

int DataGrid::columnByName(const QString &name) const
{
    // The first column that matches by either name wins: with two columns on one field the lower
    // index is returned, even if the later one matches by object name.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn column = m_model->gridColumn(c);
        if (column.objectName.compare(name, Qt::CaseInsensitive) == 0 ||
            column.fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= columnCount()) return;
    // Stored as well as shown, because applyColumnLayout hides and shows from the stored value and
    // would undo a change made in the view alone.
    if (index < m_columns.size())
        m_columns[index].visible = visible;
    else
        m_autoLayout[m_model->fieldName(index).toUpper()].visible = visible;
    m_view->setColumnHidden(index, !visible);
    m_footer->update();
}

bool DataGrid::isColumnVisible(int index) const
{
    return index >= 0 && index < columnCount() && !m_view->isColumnHidden(index);
}

bool DataGrid::isFilterable(int column) const
{
    if (column < 0 || column >= columnCount()) return false;
    // A column made from a field has no definition here to forbid filtering, so it can be
    // filtered.
    return column >= m_columns.size() || m_columns[column].filterable;
}

// ---------------------------------------------------------------- look

void DataGrid::setCellPaintHook(CellPaintHook hook)
{
    m_model->setCellPaintHook(std::move(hook));
    m_view->viewport()->update();
}

void DataGrid::setRowColors(const QColor &base, const QColor &alternate)
{
    m_base = base;
    m_alternate = alternate;
    applyPalette();
}

void DataGrid::setSelectionColors(const QColor &background, const QColor &text)
{
    m_selectionBackground = background;
    m_selectionText = text;
    applyPalette();
}

void DataGrid::setTextColor(const QColor &color)
{
    m_text = color;
    applyPalette();
}

void DataGrid::setHeaderColor(const QColor &color)
{
    m_headerColor = color;
    applyPalette();
}

void DataGrid::setHeaderAlignment(Qt::Alignment alignment)
{
    m_headerAlignment = alignment;
    m_header->setDefaultAlignment(alignment);
}

void DataGrid::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    applyPalette();
}

void DataGrid::applyPalette()
{
    QPalette palette = m_view->palette();
    // Both groups: the focused row keeps its colours when the grid has no focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, m_base);
        // An invalid alternate colour means plain rows: the role falls back to the base colour and
        // striping is switched off below.
        palette.setColor(group, QPalette::AlternateBase, m_alternate.isValid() ? m_alternate : m_base);
        palette.setColor(group, QPalette::Text, m_text);
        palette.setColor(group, QPalette::Highlight, m_selectionBackground);
        palette.setColor(group, QPalette::HighlightedText, m_selectionText);
    }
    m_view->setPalette(palette);
    m_view->setAlternatingRowColors(m_alternate.isValid());

    // An invalid colour counts as not set and leaves the header's palette as it is.
    if (m_headerColor.isValid()) {
        QPalette header = m_header->palette();
        header.setColor(QPalette::Button, m_headerColor);
        header.setColor(QPalette::Window, m_headerColor);
        m_header->setPalette(header);
    }
    if (m_footerColor.isValid()) {
        QPalette footer = m_footer->palette();
        footer.setColor(QPalette::Window, m_footerColor);
        footer.setColor(QPalette::Button, m_footerColor);
        m_footer->setPalette(footer);
    }
}

void DataGrid::updateRowHeight()
{
    // Uniform rows: the view never measures a row, whatever the row count.
    const int height = QFontMetrics(font()).height() + 5;
    m_view->verticalHeader()->setMinimumSectionSize(height);
    m_view->verticalHeader()->setDefaultSectionSize(height);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A filter runs before its target gets the event, so aboutToPaint goes out ahead of the
    // drawing, and the paint event then travels on.
    if (watched == m_view->viewport() && event->type() == QEvent::Paint) emit aboutToPaint();
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        opensMemo(static_cast<QKeyEvent *>(event))) {
        showMemoPopup(focusedColumn());
        return true;
    }
    // Unlike opensMemo, which only tests the key, this call also does the toggling; true means the
    // view must not see the key.
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        togglesRowCheck(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void DataGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateRowHeight();
        m_footer->updateGeometry();
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- footer

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    // Asks for the footer's own setting, so the answer is right even while the grid itself is not
    // on screen.
    return !m_footer->isHidden();
}

void DataGrid::setFooterCount(int column, const QString &displayFormat, Qt::Alignment alignment)
{
    // Replaces an earlier summary of the same column. It does not show the footer, which
    // setFooterVisible does.
    m_summaries.insert(column, Summary{displayFormat, alignment});
    invalidateFooter();
}

void DataGrid::clearFooterSummary(int column)
{
    m_summaries.remove(column);
    invalidateFooter();
}

void DataGrid::invalidateFooter()
{
    // Nothing is formatted here: the texts are rebuilt at the next footerText call, so several
    // changes between two paints cost one rebuild.
    m_footerValid = false;
    m_footer->update();
}

QString DataGrid::footerText(int column) const
{
    if (!m_footerValid) {
        // Counting is the proxy's row count; formatting once per change, not per paint.
        m_footerTexts.clear();
        // Counts the rows that pass the filters: with 3 of 10 records shown the summaries say 3.
        // An empty format prints the bare number.
        const int count = shownRowCount();
        for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it)
            m_footerTexts.insert(it.key(), it.value().format.isEmpty()
                                               ? QString::number(count)
                                               : db::formatFloat(count, it.value().format));
        m_footerValid = true;
    }
    return m_footerTexts.value(column);
}

Qt::Alignment DataGrid::footerAlignment(int column) const
{
    // Under its column as its cells are: the summary's own, the column's, numbers right.
    Qt::Alignment alignment = m_summaries.value(column).alignment;
    // Only the horizontal bits decide whether to fall back: a summary set to AlignVCenter alone
    // still takes the column's alignment, and failing that the field's type decides.
    if (!(alignment & Qt::AlignHorizontal_Mask) && column < m_columns.size())
        alignment = m_columns[column].alignment;
    if (!(alignment & Qt::AlignHorizontal_Mask)) {
        const db::Field *f = m_model->field(column);
        alignment = f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
    }
    return (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}

int DataGrid::viewportOffset() const
{
    // Both are inside the grid: the footer is its child, the viewport its grandchild.
    return m_view->viewport()->mapTo(this, QPoint(0, 0)).x() - m_footer->x();
}

QRect DataGrid::footerRect(int column) const
{
    if (!m_summaries.contains(column) || column < 0 || column >= columnCount() ||
        m_header->isSectionHidden(column))
        return {};
    // The section position already includes horizontal scrolling. With an offset of 1, a section
    // at 100 and a width of 80, x is 101 and the rectangle starts at 102 and is 78 wide, which
    // leaves a pixel free on each side.
    const int x = viewportOffset() + m_header->sectionViewportPosition(column);
    return QRect(x + 1, 2, m_header->sectionSize(column) - 2, m_footer->height() - 4);
}

// ---------------------------------------------------------------- shown rows

int DataGrid::shownRowCount() const
{
    return m_proxy->rowCount();
}

int DataGrid::queryRowForShownRow(int shownRow) const
{
    // With three records sorted in reverse, shown row 0 gives query row 2. A row outside the shown
    // range gives -1, which moveQueryTo ignores.
    if (shownRow < 0 || shownRow >= m_proxy->rowCount()) return -1;
    return m_proxy->mapToSource(m_proxy->index(shownRow, 0)).row();
}

int DataGrid::shownRowForQueryRow(int queryRow) const
{
    // A record that is filtered out maps to an invalid index, whose row is -1, so that case and a
    // bad row number look the same to the caller.
    if (queryRow < 0 || queryRow >= m_model->rowCount()) return -1;
    return m_proxy->mapFromSource(m_model->index(queryRow, 0)).row();
}

QList<int> DataGrid::shownQueryRows() const
{
    // Reads the rest of the query before counting, since rows not yet read would be missing from
    // the list. The call can therefore be slow and make the model grow.
    m_model->fetchAll();
    QList<int> rows;
    const int n = m_proxy->rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r)
        rows << queryRowForShownRow(r);
    return rows;
}

void DataGrid::markShownRows(int column, RowMarks::Action action)
{
    const GridColumn c = m_model->gridColumn(column);
    if (!c.marks || !m_model->isCheckable(column)) return;
    db::Query *query = m_model->query();
    // Reading step by step here leaves room for the dialog; shownQueryRows below would otherwise
    // read everything in one go with nothing on screen.
    if (query && query->canFetchMore()) {
        // Hundreds of thousands of rows take seconds to read: the user sees that something is going on.
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QProgressDialog> progress;
        while (query->canFetchMore()) {
            query->fetchMore();
            // Waiting half a second keeps short reads from flashing a dialog. The empty button
            // text leaves out a cancel button, and the range 0 to 0 shows a busy bar, as the total
            // is unknown.
            if (!progress && timer.elapsed() > 500) {
                progress = std::make_unique<QProgressDialog>(tr("Lendo os registros da lista..."), QString(),
                                                             0, 0, this);
                progress->setWindowModality(Qt::WindowModal);
                progress->setMinimumDuration(0);
                progress->show();
            }
            // Lets the dialog repaint but holds back clicks and keys, so the user cannot start
            // another action on the grid while its rows are being read.
            if (progress) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // Only the keys of rows that pass the filters are handed over; records filtered out are not
    // part of the action.
    c.marks->apply(m_model->markKeys(column, shownQueryRows()), action);
}

// ---------------------------------------------------------------- sorting and filters

void DataGrid::sortByColumn(int column, Qt::SortOrder order)
{
    // With client sorting off only the indicator moves and sortChanged goes out, which leaves the
    // ordering to whoever listens.
    m_header->setSortIndicator(column, order); // the view sorts on the indicator's change
}

void DataGrid::clearSort()
{
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
}

int DataGrid::sortColumn() const
{
    // The indicator can still point at a column that is gone: section 4 with three columns left
    // gives -1.
    return m_header->sortIndicatorSection() < columnCount() ? m_header->sortIndicatorSection() : -1;
}

Qt::SortOrder DataGrid::sortOrder() const
{
    return m_header->sortIndicatorOrder();
}

void DataGrid::setClientSorting(bool on)
{
    if (on == m_view->isSortingEnabled()) return;
    if (!on) m_proxy->sort(-1); // back to the query's order; the indicator stays for the screen to read
    // Switching on sorts at once by the indicator, which kept its column while sorting was off.
    m_view->setSortingEnabled(on);
}

bool DataGrid::clientSorting() const
{
    return m_view->isSortingEnabled();
}

void DataGrid::setColumnFilter(int column, const GridFilter &filter)
{
    // Only an active filter is refused; an inactive one passes for any column, so a filter can
    // still be cleared.
    if (filter.isActive() && !isFilterable(column)) return;
    m_proxy->setColumnFilter(column, filter);
}

GridFilter DataGrid::columnFilter(int column) const
{
    return m_proxy->columnFilter(column);
}

void DataGrid::clearFilters()
{
    m_proxy->clearFilters();
}

bool DataGrid::isFiltered() const
{
    return m_proxy->isFiltered();
}

QStringList DataGrid::filterValues(int column) const
{
    return m_proxy->distinctValues(column);
}

QRect DataGrid::filterButtonRect(int column) const
{
    return m_header->buttonRect(column);
}

void DataGrid::showFilterPopup(int column)
{
    if (!isFilterable(column)) return;
    QStringList values;
    {
        // The inner scope ends the wait cursor before the popup opens.
        WaitCursor wait;
        values = filterValues(column);
    }
    const GridFilterPopup::Texts texts{builtInText("grid.filterAll", QStringLiteral("(Todos)")),
                                       builtInText("grid.filterBlanks", QStringLiteral("(Vazios)")),
                                       builtInText("grid.filterNonBlanks", QStringLiteral("(Não vazios)"))};
    const int x = m_header->sectionViewportPosition(column);
    // The popup hangs from the lower left corner of the column's title, in screen coordinates.
    const QPoint anchor = m_header->viewport()->mapToGlobal(QPoint(x, m_header->height()));
    m_filterPopup->open(column, values, columnFilter(column), texts, anchor, m_header->sectionSize(column));
}

// ---------------------------------------------------------------- popup memos

bool DataGrid::opensMemo(const QKeyEvent *event) const
{
    if (!m_model->isPopupMemo(focusedColumn()) || !m_view->currentIndex().isValid()) return false;
    // Enter on the keypad carries the keypad modifier, which must not count as a held key. Plain
    // F2 and Alt+Down open the memo, while Shift+F2 does not.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Down:
        return modifiers == Qt::AltModifier;
    default:
        return false;
    }
}

QRect DataGrid::memoButtonRect(int shownRow, int column) const
{
    // Only the current row has a memo button, so for other rows the rectangle is empty.
    if (!m_model->isPopupMemo(column) || shownRow < 0 || shownRow != m_view->currentIndex().row() ||
        m_header->isSectionHidden(column))
        return {};
    return memoButtonRectIn(m_view->visualRect(m_proxy->index(shownRow, column)));
}

void DataGrid::showMemoPopup(int column)
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_model->isPopupMemo(column) || m_header->isSectionHidden(column)) return;
    const QModelIndex cell = m_proxy->index(current.row(), column);
    // Scrolling comes before measuring, because the cell's rectangle changes with the scroll
    // position.
    m_view->scrollTo(cell);
    const QRect rect = m_view->visualRect(cell);
    // The bottom of a QRect is its last pixel row inside: a cell at 20 with height 21 ends at 40,
    // so one more puts the popup at 41, directly below the cell.
    const QPoint anchor = m_view->viewport()->mapToGlobal(rect.bottomLeft() + QPoint(0, 1));
    m_memoPopup->open(m_model->fullText(queryRowForShownRow(current.row()), column), anchor, rect.width());
}

// ---------------------------------------------------------------- current row

int DataGrid::focusedColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid()) return current.column();
    // Without a current index, as after a reset, the remembered column stands in, and failing that
    // the first visible one in screen order. -1 remains when no column is visible.
    if (m_focusedColumn >= 0 && m_focusedColumn < columnCount()) return m_focusedColumn;
    for (int v = 0; v < m_header->count(); ++v)
        if (!m_header->isSectionHidden(m_header->logicalIndex(v))) return m_header->logicalIndex(v);
    return -1;
}

QString DataGrid::focusedFieldName() const
{
    return m_model->fieldName(focusedColumn());
}

void DataGrid::setFocusedColumn(int column)
{
    if (column < 0 || column >= columnCount()) return;
    // Remembered even when no row is current, so the next syncToQuery puts the focus into this
    // column.
    m_focusedColumn = column;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) return;
    const QModelIndex target = m_proxy->index(current.row(), column);
    // The row stays the same, so onViewCurrentChanged notes the column and leaves the query alone.
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_view->scrollTo(target);
}

void DataGrid::moveToNextColumn()
{
    const int count = m_header->count();
    if (count == 0) return;
    const int from = focusedColumn();
    // Starting at -1 makes the first step land on visual position 0. The modulo wraps: with five
    // columns, position 4 goes on to 0. The last step comes back to the starting column, so a
    // single visible column keeps the focus.
    const int visual = from >= 0 ? m_header->visualIndex(from) : -1;
    for (int step = 1; step <= count; ++step) {
        const int logical = m_header->logicalIndex((visual + step) % count);
        if (!m_header->isSectionHidden(logical)) {
            setFocusedColumn(logical);
            return;
        }
    }
}

void DataGrid::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Noted before the guards below, so a column change counts even during a sync or within the
    // same row.
    if (current.isValid()) m_focusedColumn = current.column();
    // A change made by syncToQuery came from the query and must not go back to it, and a step to
    // another cell of the same row moves no record.
    if (m_syncing || !current.isValid() || (previous.isValid() && previous.row() == current.row())) return;
    if (m_modelBusy > 0) {
        // Inside the model's announcement: the proxy must not see the query move now.
        m_pendingViewMove = true;
        // Only the fact of a move is kept, not the row: the timer reads the view's current index
        // afresh, since the change under way may still shift it.
        scheduleSync();
        return;
    }
    moveQueryTo(queryRowForShownRow(current.row()));
}

void DataGrid::moveQueryTo(int queryRow)
{
    if (!m_query || !m_query->isActive() || queryRow < 0 || queryRow == m_query->currentRow()) return;
    // The query emits currentRowChanged from inside the move; the flag makes the grid ignore it,
    // as the view is already on that row.
    m_movingQuery = true;
    try {
        m_query->setCurrentRow(queryRow);
    } catch (...) {
        // Caught here because this runs inside signal handlers, and an exception must not travel
        // through Qt's event delivery.
        report(std::current_exception());
    }
    m_movingQuery = false;
    // A refused move (a pending post that failed) or an afterScroll that moved elsewhere: the
    // grid goes back to the query's row once the event that moved it is over.
    if (m_query && m_query->currentRow() != queryRow) scheduleSync();
}

void DataGrid::onQueryCurrentRowChanged()
{
    if (m_movingQuery) return;
    if (m_modelBusy > 0) {
        scheduleSync();
        return;
    }
    syncToQuery();
}

void DataGrid::scheduleSync()
{
    if (m_syncScheduled) return;
    m_syncScheduled = true;
    // A zero delay runs this from the event loop, after the signal under way has unwound. With the
    // grid as context the call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that the calls below can schedule another round.
        m_syncScheduled = false;
        // The view's pending move goes to the query before the sync; the other way round,
        // syncToQuery would set the view back to the query's old row and the user's move would be
        // lost.
        if (m_pendingViewMove) {
            m_pendingViewMove = false;
            const QModelIndex current = m_view->currentIndex();
            if (current.isValid()) moveQueryTo(queryRowForShownRow(current.row()));
        }
        syncToQuery();
    });
}

void DataGrid::syncToQuery()
{
    if (m_modelBusy > 0) {
        scheduleSync();
        return;
    }
    QItemSelectionModel *selection = m_view->selectionModel();
    const int queryRow = m_query && m_query->isActive() ? m_query->currentRow() : -1;
    const int shown = shownRowForQueryRow(queryRow);
    m_syncing = true;
    // No current row, a closed query or a record hidden by the filters all end here, with neither
    // a current cell nor a selection.
    if (shown < 0) {
        selection->clear();
    } else {
        int column = focusedColumn();
        // When the view has no current index, blanking m_focusedColumn for one call makes
        // focusedColumn answer with the first visible column instead of a hidden one.
        if (column < 0 || m_header->isSectionHidden(column)) {
            const int saved = m_focusedColumn;
            m_focusedColumn = -1;
            column = focusedColumn();
            m_focusedColumn = saved;
        }
        const QModelIndex target = m_proxy->index(shown, std::max(column, 0));
        // The right cell can be current without its row being selected, so both are tested; when
        // both hold, no selection signals are sent.
        if (m_view->currentIndex() != target || !selection->isRowSelected(shown))
            selection->setCurrentIndex(target,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(target);
    }
    m_syncing = false;
}

void DataGrid::ensureCurrentShown()
{
    if (!m_query || !m_query->isActive() || m_query->currentRow() < 0) {
        syncToQuery();
        return;
    }
    // When the filters hide the query's record, the query moves to the first shown row. If they
    // leave no row at all, the query stays where it is and the sync just clears the selection.
    if (shownRowForQueryRow(m_query->currentRow()) < 0 && shownRowCount() > 0)
        moveQueryTo(queryRowForShownRow(0));
    syncToQuery();
}

// Space toggles the focused row's check box from whatever cell of the row is focused: the check
// box of the focused cell, or else the row's first check box.
bool DataGrid::togglesRowCheck(const QKeyEvent *event)
{
    // Space together with Shift or Ctrl is left to the view.
    if ((event->key() != Qt::Key_Space && event->key() != Qt::Key_Select) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) return false;
    int column = -1;
    if (current.flags() & Qt::ItemIsUserCheckable) {
        column = current.column();
    } else {
        // First means leftmost on screen: columns the user has dragged count in their new order,
        // and hidden ones are skipped.
        for (int logical : visualOrder())
            if (m_proxy->index(current.row(), logical).flags() & Qt::ItemIsUserCheckable) {
                column = logical;
                break;
            }
    }
    if (column < 0) return false;
    // The key counts as handled even in a read-only grid, where toggleCheck changes nothing.
    toggleCheck(m_proxy->index(current.row(), column));
    return true;
}

QList<int> DataGrid::visualOrder() const
{
    QList<int> order;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical)) order << logical;
    }
    return order;
}

void DataGrid::toggleCheck(const QModelIndex &proxyIndex)
{
    const QModelIndex source = m_proxy->mapToSource(proxyIndex);
    // The read-only test sits here, so toggles from the keyboard and other callers of this method
    // obey the same rule.
    if (!source.isValid() || m_readOnly) return;
    try {
        m_model->toggleCheck(source.row(), source.column());
    } catch (...) {
        report(std::current_exception());
    }
}

void DataGrid::report(std::exception_ptr error)
{
    Application::instance().handleException(this, error);
}

} // namespace ui
