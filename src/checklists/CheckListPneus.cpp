/*
 * Builds the view of a vehicle's axles that the tyre check-list pages show, and reads the
 * equipment and mounted tyre rows from the database. The view starts as the fleet type's layout
 * with every position empty, and the mounted tyres are then laid over it by position code. The
 * building step touches no database: it works only on the rows passed to it.
 */
#include "checklists/CheckListPneus.h"

#include "platform/db/Query.h"
#include "platform/db/Statements.h"

#include <QHash>

namespace checklist {

using eixos::Pagina;

// The match is exact, case included. The pointer leads into `posicoes`, so it lasts only until
// that vector changes or the view goes away; an unknown name gives nullptr.
const SlotPneu *VistaEixos::slot(const QString &nome) const
{
    for (const SlotPneu &s : posicoes)
        if (s.posicao.slot == nome) return &s;
    return nullptr;
}

QString tituloPagina(Pagina pagina)
{
    switch (pagina) {
    case Pagina::Posicoes:
        return QStringLiteral("Check-List Manutenção de Pneus");
    case Pagina::Sulco:
        return QStringLiteral("Check-List Medição Sulco Pneus");
    case Pagina::Calibragem:
        return QStringLiteral("Check-List Calibragem de Pneus");
    }
    // Reached only by a value outside the three pages.
    return {};
}

VistaEixos montaVistaEixos(Pagina pagina, int tipoFrota, const QVector<PneuMontado> &pneus)
{
    const eixos::LayoutEixos layout = eixos::layoutTipoFrota(tipoFrota);
    const eixos::Geometria geometria = eixos::geometria(pagina);
    const bool paginaPosicoes = pagina == Pagina::Posicoes;

    VistaEixos vista;
    vista.pagina = pagina;
    vista.tipoFrota = tipoFrota;
    vista.altura = geometria.alturaVista;
    vista.eixos = eixos::eixosDoLayout(layout, pagina);
    vista.estepe = layout.estepes > 0;
    vista.posicaoEstepe = geometria.rotuloEstepe();
    if (paginaPosicoes)
        for (const QString &slot : eixos::caixasNota(layout))
            vista.caixasNota.append({slot, geometria.caixaNota(slot)});

    // Holds indexes rather than pointers, because `posicoes` may move its elements while it grows.
    QHash<QString, int> porSigla; // upper-case position code -> slot
    for (const eixos::Posicao &posicao : eixos::posicoes(layout, pagina)) {
        SlotPneu slot;
        slot.posicao = posicao;
        slot.rotulo = QStringLiteral("Vazio");
        slot.rotuloBranco =
            !paginaPosicoes; // an empty position's label sits on the navy bar off the positions page
        slot.figura = PneuContorno;
        slot.retFigura = geometria.figura(posicao);
        slot.retRotulo = geometria.rotuloCodigo(posicao);
        slot.retBloco = geometria.bloco(posicao);
        // The size before the append is the index the slot is about to get: 0 for the first. If
        // two positions shared a code, the later one would receive the tyre.
        porSigla.insert(posicao.sigla.toUpper(), int(vista.posicoes.size()));
        vista.posicoes.append(slot);
    }

    for (const PneuMontado &pneu : pneus) {
        const auto it = porSigla.constFind(pneu.siglaPosicao.toUpper());
        // A tyre whose position is not in this layout and page is left out of the view.
        if (it == porSigla.cend()) continue;
        // The reference holds because nothing is appended in this loop. Two tyres on one position:
        // the later row overwrites the earlier.
        SlotPneu &slot = vista.posicoes[*it];
        slot.montado = true;
        slot.rotulo = pneu.codigoPneu;
        slot.rotuloBranco = true;
        slot.figura = PneuCheio;
        slot.sulcoMinimo = pneu.sulcoMinimo;
        slot.pressaoMinima = pneu.pressaoMinima;
        slot.pressaoMaxima = pneu.pressaoMaxima;
    }

    // 0 to 29 are taken as they are; for -1 or 30 `silhueta` keeps its initial value.
    if (tipoFrota >= 0 && tipoFrota < 30) vista.silhueta = tipoFrota;
    return vista;
}

namespace {

// One value per row of a check-list statement over one equipment.
template <class T, class Linha>
QVector<T> linhasDoEquipamento(const char *consulta, qint64 codigoEquipamento, Linha linha)
{
    db::Query q;
    q.setSql(db::statement(QStringLiteral("CheckListPneus/") + QLatin1String(consulta)));
    q.param(QStringLiteral("codigo_equipamento")).setAsInteger(codigoEquipamento);
    q.open();
    // Reads from the row the query stands on at the time of the call, so `linha` must copy what it
    // needs before next().
    const auto texto = [&q](const char *campo) { return q.fieldByName(QLatin1String(campo)).asString(); };
    QVector<T> linhas;
    // No rows: the loop is skipped and the result is an empty vector.
    for (q.first(); !q.eof(); q.next())
        linhas.append(linha(q, texto));
    return linhas;
}

} // namespace

QVector<Unidade> unidadesDoEquipamento(qint64 codigoEquipamento)
{
    return linhasDoEquipamento<Unidade>("Q_Equipamento", codigoEquipamento, [](db::Query &q, auto texto) {
        Unidade u;
        u.codigoEquipamento = q.fieldByName(QStringLiteral("codigo_equipamento")).asInteger();
        u.numeroPlaca = texto("numero_placa");
        u.descricaoEquipamento = texto("descricao_equipamento");
        u.ultimoOdometroHorimetro = texto("ultimo_odometro_horimetro");
        u.tipoFrota = int(q.fieldByName(QStringLiteral("tipo_frota")).asInteger());
        return u;
    });
}

QVector<PneuMontado> pneusMontados(qint64 codigoEquipamento)
{
    return linhasDoEquipamento<PneuMontado>(
        "Q_PneusMontados", codigoEquipamento, [](db::Query &, auto texto) {
            // Filled by position: the order here must follow the field order of PneuMontado, since
            // swapped texts would still compile.
            return PneuMontado{texto("codigo_pneu"), texto("sigla_posicao"), texto("sulco_minimo"),
                               texto("pressao_minima"), texto("pressao_maxima")};
        });
}

} // namespace checklist
