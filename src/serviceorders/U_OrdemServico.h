#pragma once

#include "framework/C_EntryGrid5.h"

#include <functional>
#include <memory>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class TNumEdit;
class TF_OrdemServicoDetalhe;
class TRelatorioOrdemServico;

namespace RegrasOrdemServico {
struct OrdemServico;
}
namespace ui {
class DateEdit;
class RowMarks;
struct CellStyle;
struct GridColumn;
} // namespace ui

namespace Ui {
class TF_OrdemServico;
}

// The service order workbench: the orders of one company by period, equipment and status, coloured
// by status, marked for printing, and the hub from which orders are created, edited, deleted,
// pre-closed, closed, reopened and printed.
class TF_OrdemServico : public TF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TF_OrdemServico(QWidget *parent = nullptr);
    ~TF_OrdemServico() override;

    // The list's columns, captions aside (they come with the language): the mark, the order's
    // fields and the hidden status.
    static QVector<ui::GridColumn> colunasDaLista();

    // Components of the screen (owned by the form).
    QComboBox *cbEmpresas;
    QCheckBox *chkPeriodo;
    ui::DateEdit *edtDataIni;
    ui::DateEdit *edtDataFim;
    TNumEdit *edtPlaca;
    QToolButton *btnVeiculo;
    QLabel *lblPlaca;
    QCheckBox *ckbNovas;
    QCheckBox *ckbAbertas;
    QCheckBox *ckbPreEncerradas;
    QCheckBox *ckbEncerradas;
    ui::DataGrid *cxGridOrdemServicoDBTV;
    QToolButton *btnMarcarTodos;
    QToolButton *btnDesmarcarTodos;
    QToolButton *btnInverterTodos;
    QWidget *Separador_Encerramento;
    QToolButton *B_PreEncerramento;
    QToolButton *B_Encerramento;
    QToolButton *B_ImprimirOS;
    QAction *Localiza1;
    db::Query *Q_Empresa;

    // True while marcarTodos or inverterSelecao run: the save validations stay out of their posts.
    bool vSelecionandoRegistros = false;
    // Read by the detail editor; this program never sets it.
    bool vAbrindoTelaConsole = false;

    // The editor of one order, created with the form and reused for every new, edit and delete.
    TF_OrdemServicoDetalhe *F_OrdemServicoDetalhe() const { return m_detalhe.get(); }

    // Marks of the rows the list shows; nothing of it reaches the database. The marks are kept by
    // order number beside the list and emptied on every refresh.
    void marcarTodos(int valor);
    void inverterSelecao();
    ui::RowMarks *marcas() const { return m_marcas; }
    // The marked orders among the rows the list shows, ascending.
    QVector<qint64> ordensMarcadas() const;

    // Whether the connected user is listed for pre-closing / closing orders of the focused order's
    // company.
    bool usuarioPodePreEncerrar();
    bool usuarioPodeEncerrar();

    // Previews the marked orders' print, in ascending order of number.
    void imprimirOrdensMarcadas();

    // Handlers.
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_LocalizaClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void MainTableAfterOpen() override;
    virtual void B_NovoClick();
    virtual void B_PreEncerramentoClick();
    virtual void B_EncerramentoClick();
    virtual void B_ImprimirOSClick();
    void cbEmpresasChange(int index);
    void chkPeriodoClick();
    void edtPlacaExit();
    void btnVeiculoClick();
    void MainTableAfterInsert();
    void MainTableBeforePost();
    void MainTableBeforeDelete();
    void MainTableAfterScroll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    // The status colour of the painted cell; the focused row keeps the selection colours.
    void pintaCelula(int queryRow, ui::CellStyle &style) const;
    // The closing buttons' captions, hints and states for the focused order, with the answer of its
    // service test as last asked.
    void mostraModosDosBotoes();
    // Whether the focused order is stored with a requested or performed service (one statement).
    bool servicoInformado() const;
    // Another workstation that has the order open in its editor is named first; "Cancelar" stops
    // the operation there, with nothing written.
    void confirmaOrdemLivre(qint64 numero);
    // Runs one closing operation on the focused order as it was read: its refusal is shown; after
    // it, whatever its end, the list is read again and the focus is back on that order.
    void executaOperacao(const std::function<QString(const RegrasOrdemServico::OrdemServico &)> &operacao);
    // Refreshes the list and focuses the order again, where the list still shows it.
    void atualizaFocando(qint64 numero);
    // The keys go on working in the list after a refresh or an operation.
    void focaLista();
    void depoisDoComando();
    bool temOrdemFocada() const;
    RegrasOrdemServico::OrdemServico ordemFocada() const;
    void focaUltimaLinhaMostrada();
    double empresaEscolhida() const;
    void carregaEmpresas();

    std::unique_ptr<Ui::TF_OrdemServico> m_conteudo;
    std::unique_ptr<TF_OrdemServicoDetalhe> m_detalhe;
    ui::RowMarks *m_marcas;    // owned by the form
    bool m_semServico = false; // the focused order's service test, asked when the focus moved
    // The company whose orders the list holds; the drop-down goes back to it when a refresh fails.
    QVariant m_empresaDaLista;
    // The order print, made at the first print and kept with the form (its logo is read once).
    std::unique_ptr<TRelatorioOrdemServico> m_relatorio;
};

// The most recently created workbench.
extern QPointer<TF_OrdemServico> F_OrdemServico;
