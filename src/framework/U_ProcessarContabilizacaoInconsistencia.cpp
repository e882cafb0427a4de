#include "framework/U_ProcessarContabilizacaoInconsistencia.h"

#include "data/U_Rotinas.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 560 + 37);

    addToolSeparator(QStringLiteral("Separador1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    B_Imprime->setEnabled(false); // the report comes with the report engine

    Q_Inconsistencia = new db::Query(this, kDatabaseName);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(
        db::statementLines(QStringLiteral("U_ProcessarContabilizacaoInconsistencia/Q_Inconsistencia")));

    cxGrid1 = new ui::DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);
    struct Column
    {
        const char *caption;
        const char *field;
        int width;
    } columns[] = {{"Empresa", "CODIGO_EMPRESA", 76}, {"Data", "DATA", 74},           {"Chave", "CHAVE", 69},
                   {"Espécie", "ESPECIE", 126},       {"Documento", "DOCUMENTO", 146}, {"Descrição", "DESCRICAO", -1}};
    for (const Column &c : columns) {
        ui::GridColumn column;
        column.caption = QString::fromUtf8(c.caption);
        column.fieldName = QString::fromLatin1(c.field);
        column.width = c.width;
        cxGrid1->addColumn(column);
    }
    cxGrid1->setHeaderAlignment(Qt::AlignCenter);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFooterCount(0, QStringLiteral("Total:,0"));
    cxGrid1->setQuery(Q_Inconsistencia);
    // The last column takes the rest of the width.
    cxGrid1->tableView()->horizontalHeader()->setStretchLastSection(true);

    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    sPeriodoContabil = db::formatDateTime(DataHoraServidor(), QStringLiteral("dd/mm/yyyy")) + QStringLiteral(" a ") +
                       db::formatDateTime(DataHoraServidor(), QStringLiteral("dd/mm/yyyy"));
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;
