#pragma once

#include "framework/C_DetailGrid5.h"

#include <memory>
#include <QString>
#include <QVariant>

class QTabWidget;
class QToolButton;
class TF_OrdemServicoDetalheServicosSolicitados;

namespace db {
class UpdateSql;
}
namespace ui {
class DBDateTimeEdit;
class DBEdit;
class DBLabel;
class DBRadioGroup;
class DataEditor;
class DataGrid;
} // namespace ui
namespace Ui {
class TF_OrdemServicoDetalhe;
}
namespace RegrasOrdemServico {
class OrdemEmAlteracao;
}

// The editor of one service order, opened by the browser on its own list for a new order, an edit
// or a delete. It works on the browser's current order record (MainTable, the browser's list): the
// header is saved by the template, the requested services are written row by row as they are posted.
class TF_OrdemServicoDetalhe : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_OrdemServicoDetalhe(QWidget *parent = nullptr);
    ~TF_OrdemServicoDetalhe() override;

    // The last gate passage of the equipment: for internal service an entry still open (the
    // equipment is in the yard), for external service any passage. Copies the passage, driver, plate
    // and meter data into the order record. True when no lookup was needed or a passage was found.
    bool buscarUltimaEntradaPortaria(const QVariant &codigoEquipamento, const QString &tipoServico);
    // The same lookup, made whatever the editor's own choices were: the save validation asks it for
    // the order being saved when that order's equipment or service type changed.
    bool consultaPortaria(const QVariant &codigoEquipamento, const QString &tipoServico);
    // Shows the meter field only when the equipment's meter kind is known.
    void ultimoodometrohorimetro();
    // Editable or read-only header, service buttons and move buttons.
    void habilitaDesabilitaCampos(bool habilita);

    // Opens the stored order the query is on, as AlteraRegistro does. Another workstation that has it
    // open is named first; "Cancelar" goes back to the list without opening it. While the editor
    // has it open, the others are told the same.
    void AlteraOrdem(db::Query &query);
    // A new order: the one open before is let go.
    void Novo() override;

    // Saves as the template does; a new order whose number another workstation stored meanwhile is
    // stored under the next free number, and the user is told which.
    void Grava() override;

    // The dialog of one requested service, created with the editor and reused.
    TF_OrdemServicoDetalheServicosSolicitados *F_OrdemServicoDetalheServicosSolicitados() const
    {
        return m_servicos.get();
    }

    // Editor state of the equipment and service-type choices.
    double old_equipamento = 0;
    double new_equipamento = 0;
    QString old_tipo_servico;
    QString new_tipo_servico;
    bool alteraTipoServico = false;
    // A console that opens the editor fixes the equipment; the browser says so at each opening.
    bool vAbrindoTelaConsole = false;

    // Components of the layout (owned by the form).
    ui::DBLabel *txtEmpresa;
    ui::DBLabel *txtNumeroOrdemServico;
    ui::DBRadioGroup *rgTipoServico;
    ui::DBDateTimeEdit *edtDataAbertura;
    ui::DBEdit *edtSolicitante;
    QToolButton *btnSolicitante;
    ui::DBLabel *txtSolicitante;
    ui::DBEdit *edtEquipamento;
    QToolButton *btnEquipamento;
    ui::DBLabel *txtEquipamento;
    ui::DBLabel *txtMotorista;
    ui::DBLabel *txtDescricaoMedidor;
    ui::DBEdit *edtUltimoOdometroHorimetro;
    ui::DBEdit *edtTipoManutencao;
    QToolButton *btnTipoManutencao;
    ui::DBLabel *txtTipoManutencao;
    ui::DBEdit *edtResponsavelManutencao;
    QToolButton *btnResponsavelManutencao;
    ui::DBLabel *txtResponsavelManutencao;
    QTabWidget *pgItensOrdemServico;
    ui::DataGrid *cxGridServicosSolicitadosDBTV;
    ui::DataGrid *cxGridBoletimServicoDBTV;
    ui::DataGrid *cxGridMateriaisUtilizadosDBTV;
    QToolButton *B_AdicionaServico;
    QToolButton *B_AlteraServico;
    QToolButton *B_ExcluiServico;
    QToolButton *btnAdiantarOrdem;
    QToolButton *btnRetardarOrdem;
    db::Query *Q_ServicosSolicitados;
    db::UpdateSql *UPD_ServicosSolicitados;
    db::Query *Q_BoletimServico;
    db::Query *Q_MateriaisUtilizados;

    // Handlers.
    void FormShow() override;
    void B_NovoClick() override;
    void btnSolicitanteClick();
    void btnEquipamentoClick();
    void btnTipoManutencaoClick();
    void btnResponsavelManutencaoClick();
    void edtSolicitanteExit();
    void edtEquipamentoEnter();
    void edtEquipamentoExit();
    void edtTipoManutencaoExit();
    void edtResponsavelManutencaoExit();
    void edtUltimoOdometroHorimetroExit();
    void rgTipoServicoEnter();
    void rgTipoServicoExit();
    void Q_ServicosSolicitadosAfterOpen();
    void Q_ServicosSolicitadosAfterInsert();
    void Q_ServicosSolicitadosBeforePost();
    void Q_ServicosSolicitadosAfterPost();
    void B_AdicionaServicoClick();
    void B_AlteraServicoClick();
    void B_ExcluiServicoClick();
    void btnAdiantarOrdemClick();
    void btnRetardarOrdemClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The header controls show and write the fields of the current MainTable.
    void vinculaCampos();
    void retranslate();
    void reabreItens();
    // A code field's exit check: the name found or a warning; the code stays either way.
    void verificaCodigo(ui::DBEdit *edit, const QString &tabela, const QString &valor, const QString &chave,
                        const QString &campoNome, const QString &aviso);
    void pesquisa(ui::DBEdit *edit, QToolButton *botao, const char *statement,
                  void (TF_OrdemServicoDetalhe::*saida)());
    // Saves the order before one of its services changes and puts it back in edit state.
    void gravaOrdemAntesDoServico();
    void renumeraItens();
    // Swaps the selected item with its neighbour; tipo 0 up, 1 down.
    void moveItem(int tipo);
    bool servicosHabilitados(QToolButton *botao) const;
    QVariant numeroOrdem() const;

    std::unique_ptr<Ui::TF_OrdemServicoDetalhe> m_conteudo;
    std::unique_ptr<RegrasOrdemServico::OrdemEmAlteracao> m_ordemAberta;
    QMetaObject::Connection m_entradaNoControle; // the focus entering a control
    std::unique_ptr<TF_OrdemServicoDetalheServicosSolicitados> m_servicos;
    QPointer<db::Query> m_vinculada; // the query the header controls show. Not owned.
};

// A date of the order counts as set when it is greater than zero; null reads as zero.
bool dataInformada(const db::Query &query, const QString &campo);
