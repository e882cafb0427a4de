#pragma once

// Data-aware widgets beyond the single-field editors: a drop-down bound to a text field, a grid of
// one panel per record, and insert/delete buttons for a dataset.

#include "platform/ui/DataEditors.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>

class QScrollBar;
class QToolButton;

namespace db {
class Query;
}

namespace ui {

// A drop-down list bound to a text field: the chosen item is the field's value. A choice has no
// half-typed state, so it is written at once; changed() follows.
class DBComboBox : public FocusFollowingEditor<QComboBox>
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    // Replaces the items (kept in order, or sorted) and shows the field again.
    void setItemList(const QStringList &items);
    bool isSorted() const { return m_sorted; }
    void setSorted(bool sorted) { m_sorted = sorted; }

signals:
    void changed();

protected:
    void showValue(const db::Field *field) override;
    void writeValue(db::Field &field) override;
    void applyReadOnly(bool readOnly) override { setEnabled(!readOnly); }

private:
    void chosen();

    bool m_sorted = false;
};

// One panel per record, a fixed number of them visible. The panel of the current record holds the
// live controls (children placed on it by their geometry); the others are drawn with their record's
// values. Clicking a drawn panel makes its record current.
class DBCtrlGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DBCtrlGrid(QWidget *parent = nullptr);

    void setDataSource(db::Query *query); // Not owned.
    db::Query *dataSource() const { return m_query; }
    int rowCount() const { return m_rowCount; }
    void setRowCount(int rows);
    int panelHeight() const { return m_panelHeight; }
    void setPanelHeight(int height);
    // The live panel. adoptControls() moves the grid's own child controls onto it, as a layout
    // file places them on the grid.
    QWidget *panel() const { return m_panel; }
    void adoptControls();
    int topRow() const { return m_top; }
    // Where the panel of a record is drawn, in grid coordinates; empty when it is scrolled away.
    QRect panelRect(int row) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveTo(int row);
    void refresh();
    void paintRecord(QPainter &painter, int row, const QRect &rect);

    QPointer<db::Query> m_query;
    QWidget *m_panel;
    QScrollBar *m_scroll;
    int m_rowCount = 8;
    int m_panelHeight = 27;
    int m_top = 0;
    bool m_refreshing = false;
};

// Insert and delete buttons for a dataset (nbInsert, nbDelete); delete asks nothing.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DBNavigator(QWidget *parent = nullptr);

    void setDataSource(db::Query *query); // Not owned.
    QToolButton *insertButton() const { return m_insert; }
    QToolButton *deleteButton() const { return m_delete; }

private:
    void updateButtons();
    void act(bool inserting);

    QPointer<db::Query> m_query;
    QToolButton *m_insert;
    QToolButton *m_delete;
};

} // namespace ui
