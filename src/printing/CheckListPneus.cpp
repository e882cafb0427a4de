/*
 * Gathers what the tyre check-list pages show. unidadesDoEquipamento() and pneusMontados() read an
 * equipment's units and mounted tyres from the database, and montaVistaEixos() lays those tyres
 * out on the axle drawing of one page. It queries nothing itself: it takes the fleet type and
 * tyres as arguments, gets the positions from the eixos layout and returns a finished VistaEixos.
 */
#include "printing/CheckListPneus.h"

#include "platform/db/Query.h"
#include "platform/db/Statements.h"

#include <QHash>

namespace checklist {

using eixos::Pagina;

// Compares the slot name exactly, case included. The pointer leads into `posicoes`, so it holds
// only while that vector is neither changed nor destroyed; it is null when no slot has the name.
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
    return {};
}

// Works in two passes: first every position of the layout becomes an empty slot with its
// rectangles, then the mounted tyres overwrite the slots whose position codes they carry.
// Positions without a tyre thus keep the "Vazio" label and the outline.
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
        // Stores the index the slot is about to get, so this must come before the append. An index
        // also stays good when the vector grows and moves its elements, which a pointer would not.
        porSigla.insert(posicao.sigla.toUpper(), int(vista.posicoes.size()));
        vista.posicoes.append(slot);
    }

    for (const PneuMontado &pneu : pneus) {
        const auto it = porSigla.constFind(pneu.siglaPosicao.toUpper());
        // A tyre whose code is not a position of this layout and page is left out of the view. If
        // two tyres carry the same code, the later one replaces the earlier.
        if (it == porSigla.cend()) continue;
        SlotPneu &slot = vista.posicoes[*it];
        slot.montado = true;
        slot.rotulo = pneu.codigoPneu;
        slot.rotuloBranco = true;
        slot.figura = PneuCheio;
        slot.sulcoMinimo = pneu.sulcoMinimo;
        slot.pressaoMinima = pneu.pressaoMinima;
        slot.pressaoMaxima = pneu.pressaoMaxima;
    }

    // Only types 0 to 29 set a silhouette; -1 or 30, for example, leaves the field's default.
    if (tipoFrota >= 0 && tipoFrota < 30) vista.silhueta = tipoFrota;
    return vista;
}

QVector<Unidade> unidadesDoEquipamento(qint64 codigoEquipamento)
{
    db::Query q;
    q.setSql(db::statement(QStringLiteral("CheckListPneus/Q_Equipamento")));
    q.param(QStringLiteral("codigo_equipamento")).setAsInteger(codigoEquipamento);
    q.open();
    QVector<Unidade> unidades;
    for (q.first(); !q.eof(); q.next()) {
        Unidade u;
        u.codigoEquipamento = q.fieldByName(QStringLiteral("codigo_equipamento")).asInteger();
        u.numeroPlaca = q.fieldByName(QStringLiteral("numero_placa")).asString();
        u.descricaoEquipamento = q.fieldByName(QStringLiteral("descricao_equipamento")).asString();
        u.ultimoOdometroHorimetro = q.fieldByName(QStringLiteral("ultimo_odometro_horimetro")).asString();
        u.tipoFrota = int(q.fieldByName(QStringLiteral("tipo_frota")).asInteger());
        unidades.append(u);
    }
    return unidades;
}

QVector<PneuMontado> pneusMontados(qint64 codigoEquipamento)
{
    db::Query q;
    q.setSql(db::statement(QStringLiteral("CheckListPneus/Q_PneusMontados")));
    q.param(QStringLiteral("codigo_equipamento")).setAsInteger(codigoEquipamento);
    q.open();
    QVector<PneuMontado> pneus;
    for (q.first(); !q.eof(); q.next()) {
        // The values follow the order of PneuMontado's members. All five are strings, so two
        // swapped lines would still compile and show, say, a pressure as a tread depth.
        pneus.append({q.fieldByName(QStringLiteral("codigo_pneu")).asString(),
                      q.fieldByName(QStringLiteral("sigla_posicao")).asString(),
                      q.fieldByName(QStringLiteral("sulco_minimo")).asString(),
                      q.fieldByName(QStringLiteral("pressao_minima")).asString(),
                      q.fieldByName(QStringLiteral("pressao_maxima")).asString()});
    }
    return pneus;
}

} // namespace checklist
