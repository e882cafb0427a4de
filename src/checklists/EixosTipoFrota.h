#pragma once

#include <array>
#include <QRectF>
#include <QString>
#include <QVector>

// The axle layouts of the tyre check-lists: which wheel positions a unit has, by its fleet type, and
// where each of them is drawn on the three check-list pages. Plain data; the print places it.
namespace eixos {

// Axle kinds: S one wheel on each side, D two on each side, U one wheel left of the centre line.
enum class TipoEixo { Nenhum, Simples, Duplo, Unico };

// Wheel columns of an axle row, left outer to right outer.
enum class Coluna { EE = 0, EI = 1, DI = 2, DE = 3 };

struct LayoutEixos
{
    std::array<TipoEixo, 4> eixos{TipoEixo::Nenhum, TipoEixo::Nenhum, TipoEixo::Nenhum, TipoEixo::Nenhum};
    int estepes = 0; // 0, 1 ("0ET1") or 2 ("0ET1", "0ET2")

    int quantidadeEixos() const;
    bool vazio() const { return quantidadeEixos() == 0 && estepes == 0; }
    bool operator==(const LayoutEixos &) const = default;
};

// The layout of a fleet type; any number outside the table (negative, above 29) has no axles.
LayoutEixos layoutTipoFrota(int tipoFrota);

enum class Pagina { Posicoes, Sulco, Calibragem };

// One wheel position of a layout: the code that tyres carry ("1E", "2DI", "0ET1"), the slot it is drawn
// in ("1EE", "2DI", "ET1") and that slot's place on the page.
struct Posicao
{
    QString sigla;
    QString slot;
    int eixo = 0;   // 1 to 4; 0 for a spare
    int coluna = 0; // Coluna for an axle; 1 or 2 for spare ET1, ET2
};

// What the layout shows of one axle row besides its wheels.
struct Eixo
{
    int numero = 0; // 1 to 4
    TipoEixo tipo = TipoEixo::Nenhum;
    QRectF barra;   // empty for a one-wheel axle
    QString rotulo; // "E1" ... "E4"
    QPointF posicaoRotulo;
};

// Millimetres from the left and top of the axle view.
struct Geometria
{
    double alturaVista = 0;
    // Positions page: tyre picture, code label inside it, note box. Other pages: the slot's block.
    QRectF figura(const Posicao &p) const;
    QRectF rotuloCodigo(const Posicao &p) const;
    QRectF bloco(const Posicao &p) const;
    QRectF barraEixo(int eixo, TipoEixo tipo) const; // empty for a one-wheel axle
    QPointF rotuloEixo(int eixo) const;              // top-left of "E1" ... "E4"
    QPointF rotuloEstepe() const;                    // top-left of "Estepe"
    QRectF caixaNota(const QString &slot) const;     // positions page only

    Pagina pagina = Pagina::Posicoes;
};

Geometria geometria(Pagina pagina);

// The wheel positions of a layout in slot order (axle 1 to 4, EE to DE, then the spares). A one-wheel
// axle's position "nU" sits in slot nEE on the positions page and nEI on the other two.
QVector<Posicao> posicoes(const LayoutEixos &layout, Pagina pagina);

// The axle rows a layout has, with their bars and labels.
QVector<Eixo> eixosDoLayout(const LayoutEixos &layout, Pagina pagina);

// Note boxes of the positions page: nEI and nDI of a single axle, all four of a dual axle, nEI of a
// one-wheel axle, and one per spare ("ET1", "ET2").
QStringList caixasNota(const LayoutEixos &layout);

} // namespace eixos
