#pragma once

#include "platform/ui/GridFilterModel.h"

#include <QFrame>

class QListView;
class QStringListModel;

namespace ui {

// Where a grid's drop-down goes: below its anchor (global coordinates), above it when the screen
// ends below, moved left when it ends on the right.
QRect dropDownGeometry(const QPoint &anchor, const QSize &size);

// A grid's drop-down frame: a one-pixel box around `content`, which fills it without a frame of its own.
void frameDropDown(QFrame *dropDown, const QString &name, QFrame *content, const QString &contentName);

// The drop-down list of a column filter: the three fixed entries, then the column's values.
class GridFilterPopup : public QFrame
{
    Q_OBJECT
public:
    struct Texts
    {
        QString all, blanks, nonBlanks;
    };

    explicit GridFilterPopup(QWidget *parent);

    // Shows the list below `anchor` (global coordinates of the header section's bottom left).
    void open(int column, const QStringList &values, const GridFilter &current, const Texts &texts,
              const QPoint &anchor, int minimumWidth);
    int column() const { return m_column; }
    QListView *list() const { return m_list; }
    QStringList entries() const;
    // Takes the entry at `row` as the column's filter and closes the list.
    void choose(int row);

signals:
    void filterChosen(int column, const ui::GridFilter &filter);

private:
    QListView *m_list;
    QStringListModel *m_model;
    QStringList m_values;
    int m_column = -1;
};

} // namespace ui
