#pragma once

#include "checklists/CheckListPneus.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

namespace db {
class Query;
}

// The printed service order: one work document per order under IN-clause key 1, each from a new
// page with its own page numbering; header data, last interventions, requested services, the entry
// form for the mechanics, the closing block and, from a new page on, the check-lists that the
// order's maintenance plans call for. The browser previews it; the host can write it to a file.
class TRelatorioOrdemServico : public QObject
{
    Q_OBJECT
public:
    explicit TRelatorioOrdemServico(QObject *parent = nullptr);
    ~TRelatorioOrdemServico() override;

    // A marked order that the report leaves out, and why.
    struct OrdemNaoImpressa
    {
        qint64 numero = 0;
        QString motivo;
    };

    // Closes and reopens Q_Relatorio on the orders under key 1.
    void abreOrdens();
    void fechaOrdens();
    // The orders under key 1 that Q_Relatorio leaves out: missing orders, or orders whose company,
    // requester, equipment, maintenance type or responsible employee is not found.
    QVector<OrdemNaoImpressa> ordensNaoImpressas(const QVector<qint64> &marcadas);
    // "As Ordens de Serviço ... não serão impressas: ..." for the user; empty when none.
    static QString mensagemNaoImpressas(const QVector<OrdemNaoImpressa> &ordens);

    report::Report ppRelatorio;

    db::Query *Q_Relatorio;
    db::Query *Q_UltimasOrdensServico;
    db::Query *Q_Servicos;
    db::Query *Q_CheckListItens;

    // Sections that the per-order rules show or hide.
    report::Region *ppUltimasIntervencoes;
    report::Region *ppServicos;
    report::Region *ppCheckListItens;
    report::Region *ppPosicaoPneus;
    report::Region *ppSulcoPneus;
    report::Region *ppCalibragemPneus;
    report::Element *ppImgLogo;
    report::Element *pplblNomeUsuario;
    int logoTag = 0; // the logo is read once, at the first print

    // Report events.
    void ppRelatorioBeforePrint();
    QString ppHeaderBand1BeforePrint() const; // the page title
    void ppGroupHeaderBand1BeforePrint();
    void ppGroupFooterBand1BeforePrint();
    void ppGroupHeaderBand4BeforePrint();
    void ppGroupHeaderBand5BeforePrint();
    void ppGroupHeaderBand6BeforePrint();

private:
    // One tyre check-list: the units of the order's equipment, one page each.
    struct PaginaPneus
    {
        eixos::Pagina pagina = eixos::Pagina::Posicoes;
        report::Region *regiao = nullptr;
        report::Band *vista = nullptr;
        report::Element *silhueta = nullptr;
        QVector<checklist::Unidade> unidades;
        int atual = -1;
    };

    void criaCabecalhoPagina();
    void criaRodapePagina();
    void criaCabecalhoOrdem(report::Sections &to);
    void criaUltimasIntervencoes(report::Sections &to);
    void criaServicos(report::Sections &to);
    void criaLancamentoServicos(report::Sections &to);
    void criaEncerramento(report::Sections &to);
    void criaCheckListItens(report::Sections &to);
    PaginaPneus &criaPaginaPneus(report::Sections &to, eixos::Pagina pagina);
    // Lays the unit's axle view out with its tyres and its silhouette.
    void montaCheckList(PaginaPneus &pagina);
    void montaCheckListPosicaoPneus() { montaCheckList(m_posicao); }
    void montaCheckListSulcoPneus() { montaCheckList(m_sulco); }
    void montaCheckListCalibragemPneus() { montaCheckList(m_calibragem); }

    QString campo(db::Query *query, const char *nome) const;
    // The tyres of a unit, read once per order for the pages that show it.
    const QVector<checklist::PneuMontado> &pneusDaUnidade(qint64 codigoEquipamento);

    PaginaPneus m_posicao;
    PaginaPneus m_sulco;
    PaginaPneus m_calibragem;
    QHash<qint64, QVector<checklist::PneuMontado>> m_pneus; // of the order's units, by unit
    QDateTime m_emissao;
};

// Writes the document of the given orders, in ascending order of number, to a PDF file: the same
// document the preview shows. Refuses, before writing anything, an order that does not exist,
// cannot be printed or belongs to a company the user may not see (report::Error with the message
// for the user). Returns the pages written.
int imprimeOrdensServicoPdf(const QVector<qint64> &pedidas, const QString &arquivo);
// The same document sent to the queue `impressora` of the print server (empty: the default queue),
// with the same refusals before anything is sent, and those of the queue (report::printToQueue).
report::PrintJob imprimeOrdensServicoImpressora(const QVector<qint64> &pedidas, const QString &impressora);
