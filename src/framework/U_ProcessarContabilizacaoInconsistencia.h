#pragma once

#include "framework/C_Form5.h"
#include "platform/report/Report.h"

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

// The accounting inconsistencies that the database's online accounting check found.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    db::Query *Q_Inconsistencia = nullptr;
    ui::DataGrid *cxGrid1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The printed list of the inconsistencies.
    report::Report Relatorio;
    report::Element *pplbEmpresa = nullptr;
    report::Element *pplbPeriodo = nullptr;

protected:
    void RelatorioBeforePrint();
    // Prints the list straight on the default printer (no preview, no dialog).
    void B_ImprimeClick();

private:
    void criaRelatorio();
};
