// The browser's marks, which choose the orders to print, and the print of the marked orders.

#include "serviceorders/U_OrdemServico.h"

#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RowMarks.h"
#include "printing/U_Preview.h"
#include "printing/U_RelatorioOrdemServico.h"

#include <algorithm>
#include <QScopeGuard>

namespace {

const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");

} // namespace

// ---------------------------------------------------------------- marks

void TF_OrdemServico::marcarTodos(int valor)
{
    vSelecionandoRegistros = true;
    const auto fim = qScopeGuard([this] { vSelecionandoRegistros = false; });
    cxGridOrdemServicoDBTV->markShownRows(0,
                                          valor ? ui::RowMarks::Action::Mark : ui::RowMarks::Action::Unmark);
    focaUltimaLinhaMostrada();
}

void TF_OrdemServico::inverterSelecao()
{
    vSelecionandoRegistros = true;
    const auto fim = qScopeGuard([this] { vSelecionandoRegistros = false; });
    cxGridOrdemServicoDBTV->markShownRows(0, ui::RowMarks::Action::Invert);
    focaUltimaLinhaMostrada();
}

// Marking goes over the shown rows in display order and leaves the focus on the last of them.
void TF_OrdemServico::focaUltimaLinhaMostrada()
{
    const int mostradas = cxGridOrdemServicoDBTV->shownRowCount();
    if (mostradas > 0) MainTable->setCurrentRow(cxGridOrdemServicoDBTV->queryRowForShownRow(mostradas - 1));
}

QVector<qint64> TF_OrdemServico::ordensMarcadas() const
{
    QVector<qint64> ordens;
    if (!MainTable->isActive() || m_marcas->isEmpty()) return ordens;
    const int numero = MainTable->fieldByName(kSequencial).index();
    for (int linha : cxGridOrdemServicoDBTV->shownQueryRows()) {
        const qint64 ordem = MainTable->value(linha, numero).toLongLong();
        if (m_marcas->contains(ordem)) ordens << ordem;
    }
    std::sort(ordens.begin(), ordens.end());
    return ordens;
}

// ---------------------------------------------------------------- printing

void TF_OrdemServico::B_ImprimirOSClick()
{
    imprimirOrdensMarcadas();
}

void TF_OrdemServico::imprimirOrdensMarcadas()
{
    // What the list still holds in its cache is written first: the print reads the database.
    if (MainTable->state() != db::Query::State::Browse) MainTable->post();
    if (MainTable->isActive()) {
        MainTable->applyUpdates();
        MainTable->commitUpdates();
    }
    QVector<qint64> ordens;
    const QString recusa = RegrasOrdemServico::ordensParaImprimir(ordensMarcadas(), ordens);
    if (!recusa.isEmpty()) {
        ui::error(recusa);
        ui::abortSilently();
    }
    if (!m_relatorio) m_relatorio = std::make_unique<TRelatorioOrdemServico>();
    m_relatorio->abreOrdens();
    const auto fecha = qScopeGuard([this] { m_relatorio->fechaOrdens(); });
    if (ordens.isEmpty()) {
        ui::warning(
            QStringLiteral("ATENÇÃO! Não Existem dados para impressão. Verifique se foram selecionados as "
                           "Ordens de Serviço."));
        return;
    }
    // An order that the report cannot print is named, with its reason, instead of missing silently.
    const QString foraDoRelatorio =
        TRelatorioOrdemServico::mensagemNaoImpressas(m_relatorio->ordensNaoImpressas(ordens));
    if (!foraDoRelatorio.isEmpty()) ui::warning(foraDoRelatorio);

    const auto visualizacao = std::make_unique<TF_Preview>(this);
    visualizacao->setWindowFlag(Qt::Window);
    visualizacao->Execute(m_relatorio->ppRelatorio);
}
