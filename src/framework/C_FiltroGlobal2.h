#pragma once

#include "platform/ui/DataWidgets.h"
#include "platform/ui/Form.h"

#include <memory>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QToolButton;

namespace db {
class Query;
class UpdateSql;
} // namespace db

namespace Ui {
class TF_FiltroGlobal2;
}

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
    ui::DBCtrlGrid *DBCtrlGrid1;
    ui::DBComboBox *DBComboBox1;
    ui::DBComboBox *DBComboBox2;
    ui::DBComboBox *DBComboBox3;
    ui::DBEdit *DBEdit1;
    ui::DBEdit *DBEdit2;
    ui::DBNavigator *DBNavigator1;

    // The operators in the list's order.
    static QStringList operadores();
    // A list of criteria that lives in the cache only: the criteria statement with cached updates through
    // an update object of comments, so rows are never written. Both are children of `owner`.
    static db::Query *criaCriterios(QObject *owner, const QString &name, db::UpdateSql *&update);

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
