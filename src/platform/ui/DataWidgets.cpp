/*
 * Keeps widgets in step with the current record of a query: a combo box that writes its chosen
 * text to a field, a grid that shows several records at once, and a pair of insert and delete
 * buttons. The grid has one set of real controls, on a panel laid over the current record; the
 * other records are painted to look like them. Clicks, keys, the wheel and the scroll bar change
 * the record through moveTo(), which commits typed text first. The query's signals then lead back
 * to refresh(), which places panel, scroll bar and visible range again.
 */
#include "platform/ui/DataWidgets.h"

#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/Handlers.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QWheelEvent>

namespace ui {

namespace {

// Points `current` at `query` and shows it: what the former query told `receiver` ends, and each of
// `changes` of the new one calls `update`.
template <class Update, class... Changes>
void follow(QPointer<db::Query> &current, db::Query *query, QWidget *receiver, Update update,
            Changes... changes)
{
    // Drops every connection from the old query to the receiver, whatever the signal, so setting
    // the same query twice does not make each change call update twice.
    if (current) QObject::disconnect(current, nullptr, receiver, nullptr);
    current = query;
    // One connection per signal in the pack. With the receiver as context, the connections end
    // when that widget is destroyed.
    if (query) (QObject::connect(query, changes, receiver, update), ...);
    // Runs for a null query too, so the widget stops showing the former one's state.
    update();
}

} // namespace

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget *parent) : FocusFollowingEditor(parent)
{
    setEditable(false);
    // activated comes only from a choice by the user, not from setCurrentIndex(), so showing a
    // value does not write it back.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { chosen(); });
}

// Refilling selects the first item by itself, which says nothing about the field. Signals are
// blocked meanwhile, and reload() has to come after the new items are in.
void DBComboBox::setItemList(const QStringList &items)
{
    QStringList list = items;
    if (m_sorted) list.sort();
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(list);
    }
    reload();
}

// A choice becomes a pending change first and is committed at once, without waiting for the focus
// to leave. changed() is emitted only when the commit ran and runHandler() returned true.
void DBComboBox::chosen()
{
    if (isLoading()) return;
    userChanged();
    if (!hasPendingChange()) return; // refused: the field cannot be changed now
    if (ui::runHandler(this, [this] { commitPending(); })) emit changed();
}

void DBComboBox::showValue(const db::Field *field)
{
    // The fields are fixed-width texts: a shorter value comes padded.
    setCurrentIndex(field ? findText(field->asString().trimmed()) : -1);
}

// Stores the item's text, not its index, so reordering the list leaves stored values valid.
void DBComboBox::writeValue(db::Field &field)
{
    field.setValue(currentText());
}

// ---------------------------------------------------------------- DBCtrlGrid

namespace {

// Invalid and null values become empty text; numbers and dates take the database formats rather
// than Qt's own.
QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return db::floatToText(value.toDouble());
    if (value.typeId() == QMetaType::QDateTime) return db::dateTimeToText(value.toDateTime());
    return value.toString();
}

} // namespace

DBCtrlGrid::DBCtrlGrid(QWidget *parent)
    : QWidget(parent), m_panel(new QWidget(this)), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::ClickFocus); // a click on a drawn panel takes the focus, so the editors write
    m_panel->setObjectName(QStringLiteral("DBCtrlGrid_Panel"));
    m_panel->setAutoFillBackground(true);
    QPalette current = m_panel->palette();
    current.setColor(QPalette::Window, QColor(204, 222, 244));
    m_panel->setPalette(current);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int top) {
        // refresh() sets the range and value itself; without this flag those calls would come back
        // here and overwrite m_top halfway.
        if (m_refreshing) return;
        m_top = top;
        // The scroll bar scrolls the records: the current one follows into view.
        const int row = m_query && m_query->isActive() ? m_query->currentRow() : -1;
        // With 4 places and the bar moved to 10, current row 3 moves to 10 and current row 20
        // moves to 13, the nearest visible ones.
        if (row >= 0 && row < m_top)
            moveTo(m_top);
        else if (row >= m_top + m_rowCount)
            moveTo(m_top + m_rowCount - 1);
        // If the move did not happen, this scrolls back to the row that is still current.
        refresh();
    });
    refresh();
}

void DBCtrlGrid::setDataSource(db::Query *query)
{
    follow(
        m_query, query, this, [this] { refresh(); }, &db::Query::activeChanged, &db::Query::rowsReset,
        &db::Query::rowInserted, &db::Query::rowRemoved, &db::Query::rowChanged,
        &db::Query::currentRowChanged, &db::Query::stateChanged);
}

void DBCtrlGrid::setRowCount(int rows)
{
    m_rowCount = std::max(1, rows);
    updateGeometry();
    refresh();
}

// At least 1, because mousePressEvent() divides by this height.
void DBCtrlGrid::setPanelHeight(int height)
{
    m_panelHeight = std::max(1, height);
    updateGeometry();
    refresh();
}

// Moves the controls placed directly on the grid to the live panel, so call it once they exist; a
// later call takes only those added since. Their positions become offsets within one record.
// setParent() hides a widget, hence the visibility read beforehand and restored after.
void DBCtrlGrid::adoptControls()
{
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w == m_panel || w == m_scroll) continue;
        const QRect geometry = w->geometry();
        const bool hidden = w->isHidden();
        w->setParent(m_panel);
        w->setGeometry(geometry);
        w->setVisible(!hidden);
    }
}

// Place of a row in grid coordinates, inside the one-pixel frame; empty when scrolled out of view.
// With m_top 5 and height 40, row 6 is slot 1 and starts at y = 41.
QRect DBCtrlGrid::panelRect(int row) const
{
    const int slot = row - m_top;
    if (slot < 0 || slot >= m_rowCount) return {};
    return QRect(1, 1 + slot * m_panelHeight, width() - 2 - m_scroll->width(), m_panelHeight);
}

QSize DBCtrlGrid::sizeHint() const
{
    return QSize(400, m_rowCount * m_panelHeight + 2);
}

void DBCtrlGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scroll->setGeometry(width() - 1 - bar, 1, bar, height() - 2);
    refresh();
}

// Scrolls just far enough to show the current row: with 4 places and m_top 0, current row 6 gives
// m_top 3, showing rows 3 to 6.
void DBCtrlGrid::refresh()
{
    const bool active = m_query && m_query->isActive();
    const int count = active ? m_query->rowCount() : 0;
    const int current = active ? m_query->currentRow() : -1;
    if (current >= 0) {
        if (current < m_top)
            m_top = current;
        else if (current >= m_top + m_rowCount)
            m_top = current - m_rowCount + 1;
    }
    // 10 records in 4 places allow a top of at most 6; the clamp pulls the view back after records
    // are removed.
    const int maxTop = std::max(0, count - m_rowCount);
    m_top = std::clamp(m_top, 0, maxTop);
    m_refreshing = true;
    m_scroll->setRange(0, maxTop);
    m_scroll->setPageStep(m_rowCount);
    m_scroll->setValue(m_top);
    m_refreshing = false;
    // With no record the live panel waits on the first place: typing there starts the first one.
    m_panel->setGeometry(panelRect(current >= 0 ? current : m_top));
    update();
}

// Does nothing for a row out of range or already current, so callers need not check. Typed text is
// committed while its own record is still current; if that throws, the row does not change.
void DBCtrlGrid::moveTo(int row)
{
    if (!m_query || !m_query->isActive() || row < 0 || row >= m_query->rowCount() ||
        row == m_query->currentRow())
        return;
    db::Query *query = m_query;
    ui::runHandler(this, [&] {
        ui::commitPendingEditors(m_panel);
        query->setCurrentRow(row);
    });
}

void DBCtrlGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const bool active = m_query && m_query->isActive();
    const int count = active ? m_query->rowCount() : 0;
    const int current = active ? m_query->currentRow() : -1;
    painter.setPen(palette().color(QPalette::Midlight));
    for (int slot = 0; slot < m_rowCount; ++slot) {
        const int row = m_top + slot;
        const QRect place = panelRect(row);
        // The current row is left out because the live panel covers it. Places past the last
        // record get only their dividing line.
        if (row < count && row != current) paintRecord(painter, row, place);
        // paintRecord() leaves its own pen colour behind, so the line colour is set again for each
        // place.
        painter.setPen(palette().color(QPalette::Midlight));
        painter.drawLine(place.bottomLeft(), place.bottomRight());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A record other than the current one, drawn as its controls would show it.
void DBCtrlGrid::paintRecord(QPainter &painter, int row, const QRect &place)
{
    const auto controls = m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        // Labels and other children that are not data editors are not drawn; nor are hidden
        // editors or those whose field the query lacks.
        auto *editor = dynamic_cast<ui::DataEditor *>(control);
        if (!editor || control->isHidden()) continue;
        const db::Field *field = m_query->findField(editor->dataField());
        if (!field) continue;
        // Control positions are relative to the panel: a control at (10, 5) in a place starting at
        // (1, 41) is drawn at (11, 46).
        const QRect box = control->geometry().translated(place.topLeft());
        const QString text = displayText(m_query->value(row, field->index()));
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.rect = box;
            // initFrom() copies the live control's state; without this, a focused or hovered
            // control would look so in every record.
            option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            option.currentText = text.trimmed();
            option.editable = false;
            option.frame = true;
            style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, combo);
            // The complex control draws only frame and arrow; the text needs this second call.
            style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, combo);
        } else {
            // Every editor other than a combo box is drawn as a line edit.
            QStyleOptionFrame option;
            option.initFrom(control);
            option.rect = box;
            option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            option.state |= QStyle::State_Sunken;
            option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, control);
            option.midLineWidth = 0;
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, control);
            const QRect textRect =
                style()->subElementRect(QStyle::SE_LineEditContents, &option, control).adjusted(2, 0, -2, 0);
            painter.setPen(control->palette().color(QPalette::Text));
            painter.setFont(control->font());
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
}

void DBCtrlGrid::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_query || !m_query->isActive()) return;
    // The 1 is the frame: at height 40, y = 85 gives 84 / 40, slot 2. A slot below the last record
    // is turned down by moveTo().
    const int slot = (event->position().toPoint().y() - 1) / m_panelHeight;
    if (slot >= 0 && slot < m_rowCount) moveTo(m_top + slot);
}

void DBCtrlGrid::wheelEvent(QWheelEvent *event)
{
    if (!m_query || !m_query->isActive()) return;
    // A usual wheel notch is 120, positive when turned away from the user: 240 goes two records
    // back. The wheel moves the current record, and the view follows.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) moveTo(std::clamp(m_query->currentRow() - steps, 0, m_query->rowCount() - 1));
    event->accept();
}

// Past the empty check, last is at least 0. A page is the number of places, stopped at either end:
// with 4 places, PageUp from row 2 goes to row 0. Other keys go on to the base class.
void DBCtrlGrid::keyPressEvent(QKeyEvent *event)
{
    if (!m_query || !m_query->isActive() || m_query->isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = m_query->currentRow();
    const int last = m_query->rowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        moveTo(std::max(0, current - 1));
        break;
    case Qt::Key_Down:
        moveTo(std::min(last, current + 1));
        break;
    case Qt::Key_PageUp:
        moveTo(std::max(0, current - m_rowCount));
        break;
    case Qt::Key_PageDown:
        moveTo(std::min(last, current + m_rowCount));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- DBNavigator

DBNavigator::DBNavigator(QWidget *parent)
    : QWidget(parent), m_insert(new QToolButton(this)), m_delete(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::pair<QToolButton *, const char *> buttons[] = {{m_insert, "nbInsert"}, {m_delete, "nbDelete"}};
    for (auto [button, name] : buttons) {
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(28, 25);
        // Clicking a button leaves the focus in the editor, whose text may then still be
        // unwritten; act() commits it for that reason.
        button->setFocusPolicy(Qt::NoFocus);
        QFont bold = button->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        button->setFont(bold);
        layout->addWidget(button);
    }
    m_insert->setText(QStringLiteral("+"));
    m_delete->setText(QString(QChar(0x2212)));
    connect(m_insert, &QToolButton::clicked, this, [this] { act(true); });
    connect(m_delete, &QToolButton::clicked, this, [this] { act(false); });
    updateButtons();
}

// Moves between records are not followed, since the buttons depend only on whether the query is
// active and has rows.
void DBNavigator::setDataSource(db::Query *query)
{
    follow(
        m_query, query, this, [this] { updateButtons(); }, &db::Query::activeChanged, &db::Query::rowsReset,
        &db::Query::rowInserted, &db::Query::rowRemoved, &db::Query::stateChanged);
}

void DBNavigator::updateButtons()
{
    const bool active = m_query && m_query->isActive();
    m_insert->setEnabled(active);
    m_delete->setEnabled(active && !m_query->isEmpty());
}

// The search for pending editors starts at the window because they lie outside this widget. If the
// commit throws, nothing is inserted or removed.
void DBNavigator::act(bool inserting)
{
    if (!m_query) return;
    db::Query *query = m_query;
    ui::runHandler(this, [&] {
        // What is typed but not yet written belongs to the current record, as when leaving it.
        ui::commitPendingEditors(window());
        if (inserting)
            query->insert();
        else
            query->remove();
    });
}

} // namespace ui
