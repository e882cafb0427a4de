/*
 * Checks which axles, wheels and spares a fleet type gets on the check-list pages and where they
 * are drawn in millimetres, with no database. The input is a fleet type number, a page and a list
 * of tyre rows made by hand. `layoutTipoFrota` turns the number into axle kinds plus a spare
 * count, and `montaVistaEixos` turns page, number and rows into a view of slots, axle bars and
 * note boxes. The helpers reduce layouts and views to short texts, so the expected results fit in
 * tables. The tests share only constants and can run in any order.
 */
#include "checklists/CheckListPneus.h"
#include "checklists/EixosTipoFrota.h"

#include <gtest/gtest.h>

using checklist::montaVistaEixos;
using checklist::PneuMontado;
using checklist::VistaEixos;
using eixos::Pagina;

namespace {

const Pagina kPaginas[] = {Pagina::Posicoes, Pagina::Sulco, Pagina::Calibragem};

// Used in failure messages only. A value that is neither `Posicoes` nor `Sulco` reads
// "calibragem", so a new page needs its own branch here.
const char *nomePagina(Pagina p)
{
    return p == Pagina::Posicoes ? "posicoes" : p == Pagina::Sulco ? "sulco" : "calibragem";
}

// The layout written back as letters, e.g. "SDD/2".
std::string resumo(const eixos::LayoutEixos &layout)
{
    std::string s;
    // Axles are written in array order, front entry first, and `Nenhum` adds no letter. One single
    // and two dual axles with 2 spares give "SDD/2"; a layout with no axles and no spares gives
    // "/0".
    for (eixos::TipoEixo t : layout.eixos) {
        switch (t) {
        case eixos::TipoEixo::Nenhum:
            break;
        case eixos::TipoEixo::Simples:
            s += 'S';
            break;
        case eixos::TipoEixo::Duplo:
            s += 'D';
            break;
        case eixos::TipoEixo::Unico:
            s += 'U';
            break;
        }
    }
    return s + '/' + std::to_string(layout.estepes);
}

// Fills the row by position, so the arguments must keep the member order of `PneuMontado`: code,
// position code, groove, minimum and maximum pressure. Measures left out become empty texts.
PneuMontado pneu(const char *codigo, const char *sigla, const char *sulco = "", const char *min = "",
                 const char *max = "")
{
    return {QString::fromUtf8(codigo), QString::fromUtf8(sigla), QString::fromUtf8(sulco),
            QString::fromUtf8(min), QString::fromUtf8(max)};
}

// Keeps the order of `posicoes`, so comparing two of these lists checks the order of the slots as
// well as their names.
QStringList nomesSlots(const VistaEixos &v)
{
    QStringList nomes;
    for (const auto &s : v.posicoes)
        nomes << s.posicao.slot;
    return nomes;
}

} // namespace

// Fleet types grouped as the workshop knows them: each group draws one axle view.
TEST(LayoutTipoFrota, GroupsOfFleetTypes)
{
    // The last row holds numbers outside 0 to 29, among them a negative one near the lower limit
    // of `int`; they must give an empty layout instead of failing.
    struct Grupo
    {
        std::vector<int> tipos;
        const char *layout;
    } grupos[] = {
        {{0}, "UU/0"},           {{1}, "SS/1"},          {{2, 22}, "SS/2"},
        {{3, 11, 23}, "SD/2"},   {{4, 12, 24}, "SDD/2"}, {{5, 13, 26}, "SDS/2"},
        {{6, 25}, "SSD/2"},      {{7}, "SDDD/2"},        {{8, 15, 27}, "SSDD/2"},
        {{9, 14, 29}, "SSDS/2"}, {{10, 28}, "SSSD/2"},   {{16}, "D/2"},
        {{17}, "DD/2"},          {{18}, "DDD/2"},        {{19}, "DD/0"},
        {{20}, "DDD/0"},         {{21}, "DDDD/0"},       {{-1, 30, 99, -2147483647}, "/0"},
    };
    int cobertos = 0;
    for (const Grupo &g : grupos) {
        for (int tipo : g.tipos) {
            EXPECT_EQ(resumo(eixos::layoutTipoFrota(tipo)), g.layout) << "fleet type " << tipo;
            // The condition adds 1 for a type from 0 to 29 and 0 otherwise, so -1, 30, 99 and
            // -2147483647 are checked for their layout but stay out of the total of 30.
            cobertos += tipo >= 0 && tipo <= 29;
        }
    }
    EXPECT_EQ(cobertos, 30) << "every fleet type 0 to 29 belongs to one group";
}

// Fleet types that share a layout draw the same view on every page, slot for slot.
TEST(LayoutTipoFrota, SharedLayoutsDrawTheSameView)
{
    const std::pair<int, int> pares[] = {{12, 4}, {28, 10}, {22, 2}, {24, 4}, {11, 3}};
    for (auto [a, b] : pares) {
        for (Pagina pagina : kPaginas) {
            // No tyres are passed, so the two views can differ only through the fleet type.
            const VistaEixos va = montaVistaEixos(pagina, a, {});
            const VistaEixos vb = montaVistaEixos(pagina, b, {});
            // Stops the test when the slot lists differ. Equal lists also have equal length, which
            // keeps index `i` inside `vb.posicoes` in the loop below.
            ASSERT_EQ(nomesSlots(va), nomesSlots(vb)) << a << " vs " << b << " " << nomePagina(pagina);
            for (int i = 0; i < va.posicoes.size(); ++i) {
                EXPECT_EQ(va.posicoes[i].retFigura, vb.posicoes[i].retFigura);
                EXPECT_EQ(va.posicoes[i].retBloco, vb.posicoes[i].retBloco);
                EXPECT_EQ(va.posicoes[i].retRotulo, vb.posicoes[i].retRotulo);
            }
            ASSERT_EQ(va.eixos.size(), vb.eixos.size());
            for (int i = 0; i < va.eixos.size(); ++i)
                EXPECT_EQ(va.eixos[i].barra, vb.eixos[i].barra);
            EXPECT_EQ(va.estepe, vb.estepe);
            // The silhouette follows the fleet type number and not the layout: types 12 and 4 both
            // draw "SDD/2" but carry silhouettes 12 and 4.
            EXPECT_NE(va.silhueta, vb.silhueta) << "each fleet type keeps its own silhouette";
        }
    }
}

// Where a tyre's position code lands, per fleet type and page; an empty slot name: not drawn.
TEST(LayoutTipoFrota, PositionCodeToSlot)
{
    // The wheels of a single axle sit in the outer slots, so "2D" on type 2 lands in "2DE". The
    // one-wheel axles of type 0 change slot with the page: "1U" is "1EE" on `Posicoes` but "1EI"
    // on `Sulco`.
    struct Caso
    {
        int tipo;
        Pagina pagina;
        const char *sigla;
        const char *slot;
    } casos[] = {
        {1, Pagina::Posicoes, "1E", "1EE"},
        {1, Pagina::Posicoes, "1D", "1DE"},
        {1, Pagina::Posicoes, "0ET1", "ET1"},
        {1, Pagina::Posicoes, "0ET2", ""}, // one spare only
        {1, Pagina::Posicoes, "1EE", ""},  // a single axle has no outer/inner wheels
        {2, Pagina::Sulco, "2DI", ""},     // axle 2 of type 2 is single
        {2, Pagina::Sulco, "2D", "2DE"},
        {2, Pagina::Calibragem, "0ET2", "ET2"},
        {3, Pagina::Posicoes, "2EI", "2EI"},
        {3, Pagina::Posicoes, "2E", ""},    // a dual axle takes only the four-wheel codes
        {3, Pagina::Posicoes, "3EE", ""},   // no third axle
        {0, Pagina::Posicoes, "1U", "1EE"}, // one-wheel axles: left of the centre line
        {0, Pagina::Posicoes, "2U", "2EE"},
        {0, Pagina::Sulco, "1U", "1EI"},
        {0, Pagina::Calibragem, "2U", "2EI"},
        {0, Pagina::Posicoes, "1E", ""},
        {0, Pagina::Posicoes, "0ET1", ""}, // no spare
        {16, Pagina::Posicoes, "1DE", "1DE"},
        {16, Pagina::Posicoes, "2DE", ""},
        {19, Pagina::Posicoes, "0ET1", ""},
        {21, Pagina::Calibragem, "4DE", "4DE"},
        {7, Pagina::Sulco, "4EI", "4EI"},
        {9, Pagina::Sulco, "4D", "4DE"},
        {-1, Pagina::Posicoes, "1E", ""},
        {30, Pagina::Posicoes, "1E", ""},
    };
    for (const Caso &c : casos) {
        const VistaEixos v = montaVistaEixos(c.pagina, c.tipo, {pneu("500", c.sigla)});
        // Stays empty when the code matches no slot, which equals the "" of the table. A code that
        // does fit leaves the name of the slot it filled.
        QString preenchido;
        for (const auto &s : v.posicoes)
            if (s.montado) preenchido = s.posicao.slot;
        EXPECT_EQ(preenchido.toStdString(), c.slot)
            << "fleet type " << c.tipo << ", " << nomePagina(c.pagina) << ", code " << c.sigla;
    }
}

// Type 2 has the layout "SS/2", hence six slots: 1EE, 1DE, 2EE, 2DE, ET1 and ET2. The two tyres
// fill 1EE and ET1, and the other four must read as empty on each page.
TEST(VistaEixos, EmptyAndMountedPositions)
{
    const QVector<PneuMontado> pneus = {pneu("1001", "1E", "3,5", "100", "110"),
                                        pneu("1002", "0ET1", "4", "95", "105")};
    for (Pagina pagina : kPaginas) {
        SCOPED_TRACE(nomePagina(pagina));
        const VistaEixos v = montaVistaEixos(pagina, 2, pneus);
        const bool posicoes = pagina == Pagina::Posicoes;

        const auto *cheio = v.slot(QStringLiteral("1EE"));
        // `slot` returns a pointer that is null for a name the view lacks, so the test stops here
        // before reading through it.
        ASSERT_TRUE(cheio);
        EXPECT_TRUE(cheio->montado);
        EXPECT_EQ(cheio->rotulo, QStringLiteral("1001"));
        // A mounted tyre has a white label on all three pages; only the label of an empty position
        // changes colour with the page.
        EXPECT_TRUE(cheio->rotuloBranco);
        EXPECT_EQ(cheio->figura, checklist::PneuCheio);
        EXPECT_EQ(cheio->sulcoMinimo, QStringLiteral("3,5"));
        EXPECT_EQ(cheio->pressaoMinima, QStringLiteral("100"));
        EXPECT_EQ(cheio->pressaoMaxima, QStringLiteral("110"));
        EXPECT_EQ(v.slot(QStringLiteral("ET1"))->rotulo, QStringLiteral("1002"));

        for (const char *nome : {"1DE", "2EE", "2DE", "ET2"}) {
            const auto *vazio = v.slot(QString::fromLatin1(nome));
            ASSERT_TRUE(vazio) << nome;
            EXPECT_FALSE(vazio->montado);
            EXPECT_EQ(vazio->rotulo, QStringLiteral("Vazio"));
            // black on the empty tyre outline; white on the navy bar of a block
            EXPECT_EQ(vazio->rotuloBranco, !posicoes) << nome;
            EXPECT_EQ(vazio->figura, checklist::PneuContorno);
            EXPECT_TRUE(vazio->sulcoMinimo.isEmpty());
            EXPECT_TRUE(vazio->pressaoMinima.isEmpty());
            EXPECT_TRUE(vazio->pressaoMaxima.isEmpty());
        }
    }
}

// The tyre rows decide what a position shows: letter case, repeated and unknown codes.
TEST(VistaEixos, TyreRowsFillPositions)
{
    // Each case names one slot and the label it must show: the code of the tyre that won the slot,
    // or "Vazio" when no row matched.
    struct Caso
    {
        const char *nome;
        int tipo;
        QVector<PneuMontado> pneus;
        const char *slot;
        const char *rotulo;
    } casos[] = {
        {"lower case code", 2, {pneu("7", "1e")}, "1EE", "7"},
        {"mixed case dual", 17, {pneu("8", "2dI")}, "2DI", "8"},
        {"lower case spare", 2, {pneu("9", "0et2")}, "ET2", "9"},
        {"later row wins", 2, {pneu("10", "1D"), pneu("11", "1d")}, "1DE", "11"},
        {"unknown code leaves it empty", 2, {pneu("12", "2DI")}, "2DE", "Vazio"},
        {"no code", 2, {pneu("13", "")}, "1EE", "Vazio"},
        {"code with blanks is not trimmed into a match", 2, {pneu("14", " 1E")}, "1EE", "Vazio"},
        {"one-wheel code", 0, {pneu("15", "1u")}, "1EE", "15"},
    };
    for (const Caso &c : casos) {
        const VistaEixos v = montaVistaEixos(Pagina::Posicoes, c.tipo, c.pneus);
        const auto *s = v.slot(QString::fromLatin1(c.slot));
        ASSERT_TRUE(s) << c.nome;
        EXPECT_EQ(s->rotulo.toStdString(), c.rotulo) << c.nome;
        // Counts filled slots over the whole view, to catch a tyre that also shows up elsewhere.
        // Tyres 10 and 11 both claim 1DE and give 1; an unknown code gives 0, so the limit is at
        // most one and not exactly one.
        int montados = 0;
        for (const auto &slot : v.posicoes)
            montados += slot.montado;
        EXPECT_LE(montados, 1) << c.nome << ": a tyre fills one slot at most";
    }
}

// Axle bars, labels, "Estepe" and note boxes follow the layout's axle kinds.
TEST(VistaEixos, AxlesLabelsAndNoteBoxes)
{
    struct Caso
    {
        int tipo;
        const char *eixos; // L long bar, C short bar, - no bar
        bool estepe;
        // Expected note boxes in drawing order, for `Posicoes` only. Null means the list is not
        // compared, while "" means there must be none. A one-wheel axle has one box, a single axle
        // two, a dual axle four and each spare one: type 3, "SD/2", gives 2 + 4 + 2 = 8.
        const char *caixas;
    } casos[] = {
        {0, "--", false, "1EI 2EI"},
        {1, "LL", true, "1EI 1DI 2EI 2DI ET1"},
        {3, "LC", true, "1EI 1DI 2EE 2EI 2DI 2DE ET1 ET2"},
        {16, "C", true, "1EE 1EI 1DI 1DE ET1 ET2"},
        {19, "CC", false, "1EE 1EI 1DI 1DE 2EE 2EI 2DI 2DE"},
        {21, "CCCC", false, nullptr},
        {10, "LLLC", true, nullptr},
        {-1, "", false, ""},
        {30, "", false, ""},
    };
    for (const Caso &c : casos) {
        for (Pagina pagina : kPaginas) {
            const VistaEixos v = montaVistaEixos(pagina, c.tipo, {});
            std::string barras;
            for (int i = 0; i < v.eixos.size(); ++i) {
                const auto &e = v.eixos[i];
                // Axles are numbered from 1 without gaps, so the entry at index 0 is axle 1 with
                // the label "E1".
                EXPECT_EQ(e.numero, i + 1);
                EXPECT_EQ(e.rotulo, QStringLiteral("E%1").arg(i + 1));
                // The long bar of a single axle is wider on the two block pages, so the width that
                // counts as long depends on the page.
                const double longa = pagina == Pagina::Posicoes ? 74.3 : 128.3;
                // A null bar must be tested first, as its width of 0 would otherwise read as 'C'.
                // Any other width that is not the long one also becomes 'C', so the exact short
                // width, 47.4, is checked in `WhereSlotsAreDrawn`.
                barras += e.barra.isNull() ? '-' : qFuzzyCompare(e.barra.width(), longa) ? 'L' : 'C';
            }
            EXPECT_EQ(barras, c.eixos) << "fleet type " << c.tipo << " " << nomePagina(pagina);
            EXPECT_EQ(v.estepe, c.estepe) << "fleet type " << c.tipo;
            QStringList caixas;
            for (const auto &cx : v.caixasNota) {
                caixas << cx.slot;
                EXPECT_FALSE(cx.ret.isNull()) << cx.slot.toStdString();
            }
            // The two block pages have no note boxes, whatever the fleet type, so the table's list
            // does not apply to them.
            if (pagina != Pagina::Posicoes) {
                EXPECT_TRUE(caixas.isEmpty());
            } else if (c.caixas) {
                EXPECT_EQ(caixas.join(QLatin1Char(' ')).toStdString(), c.caixas) << "fleet type " << c.tipo;
            }
        }
    }
}

// Places in millimetres, one per kind of element and page.
TEST(VistaEixos, WhereSlotsAreDrawn)
{
    // A rectangle given as {} must be absent: `Posicoes` draws a tyre figure and no block, the
    // other pages a block and no figure. The label keeps a fixed offset from its parent. On
    // `Posicoes` it is 0.5 right and 7.1 down (135.7 to 136.2, 64.6 to 71.7); in a block it is
    // 14.6 right and 2.9 down (1.9 to 16.5, 9.3 to 12.2).
    struct Caso
    {
        Pagina pagina;
        int tipo;
        const char *slot;
        QRectF figura;
        QRectF rotulo;
        QRectF bloco;
    } casos[] = {
        {Pagina::Posicoes, 7, "3DE", {135.7, 64.6, 12.7, 18.5}, {136.2, 71.7, 11.6, 4.2}, {}},
        {Pagina::Posicoes, 7, "4EI", {62.7, 84.4, 12.7, 18.5}, {63.2, 91.5, 11.6, 4.2}, {}},
        {Pagina::Posicoes, 0, "2EE", {48.9, 44.5, 12.7, 18.5}, {49.4, 51.6, 11.6, 4.2}, {}},
        {Pagina::Posicoes, 2, "ET2", {122.0, 107.4, 12.7, 18.5}, {122.5, 114.5, 11.6, 4.2}, {}},
        {Pagina::Sulco, 7, "1EE", {}, {16.5, 12.2, 11.6, 3.4}, {1.9, 9.3, 41.3, 32.0}},
        {Pagina::Sulco, 0, "2EI", {}, {58.5, 50.0, 11.6, 3.4}, {43.9, 47.1, 41.3, 32.0}},
        {Pagina::Sulco, 2, "ET1", {}, {58.8, 163.5, 11.6, 3.4}, {44.2, 160.6, 41.3, 32.0}},
        {Pagina::Calibragem, 21, "4DE", {}, {168.9, 125.7, 11.6, 3.4}, {154.3, 122.8, 41.3, 28.8}},
        {Pagina::Calibragem, 3, "ET2", {}, {126.8, 163.5, 11.6, 3.4}, {112.2, 160.6, 41.3, 28.8}},
    };
    // Compares each coordinate within an absolute 1e-6 mm. This absorbs rounding in computed
    // places and also works for the zeros of an absent rectangle, where a relative tolerance would
    // shrink to nothing.
    auto perto = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
               std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
    };
    for (const Caso &c : casos) {
        const VistaEixos v = montaVistaEixos(c.pagina, c.tipo, {});
        const auto *s = v.slot(QString::fromLatin1(c.slot));
        ASSERT_TRUE(s) << c.slot;
        EXPECT_TRUE(perto(s->retFigura, c.figura)) << nomePagina(c.pagina) << " " << c.slot;
        EXPECT_TRUE(perto(s->retRotulo, c.rotulo)) << nomePagina(c.pagina) << " " << c.slot;
        EXPECT_TRUE(perto(s->retBloco, c.bloco)) << nomePagina(c.pagina) << " " << c.slot;
    }

    // `eixo` counts from 1. Long and short bars share one centre line: 61.4 + 74.3 / 2 and 74.9 +
    // 47.4 / 2 both come to about 98.6 mm, so changing a bar's width means moving its left edge
    // too.
    struct Barra
    {
        Pagina pagina;
        int tipo;
        int eixo;
        QRectF barra;
        QPointF rotulo;
    } barras[] = {
        {Pagina::Posicoes, 10, 3, {61.4, 72.2, 74.3, 3.2}, {95.5, 66.4}},
        {Pagina::Posicoes, 10, 4, {74.9, 92.1, 47.4, 3.2}, {95.5, 86.3}},
        {Pagina::Sulco, 5, 1, {34.4, 23.5, 128.3, 3.2}, {95.5, 18.5}},
        {Pagina::Sulco, 5, 2, {74.9, 61.4, 47.4, 3.2}, {95.5, 56.4}},
        {Pagina::Calibragem, 21, 4, {74.9, 135.5, 47.4, 3.2}, {95.5, 130.4}},
        {Pagina::Calibragem, 9, 4, {34.4, 135.5, 128.3, 3.2}, {95.5, 130.4}},
    };
    for (const Barra &b : barras) {
        const VistaEixos v = montaVistaEixos(b.pagina, b.tipo, {});
        // Stops the test if the view has fewer axles than the case names, since `eixo - 1` is used
        // as an index below.
        ASSERT_GE(v.eixos.size(), b.eixo);
        EXPECT_TRUE(perto(v.eixos[b.eixo - 1].barra, b.barra)) << nomePagina(b.pagina) << " E" << b.eixo;
        EXPECT_EQ(v.eixos[b.eixo - 1].posicaoRotulo, b.rotulo);
    }

    EXPECT_EQ(montaVistaEixos(Pagina::Posicoes, 2, {}).posicaoEstepe, QPointF(90.8, 113.8));
    EXPECT_EQ(montaVistaEixos(Pagina::Sulco, 2, {}).posicaoEstepe, QPointF(90.8, 173.6));
    EXPECT_EQ(montaVistaEixos(Pagina::Calibragem, 2, {}).posicaoEstepe, QPointF(90.8, 172.0));
    // The height belongs to the page and not to the fleet type: types -1 and 99 draw nothing, yet
    // their views still report the full height of their page.
    EXPECT_DOUBLE_EQ(montaVistaEixos(Pagina::Posicoes, 2, {}).altura, 133.9);
    EXPECT_DOUBLE_EQ(montaVistaEixos(Pagina::Sulco, -1, {}).altura, 197.1);
    EXPECT_DOUBLE_EQ(montaVistaEixos(Pagina::Calibragem, 99, {}).altura, 191.8);
}

// The silhouette is the fleet type number itself for 0 to 29, and -1 for a number outside that
// range.
TEST(VistaEixos, SilhouetteAndEmptyView)
{
    for (int tipo = 0; tipo < 30; ++tipo)
        EXPECT_EQ(montaVistaEixos(Pagina::Sulco, tipo, {}).silhueta, tipo);
    for (int tipo : {-1, 30, 99}) {
        // Both tyres carry codes that would fit a known type such as 2, so the empty view comes
        // from the fleet type and not from a lack of matching rows.
        const VistaEixos v = montaVistaEixos(Pagina::Posicoes, tipo, {pneu("1", "1E"), pneu("2", "0ET1")});
        EXPECT_EQ(v.silhueta, -1) << tipo;
        EXPECT_TRUE(v.posicoes.isEmpty()) << tipo;
        EXPECT_TRUE(v.eixos.isEmpty()) << tipo;
        EXPECT_TRUE(v.caixasNota.isEmpty()) << tipo;
        EXPECT_FALSE(v.estepe) << tipo;
    }
}

// Titles are compared letter for letter, accents included, so this source must be read as UTF-8
// when it is compiled.
TEST(VistaEixos, PageTitles)
{
    EXPECT_EQ(checklist::tituloPagina(Pagina::Posicoes), QStringLiteral("Check-List Manutenção de Pneus"));
    EXPECT_EQ(checklist::tituloPagina(Pagina::Sulco), QStringLiteral("Check-List Medição Sulco Pneus"));
    EXPECT_EQ(checklist::tituloPagina(Pagina::Calibragem), QStringLiteral("Check-List Calibragem de Pneus"));
}
