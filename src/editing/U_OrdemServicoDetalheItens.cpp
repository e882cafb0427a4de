// The order editor's requested services: their grid's events, the dialog that adds and changes one,
// the removal with the renumbering of the rest, and the moves up and down the list.

#include "editing/U_OrdemServicoDetalhe.h"

#include "ui_U_OrdemServicoDetalhe.h"

#include "editing/U_OrdemServicoDetalheComum.h"
#include "editing/U_OrdemServicoDetalheServicosSolicitados.h"
#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "routines/U_Rotinas.h"

#include <QScopeGuard>
#include <QToolButton>

using namespace detalhe;

// The mask affects display only: item 7 reads 0007 while the field stays a number, which
// renumeraItens and moveItem work with.
void TF_OrdemServicoDetalhe::Q_ServicosSolicitadosAfterOpen()
{
    Q_ServicosSolicitados->fieldByName(kNumeroItem).setDisplayFormat(QStringLiteral("0000"));
}

// Fills in the row that NovoRegistro appends before its dialog opens. The item starts as type P,
// the type whose plan Q_ServicosSolicitadosBeforePost requires.
void TF_OrdemServicoDetalhe::Q_ServicosSolicitadosAfterInsert()
{
    db::Query &q = *Q_ServicosSolicitados;
    q.fieldByName(kIdItem).setValue(ProximaSequence(QStringLiteral("KELVO_FRO.SQ_ITEM_ORDEM_SERVICO")));
    q.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("P"));
    // The WHERE clause travels inside the table argument, so the next number is sought among this
    // order's items and not in the whole table.
    q.fieldByName(kNumeroItem)
        .setValue(ProximoCodigo(
            kNumeroItem, QStringLiteral("KELVO_FRO.ITEM_ORDEM_SERVICO WHERE SEQUENCIAL_ORDEM_SERVICO = ") +
                             QString::number(numeroOrdem().toLongLong())));
    q.fieldByName(kSequencial).setValue(numeroOrdem());
}

// Last check before an item is written, whether the post comes from the dialog or from
// renumeraItens. Each refusal aborts the post, so a later check runs only when the earlier ones
// have passed.
void TF_OrdemServicoDetalhe::Q_ServicosSolicitadosBeforePost()
{
    db::Query &q = *Q_ServicosSolicitados;
    const qint64 equipamento = MainTable ? MainTable->fieldByName(kEquipamento).asInteger() : 0;
    const db::Field &plano = q.fieldByName(QStringLiteral("CODIGO_PREVENTIVA"));
    if (q.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("P")) {
        if (plano.isNull())
            aviso(QStringLiteral(
                "ATENÇÃO! É necessário informar um Plano de Manutenção. Por favor verifique."));
        // The expression yields a value for each plan row: GATILHO 1 with an empty
        // GATILHO_AUTOMATICO gives 0, GATILHO 2 gives 1. A null result is therefore read as no
        // plan meeting the condition for this equipment, order and item.
        const QVariant apontamento =
            BuscaValor(QStringLiteral("KELVO_FRO.PREVENTIVA_TIPO"),
                       QStringLiteral("DECODE(GATILHO, 1, NVL(GATILHO_AUTOMATICO, 0), 1) APONTAMENTO"),
                       QStringLiteral("CODIGO_PREVENTIVA"),
                       condicaoPlanoDaOrdem(QString::number(plano.asInteger()), equipamento,
                                            numeroOrdem().toLongLong(), q.fieldByName(kIdItem).asInteger()),
                       plano.value());
        if (apontamento.isNull())
            aviso(QStringLiteral("ATENÇÃO! Plano Manutenção inválido. Por favor verifique."));
        // The dialog's validaItem accepts a reading of 0; a plan whose APONTAMENTO is 1 needs one
        // above 0.
        if (apontamento.toInt() == 1 && q.fieldByName(QStringLiteral("KM_ATUAL")).asFloat() <= 0)
            aviso(QStringLiteral(
                "ATENÇÃO! É obrigatório informar o Km/Horímetro Atual . Por favor verifique."));
    }
    // A plan stands in one open order of an equipment only.
    const db::Field &item = q.fieldByName(kIdItem);
    // Items of both types come through here. A null plan is passed as 0 and a null item id as an
    // empty optional; an order number in the result refuses the post.
    if (const auto aberta = RegrasOrdemServico::ordemAbertaComPlano(
            plano.isNull() ? 0 : plano.asInteger(), equipamento,
            item.isNull() ? std::nullopt : std::optional<qint64>(item.asInteger()))) {
        ui::error(QStringLiteral(
                      "OPERAÇÃO NÃO PERMITIDA! O Plano de Manutenção já foi incluído na Ordem de Serviço (") +
                  QString::number(*aberta) + QStringLiteral("). Por favor verifique."));
        ui::abortSilently();
    }
}

// A post made by writeChange arrives here with its transaction open, while renumeraItens posts
// after the removal's transaction has been committed.
void TF_OrdemServicoDetalhe::Q_ServicosSolicitadosAfterPost()
{
    Q_ServicosSolicitados->applyUpdates();
    // Inside the dialog's save the transaction's commit settles the cache; outside it is settled here.
    if (!Q_ServicosSolicitados->database().inTransaction()) Q_ServicosSolicitados->commitUpdates();
}

// Callers must stop on false: gravaOrdemAntesDoServico and the code after it use MainTable without
// testing it.
bool TF_OrdemServicoDetalhe::servicosHabilitados(QToolButton *botao) const
{
    return botao->isEnabled() && MainTable;
}

// Saves the order before one of its items is touched, then puts it back in edit. An exception from
// the save leaves the caller before its dialog opens. The dialog reads equipment and order number
// from OrdemServico, so it is set before each use.
void TF_OrdemServicoDetalhe::gravaOrdemAntesDoServico()
{
    if (emEdicao(*MainTable)) {
        ExecutaOnExit();
        Grava();
    }
    MainTable->edit();
    m_servicos->OrdemServico = MainTable;
}

void TF_OrdemServicoDetalhe::B_AdicionaServicoClick()
{
    if (!servicosHabilitados(B_AdicionaServico)) return;
    gravaOrdemAntesDoServico();
    // The items are reopened on both ways out, and the rethrow lets the error still reach the
    // user.
    try {
        m_servicos->NovoRegistro(*Q_ServicosSolicitados);
    } catch (...) {
        reabreItens();
        throw;
    }
    reabreItens();
}

void TF_OrdemServicoDetalhe::B_AlteraServicoClick()
{
    if (!servicosHabilitados(B_AlteraServico)) return;
    gravaOrdemAntesDoServico();
    if (Q_ServicosSolicitados->isEmpty()) return;
    // The key is kept before reabreItens, because the cursor is put back afterwards by locating
    // it.
    const QVariant item = Q_ServicosSolicitados->fieldByName(kIdItem).value();
    try {
        m_servicos->AlteraRegistro(*Q_ServicosSolicitados);
    } catch (...) {
        reabreItens();
        throw;
    }
    reabreItens();
    Q_ServicosSolicitados->locate(kIdItem, item);
}

void TF_OrdemServicoDetalhe::B_ExcluiServicoClick()
{
    if (!servicosHabilitados(B_ExcluiServico)) return;
    gravaOrdemAntesDoServico();
    if (Q_ServicosSolicitados->isEmpty()) return;
    qint32 resposta = 0;
    try {
        m_servicos->ExcluiRegistro(*Q_ServicosSolicitados, true, resposta);
    } catch (...) {
        reabreItens();
        throw;
    }
    reabreItens();
    renumeraItens();
}

// Numbers the items 1 to n in the order the rows stand: 1, 2, 4 becomes 1, 2, 3. moveItem takes
// number 1 for the top of the list. Each row is posted by itself and so passes through the
// BeforePost and AfterPost handlers.
void TF_OrdemServicoDetalhe::renumeraItens()
{
    db::Query &q = *Q_ServicosSolicitados;
    for (int linha = 0; linha < q.rowCount(); ++linha) {
        q.setCurrentRow(linha);
        q.edit();
        q.fieldByName(kNumeroItem).setValue(linha + 1);
        try {
            q.post();
        } catch (...) {
            q.cancel(); // the rows before keep their new numbers
            throw;
        }
    }
    if (q.rowCount() > 0) q.first();
}

void TF_OrdemServicoDetalhe::btnAdiantarOrdemClick()
{
    moveItem(0);
}

void TF_OrdemServicoDetalhe::btnRetardarOrdemClick()
{
    moveItem(1);
}

// Exchanges the selected item's number with its neighbour's; tipo 0 moves it up and 1 moves it
// down. The swap goes straight to the database, past the grid's dataset, which is why the items
// are reopened afterwards.
void TF_OrdemServicoDetalhe::moveItem(int tipo)
{
    QToolButton *botao = tipo == 0 ? btnAdiantarOrdem : btnRetardarOrdem;
    if (!servicosHabilitados(botao) || !Q_ServicosSolicitados->isActive() || Q_ServicosSolicitados->isEmpty())
        return;
    const QString primeira = QStringLiteral("Registro Selecionado já se Encontra na Primeira Ordem!");
    const QString ultima = QStringLiteral("Registro Selecionado já se Encontra na Ultima Ordem!");
    const qint64 selecionada = Q_ServicosSolicitados->fieldByName(kNumeroItem).asInteger();
    if (tipo == 0 && selecionada == 1) aviso(primeira);
    if (tipo == 1) {
        // The last number is asked of the database instead of being taken from the row count,
        // which would differ from it when the numbers have gaps.
        db::Query maior(nullptr, kDatabaseName);
        maior.setSql(sql("UltimoItem"));
        maior.param(kSequencial).setValue(numeroOrdem());
        maior.open();
        if (maior.fieldByName(QStringLiteral("ORDEM")).asInteger() == selecionada) aviso(ultima);
    }
    const QVariant item = Q_ServicosSolicitados->fieldByName(kIdItem).value();
    db::Database &database = Q_ServicosSolicitados->database();
    // A return inside the block leaves only the block, so this flag tells the code below whether a
    // swap took place.
    bool trocou = false;
    database.atomically([&] {
        db::Query vizinho(nullptr, kDatabaseName);
        vizinho.setSql(sql("ItemVizinho"));
        vizinho.param(kSequencial).setValue(numeroOrdem());
        vizinho.param(QStringLiteral("ordem_selecionada")).setValue(selecionada);
        vizinho.param(QStringLiteral("tipo")).setValue(tipo);
        vizinho.open();
        // Numbers that do not start at 1 (or have a gap at the end) leave no neighbour: nothing moves.
        if (vizinho.isEmpty()) return;
        // One statement receives both ids and both numbers. Moving item 3 up past item 2 passes 3
        // as ORDEM_SELECIONADA and 2 as ORDEM_VIZINHO.
        db::Query troca(nullptr, kDatabaseName);
        troca.setSql(sql("Q_AlteraOrdem"));
        troca.param(kSequencial).setValue(numeroOrdem());
        troca.param(QStringLiteral("ORDEM_SELECIONADA")).setValue(selecionada);
        troca.param(kIdItem).setValue(item);
        troca.param(QStringLiteral("ID_ITEM_VIZINHO")).setValue(vizinho.fieldByName(kIdItem).value());
        troca.param(QStringLiteral("ORDEM_VIZINHO")).setValue(vizinho.fieldByName(kNumeroItem).value());
        troca.execSql();
        trocou = true;
    });
    // A transaction still open after the block is committed before the items are read again.
    if (database.inTransaction()) database.commit();
    reabreItens();
    Q_ServicosSolicitados->locate(kIdItem, item);
    // The warning comes last because it aborts the handler; placed earlier, it would skip the
    // reopening and the return to the selected item.
    if (!trocou) aviso(tipo == 0 ? primeira : ultima);
}
