/*
 * Fills, places and shows a column's drop-down filter list, then turns the picked row back into a
 * filter. open stores the column and its values, picks a starting row from the current filter and
 * sizes the frame; a click or activation leads to choose, which emits filterChosen with the stored
 * column. Rows and values are tied by position: three fixed entries come first, so the model's
 * strings and m_values must change together.
 */
#include "platform/ui/GridFilterPopup.h"

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QStringListModel>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int FixedEntries = 3; // all, blanks, non-blanks
constexpr int VisibleEntries = 16;
} // namespace

QRect dropDownGeometry(const QPoint &anchor, const QSize &size)
{
    QRect geometry(anchor, size);
    // An anchor on no screen gives null, and the rectangle stays where it was asked for.
    if (const QScreen *screen = QGuiApplication::screenAt(anchor)) {
        const QRect available = screen->availableGeometry();
        // With the anchor at y 1000, a height of 324 and a screen ending at 1079, the bottom would
        // be 1323; the rectangle then moves whole to 677 through 1000.
        if (geometry.bottom() > available.bottom()) geometry.moveBottom(anchor.y());
        if (geometry.right() > available.right()) geometry.moveRight(available.right());
    }
    return geometry;
}

void frameDropDown(QFrame *dropDown, const QString &name, QFrame *content, const QString &contentName)
{
    dropDown->setObjectName(name);
    dropDown->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(dropDown);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    content->setObjectName(contentName);
    content->setFrameShape(QFrame::NoFrame);
}

GridFilterPopup::GridFilterPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_list(new QListView(this)), m_model(new QStringListModel(this))
{
    frameDropDown(this, QStringLiteral("filterPopup"), m_list, QStringLiteral("filterList"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true); // a column of 100,000 distinct values stays quick
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { choose(index.row()); });
}

QStringList GridFilterPopup::entries() const
{
    return m_model->stringList();
}

void GridFilterPopup::open(int column, const QStringList &values, const GridFilter &current,
                           const Texts &texts, const QPoint &anchor, int minimumWidth)
{
    m_column = column;
    m_values = values;
    m_model->setStringList(QStringList{texts.all, texts.blanks, texts.nonBlanks} + values);
    int row = 0;
    switch (current.kind) {
    case GridFilter::Kind::None:
        break;
    case GridFilter::Kind::Blanks:
        row = 1;
        break;
    case GridFilter::Kind::NonBlanks:
        row = 2;
        break;
    case GridFilter::Kind::Value:
        row = std::max(0, int(values.indexOf(current.value)) + FixedEntries);
        break;
    }
    // Setting the string list resets the model, which drops the current index, so the row is
    // picked after it.
    m_list->setCurrentIndex(m_model->index(row));

    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height());
    const int shown = std::min(int(m_model->rowCount()), VisibleEntries);
    // Wide enough for the first entries; a long list scrolls rather than measuring every value.
    const QStringList all = m_model->stringList();
    int width = minimumWidth;
    for (int i = 0; i < std::min(int(all.size()), 200); ++i)
        width = std::max(width, m_list->fontMetrics().horizontalAdvance(all[i]) + 32);
    // The cap of 400 beats even a larger minimumWidth. Twenty values make 23 rows, of which 16
    // count for the height.
    setGeometry(dropDownGeometry(anchor, QSize(std::min(width, 400), shown * rowHeight + 4)));
    show();
    m_list->setFocus();
    m_list->scrollTo(m_list->currentIndex());
}

void GridFilterPopup::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount()) return;
    GridFilter filter;
    if (row == 1)
        filter = GridFilter::blanks();
    else if (row == 2)
        filter = GridFilter::nonBlanks();
    else if (row >= FixedEntries)
        filter = GridFilter::equalTo(m_values.at(row - FixedEntries));
    // Hidden before the signal, so a slot that opens the popup again is not undone by this hide.
    hide();
    emit filterChosen(m_column, filter);
}

} // namespace ui
