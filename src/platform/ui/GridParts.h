#pragma once

// The data grid's own parts: the table, the cell delegate, the column titles with their filter
// buttons, and the summary footer. Only the grid uses them.

#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOption>
#include <QTableView>

namespace ui {

inline constexpr int FilterButtonWidth = 15;
inline constexpr int MinimumWidthForFilterButton = 2 * FilterButtonWidth;

// The button at the right end of a popup-memo cell.
inline QRect memoButtonRectIn(const QRect &cell)
{
    return QRect(cell.right() - FilterButtonWidth, cell.top() + 1, FilterButtonWidth, cell.height() - 2);
}

// The table itself: one selected row, which is always the current one.
class GridView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        Q_UNUSED(event);
        // Ctrl+click must not leave the grid without a selected row: the focused row is the
        // one the forms act on, and it shows in the selection colours.
        if (!index.isValid()) return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
};

// Paints the focused row in the selection colours over whatever the paint hook set, and turns
// clicks and Space on a check-box cell into a posted toggle.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            option->backgroundBrush = m_grid->selectionBackground();
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                option->palette.setColor(group, QPalette::Highlight, m_grid->selectionBackground());
                option->palette.setColor(group, QPalette::HighlightedText, m_grid->selectionText());
                option->palette.setColor(group, QPalette::Text, m_grid->selectionText());
            }
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        paintCurrentCell(painter, option, index);
        if (!isMemo(index) || !(option.state & QStyle::State_Selected)) return;
        // The focused row's memo cells carry the button that opens the whole text.
        QStyleOptionButton button;
        button.rect = memoButtonRectIn(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = m_grid->palette();
        button.text = QStringLiteral("…");
        const QWidget *widget = m_grid->tableView();
        widget->style()->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        Q_UNUSED(model);
        if (isMemo(index)) return memoEvent(event, option, index);
        if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // Let the view select the row first (the query moves there); the release toggles.
            const auto *e = static_cast<QMouseEvent *>(event);
            m_pressed =
                e->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            // The second click of a double click toggles like the first. The view forgets the
            // pressed cell after a double click, so its release would never reach us.
            const auto *e = static_cast<QMouseEvent *>(event);
            m_pressed = QPersistentModelIndex();
            if (e->button() != Qt::LeftButton || !option.rect.contains(e->position().toPoint())) return false;
            m_grid->toggleCheck(index);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto *e = static_cast<QMouseEvent *>(event);
            const bool click = e->button() == Qt::LeftButton && m_pressed == index &&
                               option.rect.contains(e->position().toPoint());
            m_pressed = QPersistentModelIndex();
            if (!click) return false;
            m_grid->toggleCheck(index);
            return true;
        }
        case QEvent::KeyPress: {
            const auto *e = static_cast<QKeyEvent *>(event);
            if (e->key() != Qt::Key_Space && e->key() != Qt::Key_Select) return false;
            m_grid->toggleCheck(index);
            return true;
        }
        default:
            return false;
        }
    }

    bool isMemo(const QModelIndex &index) const { return m_grid->m_model->isPopupMemo(index.column()); }

    // The focused cell of a grid that has the focus is framed, whatever the style draws for focus
    // (some draw nothing until the keyboard moved the focus): the user sees where Space and Enter act.
    void paintCurrentCell(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
    {
        const QTableView *view = m_grid->tableView();
        if (!view->hasFocus() || index != view->currentIndex()) return;
        painter->save();
        QPen pen(option.state & QStyle::State_Selected ? m_grid->selectionText()
                                                       : m_grid->selectionBackground());
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }

    // A click on the button of the focused row's cell opens the popup; the press selects the row
    // first, so a click on another row's cell button opens it too.
    bool memoEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || index.row() != m_grid->tableView()->currentIndex().row() ||
            !memoButtonRectIn(option.rect).contains(e->position().toPoint()))
            return false;
        m_grid->showMemoPopup(index.column());
        return true;
    }

private:
    DataGrid *m_grid;
    QPersistentModelIndex m_pressed;
};

// The column titles, with a small drop-down button per filterable column (shown under the mouse
// and on filtered columns) and the same drop-down on the context menu.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setMouseTracking(true);
        setSortIndicatorShown(true);
    }

    QRect buttonRect(int logical) const
    {
        if (logical < 0 || isSectionHidden(logical) || !m_grid->isFilterable(logical)) return {};
        const int size = sectionSize(logical);
        if (size < MinimumWidthForFilterButton) return {};
        const int x = sectionViewportPosition(logical) + size - FilterButtonWidth - 1;
        return QRect(x, 2, FilterButtonWidth, height() - 4);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        const bool filtered = m_grid->columnFilter(logical).isActive();
        const QRect button = buttonRect(logical);
        if (button.isEmpty() || (!filtered && logical != m_hover)) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, -FilterButtonWidth, 0), logical);
        QStyleOptionHeader option;
        initStyleOptionForIndex(&option, logical);
        option.rect = rect.adjusted(rect.width() - FilterButtonWidth, 0, 0, 0);
        option.text.clear();
        option.sortIndicator = QStyleOptionHeader::None;
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = option.rect.adjusted(3, 0, -3, 0);
        if (filtered) // a filtered column shows it in the selection colour
            arrow.palette.setColor(QPalette::ButtonText, m_grid->selectionBackground());
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
        painter->restore();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        const int logical = logicalIndexAt(pos);
        if (event->button() == Qt::LeftButton && buttonRect(logical).contains(pos)) {
            // The drop-down, not a sort and not the start of a column drag.
            m_grid->showFilterPopup(logical);
            event->accept();
            return;
        }
        // Columns are moveable one by one: only a moveable column starts a drag.
        setSectionsMovable(logical >= 0 && m_grid->column(logical).moveable);
        QHeaderView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int logical = logicalIndexAt(event->position().toPoint());
        if (logical != m_hover) {
            m_hover = logical;
            viewport()->update();
        }
        QHeaderView::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        m_hover = -1;
        viewport()->update();
        QHeaderView::leaveEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const int logical = logicalIndexAt(event->pos());
        if (logical >= 0 && m_grid->isFilterable(logical)) {
            m_grid->showFilterPopup(logical);
            event->accept();
            return;
        }
        QHeaderView::contextMenuEvent(event);
    }

private:
    DataGrid *m_grid;
    int m_hover = -1;
};

// The line under the columns with their summaries.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect clip(m_grid->viewportOffset(), 0, m_grid->tableView()->viewport()->width(), height());
        painter.setClipRect(clip);
        for (auto it = m_grid->m_summaries.cbegin(); it != m_grid->m_summaries.cend(); ++it) {
            const QRect cell = m_grid->footerRect(it.key());
            if (cell.isEmpty()) continue;
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(cell.topLeft(), cell.topRight());
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(cell.adjusted(3, 0, -3, 0), int(m_grid->footerAlignment(it.key())),
                             m_grid->footerText(it.key()));
        }
    }

private:
    DataGrid *m_grid;
};

} // namespace ui
