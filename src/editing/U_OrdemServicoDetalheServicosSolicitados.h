#pragma once

#include "framework/C_DetailGrid5.h"

#include <memory>
#include <QPointer>

class QLabel;
class QToolButton;

namespace db {
class Params;
}
namespace ui {
class DBEdit;
class DBLabel;
class DBMemo;
class DBRadioGroup;
} // namespace ui
namespace Ui {
class TF_OrdemServicoDetalheServicosSolicitados;
}
namespace RegrasOrdemServico {
struct Conflito;
}

// The dialog of one requested service of an order: a maintenance plan of the order's equipment (with
// the current reading when the plan asks for one) or a free-text service. Its controls show the
// current row of the order editor's requested services; the editor validates and writes the row.
class TF_OrdemServicoDetalheServicosSolicitados : public TF_DetailGrid5
{
    Q_OBJECT
public:
    // `servicos` is the order editor's requested services dataset. Not owned.
    explicit TF_OrdemServicoDetalheServicosSolicitados(db::Query *servicos, QWidget *parent = nullptr);
    ~TF_OrdemServicoDetalheServicosSolicitados() override;

    // The order the services belong to (the browser's current order record). Not owned.
    QPointer<db::Query> OrdemServico;

    ui::DBLabel *txtOrdem;
    ui::DBRadioGroup *rgTipoServicoSolicitado;
    ui::DBEdit *edtPlanoManutencao;
    QToolButton *btnPlanoManutencao;
    ui::DBLabel *txtPlanoManutencao;
    QLabel *lblKmHorimetroAtual;
    ui::DBEdit *edtKmHorimetroAtual;
    QLabel *txtKmHorimetroAtual;
    ui::DBMemo *edtServicoSolicitado;

    // Handlers.
    void FormShow() override;
    void B_NovoClick() override;
    // Saves the item once its own inputs hold what the table can keep.
    void Grava() override;
    void rgTipoServicoSolicitadoPropertiesEditValueChanged();
    void btnPlanoManutencaoClick();
    void edtPlanoManutencaoExit();

    void configuraTipoServicoSolicitado();
    void exibeKmHorimetroAtual(const QString &tipo, int apontamento);

protected:
    bool FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    bool linhaEmEdicao() const;
    // A free-text service needs its text; a reading must fit its column. Warns and aborts otherwise.
    void validaItem();
    // The plan's description and APONTAMENTO when it serves the order's equipment and stands on no
    // other item of the order; null otherwise.
    std::unique_ptr<db::Params> buscaPlano(qint64 plano) const;

    std::unique_ptr<Ui::TF_OrdemServicoDetalheServicosSolicitados> m_conteudo;
    QPointer<db::Query> m_servicos; // Not owned.
    bool m_saindoDaLeitura = false; // the plan check runs as the reading field is left
};

// The condition that a maintenance plan (`plano`: a code, or a column holding one) serves the
// equipment through one of its models and stands on no other item of the order.
QString condicaoPlanoDaOrdem(const QString &plano, qint64 equipamento, qint64 ordem, qint64 item);

// What the rules found in a save refused as changed at another workstation, as the editors' refusal
// dialog takes it.
RegistroAlteradoPorOutro registroAlterado(const RegrasOrdemServico::Conflito &conflito);
