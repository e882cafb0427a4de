#include "orders/U_RegrasOrdemServico.h"
#include "printing/U_RelatorioOrdemServico.h"

#include "platform/report/Output.h"
#include "platform/report/Producer.h"

#include <QScopeGuard>

// The service order print without the screen: to a file or straight to a print queue.
namespace {

// Checks the orders, then hands the document's pages to `saida` as they are produced. Nothing goes
// out for orders that may not be printed.
template <typename Saida>
auto imprimeOrdens(const QVector<qint64> &pedidas, const QString &cancelada, Saida saida)
{
    if (pedidas.isEmpty())
        throw report::Error(QStringLiteral("Nenhuma Ordem de Serviço informada para impressão."));
    QVector<qint64> ordens;
    const QString vedadas = RegrasOrdemServico::ordensParaImprimir(pedidas, ordens);
    if (!vedadas.isEmpty()) throw report::Error(vedadas + cancelada);
    TRelatorioOrdemServico relatorio;
    const QString recusa = TRelatorioOrdemServico::mensagemNaoImpressas(relatorio.ordensNaoImpressas(ordens));
    if (!recusa.isEmpty()) throw report::Error(recusa + cancelada);
    relatorio.abreOrdens();
    const auto fecha = qScopeGuard([&] { relatorio.fechaOrdens(); });
    report::Producer producao(relatorio.ppRelatorio);
    return saida([&producao] { return producao.next(); }, relatorio.ppRelatorio.title);
}

} // namespace

int imprimeOrdensServicoPdf(const QVector<qint64> &pedidas, const QString &arquivo)
{
    return imprimeOrdens(pedidas, QStringLiteral("\nA impressão foi cancelada; nenhum arquivo foi gravado."),
                         [&](const report::PageSource &paginas, const QString &titulo) {
                             // Pages go to the file one by one as they are produced.
                             int escritas = 0;
                             report::writePdf(
                                 [&]() -> std::optional<report::Page> {
                                     std::optional<report::Page> pagina = paginas();
                                     if (pagina) ++escritas;
                                     return pagina;
                                 },
                                 arquivo, titulo);
                             return escritas;
                         });
}

report::PrintJob imprimeOrdensServicoImpressora(const QVector<qint64> &pedidas, const QString &impressora)
{
    return imprimeOrdens(pedidas,
                         QStringLiteral("\nA impressão foi cancelada; nada foi enviado à impressora."),
                         [&](const report::PageSource &paginas, const QString &titulo) {
                             return report::printToQueue(paginas, impressora, titulo);
                         });
}
