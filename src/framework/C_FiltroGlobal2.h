#pragma once

#include "platform/ui/DataEditors.h"
#include "platform/ui/Form.h"

#include <memory>
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QScrollBar;
class QToolButton;

namespace db {
class Query;
class UpdateSql;
} // namespace db

namespace Ui {
class TF_FiltroGlobal2;
}

namespace framework {

// A drop-down list bound to a text field: the chosen item is the field's value. A choice has no
// half-typed state, so it is written at once; changed() follows.
class DBComboBox : public QComboBox, public ui::DataEditor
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
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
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

} // namespace framework

// The filter dialog of the browse forms: criteria over the columns of the caller's list, joined by
// AND or OR, written into the WHERE part of the caller's statement, their values always bound.
class TF_FiltroGlobal2 : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget *parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // Shows the dialog over the criteria in Q_Criterio; when confirmed, rewrites and reopens MTable.
    // OK tells whether it did.
    void Filtro(db::Query &MTable);

    bool OK = false;
    QVector<QVariant> ParametersValues; // the caller's parameter values by position while Filtro runs
    QString CampoDefault;

    // Components (owned by the form).
    db::Query *Q_Criterio;
    db::UpdateSql *Upd_Criterio;
    db::Query *QryTeste;
    QToolButton *B_OK1;
    QToolButton *B_Cancela1;
    framework::DBCtrlGrid *DBCtrlGrid1;
    framework::DBComboBox *DBComboBox1;
    framework::DBComboBox *DBComboBox2;
    framework::DBComboBox *DBComboBox3;
    ui::DBEdit *DBEdit1;
    ui::DBEdit *DBEdit2;
    framework::DBNavigator *DBNavigator1;

    // The operators in the list's order.
    static QStringList operadores();

    // Handlers.
    virtual void B_OK1Click();
    virtual void B_Cancela1Click();
    virtual void Q_CriterioAfterInsert();
    virtual void DBComboBox2Change();
    virtual void DBEdit1Click();
    virtual void DBEdit2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::TF_FiltroGlobal2> ui;
};
