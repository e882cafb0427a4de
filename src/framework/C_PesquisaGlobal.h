#pragma once

#include "framework/PesquisaComum.h"

#include <memory>
#include <QPointer>
#include <QVariant>
#include <QVector>

namespace Ui {
class TF_PesquisaGlobal;
}
namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

// The search dialog of the first generation. The caller prepares it before Open: it gives `Query` its
// statement (with a text parameter named WordSearch when a word search is wanted), and sets
// ResultField and WordSearch. The typed word reaches the statement only through that parameter.
class TF_PesquisaGlobal : public pesquisa::PesquisaBase
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // Shows the list modally. Returns the ResultField column of the confirmed row, or null when the user
    // cancelled or confirmed an empty list; on confirmation Results holds every column of that row. A
    // statement that the database rejects throws db::Error and the dialog does not open.
    QVariant Open();
    // One column of the confirmed row, counted from 1; null when there is no such column.
    QVariant GetResults(int Index) const;

    // Orders the grid's query by the clicked column, ascending, or descending when it already is in
    // ascending order by it; keeps the condition and the parameters. A statement the database refuses
    // is reported as "Erro no filtro!" and the former one is restored.
    void OrdenaPorColuna(ui::DataGrid *Grid, int Column);

    int ResultField = 1;
    bool WordSearch = false;
    QPointer<QWidget> TableForm; // Not owned. Kept for the callers; the dialog does not use it.
    QVector<QVariant> Results;

protected:
    void pesquisa() override;
    void DBGrid1TitleClick(int coluna) override;

    void formShow() override;
    void changeEvent(QEvent *event) override;

private:
    void reabre();

    std::unique_ptr<Ui::TF_PesquisaGlobal> m_ui;
};
