#include "editing/U_OrdemServicoDetalhe.h"

#include "data/U_Rotinas.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace {

const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
const QString kTabelaOrdem = QStringLiteral("KELVO_FRO.ORDEM_SERVICO");

bool emEdicao(const db::Query &query)
{
    return query.state() == db::Query::State::Edit || query.state() == db::Query::State::Insert;
}

// Locked inputs take the button-face colour, editable ones the window colour.
void travaCampo(QWidget *campo, bool travado)
{
    if (!campo) return;
    campo->setEnabled(!travado);
    if (auto *edit = qobject_cast<QLineEdit *>(campo)) edit->setReadOnly(travado);
    QPalette cores = campo->palette();
    cores.setColor(QPalette::Base, travado ? cores.color(QPalette::Button) : QApplication::palette().color(QPalette::Base));
    campo->setPalette(cores);
}

} // namespace

TF_OrdemServicoDetalhe::TF_OrdemServicoDetalhe(QWidget *parent) : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_OrdemServicoDetalhe"));
    setWindowTitle(tr("Ordem Serviço"));
}

TF_OrdemServicoDetalhe::~TF_OrdemServicoDetalhe() = default;

bool TF_OrdemServicoDetalhe::buscarUltimaEntradaPortaria(const QVariant &codigoEquipamento,
                                                         const QString &tipoServico)
{
    bool resposta = true;
    if (MainTable) {
        db::Query &ordem = *MainTable;
        const bool procura = ordem.state() == db::Query::State::Insert ||
                             (ordem.state() == db::Query::State::Edit &&
                              (old_equipamento != new_equipamento || old_tipo_servico != new_tipo_servico));
        if (procura) {
            const bool interno = tipoServico == QLatin1String("I");
            db::Query passagem(nullptr, kDatabaseName);
            passagem.setSql(db::statement(QStringLiteral("U_OrdemServicoDetalhe/UltimaEntradaPortaria")));
            passagem.param(QStringLiteral("codigo_equipamento")).setValue(codigoEquipamento);
            passagem.param(QStringLiteral("tipo_servico")).setAsString(tipoServico);
            passagem.open();
            if (!passagem.isEmpty()) {
                if (emEdicao(ordem)) {
                    const auto campo = [&passagem](const char *nome) {
                        return passagem.fieldByName(QLatin1String(nome)).value();
                    };
                    ordem.fieldByName(QStringLiteral("ID_PORTARIA")).setValue(campo("ID_PORTARIA"));
                    ordem.fieldByName(QStringLiteral("CODIGO_MOTORISTA")).setValue(campo("CODIGO_FUNCIONARIO"));
                    ordem.fieldByName(QStringLiteral("NOME_MOTORISTA")).setValue(campo("NOME"));
                    ordem.fieldByName(QStringLiteral("NUMERO_PLACA")).setValue(campo("NUMERO_PLACA"));
                    ordem.fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO"))
                        .setAsString(interno ? QStringLiteral("Interno") : QStringLiteral("Externo"));
                    ordem.fieldByName(QStringLiteral("DESCRICAO_MOTORISTA"))
                        .setAsString(passagem.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).asString() +
                                     QStringLiteral(" - ") + passagem.fieldByName(QStringLiteral("NOME")).asString());
                    if (interno) {
                        // The reading of an internal service is the equipment's own: it is not typed.
                        ordem.fieldByName(QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO")).setValue(campo("LEITURA_KM"));
                        travaCampo(edtUltimoOdometroHorimetro, true);
                    } else {
                        travaCampo(edtUltimoOdometroHorimetro, false);
                    }
                    ordem.fieldByName(QStringLiteral("DESCRICAO_MEDIDOR")).setValue(campo("DESCRICAO_MEDIDOR"));
                }
            } else {
                resposta = false;
                if (codigoEquipamento.toDouble() > 0) {
                    ui::warning(interno ? QStringLiteral("Equipamento não se encontra no pátio!")
                                        : QStringLiteral("Não foi encontrado passagem na portaria deste "
                                                         "equipamento, por favor verifique!"));
                    if (emEdicao(ordem)) ordem.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).clear();
                    if (edtEquipamento && edtEquipamento->isEnabled()) edtEquipamento->setFocus();
                    alteraTipoServico = true;
                }
            }
        }
    }
    ultimoodometrohorimetro();
    return resposta;
}

void TF_OrdemServicoDetalhe::ultimoodometrohorimetro()
{
    if (!edtUltimoOdometroHorimetro || !MainTable || !MainTable->isActive()) return;
    const db::Field *medidor = MainTable->findField(QStringLiteral("DESCRICAO_MEDIDOR"));
    edtUltimoOdometroHorimetro->setVisible(medidor && !medidor->isNull());
}

void TF_OrdemServicoDetalhe::Grava()
{
    if (!MainTable) return;
    const bool novo = MainTable->state() == db::Query::State::Insert;
    const QVariant numeroDigitado = novo ? MainTable->fieldByName(kSequencial).value() : QVariant();
    // Two workstations draw the same number when both create an order before either saves. The later
    // save then takes the next free number instead of failing; a few rounds cover a busy moment.
    constexpr int kTentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        try {
            TF_DetailGrid5::Grava();
            break;
        } catch (const db::Error &e) {
            if (!novo || e.kind() != db::Error::Kind::Constraint || tentativa == kTentativas) throw;
            const QVariant numero = MainTable->fieldByName(kSequencial).value();
            if (BuscaValor(kTabelaOrdem, kSequencial, kSequencial, QString(), numero).isNull()) throw;
            // The template left the record in edit state with everything the user typed.
            if (!emEdicao(*MainTable)) MainTable->edit();
            MainTable->fieldByName(kSequencial).setValue(ProximoCodigo(kSequencial, kTabelaOrdem));
        }
    }
    const QVariant numeroGravado = MainTable->fieldByName(kSequencial).value();
    if (novo && numeroGravado.toLongLong() != numeroDigitado.toLongLong())
        ui::information(QStringLiteral("O número %1 já foi utilizado por outra Ordem de Serviço. "
                                       "A Ordem de Serviço foi gravada com o número %2.")
                            .arg(numeroDigitado.toLongLong())
                            .arg(numeroGravado.toLongLong()));
}
