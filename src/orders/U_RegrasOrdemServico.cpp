#include "orders/U_RegrasOrdemServico.h"

#include "platform/db/ColumnLimits.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "routines/U_Rotinas.h"

#include <algorithm>
#include <limits>
#include <QStringList>

namespace RegrasOrdemServico {

namespace {

const QString kUnidade = QStringLiteral("U_RegrasOrdemServico");
const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");

QString sql(const char *nome)
{
    return db::statement(kUnidade + QLatin1Char('/') + QLatin1String(nome));
}

db::ResultSet executa(const char *nome, const QHash<QString, QVariant> &valores)
{
    return db::Database::byName(kDatabaseName).execute(sql(nome), [&valores](const QString &parametro) {
        return valores.value(parametro.toUpper());
    });
}

bool achou(const char *nome, const QHash<QString, QVariant> &valores)
{
    return !executa(nome, valores).rows.isEmpty();
}

QVariant numero(std::optional<qint64> valor)
{
    return valor ? QVariant(*valor) : QVariant();
}

QVariant dataOuNula(const QDateTime &data)
{
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDateTime));
}

std::optional<qint64> inteiro(const db::Query &q, const char *campo)
{
    const db::Field *f = q.findField(QLatin1String(campo));
    if (!f || f->isNull()) return std::nullopt;
    return f->asInteger();
}

QDateTime data(const db::Query &q, const char *campo)
{
    const db::Field *f = q.findField(QLatin1String(campo));
    return f && !f->isNull() ? f->asDateTime() : QDateTime();
}

QString texto(const db::Query &q, const char *campo)
{
    const db::Field *f = q.findField(QLatin1String(campo));
    return f && !f->isNull() ? f->asString() : QString();
}

bool usuarioListado(const char *lista, qint64 empresa)
{
    return achou(lista, {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
}

// The closing columns of the order as stored now, locked until the write's transaction ends; the
// write goes on only while its dates are those the operation decided on.
void confirmaDatasLidas(const OrdemServico &lida)
{
    const db::ResultSet agora = executa("DatasArmazenadas", {{kSequencial, lida.numero}});
    const auto comoData = [](const QVariant &v) { return v.isNull() ? QDateTime() : v.toDateTime(); };
    if (agora.rows.size() != 1 ||
        !(DatasOrdem{comoData(agora.rows[0].value(0)), comoData(agora.rows[0].value(1)),
                     comoData(agora.rows[0].value(2))} == lida.datas))
        throw db::StaleRow(
            QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido. "
                           "Atualize a lista e refaça a alteração."));
}

// One write of an operation: checked against what was read and made as one unit.
void grava(const OrdemServico &lida, const char *instrucao, const QHash<QString, QVariant> &colunas)
{
    db::Database &banco = db::Database::byName(kDatabaseName);
    try {
        banco.atomically([&] {
            confirmaDatasLidas(lida);
            QHash<QString, QVariant> valores = colunas;
            valores.insert(kSequencial, lida.numero);
            executa(instrucao, valores);
        });
    } catch (const db::LockTimeout &e) {
        // Nothing is typed for an operation on the list: its message speaks of no typing kept.
        throw db::LockTimeout(MensagemOrdemEmUso(e.holders(), false), e.statement(), e.holders());
    }
}

} // namespace

SituacaoOrdemServico situacao(const DatasOrdem &datas, bool temItemBoletim)
{
    if (datas.encerrada()) return SituacaoOrdemServico::Encerrada;
    if (datas.preEncerrada()) return SituacaoOrdemServico::PreEncerrada;
    return temItemBoletim ? SituacaoOrdemServico::Aberta : SituacaoOrdemServico::Nova;
}

OrdemServico OrdemServico::daLinha(const db::Query &q)
{
    OrdemServico o;
    o.numero = inteiro(q, "SEQUENCIAL_ORDEM_SERVICO").value_or(0);
    o.empresa = inteiro(q, "CODIGO_EMPRESA").value_or(0);
    o.datas = {data(q, "DATA_ABERTURA"), data(q, "DATA_PRE_ENCERRAMENTO"), data(q, "DATA_ENCERRAMENTO")};
    o.tipoServico = texto(q, "TIPO_SERVICO");
    o.equipamento = inteiro(q, "CODIGO_EQUIPAMENTO");
    o.solicitante = inteiro(q, "CODIGO_SOLICITANTE");
    o.tipoManutencao = inteiro(q, "CODIGO_TIPO_MANUTENCAO");
    o.responsavel = inteiro(q, "CODIGO_FUNCIONARIO");
    if (const db::Field *f = q.findField(QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO")); f && !f->isNull())
        o.leitura = f->asFloat();
    o.descricaoMedidor = texto(q, "DESCRICAO_MEDIDOR");
    o.idBem = inteiro(q, "ID_BEM");
    return o;
}

// ---------------------------------------------------------------- permissions

bool usuarioPodePreEncerrar(qint64 empresa)
{
    return usuarioListado("PermissaoPreEncerramento", empresa);
}

bool usuarioPodeEncerrar(qint64 empresa)
{
    return usuarioListado("PermissaoEncerramento", empresa);
}

QString mensagemSemPermissao(const QString &operacao)
{
    return QStringLiteral("ATENÇÃO! O usuário \"") + UsuarioBanco() +
           QStringLiteral("\" não possui permissão para ") + operacao +
           QStringLiteral(". Por favor verifique.");
}

// ---------------------------------------------------------------- save validations

QString validaGravacao(OrdemServico &ordem, const Alteracao &alteracao, const BuscaPortaria &portaria)
{
    const auto funcionarioAtivo = [](std::optional<qint64> codigo) {
        return !BuscaValor(QStringLiteral("KELVO_RH.V_FUNCIONARIO_ATIVO"), QStringLiteral("NOME"),
                           QStringLiteral("CODIGO_FUNCIONARIO"), QString(), numero(codigo))
                    .isNull();
    };

    if (!ordem.equipamento)
        return QStringLiteral("ATENÇÃO! É necessário informar o Equipamento. Por favor verifique.");
    if ((alteracao.nova || alteracao.equipamentoAlterado) &&
        BuscaValor(QStringLiteral("KELVO_FRO.EQUIPAMENTO"), QStringLiteral("CODIGO_EQUIPAMENTO"),
                   QStringLiteral("CODIGO_EQUIPAMENTO"),
                   QStringLiteral("CONDICAO_EQUIPAMENTO = 'P' AND DATA_BAIXA IS NULL"),
                   numero(ordem.equipamento))
            .isNull())
        return QStringLiteral("ATENÇÃO! Código Equipamento inválido. Por favor verifique.");

    if (!ordem.solicitante)
        return QStringLiteral("ATENÇÃO! É necessário informar o Solicitante. Por favor verifique.");
    if (!funcionarioAtivo(ordem.solicitante))
        return QStringLiteral("ATENÇÃO! Código Solicitante inválido. Por favor verifique.");

    if (!ordem.tipoManutencao)
        return QStringLiteral("ATENÇÃO! É necessário informar o Tipo Manutenção. Por favor verifique.");
    if (BuscaValor(QStringLiteral("KELVO_FRO.TIPO_MANUTENCAO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("CODIGO_TIPO_MANUTENCAO"), QString(), numero(ordem.tipoManutencao))
            .isNull())
        return QStringLiteral("ATENÇÃO! Código Tipo Manutenção inválido. Por favor verifique.");

    if (!ordem.responsavel)
        return QStringLiteral(
            "ATENÇÃO! É necessário informar o Responsável Manutenção. Por favor verifique.");
    if (!funcionarioAtivo(ordem.responsavel))
        return QStringLiteral("ATENÇÃO! Código Responsável Manutenção inválido. Por favor verifique.");

    if (!ordem.datas.aberturaInformada())
        return QStringLiteral("ATENÇÃO! É necessário informar a Data da Abertura. Por favor verifique.");

    // Only what this edit changed is checked against the gate register again.
    if (alteracao.buscaPortaria() && portaria && !portaria(ordem))
        return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Não existe movimento Entrada/Saída de Portaria para o "
                              "Veículo. Por favor verifique.");

    // Equipment without a meter has no reading to give: its field is not even shown.
    if (!ordem.leitura && !ordem.descricaoMedidor.isEmpty())
        return QStringLiteral("ATENÇÃO! É necessário informar o ") + ordem.descricaoMedidor +
               QStringLiteral(". Por favor verifique.");
    return {};
}

// ---------------------------------------------------------------- the four closing operations

ModoPreEncerramento modoPreEncerramento(const DatasOrdem &datas)
{
    return datas.preEncerrada() ? ModoPreEncerramento::Desfazer : ModoPreEncerramento::PreEncerrar;
}

ModoEncerramento modoEncerramento(const DatasOrdem &datas)
{
    return datas.encerrada() ? ModoEncerramento::Reabrir : ModoEncerramento::Encerrar;
}

EstadoBotoes estadoBotoes(const DatasOrdem &datas)
{
    const bool a = datas.aberturaInformada();
    const bool p = datas.preEncerrada();
    const bool e = datas.encerrada();
    return {(a && !p && !e) || (a && p && !e), a && p};
}

QString preEncerrar(const OrdemServico &lida)
{
    const DatasOrdem &d = lida.datas;
    if (!d.aberturaInformada() || d.preEncerrada() || d.encerrada())
        return QStringLiteral("Operação não permitida! A Ordem de Serviço deverá estar com a Situação "
                              "\"Aberta\" para ser  Pré Encerrada. Por favor verifique.");
    if (DataHoraServidor() < d.abertura)
        return QStringLiteral("Operação não permitida! A Data de Abertura deverá ser menor ou igual que a "
                              "Data Atual. Por favor verifique.");
    OrdemServico o = lida;
    if (QString recusa = validaGravacao(o, {}, {}); !recusa.isEmpty()) return recusa;
    // The moment is the server's, read for this write.
    grava(lida, "GravaPreEncerramento", {{QStringLiteral("DATA_PRE_ENCERRAMENTO"), DataHoraServidor()}});
    return {};
}

QString desfazerPreEncerramento(const OrdemServico &lida)
{
    if (lida.datas.encerrada())
        return QStringLiteral(
            "Operação não permitida! A Ordem de Serviço já está encerrada. Por favor verifique.");
    OrdemServico o = lida;
    if (QString recusa = validaGravacao(o, {}, {}); !recusa.isEmpty()) return recusa;
    grava(lida, "GravaPreEncerramento", {{QStringLiteral("DATA_PRE_ENCERRAMENTO"), dataOuNula({})}});
    return {};
}

QString validaDataEncerramento(const OrdemServico &lida, const QDateTime &data)
{
    const QDateTime &pre = lida.datas.preEncerramento;
    if (!data.isValid())
        return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar a Data de Encerramento. "
                              "Por favor verifique.");
    if (pre.isValid() && data > pre.addSecs(24 * 60 * 60))
        return QStringLiteral("Operação não permitida! Data de encerramento futura ! Por favor verifique.");
    if (pre.isValid() && data < pre)
        return QStringLiteral(
            "Operação não permitida! A Data de Encerramento deverá ser maior ou igual a Data "
            "de Pré-Encerramento. Por favor verifique.");
    return {};
}

QString encerrar(const OrdemServico &lida, const QDateTime &data, const QString &observacao)
{
    // Only a pre-closed order is closed: the closing date is bound to the pre-closing one.
    if (!lida.datas.preEncerrada() || lida.datas.encerrada())
        return QStringLiteral(
            "Operação não permitida! A Ordem de Serviço deverá estar Pré-Encerrada para ser "
            "Encerrada. Por favor verifique.");
    if (QString recusa = validaDataEncerramento(lida, data); !recusa.isEmpty()) return recusa;
    if (QString recusa = recusaObservacao(QStringLiteral("Observações"), observacao); !recusa.isEmpty())
        return recusa;
    OrdemServico o = lida;
    if (QString recusa = validaGravacao(o, {}, {}); !recusa.isEmpty()) return recusa;
    // No remarks typed is an empty text, which the database keeps as null.
    grava(lida, "GravaEncerramento",
          {{QStringLiteral("DATA_ENCERRAMENTO"), data},
           {QStringLiteral("OBSERVACAO_ENCERRAMENTO"),
            observacao.isEmpty() ? QVariant() : QVariant(observacao)}});
    return {};
}

QString recusaObservacao(const QString &rotulo, const QString &observacao)
{
    // The same on every engine and every connection of the process: the suite's declaration.
    static int tamanho = -1;
    if (tamanho < 0) {
        const db::ResultSet colunas = executa("TamanhoObservacao", {});
        tamanho = colunas.columns.isEmpty() ? 0 : std::max(0, colunas.columns.front().size);
    }
    return db::textRefusal(rotulo, observacao, tamanho, true);
}

std::optional<qint64> ordemAbertaComPlano(qint64 plano, qint64 equipamento,
                                          std::optional<qint64> itemExcluido)
{
    const db::ResultSet aberta =
        executa("Q_ValidaOSAberta", {{QStringLiteral("CODIGO_PREVENTIVA"), plano},
                                     {QStringLiteral("CODIGO_EQUIPAMENTO"), equipamento},
                                     {QStringLiteral("ID_ITEM_ORDEM_SERVICO"), numero(itemExcluido)}});
    if (aberta.rows.isEmpty()) return std::nullopt;
    return aberta.rows.front().value(0).toLongLong();
}

QString reabrir(const OrdemServico &lida)
{
    // The maintenance-plan history of the equipment must stay consistent.
    if (achou("BemBaixado", {{QStringLiteral("ID_BEM"), numero(lida.idBem)}}))
        return QStringLiteral(
            "Não foi possível reabrir a Ordem de Serviço tendo em vista que o Bem encontra-se "
            "baixado.");
    if (achou("OrdemSuperiorMesmoPlano", {{kSequencial, lida.numero}}))
        return QStringLiteral(
            "Não foi possível Desfazer o Encerramento, pois existe Ordem de Serviço superior de "
            "mesmo Plano(s).");
    for (const QVector<QVariant> &servico : executa("ServicosDaOrdem", {{kSequencial, lida.numero}}).rows) {
        const QVariant plano = servico.value(0);
        if (plano.isNull()) continue; // a free-text service holds no plan
        if (const auto aberta =
                ordemAbertaComPlano(plano.toLongLong(), lida.equipamento.value_or(0), std::nullopt))
            return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Plano de Manutenção (") +
                   QString::number(plano.toLongLong()) +
                   QStringLiteral(") esta vinculada a uma Ordem de Serviço aberta (") +
                   QString::number(*aberta) + QStringLiteral("). Por favor verifique.");
    }
    OrdemServico o = lida;
    if (QString recusa = validaGravacao(o, {}, {}); !recusa.isEmpty()) return recusa;
    grava(lida, "GravaEncerramento",
          {{QStringLiteral("DATA_ENCERRAMENTO"), dataOuNula({})},
           {QStringLiteral("OBSERVACAO_ENCERRAMENTO"), {}}});
    return {};
}

// ---------------------------------------------------------------- orders open at other workstations

namespace {

std::optional<qint32> chaveDaOrdem(qint64 numero)
{
    if (numero < 0 || numero > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(numero);
}

QString aviso(qint64 numero, const std::optional<db::Presence> &outra)
{
    if (!outra) return {};
    return QStringLiteral("A Ordem de Serviço %1 está aberta para alteração por %2 na estação %3.")
        .arg(numero)
        .arg(outra->user, outra->station);
}

db::Connection &conexao()
{
    return db::Database::byName(kDatabaseName).connection();
}

} // namespace

QString OrdemEmAlteracao::abre(qint64 numero)
{
    fecha();
    const std::optional<qint32> chave = chaveDaOrdem(numero);
    if (!chave) return {};
    const std::optional<db::Presence> outra = conexao().announcePresence(kOrdemEmAlteracao, *chave);
    m_numero = numero;
    return aviso(numero, outra);
}

void OrdemEmAlteracao::fecha() noexcept
{
    if (!m_numero) return;
    const qint32 chave = qint32(*m_numero);
    m_numero.reset();
    try {
        conexao().withdrawPresence(kOrdemEmAlteracao, chave);
    } catch (const std::exception &) {
        // A session that can no longer be reached holds nothing for the others any more.
    }
}

QString avisoOrdemAberta(qint64 numero)
{
    const std::optional<qint32> chave = chaveDaOrdem(numero);
    return chave ? aviso(numero, conexao().presenceOf(kOrdemEmAlteracao, *chave)) : QString();
}

// ---------------------------------------------------------------- printing

QString ordensParaImprimir(const QVector<qint64> &pedidas, QVector<qint64> &ordens)
{
    ordens = pedidas;
    std::sort(ordens.begin(), ordens.end());
    ordens.erase(std::unique(ordens.begin(), ordens.end()), ordens.end());
    LimpaClausulaIn(1);
    for (qint64 numero : std::as_const(ordens))
        InsereClausulaIn(1, double(numero)); // the scratch table takes numbers as floats
    const db::ResultSet vedadas = executa("OrdensSemPermissao", {});
    if (vedadas.rows.isEmpty()) return {};
    LimpaClausulaIn(1);
    QStringList numeros;
    for (const QVector<QVariant> &linha : vedadas.rows)
        numeros << QString::number(linha.value(0).toLongLong());
    ordens.clear();
    return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O usuário \"") + UsuarioBanco() +
           QStringLiteral("\" não possui permissão para a empresa ") +
           (numeros.size() == 1 ? QStringLiteral("da Ordem de Serviço ")
                                : QStringLiteral("das Ordens de Serviço ")) +
           numeros.join(QStringLiteral(", ")) + QStringLiteral(". Por favor verifique.");
}

} // namespace RegrasOrdemServico
