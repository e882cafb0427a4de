/*
 * Takes a service order from its row to its writes: daLinha makes a snapshot, the closing
 * operations check it, and grava compares its dates with the stored ones in the transaction that
 * writes. Refusals come back as text to show, an empty text meaning allowed or done, while a stale
 * row or a lock timeout is thrown. The rest announces which order is being edited, settles which
 * orders may be printed, and compares the read, stored and typed records after a clash so that
 * both users' changes can be merged.
 */
#include "orders/U_RegrasOrdemServico.h"

#include "platform/db/ColumnLimits.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Value.h"
#include "routines/U_Rotinas.h"

#include <algorithm>
#include <limits>
#include <QCoreApplication>
#include <QStringList>

namespace RegrasOrdemServico {

namespace {

const QString kUnidade = QStringLiteral("U_RegrasOrdemServico");
const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");

QString sql(const char *nome)
{
    return db::statement(kUnidade + QLatin1Char('/') + QLatin1String(nome));
}

// Parameter names are turned to upper case before the lookup, so the keys in valores must be upper
// case too. A parameter without a key gets an invalid QVariant and no error is raised here, which
// makes a misspelt key easy to overlook.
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

// The null keeps the QDateTime type, unlike the plain QVariant() that numero gives, so clearing a
// date still binds a date-typed value.
QVariant dataOuNula(const QDateTime &data)
{
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDateTime));
}

// A column the query does not have counts the same as a null one, so daLinha also accepts rows
// with only part of the order's columns. The same goes for data and texto below, which give an
// invalid date and an empty text.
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
    // No row means the order is gone. The columns are taken by position as opening, pre-closing
    // and closing, the order in which daLinha fills DatasOrdem. Only these dates are compared, so
    // another user's change to the requester, say, does not stop the write.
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
    // The check and the statement share one transaction: a StaleRow thrown by confirmaDatasLidas
    // leaves the lambda before the statement is run.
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

// Closed is tested before pre-closed because encerrar demands a pre-closed order and passes no new
// pre-closing date, so a closed order can satisfy both tests. The bulletin item counts only when
// neither holds.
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
    // The reading stays unset on null instead of becoming 0: validaGravacao asks for a missing
    // reading when the equipment has a meter, and 0 would count as given.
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
    // The checks below run in a fixed order and the first refusal is returned, so the user sees
    // one message at a time. An employee is accepted when the view yields a name for the code.
    const auto funcionarioAtivo = [](std::optional<qint64> codigo) {
        return !BuscaValor(QStringLiteral("KELVO_RH.V_FUNCIONARIO_ATIVO"), QStringLiteral("NOME"),
                           QStringLiteral("CODIGO_FUNCIONARIO"), QString(), numero(codigo))
                    .isNull();
    };

    if (!ordem.equipamento)
        return QStringLiteral("ATENÇÃO! É necessário informar o Equipamento. Por favor verifique.");
    // The equipment is looked up only for a new order or a changed code, so an order whose
    // equipment was written off later still passes while that code is untouched.
    if ((alteracao.nova || alteracao.equipamentoAlterado) &&
        BuscaValor(QStringLiteral("KELVO_FRO.EQUIPAMENTO"), QStringLiteral("CODIGO_EQUIPAMENTO"),
                   QStringLiteral("CODIGO_EQUIPAMENTO"),
                   QStringLiteral("CONDICAO_EQUIPAMENTO = 'P' AND DATA_BAIXA IS NULL"),
                   numero(ordem.equipamento))
            .isNull())
        return QStringLiteral("ATENÇÃO! Código Equipamento inválido. Por favor verifique.");

    if (!ordem.solicitante)
        return QStringLiteral("ATENÇÃO! É necessário informar o Solicitante. Por favor verifique.");
    // Unlike the equipment, the requester is looked up on every call, as are the maintenance type
    // and the responsible employee below. An employee who has left the view therefore also stops
    // the closing operations.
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
    // The first flag comes down to opened and not closed; the second needs opening and pre-closing
    // and stays true after closing, when the action becomes reopening. Opened alone gives {true,
    // false}, pre-closed {true, true}, closed {false, true}.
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
    // validaGravacao takes an order it may change, so it gets a copy and grava still compares the
    // stored dates with those of lida. The empty BuscaPortaria leaves out the gate check. The
    // other three operations do the same.
    OrdemServico o = lida;
    if (QString recusa = validaGravacao(o, {}, {}); !recusa.isEmpty()) return recusa;
    // The moment is the server's, read for this write.
    grava(lida, "GravaPreEncerramento", {{QStringLiteral("DATA_PRE_ENCERRAMENTO"), DataHoraServidor()}});
    return {};
}

QString desfazerPreEncerramento(const OrdemServico &lida)
{
    // A closed order has to be reopened first: without the pre-closing date, its closing date
    // would have nothing to be bound to.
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
    // The closing date may lie from the pre-closing moment to exactly 24 hours after it. For an
    // order pre-closed on 10/03 at 08:00:00, 11/03 08:00:00 is accepted and 08:00:01 is refused.
    // The clock is not consulted here.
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
    // -1 means not asked yet. An answer without columns is remembered as 0, so it does not repeat
    // the query; when the query throws, the marker stays at -1 and the next call asks again.
    if (tamanho < 0) {
        const db::ResultSet colunas = executa("TamanhoObservacao", {});
        tamanho = colunas.columns.isEmpty() ? 0 : std::max(0, colunas.columns.front().size);
    }
    return db::textRefusal(rotulo, observacao, tamanho, true);
}

// Gives the order number from the first row alone when the statement finds several. Without an
// item to leave out, a null is bound in its place.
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

// Checks the asset first, then later orders, then each plan of the order; nothing is written until
// all of them have passed.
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
    // The loop binds to the rows member of the returned result, which keeps that temporary alive
    // until the loop ends. Reaching the rows through a function returning a reference would not do
    // so before C++23.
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
    // Both closing columns are cleared and the pre-closing date is not passed, so the order goes
    // back to pre-closed, from where it can be closed again or the pre-closing undone.
    grava(lida, "GravaEncerramento",
          {{QStringLiteral("DATA_ENCERRAMENTO"), dataOuNula({})},
           {QStringLiteral("OBSERVACAO_ENCERRAMENTO"), {}}});
    return {};
}

// ---------------------------------------------------------------- orders open at other workstations

namespace {

// Presence keys have 32 bits and order numbers 64. The last number with a key is 2147483647; for
// 2147483648 or a negative number the callers go on without a presence instead of failing.
std::optional<qint32> chaveDaOrdem(qint64 numero)
{
    if (numero < 0 || numero > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(numero);
}

QString aviso(qint64 numero, const std::optional<db::Presence> &outra)
{
    if (!outra) return {};
    // User and station are passed in one call so that both are replaced in a single pass: with
    // separate calls, a user name containing %3 would have the station written into it.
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
    // An object announces one order at a time, so the previous announcement is withdrawn first.
    fecha();
    const std::optional<qint32> chave = chaveDaOrdem(numero);
    if (!chave) return {};
    const std::optional<db::Presence> outra = conexao().announcePresence(kOrdemEmAlteracao, *chave);
    // Another user's presence is a warning, not a refusal: the number is kept either way, for
    // fecha to withdraw later. It is stored only after the call returns, so an announcement that
    // throws leaves nothing to withdraw.
    m_numero = numero;
    return aviso(numero, outra);
}

void OrdemEmAlteracao::fecha() noexcept
{
    if (!m_numero) return;
    const qint32 chave = qint32(*m_numero);
    // Forgotten before the withdrawal is tried, so a session that fails is not asked again by a
    // second call.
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
    // Sorting comes first because std::unique drops only equal neighbours: 7, 3, 7 becomes 3, 7, 7
    // and then 3, 7.
    ordens = pedidas;
    std::sort(ordens.begin(), ordens.end());
    ordens.erase(std::unique(ordens.begin(), ordens.end()), ordens.end());
    LimpaClausulaIn(1);
    for (qint64 numero : std::as_const(ordens))
        InsereClausulaIn(1, double(numero)); // the scratch table takes numbers as floats
    const db::ResultSet vedadas = executa("OrdensSemPermissao", {});
    // On success the scratch rows stay filled and ordens holds the distinct numbers in rising
    // order for the caller.
    if (vedadas.rows.isEmpty()) return {};
    // One forbidden order refuses the whole request: the scratch rows and ordens are both emptied,
    // so the permitted orders are not printed either.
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

// ================================================================ changed by another workstation

namespace {

const char kMascaraLeitura[] = "#,###,##0.0";

// Builds one sentence and leaves out what the passage lacks. Passage 812, not an entry and with
// neither reading nor driver, gives "Última saída na portaria: passagem 812."; driver 33 without a
// name adds ", motorista 33" before the full stop.
QString passagem(qint64 id, const QString &ordinal, const QString &unidade)
{
    const db::ResultSet r = executa("PassagemComparada", {{QStringLiteral("ID_PORTARIA"), id}});
    if (r.rows.isEmpty()) return {};
    // Columns are read by position: 1 the direction, 2 the reading, 3 and 4 the driver's code and
    // name. Reordering the statement's columns would garble the sentence.
    const QVector<QVariant> &p = r.rows.front();
    QString texto = ordinal +
                    (p.value(1).toString() == QLatin1String("E") ? QStringLiteral(" entrada")
                                                                 : QStringLiteral(" saída")) +
                    QStringLiteral(" na portaria: passagem ") + QString::number(id);
    if (!p.value(2).isNull())
        texto += QStringLiteral(", ") +
                 db::formatFloat(p.value(2).toDouble(), QLatin1String(kMascaraLeitura)) + QLatin1Char(' ') +
                 unidade;
    if (!p.value(3).isNull()) {
        texto += QStringLiteral(", motorista ") + QString::number(p.value(3).toLongLong());
        if (!p.value(4).isNull()) texto += QStringLiteral(" - ") + p.value(4).toString();
    }
    return texto + QLatin1Char('.');
}

// A field as its screen shows it: its caption, the columns compared and written, the columns shown
// with them that follow them (a code's description), and its text as the screen shows it.
struct CampoTela
{
    // Has to equal the context named in QT_TRANSLATE_NOOP for rotulo: Qt finds a translation by
    // context and text together, and a mismatch would show the caption untranslated.
    const char *contexto; // where the screen's caption is translated
    const char *rotulo;
    QStringList chaves;
    // Not compared, but copied with the keys into the merged record, so that a code does not end
    // up beside another code's description.
    QStringList seguem;
    std::function<QString(const Registro &)> texto;
    QString colunaRotulo = {}; // a caption that the record holds (the meter's name), when it has one
};

// A whole number loses its decimal part: 12.0 gives "12", while 12.5 goes to floatToText. Null
// gives an empty text and so stays distinct from 0.
QString numeroComoTexto(const QVariant &v)
{
    if (db::isNullValue(v)) return {};
    const double d = v.toDouble();
    return d == double(qint64(d)) ? QString::number(qint64(d)) : db::floatToText(d);
}

// The returned function outlives this call and keeps the bare pointers, so the column names must
// be literals or last as long. Code 12 with name X gives "12 - X", without a name "12", and
// without a code an empty text.
std::function<QString(const Registro &)> codigo(const char *coluna, const char *descricao)
{
    return [coluna, descricao](const Registro &r) {
        const QString numero = numeroComoTexto(r.value(QLatin1String(coluna)));
        const QString nome = r.value(QLatin1String(descricao)).toString();
        return numero.isEmpty() || nome.isEmpty() ? numero : numero + QStringLiteral(" - ") + nome;
    };
}

// Overloads the row reader of the same name above: this one takes no query and returns the
// formatter that a CampoTela holds.
std::function<QString(const Registro &)> data(const char *coluna)
{
    return [coluna](const Registro &r) {
        const QVariant v = r.value(QLatin1String(coluna));
        return db::isNullValue(v) ? QString()
                                  : db::formatDateTime(v.toDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    };
}

std::function<QString(const Registro &)> numero(const char *coluna, const char *mascara)
{
    return [coluna, mascara](const Registro &r) {
        const QVariant v = r.value(QLatin1String(coluna));
        if (db::isNullValue(v)) return QString();
        return mascara ? db::formatFloat(v.toDouble(), QLatin1String(mascara)) : numeroComoTexto(v);
    };
}

std::function<QString(const Registro &)> texto(const char *coluna)
{
    return [coluna](const Registro &r) { return r.value(QLatin1String(coluna)).toString(); };
}

// A one-letter code shown as the choice's caption.
std::function<QString(const Registro &)> escolha(const char *coluna, const char *contexto,
                                                 QVector<std::pair<const char *, const char *>> opcoes)
{
    // The options are copied into the lambda because the argument is gone by the time it runs.
    // Captions are translated on each call, so the static field tables still follow a change of
    // language.
    return [coluna, contexto, opcoes](const Registro &r) {
        const QString valor = r.value(QLatin1String(coluna)).toString();
        for (const auto &[codigo, rotulo] : opcoes)
            if (valor == QLatin1String(codigo)) return QCoreApplication::translate(contexto, rotulo);
        return valor;
    };
}

// Names are put in upper case because the field tables look columns up that way. comoLido selects
// oldValue, the value before the edits made here, so one query yields both the read and the typed
// record.
Registro registroDe(const db::Query &q, bool comoLido)
{
    Registro r;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field *f = q.field(i);
        r.insert(f->name().toUpper(), comoLido ? f->oldValue() : f->value());
    }
    return r;
}

std::optional<Registro> armazenado(const char *instrucao, const char *parametro, const QVariant &chave)
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(sql(instrucao));
    q.param(QLatin1String(parametro)).setValue(chave);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return registroDe(q, false);
}

// Which fields were changed here, which there; the stored record with the changes made here on top.
Conflito compara(const QVector<CampoTela> &campos, const Registro &lido, const std::optional<Registro> &agora,
                 const Registro &digitado)
{
    Conflito c;
    c.mensagem = QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido.");
    if (!agora) {
        c.excluido = true;
        return c;
    }
    c.armazenado = *agora;
    // The merge starts from the stored record, so a column changed only there, or not covered by
    // the field table, keeps its stored value.
    c.mesclado = *agora;
    const auto difere = [](const Registro &a, const Registro &b, const QStringList &colunas) {
        return std::any_of(colunas.cbegin(), colunas.cend(), [&](const QString &coluna) {
            return !db::sameValue(a.value(coluna), b.value(coluna));
        });
    };
    for (const CampoTela &campo : campos) {
        // Both sides are measured against the record as read; comparing typed with stored alone
        // could not tell who made the change.
        const bool aqui = difere(lido, digitado, campo.chaves);
        const bool la = difere(lido, *agora, campo.chaves);
        if (!aqui && !la) continue;
        Diferenca d;
        const QString rotulo =
            campo.colunaRotulo.isEmpty() ? QString() : digitado.value(campo.colunaRotulo).toString();
        d.rotulo = rotulo.isEmpty() ? QCoreApplication::translate(campo.contexto, campo.rotulo) : rotulo;
        d.lida = campo.texto(lido);
        d.armazenada = campo.texto(*agora);
        d.digitada = campo.texto(digitado);
        // Changes on both sides clash only when they end in different values. Read 10, typed 12
        // and stored 12 is listed but does not clash; with 15 stored it does.
        d.nosDois = aqui && la && difere(digitado, *agora, campo.chaves);
        // The value typed here wins the merge, even in a clash: read 10, typed 12 and stored 15
        // puts 12 into mesclado. Columns the typed record does not have keep their stored value.
        if (aqui)
            for (const QString &coluna : campo.chaves + campo.seguem)
                if (digitado.contains(coluna)) c.mesclado.insert(coluna, digitado.value(coluna));
        if (d.nosDois) c.nosDois << campo.chaves + campo.seguem;
        c.diferencas << d;
    }
    return c;
}

const char kEditor[] = "TF_OrdemServicoDetalhe";
const char kLista[] = "TF_OrdemServico";
const char kServico[] = "TF_OrdemServicoDetalheServicosSolicitados";

} // namespace

QString passagensComparadas(std::optional<qint64> anterior, qint64 ultima, const QString &descricaoMedidor)
{
    const QString unidade =
        descricaoMedidor == QStringLiteral("Horímetro") ? QStringLiteral("h") : QStringLiteral("km");
    QStringList frases;
    if (anterior) frases << passagem(*anterior, QStringLiteral("Penúltima"), unidade);
    frases << passagem(ultima, QStringLiteral("Última"), unidade);
    // A passage that was not found is an empty text here; left in, it would add a stray space when
    // the sentences are joined.
    frases.removeAll(QString());
    return frases.join(QLatin1Char(' '));
}

Conflito conflitoOrdem(const db::Query &ordem)
{
    // The fields the save writes, grouped as the editor shows them; the passage and its driver go
    // together, and the order's dates are captioned as the list shows them.
    static const QVector<CampoTela> campos = {
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Tipo Serviço"),
         {"TIPO_SERVICO"},
         {"DESCRICAO_TIPO_SERVICO"},
         escolha("TIPO_SERVICO", kEditor,
                 {{"I", QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Interno")},
                  {"E", QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Externo")}})},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Data Abertura"),
         {"DATA_ABERTURA"},
         {},
         data("DATA_ABERTURA")},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Solicitante"),
         {"CODIGO_SOLICITANTE"},
         {"NOME_SOLICITANTE"},
         codigo("CODIGO_SOLICITANTE", "NOME_SOLICITANTE")},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Equipamento"),
         {"CODIGO_EQUIPAMENTO"},
         {"DESCRICAO_EQUIPAMENTO", "NUMERO_PLACA", "DESCRICAO_MEDIDOR", "ID_BEM"},
         codigo("CODIGO_EQUIPAMENTO", "DESCRICAO_EQUIPAMENTO")},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Motorista"),
         {"CODIGO_MOTORISTA", "ID_PORTARIA"},
         {"NOME_MOTORISTA", "DESCRICAO_MOTORISTA"},
         codigo("CODIGO_MOTORISTA", "NOME_MOTORISTA")},
        {kServico,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalheServicosSolicitados", "Km/Horímetro Atual"),
         {"ULTIMO_ODOMETRO_HORIMETRO"},
         {},
         numero("ULTIMO_ODOMETRO_HORIMETRO", kMascaraLeitura),
         QStringLiteral("DESCRICAO_MEDIDOR")},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Tipo Manutenção"),
         {"CODIGO_TIPO_MANUTENCAO"},
         {"DESCRICAO_TIPO_MANUTENCAO"},
         codigo("CODIGO_TIPO_MANUTENCAO", "DESCRICAO_TIPO_MANUTENCAO")},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Responsável Manutenção"),
         {"CODIGO_FUNCIONARIO"},
         {"NOME_FUNCIONARIO"},
         codigo("CODIGO_FUNCIONARIO", "NOME_FUNCIONARIO")},
        {kLista,
         QT_TRANSLATE_NOOP("TF_OrdemServico", "Pré-Encerramento"),
         {"DATA_PRE_ENCERRAMENTO"},
         {"SITUACAO"},
         data("DATA_PRE_ENCERRAMENTO")},
        {kLista,
         QT_TRANSLATE_NOOP("TF_OrdemServico", "Encerramento"),
         {"DATA_ENCERRAMENTO"},
         {"SITUACAO"},
         data("DATA_ENCERRAMENTO")},
        {"TF_OrdemServicoEncerramento",
         QT_TRANSLATE_NOOP("TF_OrdemServicoEncerramento", "Observações"),
         {"OBSERVACAO_ENCERRAMENTO"},
         {},
         texto("OBSERVACAO_ENCERRAMENTO")},
    };
    const QVariant numero = ordem.fieldByName(kSequencial).oldValue();
    // The edited query supplies two of the three records: its old values are what was read, its
    // current ones what was typed. The stored record is fetched anew under the number as read.
    Conflito c =
        compara(campos, registroDe(ordem, true),
                armazenado("OrdemArmazenada", "sequencial_ordem_servico", numero), registroDe(ordem, false));
    c.aberta = avisoOrdemAberta(numero.toLongLong());
    return c;
}

Conflito conflitoServico(const db::Query &servico)
{
    // A column may follow several fields: DESCRICAO_SERVICO is copied when the type, the plan or
    // the service text was changed here, so a change to one of them is enough to carry it over.
    static const QVector<CampoTela> campos = {
        {kServico,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalheServicosSolicitados", "Ordem"),
         {"NUMERO_ITEM"},
         {},
         numero("NUMERO_ITEM", "0000")},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Tipo Serviço"),
         {"TIPO"},
         {"TIPO_SERVICO", "DESCRICAO_SERVICO", "APONTAMENTO"},
         escolha(
             "TIPO", kServico,
             {{"P", QT_TRANSLATE_NOOP("TF_OrdemServicoDetalheServicosSolicitados", "Plano Manutenção")},
              {"S", QT_TRANSLATE_NOOP("TF_OrdemServicoDetalheServicosSolicitados", "Serviço  Solicitado")}})},
        {kServico,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalheServicosSolicitados", "Plano Manutenção"),
         {"CODIGO_PREVENTIVA"},
         {"DESCRICAO_PREVENTIVA", "DESCRICAO_SERVICO", "APONTAMENTO"},
         codigo("CODIGO_PREVENTIVA", "DESCRICAO_PREVENTIVA")},
        {kServico,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalheServicosSolicitados", "Km/Horímetro Atual"),
         {"KM_ATUAL"},
         {},
         numero("KM_ATUAL", nullptr)},
        {kEditor,
         QT_TRANSLATE_NOOP("TF_OrdemServicoDetalhe", "Descrição Serviço"),
         {"SERVICO"},
         {"DESCRICAO_SERVICO"},
         texto("SERVICO")},
    };
    const QVariant item = servico.fieldByName(QStringLiteral("ID_ITEM_ORDEM_SERVICO")).oldValue();
    Conflito c =
        compara(campos, registroDe(servico, true),
                armazenado("ServicoArmazenado", "id_item_ordem_servico", item), registroDe(servico, false));
    // Presence is announced per order, not per item, so the warning is asked for with the number
    // of the item's order.
    c.aberta = avisoOrdemAberta(servico.fieldByName(kSequencial).oldValue().toLongLong());
    return c;
}

} // namespace RegrasOrdemServico
