#pragma once

#include "checklists/EixosTipoFrota.h"

#include <QString>
#include <QVector>

// What one tyre check-list page shows for one unit: the axle view filled with the unit's mounted tyres.
// Built from plain rows so that the print only places what it is given.
namespace checklist {

// A unit of the order's equipment: the equipment itself or one coupled to it.
struct Unidade
{
    qint64 codigoEquipamento = 0;
    QString numeroPlaca;
    QString descricaoEquipamento;
    QString ultimoOdometroHorimetro;
    int tipoFrota = 0; // a fleet type without a number counts as 0
};

// A tyre mounted on a unit, values as the plain text of the database values.
struct PneuMontado
{
    QString codigoPneu;
    QString siglaPosicao;
    QString sulcoMinimo;
    QString pressaoMinima;
    QString pressaoMaxima;
};

// Indexes into the shared data module's ImageListPneus.
enum FiguraPneu { PneuCheio = 0, PneuContorno = 1 };

struct SlotPneu
{
    eixos::Posicao posicao;
    bool montado = false;
    QString rotulo;            // the tyre's number, or "Vazio"
    bool rotuloBranco = false; // white on the black tyre or the navy bar; black on an empty tyre outline
    FiguraPneu figura = PneuContorno;
    // Empty for an empty position, so nothing of another unit's tyre can show there.
    QString sulcoMinimo;
    QString pressaoMinima;
    QString pressaoMaxima;
    // Where it is drawn, in millimetres in the axle view: picture and label on the positions page,
    // block and label on the other pages.
    QRectF retFigura;
    QRectF retRotulo;
    QRectF retBloco;
};

struct CaixaNota
{
    QString slot;
    QRectF ret;
};

struct VistaEixos
{
    eixos::Pagina pagina = eixos::Pagina::Posicoes;
    int tipoFrota = -1;
    double altura = 0;
    QVector<SlotPneu> posicoes;
    QVector<eixos::Eixo> eixos;
    QVector<CaixaNota> caixasNota; // positions page only
    bool estepe = false;           // "Estepe" shows
    QPointF posicaoEstepe;
    int silhueta = -1; // index into ImageListCheckListVeiculos; -1 leaves it blank

    const SlotPneu *slot(const QString &nome) const;
};

QString tituloPagina(eixos::Pagina pagina);

// Fills the axle view of a unit's fleet type (-1 when the unit's data are not at hand) with its tyres,
// in the order given: a tyre whose code is not a position of the layout is not drawn, codes match
// regardless of letter case, and of two tyres on one position the later wins.
VistaEixos montaVistaEixos(eixos::Pagina pagina, int tipoFrota, const QVector<PneuMontado> &pneus);

// From the database ("Data_Base"): the units of an equipment, itself first and then the units coupled
// to it by code (a unit without a fleet type is left out), one check-list page each; and the tyres
// mounted on a unit, by position, leaving out scrapped tyres and those away for maintenance.
QVector<Unidade> unidadesDoEquipamento(qint64 codigoEquipamento);
QVector<PneuMontado> pneusMontados(qint64 codigoEquipamento);

} // namespace checklist
