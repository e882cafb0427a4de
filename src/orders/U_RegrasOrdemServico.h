#pragma once

#include <functional>
#include <optional>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {
class Query;
}

// The rules of a service order, without a window: its status, who may pre-close and close it, the
// four closing operations with their checks and their writes, the save validations that the
// browser and the editor share, and which orders a print may take. The forms read what the user
// did, call these, show the refusal they give back and refresh.
namespace RegrasOrdemServico {

// The derived status of an order: 'E' closed, 'P' pre-closed, 'N' new (no service-bulletin item),
// 'A' open; the first that holds, in that order.
enum class SituacaoOrdemServico : char { Encerrada = 'E', PreEncerrada = 'P', Nova = 'N', Aberta = 'A' };

// An order's dates as the caller last read them; an invalid date-time is a date not set.
struct DatasOrdem
{
    QDateTime abertura;
    QDateTime preEncerramento;
    QDateTime encerramento;

    bool aberturaInformada() const { return abertura.isValid(); }
    bool preEncerrada() const { return preEncerramento.isValid(); }
    bool encerrada() const { return encerramento.isValid(); }
    bool operator==(const DatasOrdem &) const = default;
};

SituacaoOrdemServico situacao(const DatasOrdem &datas, bool temItemBoletim);

// The order row as the browser's list holds it: what the rules read of it.
struct OrdemServico
{
    qint64 numero = 0;
    qint64 empresa = 0;
    DatasOrdem datas;
    QString tipoServico;
    std::optional<qint64> equipamento;
    std::optional<qint64> solicitante;
    std::optional<qint64> tipoManutencao;
    std::optional<qint64> responsavel;
    std::optional<double> leitura;
    QString descricaoMedidor; // "Odômetro", "Horímetro", or empty: the equipment has no meter
    std::optional<qint64> idBem;

    // The current row of a query with the list's columns (a missing column reads as not set).
    static OrdemServico daLinha(const db::Query &query);
};

// ---------------------------------------------------------------- permissions

// Whether the connected database user is listed for pre-closing / closing the company's orders.
bool usuarioPodePreEncerrar(qint64 empresa);
bool usuarioPodeEncerrar(qint64 empresa);
// "ATENÇÃO! O usuário "NOME" não possui permissão para OPERACAO. Por favor verifique."
QString mensagemSemPermissao(const QString &operacao);

// ---------------------------------------------------------------- save validations

// What an edit changed in the order, against the row as it was before the edit.
struct Alteracao
{
    bool nova = false;                // the order is not stored yet
    bool equipamentoAlterado = false; // its equipment differs from the one before the edit
    bool tipoServicoAlterado = false; // its service type differs from the one before the edit

    // The gate passage is looked up again for a new order and for a change of equipment or type.
    bool buscaPortaria() const { return nova || equipamentoAlterado || tipoServicoAlterado; }
};

// Looks the last gate passage of the order's equipment up, fills the order's passage, driver and
// reading and answers whether one was found. The editor gives it.
using BuscaPortaria = std::function<bool(OrdemServico &ordem)>;

// The checks before an order is written, in their order; the refusal of the first that fails, or
// an empty text. `portaria` runs only when `alteracao` asks for it.
QString validaGravacao(OrdemServico &ordem, const Alteracao &alteracao, const BuscaPortaria &portaria);

// ---------------------------------------------------------------- the four closing operations

// What the pre-closing button does for an order: pre-close it, or undo its pre-closing.
enum class ModoPreEncerramento { PreEncerrar, Desfazer };
// What the closing button does: close the order, or reopen it.
enum class ModoEncerramento { Encerrar, Reabrir };
ModoPreEncerramento modoPreEncerramento(const DatasOrdem &datas);
ModoEncerramento modoEncerramento(const DatasOrdem &datas);

// What a button shows and whether it acts, from the order's dates.
struct EstadoBotoes
{
    bool preEncerramentoHabilitado = false;
    bool encerramentoHabilitado = false;
};
EstadoBotoes estadoBotoes(const DatasOrdem &datas);

// Each operation acts on the order as the caller read it (`lida`) and writes only its own columns,
// and only while the order's stored dates are still those read; otherwise nothing is written and
// db::StaleRow is thrown. A refusal is given back as its message (empty: written). The permission
// is checked by the caller first (its message differs per operation).
QString preEncerrar(const OrdemServico &lida);
QString desfazerPreEncerramento(const OrdemServico &lida);
// The closing date-time the dialog took; refused when empty, before the pre-closing or later than
// one day after it.
QString validaDataEncerramento(const OrdemServico &lida, const QDateTime &data);
QString encerrar(const OrdemServico &lida, const QDateTime &data, const QString &observacao);
// Why the closing remark cannot be stored as typed (its column's length, a control character),
// naming the field by `rotulo`; empty when it can. The limit is the column's, read once.
QString recusaObservacao(const QString &rotulo, const QString &observacao);
QString reabrir(const OrdemServico &lida);

// The first order of the equipment, not closed, holding the plan in a requested service other
// than `itemExcluido`; none when no order holds it.
std::optional<qint64> ordemAbertaComPlano(qint64 plano, qint64 equipamento,
                                          std::optional<qint64> itemExcluido);

// ---------------------------------------------------------------- orders open at other workstations

// While an editor has a stored order open, its workstation says so to the others on the server; an
// editor on a file (one workstation per file) tells nobody. It is advice, not a lock: the save's own
// check of what was read still guards the order.
// The kind of that word among sessions (db::Connection::announcePresence), keyed by the order number.
inline constexpr qint32 kOrdemEmAlteracao = 0x4F530001;

class OrdemEmAlteracao
{
public:
    OrdemEmAlteracao() = default;
    OrdemEmAlteracao(const OrdemEmAlteracao &) = delete;
    OrdemEmAlteracao &operator=(const OrdemEmAlteracao &) = delete;
    ~OrdemEmAlteracao() { fecha(); }

    // Says this workstation has the order open (letting the one it had go) and answers the text for
    // the user when another workstation has it open too; empty when none has. One round trip.
    QString abre(qint64 numero);
    // Lets the order go; nothing when none is open. A session that is gone let it go already.
    void fecha() noexcept;

private:
    std::optional<qint64> m_numero;
};

// "A Ordem de Serviço N está aberta para alteração por USUÁRIO na estação ESTAÇÃO." when another
// workstation has the order open in its editor; empty when none has.
QString avisoOrdemAberta(qint64 numero);

// ---------------------------------------------------------------- printing

// The orders a print takes, ascending and each once, left under IN-clause key 1 for the report.
// Refused, with the scratch rows taken out again, when an order belongs to a company the user may
// not see: the message names the orders.
QString ordensParaImprimir(const QVector<qint64> &pedidas, QVector<qint64> &ordens);

// ================================================================ changed by another workstation
// A save refused because another workstation stored the record after it was read, and the gate
// passages a meter reading was compared with.

// The second line of a meter-reading warning: the passages the reading was compared with, the
// previous entry first when there is one, each with its number, entry or exit, its reading in the
// meter's unit and its driver: "Última entrada na portaria: passagem 4711, 154.754,0 km, motorista
// 12 - JOÃO DA SILVA."
QString passagensComparadas(std::optional<qint64> anterior, qint64 ultima, const QString &descricaoMedidor);

// A record as a form holds it: field name (upper case) and value.
using Registro = QHash<QString, QVariant>;

// One field of a record, as its screen shows it, in the three versions of a refused save.
struct Diferenca
{
    QString rotulo;       // the caption on the screen, in the active language
    QString lida;         // as it was read
    QString armazenada;   // as it is stored now
    QString digitada;     // as it was typed here
    bool nosDois = false; // changed here and there, to different values
};

// What a refused save differs in, and what each answer puts into the record.
struct Conflito
{
    QString mensagem;      // the refusal's first sentence
    QString aberta;        // another workstation that has the order open now; empty when none
    bool excluido = false; // deleted meanwhile: nothing can be kept
    QVector<Diferenca> diferencas;
    Registro armazenado; // the record as stored now
    Registro mesclado;   // the stored record with every field changed here as typed
    QStringList nosDois; // the fields changed on both sides
};

// The comparison for the current record of the browser's order list (old values as read, current
// values as typed) and for the current requested service of the editor's list. Each reads the record
// as stored now (one statement) and, on a server, who else has the order open (one more).
Conflito conflitoOrdem(const db::Query &ordem);
Conflito conflitoServico(const db::Query &servico);

} // namespace RegrasOrdemServico
