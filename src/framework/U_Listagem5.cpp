/*
 * Turns the columns of a grid into a printable listing. The public CriaRelatorio overloads differ
 * only in the origin they pass on; the private one binds the grid's query to the report body and
 * calls AdicionaColuna column by column. Each call places a caption in the header band and a value
 * at the same horizontal position in the detail band, to the right of what the header already
 * holds, so the order of calls is the printed order. The values keep a pointer to the query, which
 * must therefore outlive the printing.
 */
#include "framework/U_Listagem5.h"

#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <QTableView>

namespace {

// Moved right by the width that landscape adds to the band (in layout pixels).
constexpr double kDeslocamentoPaisagem = 328;
// Space between two columns, and before the first.
constexpr double kEspacoColunas = 10;

QString textoDoCampo(const db::Field &field, const QString &displayFormat)
{
    // The format is applied only to non-null Float and DateTime values; other types fall through
    // to the field's own display text.
    if (displayFormat.isEmpty() || field.isNull()) return field.displayText();
    if (field.type() == db::ColumnType::Float) return db::formatFloat(field.asFloat(), displayFormat);
    if (field.type() == db::ColumnType::DateTime)
        return db::formatDateTime(field.asDateTime(), displayFormat);
    return field.displayText();
}

} // namespace

TF_Listagem5::TF_Listagem5(QObject *parent)
    : TF_Relatorio_Default5(parent), ColumnHeaderBand1(QuickRep1.columnHeader)
{
    // The base constructor has already created these elements, so they are adjusted here, not
    // added: a taller header, a lower title and no rule in either band.
    QRBand2.height = px(66);
    QRLabel1->rect.moveTop(px(40));
    QRImage1->rect.setHeight(px(61));
    QRShape2->visible = false;
    ShapeRodape->visible = false;
    QRLabel5->rect.moveLeft(px(393));
    QRSysData1->rect.moveLeft(px(451));

    ColumnHeaderBand1.name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1.height = px(20);
    ColumnHeaderBand1.background = QColor(192, 192, 192);
    DetailBand1 = &report::Region::addBand(QuickRep1.body.detail, QStringLiteral("DetailBand1"), px(17));
    DetailBand1->background = Qt::white;
    // Until a grid gives it rows, the listing has none.
    QuickRep1.body.setSource(std::make_unique<report::CountSource>([] { return 0; }, [](int) {}));
}

TF_Listagem5::~TF_Listagem5() = default;

void TF_Listagem5::CriaRelatorio(ui::DataGrid &Grid)
{
    criaRelatorio(Grid, Origem::DataGrid);
}

void TF_Listagem5::CriaRelatorio(const TableView &View)
{
    criaRelatorio(View.view, Origem::TableView);
}

void TF_Listagem5::CriaRelatorio(const BandedTableView &View)
{
    criaRelatorio(View.view, Origem::BandedTableView);
}

void TF_Listagem5::criaRelatorio(ui::DataGrid &grid, Origem origem)
{
    // Without a query the method returns before binding anything, so the empty source set in the
    // constructor stays in force.
    m_dataSet = grid.query();
    if (!m_dataSet) return;
    QuickRep1.body.setQuery(m_dataSet);
    for (int i = 0; i < grid.columnCount(); ++i) {
        const ui::GridColumn column = grid.column(i);
        // Only the banded view drops hidden columns; for the other two origins the visible flag is
        // not looked at.
        if (origem == Origem::BandedTableView && !column.visible) continue;
        int width = column.width;
        // The configured width wins, then the width on screen, then 64. A column set to -1 and
        // drawn 120 wide gets 120; if the table reports 0 as well, it gets 64.
        if (width <= 0) width = grid.tableView()->columnWidth(i);
        if (width <= 0) width = 64;
        AdicionaColuna(column, width, origem);
    }
}

void TF_Listagem5::AdicionaColuna(const ui::GridColumn &column, int width, Origem origem)
{
    // Numbers to the right; the grid suite's views put texts and dates there too.
    const db::Field *field = m_dataSet->findField(column.fieldName);
    const db::ColumnType tipo = field ? field->type() : db::ColumnType::Unknown;
    bool direita = tipo == db::ColumnType::Float;
    if (origem != Origem::DataGrid)
        direita = direita || tipo == db::ColumnType::String || tipo == db::ColumnType::DateTime;
    const Qt::Alignment alinhamento = (direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;

    // The next column starts one gap after the rightmost header element. The first therefore
    // starts at px(10). A column left out below is removed from the band, so a narrower one after
    // it can still take that room.
    double direitaOcupada = 0;
    for (const auto &e : ColumnHeaderBand1.elements)
        direitaOcupada = std::max(direitaOcupada, e->rect.right());
    const QRectF posicao(direitaOcupada + px(kEspacoColunas), 0, px(width), ColumnHeaderBand1.height);

    report::TextStyle titulo;
    titulo.size = 10;
    titulo.bold = true;
    titulo.alignment = alinhamento;
    ColumnHeaderBand1.addText(QStringLiteral("QRLabel_%1").arg(column.fieldName), posicao,
                              column.caption.isEmpty() ? column.fieldName : column.caption, titulo);
    report::TextStyle valor;
    valor.size = 10;
    valor.alignment = alinhamento;
    // The value's lambda outlives this call, so it captures copies and not the column, which is a
    // local of the caller's loop. The field is looked up at each evaluation.
    db::Query *dados = m_dataSet;
    const QString nome = column.fieldName;
    const QString formato = column.displayFormat;
    report::Element &texto = DetailBand1->addValue(
        QStringLiteral("QRDBText_%1").arg(column.fieldName),
        QRectF(posicao.left(), 0, posicao.width(), DetailBand1->height),
        [dados, nome, formato] {
            const db::Field *f = dados->findField(nome);
            return f ? textoDoCampo(*f, formato) : QString();
        },
        valor);

    // Tolerance for floating-point rounding: a column that ends exactly on the margin still counts
    // as fitting.
    const double limite = 0.01;
    if (texto.rect.right() > QuickRep1.printableWidth() + limite && !QuickRep1.landscape) {
        QuickRep1.landscape = true;
        for (report::Element *e : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            e->rect.translate(px(kDeslocamentoPaisagem), 0);
        // What spans the band spans the wider one.
        const double largura = QuickRep1.printableWidth();
        QRLabel1->rect.setWidth(largura);
        QRShape2->rect.setRight(largura);
        ShapeRodape->rect.setRight(largura);
    }
    // Tested again against the width now in force. The caption and the value were the last
    // elements added to their bands, so removing one from each keeps the bands paired. The page
    // stays in landscape even if the column that turned it is dropped.
    if (texto.rect.right() > QuickRep1.printableWidth() + limite) {
        // Not even landscape holds it: the column is left out.
        ColumnHeaderBand1.elements.pop_back();
        DetailBand1->elements.pop_back();
    }
}
