/*
 * Turns a fleet type number into a unit's axle layout and into millimetre positions on the three
 * check-list pages. layoutTipoFrota expands one row of a constant table into a LayoutEixos;
 * posicoes, eixosDoLayout and caixasNota walk that layout, and a Geometria made by
 * geometria(pagina) places what they list. The page must be the same in both steps, since a
 * one-wheel axle changes slot with it. Nothing here raises an error: an unknown type gives an
 * empty layout, and a rectangle that a page does not have comes back empty.
 */
#include "checklists/EixosTipoFrota.h"

#include <algorithm>
#include <iterator>

namespace eixos {

namespace {

// The string may hold up to four letters, because layoutTipoFrota writes one entry of the
// four-entry LayoutEixos::eixos per letter without checking the index.
struct Linha
{
    const char *eixos; // one letter per axle, front first
    int estepes;
};

// By fleet type 0 to 29.
constexpr Linha kLayouts[30] = {
    {"UU", 0},   {"SS", 1},   {"SS", 2},   {"SD", 2},   {"SDD", 2},  {"SDS", 2},  {"SSD", 2},  {"SDDD", 2},
    {"SSDD", 2}, {"SSDS", 2}, {"SSSD", 2}, {"SD", 2},   {"SDD", 2},  {"SDS", 2},  {"SSDS", 2}, {"SSDD", 2},
    {"D", 2},    {"DD", 2},   {"DDD", 2},  {"DD", 0},   {"DDD", 0},  {"DDDD", 0}, {"SS", 2},   {"SD", 2},
    {"SDD", 2},  {"SSD", 2},  {"SDS", 2},  {"SSDD", 2}, {"SSSD", 2}, {"SSDS", 2},
};

// Indexed by the number of a Coluna and searched by caixaNota to get that number back, so the
// order must stay that of the enum.
const char *const kColunas[4] = {"EE", "EI", "DI", "DE"};

QString nomeSlot(int eixo, Coluna coluna)
{
    return QString::number(eixo) + QLatin1String(kColunas[int(coluna)]);
}

// Places shared by the groove and pressure pages; only heights and the y of bars and labels differ.
constexpr double kBlocoX[4] = {1.9, 43.9, 112.2, 154.3};
constexpr double kBlocoY[4] = {9.3, 47.1, 84.9, 122.8};
constexpr double kBlocoLargura = 41.3;

struct Medidas
{
    double alturaVista;
    double alturaBloco;
    double barraY[4];
    double rotuloY[4];
    double estepeY;
};
// Rows of blocks lie about 37.8 apart, so a 32.0 high block leaves some 5.8 before the next row;
// the spares' row at 160.6 then ends at 192.6, within the view's height of 197.1.
constexpr Medidas kSulco{197.1, 32.0, {23.5, 61.4, 99.2, 137.1}, {18.5, 56.4, 94.2, 132.0}, 173.6};
constexpr Medidas kCalibragem{191.8, 28.8, {22.0, 59.8, 97.6, 135.5}, {16.9, 54.8, 92.6, 130.4}, 172.0};

// Positions page.
constexpr double kFiguraX[4] = {48.9, 62.7, 122.0, 135.7};
constexpr double kFiguraY[4] = {24.3, 44.5, 64.6, 84.4};
constexpr double kNotaX[4] = {9.3, 28.8, 149.8, 169.3};
constexpr double kNotaY[4] = {28.6, 48.7, 68.8, 88.6};
constexpr double kPosicoesBarraY[4] = {32.0, 52.1, 72.2, 92.1};
constexpr double kPosicoesRotuloY[4] = {26.2, 46.3, 66.4, 86.3};

constexpr double kRotuloEixoX = 95.5;
constexpr double kEstepeX = 90.8;
constexpr double kAlturaBarra = 3.2;
constexpr double kLarguraCodigo = 11.6;

// Any page other than Sulco gets the pressure measures, so callers deal with Posicoes before they
// come here.
const Medidas &medidas(Pagina pagina)
{
    return pagina == Pagina::Sulco ? kSulco : kCalibragem;
}

bool valido(int eixo)
{
    return eixo >= 1 && eixo <= 4;
}

} // namespace

int LayoutEixos::quantidadeEixos() const
{
    int n = 0;
    for (TipoEixo tipo : eixos)
        if (tipo != TipoEixo::Nenhum) ++n;
    return n;
}

LayoutEixos layoutTipoFrota(int tipoFrota)
{
    LayoutEixos layout;
    if (tipoFrota < 0 || tipoFrota >= int(std::size(kLayouts))) return layout;
    const Linha &linha = kLayouts[tipoFrota];
    // Stops at the string's closing zero, and axles without a letter keep Nenhum: type 4, "SDD",
    // gives Simples, Duplo, Duplo, Nenhum.
    for (int i = 0; linha.eixos[i]; ++i) {
        switch (linha.eixos[i]) {
        case 'S':
            layout.eixos[i] = TipoEixo::Simples;
            break;
        case 'D':
            layout.eixos[i] = TipoEixo::Duplo;
            break;
        case 'U':
            layout.eixos[i] = TipoEixo::Unico;
            break;
        }
    }
    layout.estepes = linha.estepes;
    return layout;
}

QVector<Posicao> posicoes(const LayoutEixos &layout, Pagina pagina)
{
    QVector<Posicao> lista;
    for (int i = 0; i < 4; ++i) {
        const int eixo = i + 1;
        const QString n = QString::number(eixo);
        // The tyre's code and its slot differ on a single axle: code "1E" is drawn in slot "1EE".
        // On a dual axle both are the same text, such as "2DI".
        auto add = [&](const QString &sigla, Coluna coluna) {
            lista.append({sigla, nomeSlot(eixo, coluna), eixo, int(coluna)});
        };
        switch (layout.eixos[i]) {
        case TipoEixo::Nenhum:
            break;
        case TipoEixo::Simples:
            add(n + QLatin1Char('E'), Coluna::EE);
            add(n + QLatin1Char('D'), Coluna::DE);
            break;
        case TipoEixo::Duplo:
            for (Coluna c : {Coluna::EE, Coluna::EI, Coluna::DI, Coluna::DE})
                add(nomeSlot(eixo, c), c);
            break;
        case TipoEixo::Unico:
            add(n + QLatin1Char('U'), pagina == Pagina::Posicoes ? Coluna::EE : Coluna::EI);
            break;
        }
    }
    // Axle 0 marks a spare, and the column field then holds the spare's number rather than a
    // Coluna, which is why the geometry tests for axle 0 before it uses the column as an index.
    for (int e = 1; e <= layout.estepes; ++e)
        lista.append({QStringLiteral("0ET%1").arg(e), QStringLiteral("ET%1").arg(e), 0, e});
    return lista;
}

QVector<Eixo> eixosDoLayout(const LayoutEixos &layout, Pagina pagina)
{
    const Geometria g = geometria(pagina);
    QVector<Eixo> lista;
    for (int i = 0; i < 4; ++i) {
        if (layout.eixos[i] == TipoEixo::Nenhum) continue;
        const int numero = i + 1;
        lista.append({numero, layout.eixos[i], g.barraEixo(numero, layout.eixos[i]),
                      QStringLiteral("E%1").arg(numero), g.rotuloEixo(numero)});
    }
    return lista;
}

QStringList caixasNota(const LayoutEixos &layout)
{
    QStringList caixas;
    for (int i = 0; i < 4; ++i) {
        const int eixo = i + 1;
        switch (layout.eixos[i]) {
        case TipoEixo::Nenhum:
            break;
        case TipoEixo::Simples:
            // The wheels stand in the outer columns but the notes take EI and DI, the boxes next
            // to them: EI ends at 28.8 + 18.8 = 47.6, just before the left picture at 48.9.
            caixas << nomeSlot(eixo, Coluna::EI) << nomeSlot(eixo, Coluna::DI);
            break;
        case TipoEixo::Duplo:
            for (Coluna c : {Coluna::EE, Coluna::EI, Coluna::DI, Coluna::DE})
                caixas << nomeSlot(eixo, c);
            break;
        case TipoEixo::Unico:
            caixas << nomeSlot(eixo, Coluna::EI);
            break;
        }
    }
    for (int e = 1; e <= layout.estepes; ++e)
        caixas << QStringLiteral("ET%1").arg(e);
    return caixas;
}

Geometria geometria(Pagina pagina)
{
    Geometria g;
    g.pagina = pagina;
    g.alturaVista = pagina == Pagina::Posicoes ? 133.9 : medidas(pagina).alturaVista;
    return g;
}

QRectF Geometria::figura(const Posicao &p) const
{
    if (pagina != Pagina::Posicoes) return {};
    if (p.eixo == 0) return QRectF(p.coluna == 1 ? 62.7 : 122.0, 107.4, 12.7, 18.5);
    if (!valido(p.eixo)) return {};
    return QRectF(kFiguraX[p.coluna], kFiguraY[p.eixo - 1], 12.7, 18.5);
}

QRectF Geometria::rotuloCodigo(const Posicao &p) const
{
    // 10 points bold on the tyre picture, 8 points bold on the block's bar.
    if (pagina == Pagina::Posicoes) {
        // The label is centred in the 12.7 by 18.5 picture: 0.5 + 11.6 leaves 0.6 on the right,
        // and 7.1 + 4.2 leaves 7.2 below.
        const QRectF f = figura(p);
        return f.isNull() ? QRectF() : QRectF(f.x() + 0.5, f.y() + 7.1, kLarguraCodigo, 4.2);
    }
    const QRectF b = bloco(p);
    return b.isNull() ? QRectF() : QRectF(b.x() + 14.6, b.y() + 2.9, kLarguraCodigo, 3.4);
}

QRectF Geometria::bloco(const Posicao &p) const
{
    if (pagina == Pagina::Posicoes) return {};
    const double altura = medidas(pagina).alturaBloco;
    if (p.eixo == 0) return QRectF(p.coluna == 1 ? 44.2 : 112.2, 160.6, kBlocoLargura, altura);
    if (!valido(p.eixo)) return {};
    return QRectF(kBlocoX[p.coluna], kBlocoY[p.eixo - 1], kBlocoLargura, altura);
}

QRectF Geometria::barraEixo(int eixo, TipoEixo tipo) const
{
    if (!valido(eixo) || tipo == TipoEixo::Nenhum || tipo == TipoEixo::Unico) return {};
    const double y =
        pagina == Pagina::Posicoes ? kPosicoesBarraY[eixo - 1] : medidas(pagina).barraY[eixo - 1];
    // Joins the two inner wheels: 74.9 to 122.3 slightly overlaps the pictures that end at 75.4
    // and start at 122.0. The same width serves the other two pages, where the inner blocks end at
    // 85.2 and start at 112.2.
    if (tipo == TipoEixo::Duplo) return QRectF(74.9, y, 47.4, kAlturaBarra);
    return pagina == Pagina::Posicoes ? QRectF(61.4, y, 74.3, kAlturaBarra)
                                      : QRectF(34.4, y, 128.3, kAlturaBarra);
}

QPointF Geometria::rotuloEixo(int eixo) const
{
    if (!valido(eixo)) return {};
    return QPointF(kRotuloEixoX, pagina == Pagina::Posicoes ? kPosicoesRotuloY[eixo - 1]
                                                            : medidas(pagina).rotuloY[eixo - 1]);
}

QPointF Geometria::rotuloEstepe() const
{
    return QPointF(kEstepeX, pagina == Pagina::Posicoes ? 113.8 : medidas(pagina).estepeY);
}

QRectF Geometria::caixaNota(const QString &slot) const
{
    if (pagina != Pagina::Posicoes) return {};
    if (slot == QLatin1String("ET1")) return QRectF(42.9, 111.7, 18.8, 10.1);
    if (slot == QLatin1String("ET2")) return QRectF(135.7, 111.7, 18.8, 10.1);
    const int eixo = slot.left(1).toInt();
    // For "2DI" the axle is 2 and the column index 2, giving x 149.8 and y 48.7. A name not in
    // kColunas yields index 4, and text without a leading digit yields axle 0; both are turned
    // away below.
    const int coluna = int(std::find_if(std::begin(kColunas), std::end(kColunas),
                                        [&](const char *c) { return slot.mid(1) == QLatin1String(c); }) -
                           std::begin(kColunas));
    if (!valido(eixo) || coluna > 3 || slot.size() != 3) return {};
    return QRectF(kNotaX[coluna], kNotaY[eixo - 1], 18.8, 10.1);
}

} // namespace eixos
