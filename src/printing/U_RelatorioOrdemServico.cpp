/*
 * Lays out and fills a printed service order form, one group of pages per order. The constructor
 * builds the bands and regions once, and their lambdas read whatever row the queries stand on when
 * an element prints. Before each order, the group header's event reopens the dependent queries
 * with that order's keys and decides which check-lists are visible. The first footer section then
 * uses those flags to load the equipment's units for the tyre pages, and each tyre page is redrawn
 * for its current unit. The main query must be open while the report runs. Separate methods list
 * the marked orders that will not print, with the reasons.
 */
#include "printing/U_RelatorioOrdemServico.h"
#include "orders/U_RegrasOrdemServico.h"

#include "data/U_Datamodule_Library.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/report/Output.h"
#include "routines/U_Rotinas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// 210 - 2 x 6.35 = 197.3. Full-width boxes and rules end here, so this value must follow the paper
// and margins set in the constructor.
constexpr double kLargura = 197.3; // A4 less margins of 6.35 mm
const QColor kMarinho(0, 0, 128);
const QColor kCinza(128, 128, 128);
const QColor kBarraEixo(191, 205, 219); // the system's inactive-caption colour

// First half of every statement's name in this unit; sql() and the constructor's queries both look
// their statements up under it.
const QString kUnidade = QStringLiteral("U_RelatorioOrdemServico");

// Builds the lookup name, for example "U_RelatorioOrdemServico/Q_OrdensNaoImpressas", and returns
// the statement stored under it.
QString sql(const char *nome)
{
    return db::statement(kUnidade + QLatin1Char('/') + QLatin1String(nome));
}

// Callers pass only a horizontal alignment, because the top alignment is always added here. Sizes
// are in points, while the rectangles of the layout are in millimetres.
report::TextStyle estilo(double pontos, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft,
                         const QColor &cor = Qt::black)
{
    report::TextStyle s;
    s.size = pontos;
    s.bold = negrito;
    s.alignment = alinhamento | Qt::AlignTop;
    s.color = cor;
    return s;
}

// The descriptions of the lists: 8 points, justified, wrapping at their width.
report::TextStyle justificado()
{
    report::TextStyle s = estilo(8);
    s.wrap = true;
    s.justify = true;
    return s;
}

// Height of a line of text at a size in points, in millimetres.
double alturaTexto(double pontos)
{
    // A point is about 0.353 mm, so 0.45 leaves some room above and below the letters: 8 points
    // give 3.6 mm and 10 points give 4.5 mm. Many fixed positions in the bands are spaced for
    // these heights, so changing the factor means checking each band for overlaps.
    return pontos * 0.45;
}

// Drawings by file, parsed once per process: every page of a long run shares them.
report::Graphic desenho(const QString &arquivo)
{
    // Entries are never dropped, so a drawing changed on disk shows up only after a restart.
    // Whatever fromFile returned the first time is what later calls get for that file.
    static QHash<QString, report::Graphic> cache;
    // No file name means a blank drawing, returned without making a cache entry.
    if (arquivo.isEmpty()) return {};
    auto it = cache.find(arquivo);
    if (it == cache.end()) it = cache.insert(arquivo, report::Graphic::fromFile(arquivo));
    return *it;
}

// A tyre's number fills its label at most: a long number is set smaller rather than spill out of the
// tyre or run into its neighbour (on the positions page the drawn tyre is narrower than its label).
double tamanhoQueCabe(const QString &texto, double pontos, bool negrito, double largura)
{
    QFont fonte(report::fontFamily());
    // Measuring at 100 pixels and dividing by 100 gives the text's width in ems, which does not
    // depend on the final size and loses little to pixel rounding.
    fonte.setPixelSize(100);
    fonte.setBold(negrito);
    const double emPorTexto = QFontMetricsF(fonte).horizontalAdvance(texto) / 100.0;
    const double mmPorPonto = 25.4 / 72.0;
    // Empty text has no width; returning early avoids dividing by zero.
    if (emPorTexto <= 0) return pontos;
    // Width in millimetres is ems x points x 25.4/72, solved here for points. A text of 2.5 ems in
    // 8 mm gives 8 / (2.5 x 0.3528) = 9.07, so a wish for 10 points becomes 9.07 and a wish for 8
    // stays 8. Below 5 points the size stops shrinking, and a very long number may then be wider
    // than its label.
    return std::max(5.0, std::min(pontos, largura / (emPorTexto * mmPorPonto)));
}

// Goes from list index to file name to cached drawing; an index for which the list gives an empty
// name ends up as a blank drawing.
report::Graphic figura(const ImageList &lista, int indice)
{
    return desenho(lista.file(indice));
}

} // namespace

// Runs once per report object and only lays out; no query is opened here. The pointers to regions
// and elements stored by the layout methods are used by the events, so the whole layout has to
// exist before a run starts.
TRelatorioOrdemServico::TRelatorioOrdemServico(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ppRelatorio"));
    // Each statement carries the same name as the member that holds its query, so renaming one
    // means renaming the other.
    const auto consulta = [this](const char *nome) {
        return db::statementQuery(this, kUnidade, QLatin1String(nome));
    };
    // This query drives the orders and is opened by abreOrdens. The other three depend on its
    // current row and are reopened for every order by ppGroupHeaderBand1BeforePrint.
    Q_Relatorio = consulta("Q_Relatorio");
    Q_UltimasOrdensServico = consulta("Q_UltimasOrdensServico");
    Q_Servicos = consulta("Q_Servicos");
    Q_CheckListItens = consulta("Q_CheckListItens");

    ppRelatorio.title = QStringLiteral("Ordem de Serviço");
    ppRelatorio.paper = QSizeF(210, 297);
    ppRelatorio.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    ppRelatorio.beforePrint = [this] { ppRelatorioBeforePrint(); };
    criaCabecalhoPagina();
    criaRodapePagina();

    // The body: one group per order, each from a new page with its own page numbering; the detail is
    // empty, everything lies in the order's header and footer.
    report::Region &corpo = ppRelatorio.body;
    corpo.setQuery(Q_Relatorio);
    corpo.printWhenEmpty = false;
    // The order's number is the break value: when it changes, a new group starts, and with it a
    // new page and page number 1.
    report::Group &ordem = corpo.addGroup(QStringLiteral("ppGroup1"), [this] {
        return Q_Relatorio->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();
    });
    ordem.newPage = true;
    ordem.restartPageNumbers = true;
    criaCabecalhoOrdem(ordem.header);
    // The sections print in the order of these calls. The first one added is also the one that
    // receives the footer event at the end of the constructor, and that event must run before the
    // tyre pages are counted, so nothing that depends on the units may be moved ahead of it.
    criaUltimasIntervencoes(ordem.footer);
    criaServicos(ordem.footer);
    criaLancamentoServicos(ordem.footer);
    criaEncerramento(ordem.footer);
    report::Region::addPageBreak(ordem.footer, QStringLiteral("ppPageBreak1"));
    criaCheckListItens(ordem.footer);
    // The region is also kept in the page's own record; these pointers give the header event a
    // direct way to switch each page on or off.
    ppPosicaoPneus = criaPaginaPneus(ordem.footer, eixos::Pagina::Posicoes).regiao;
    ppSulcoPneus = criaPaginaPneus(ordem.footer, eixos::Pagina::Sulco).regiao;
    ppCalibragemPneus = criaPaginaPneus(ordem.footer, eixos::Pagina::Calibragem).regiao;
    // The footer's first section runs the order's tyre unit queries.
    ordem.footer.front()->beforePrint = [this] { ppGroupFooterBand1BeforePrint(); };
}

TRelatorioOrdemServico::~TRelatorioOrdemServico() = default;

// Reads the row the query stands on at the moment of the call. The layout's lambdas rely on this:
// they are created once and still show the right row each time they run.
QString TRelatorioOrdemServico::campo(db::Query *query, const char *nome) const
{
    const db::Field &f = query->fieldByName(QLatin1String(nome));
    return f.asString();
}

// ---------------------------------------------------------------- layout

void TRelatorioOrdemServico::criaCabecalhoPagina()
{
    report::Band &cabecalho = ppRelatorio.pageHeader;
    cabecalho.name = QStringLiteral("ppHeaderBand1");
    cabecalho.height = 19.1;
    // Only the frame is placed here; ppRelatorioBeforePrint supplies the image when the report
    // starts.
    ppImgLogo = &cabecalho.addPicture(QStringLiteral("ppImgLogo"), QRectF(0, 1.1, 40.7, 16.4));
    // The title is a value rather than a fixed text, so it is worked out again when printed and
    // carries the number of the order then current.
    cabecalho.addValue(
        QStringLiteral("pplblTitulo"), QRectF(151.3, 12.4, 44.2, 6.1),
        [this] { return ppHeaderBand1BeforePrint(); }, estilo(14, true, Qt::AlignRight));
    cabecalho.addLine(QStringLiteral("ppLine1"), QPointF(0, 18.8), QPointF(kLargura, 18.8));
}

void TRelatorioOrdemServico::criaRodapePagina()
{
    report::Band &rodape = ppRelatorio.pageFooter;
    rodape.name = QStringLiteral("ppFooterBand1");
    rodape.height = 4.5;
    const double y = 0.6;
    const double h = alturaTexto(8);
    rodape.addLine(QStringLiteral("ppLine2"), QPointF(0, 0), QPointF(kLargura, 0));
    rodape.addText(QStringLiteral("pplblSoftware"), QRectF(0.5, y, 60, h),
                   QStringLiteral("TREVALIS Software"), estilo(8));
    rodape.addText(QStringLiteral("pplblUsuario"), QRectF(69.6, y, 11, h), QStringLiteral("Usuário:"),
                   estilo(8));
    // Left empty because the user is not known while laying out; ppRelatorioBeforePrint fills it
    // in at the start of each run.
    pplblNomeUsuario =
        &rodape.addText(QStringLiteral("pplblNomeUsuario"), QRectF(80.4, y, 46, h), QString(), estilo(8));
    rodape.addText(QStringLiteral("pplblEmissao"), QRectF(128.9, y, 12, h), QStringLiteral("Emissão:"),
                   estilo(8));
    // Prints the time stored at the start of the run, so all pages show the same moment even if a
    // long run takes minutes. In this pattern mm is the month and nn the minutes.
    rodape.addValue(
        QStringLiteral("ppSystemVariable1"), QRectF(141.0, y, 30, h),
        [this] { return db::formatDateTime(m_emissao, QStringLiteral("dd/mm/yyyy h:nn")); }, estilo(8));
    report::Element &pagina = rodape.addText(QStringLiteral("ppSystemVariable2"), QRectF(182.3, y, 15.3, h),
                                             QString(), estilo(8, false, Qt::AlignRight));
    // The total number of pages cannot be known while earlier pages are being produced, so the
    // element is marked as needing it. Its text then comes from pageValue, for example "Página 2
    // de 3", and not from the empty string given above.
    pagina.needsPageCount = true;
    pagina.pageValue = [](const report::PageInfo &p) {
        return QStringLiteral("Página %1 de %2").arg(p.number).arg(p.count);
    };
}

void TRelatorioOrdemServico::criaCabecalhoOrdem(report::Sections &to)
{
    report::Band &b = report::Region::addBand(to, QStringLiteral("ppGroupHeaderBand1"), 49.5);
    // This event prepares the queries and visibility flags for everything in the order's footer,
    // not just for this band.
    b.beforePrint = [this] { ppGroupHeaderBand1BeforePrint(); };
    b.addBox(QStringLiteral("ppShape1"), QRectF(0, 0.5, kLargura, 5.0), Qt::black);
    b.addText(QStringLiteral("pplblTipoManutencao"), QRectF(0, 1.0, 32.8, alturaTexto(10)),
              QStringLiteral("Tipo Manutenção:"), estilo(10, true, Qt::AlignRight));
    b.addValue(
        QStringLiteral("ppDBTipoManutencao"), QRectF(34.7, 1.0, 160, alturaTexto(10)),
        [this] { return campo(Q_Relatorio, "DESCRICAO_TIPO_MANUTENCAO"); }, estilo(10, true));
    b.addLine(QStringLiteral("ppLine3"), QPointF(0, 7.4), QPointF(kLargura, 7.4));
    b.addText(QStringLiteral("pplblAbertura"), QRectF(5.3, 8.2, 40, alturaTexto(9)),
              QStringLiteral("Abertura"), estilo(9, true));
    b.addLine(QStringLiteral("ppLine4"), QPointF(0, 12.7), QPointF(kLargura, 12.7));

    struct Linha
    {
        // Distance from the top of the band in millimetres; label and value share it and so stay
        // on one line.
        double y;
        const char *rotulo; // null: the meter kind's label
        const char *campo;
    };
    static const Linha linhas[] = {
        {14.6, "Data Abertura:", "DATA_ABERTURA"},
        {19.1, "Solicitante:", "NOME_SOLICITANTE"},
        {23.5, "Motorista:", "MOTORISTA"},
        {28.3, "Equipamento:", "DESCRICAO_EQUIPAMENTO"},
        {32.8, "Placa:", "NUMERO_PLACA"},
        {37.6, nullptr, "ULTIMO_ODOMETRO_HORIMETRO"},
        {42.3, "Resp. Manutenção:", "RESPONSAVEL_MANUTENCAO"},
    };
    const double h = alturaTexto(8);
    for (const Linha &l : linhas) {
        // The field name also names the elements, as in pplblDATA_ABERTURA and ppDBDATA_ABERTURA,
        // which keeps them distinct as long as no field is listed twice. Field names are plain
        // ASCII; the labels hold accents and therefore go through fromUtf8.
        const QString nome = QString::fromLatin1(l.campo);
        if (l.rotulo)
            b.addText(QStringLiteral("pplbl") + nome, QRectF(0, l.y, 37.8, h), QString::fromUtf8(l.rotulo),
                      estilo(8, false, Qt::AlignRight));
        else
            b.addValue(
                QStringLiteral("ppDBDESCRICAO_MEDIDOR"), QRectF(0, l.y, 37.8, h),
                [this] { return campo(Q_Relatorio, "DESCRICAO_MEDIDOR"); }, estilo(8, false, Qt::AlignRight));
        // The lambda runs long after this loop has ended, so it keeps its own copy of the pointer.
        // The pointer stays valid because it refers to a string literal.
        const char *c = l.campo;
        b.addValue(
            QStringLiteral("ppDB") + nome, QRectF(39.2, l.y, 150, h),
            [this, c] { return campo(Q_Relatorio, c); }, estilo(8));
    }
}

void TRelatorioOrdemServico::criaUltimasIntervencoes(report::Sections &to)
{
    report::Region &r = report::Region::addRegion(to, QStringLiteral("ppSubReportUltimasIntervencoes"));
    ppUltimasIntervencoes = &r;
    report::Band &titulo = report::Region::addBand(r.header, QStringLiteral("ppTitleBand1"), 10.6);
    titulo.addText(QStringLiteral("pplblUltimas"), QRectF(5.3, 1.2, 80, alturaTexto(9)),
                   QStringLiteral("Ultimas Intervenções"), estilo(9, true));
    titulo.addLine(QStringLiteral("ppLine5"), QPointF(0, 5.8), QPointF(kLargura, 5.8));
    titulo.addText(QStringLiteral("pplblDataEncerramento"), QRectF(5.3, 6.4, 35, alturaTexto(8)),
                   QStringLiteral("Data Encerramento"), estilo(8, true));
    titulo.addText(QStringLiteral("pplblOrdemExecucao"), QRectF(42.9, 6.4, 35, alturaTexto(8)),
                   QStringLiteral("Ordem Execução"), estilo(8, true));
    titulo.addText(QStringLiteral("pplblDescricao"), QRectF(86.5, 6.4, 35, alturaTexto(8)),
                   QStringLiteral("Descrição"), estilo(8, true));
    titulo.addLine(QStringLiteral("ppLine6"), QPointF(0, 10.3), QPointF(kLargura, 10.3));

    // At most the first five rows: the query reads the equipment's earlier closed orders latest first.
    report::Band &linha = report::Region::addBand(r.detail, QStringLiteral("ppDetailBand2"), 4.2);
    const double h = alturaTexto(8);
    // The first function gives the number of rows and the second moves the query to the row about
    // to print, which is what lets the column lambdas below simply read the current row.
    r.setSource(std::make_unique<report::CountSource>(
        [this] {
            // A query that is not open counts as no rows. With 3 earlier orders the section prints
            // 3 rows, with 12 it prints 5.
            return Q_UltimasOrdensServico->isActive() ? std::min(5, Q_UltimasOrdensServico->rowCount()) : 0;
        },
        [this](int row) { Q_UltimasOrdensServico->setCurrentRow(row); }));
    linha.addValue(
        QStringLiteral("ppDBDataEncerramento"), QRectF(5.3, 0.4, 35, h),
        [this] {
            const db::Field &f = Q_UltimasOrdensServico->fieldByName(QStringLiteral("DATA_ENCERRAMENTO"));
            // A null date is left blank instead of being formatted as if it were a real one.
            return f.isNull() ? QString() : db::formatDateTime(f.asDateTime(), QStringLiteral("dd/mm/yyyy"));
        },
        estilo(8));
    linha.addValue(
        QStringLiteral("ppDBOrdem"), QRectF(42.9, 0.4, 35, h),
        [this] { return campo(Q_UltimasOrdensServico, "SEQUENCIAL_ORDEM_SERVICO"); }, estilo(8));
    report::Element &descricao = linha.addValue(
        QStringLiteral("ppDBDescricao"), QRectF(86.5, 0.4, 83.3, h),
        [this] { return campo(Q_UltimasOrdensServico, "DESCRICAO_TIPO_MANUTENCAO"); }, justificado());
    // The description wraps at 83.3 mm; without this the lines after the first would not get any
    // height in the 4.2 mm row.
    descricao.grows = true;
}

void TRelatorioOrdemServico::criaServicos(report::Sections &to)
{
    report::Region &r = report::Region::addRegion(to, QStringLiteral("ppSubReportServicos"));
    ppServicos = &r;
    // The region walks the rows of Q_Servicos itself. The query must already hold the current
    // order's services, which the header event sees to.
    r.setQuery(Q_Servicos);
    report::Band &titulo = report::Region::addBand(r.header, QStringLiteral("ppTitleBand2"), 10.6);
    titulo.addText(QStringLiteral("pplblServicos"), QRectF(5.3, 1.2, 80, alturaTexto(9)),
                   QStringLiteral("Serviços Solicitados"), estilo(9, true));
    titulo.addLine(QStringLiteral("ppLine7"), QPointF(0, 5.8), QPointF(kLargura, 5.8));
    const struct
    {
        double x;
        const char *texto;
    } cabecalhos[] = {{7.1, "Ordem Execução"}, {34.9, "Tipo"}, {73.0, "Descrição"}, {157.4, "Check List"}};
    // The column position becomes part of the element name, such as pplblServico7.1, so two
    // headings at the same x would share a name.
    for (const auto &c : cabecalhos)
        titulo.addText(QStringLiteral("pplblServico%1").arg(c.x), QRectF(c.x, 6.4, 35, alturaTexto(8)),
                       QString::fromUtf8(c.texto), estilo(8, true));
    titulo.addLine(QStringLiteral("ppLine8"), QPointF(0, 10.3), QPointF(kLargura, 10.3));

    report::Band &linha = report::Region::addBand(r.detail, QStringLiteral("ppDetailBand3"), 4.2);
    const double h = alturaTexto(8);
    linha.addValue(
        QStringLiteral("ppDBNumeroItem"), QRectF(7.1, 0.4, 26, h),
        [this] { return campo(Q_Servicos, "NUMERO_ITEM"); }, estilo(8));
    linha.addValue(
        QStringLiteral("ppDBTipoServico"), QRectF(34.9, 0.4, 37, h),
        [this] { return campo(Q_Servicos, "TIPO_SERVICO"); }, estilo(8));
    // Starts at 73.0 and is 83.3 wide, so it ends at 156.3, just short of the check-list column at
    // 157.4. Long descriptions grow downwards and cannot reach that column.
    linha
        .addValue(
            QStringLiteral("ppDBDescricaoServico"), QRectF(73.0, 0.4, 83.3, h),
            [this] { return campo(Q_Servicos, "DESCRICAO_SERVICO"); }, justificado())
        .grows = true;
    linha.addValue(
        QStringLiteral("ppDBCheckList"), QRectF(157.4, 0.4, 39.9, h),
        [this] { return campo(Q_Servicos, "CHECKLIST"); }, estilo(8));
}

void TRelatorioOrdemServico::criaLancamentoServicos(report::Sections &to)
{
    // Title and grid as one band: they always print together.
    const double g = 5.3; // the grid's top
    report::Band &b = report::Region::addBand(to, QStringLiteral("ppLancamentoServicos"), g + 77.8);
    // Without this the empty grid could be split over two pages, leaving rows without their
    // headings.
    b.keepTogether = true;
    b.addText(QStringLiteral("pplblLancamento"), QRectF(5.3, 0.8, 80, alturaTexto(9)),
              QStringLiteral("Lançamento dos Serviços"), estilo(9, true));
    b.addBox(QStringLiteral("ppShapeGrade"), QRectF(0, g, kLargura, 77.0), Qt::black);
    // Written as right edge less left edge and bottom less top: the inner frame runs from 2.6 to
    // 195.0 across and from g + 2.6 to g + 74.8 down.
    b.addBox(QStringLiteral("ppShapeInterno"), QRectF(2.6, g + 2.6, 195.0 - 2.6, 74.8 - 2.6), Qt::black);
    const double topo = g + 2.6;
    const double fundo = g + 74.8;
    const double sub = g + 7.4;
    // Column boxes: the full height, and the sub-columns under "Realizado" from 7.4 down.
    const struct
    {
        // Here y0 already includes the grid's top. Neighbouring boxes overlap by 0.2 to 0.3 mm,
        // for example 20.6 against 20.4, so that their borders merge into one line instead of
        // showing as two.
        double x0, x1, y0;
    } caixas[] = {{2.6, 20.6, topo}, {20.4, 56.1, topo}, {20.4, 38.4, sub},
                  {38.1, 56.1, sub}, {55.8, 73.8, topo}, {73.6, 91.5, topo}};
    int n = 0;
    for (const auto &c : caixas)
        b.addBox(QStringLiteral("ppShapeColuna%1").arg(++n), QRectF(c.x0, c.y0, c.x1 - c.x0, fundo - c.y0),
                 Qt::black);
    const double h = alturaTexto(8);
    const struct
    {
        // Unlike the boxes above, y is relative to the grid's top, and g is added when the text is
        // placed. The last heading has no column box of its own; it is centred between 91.5 and
        // the inner frame's right edge at 195.0.
        double x0, x1, y;
        const char *texto;
    } cabecalhos[] = {
        {2.6, 20.6, 5.2, "Data"},
        {20.4, 56.1, 3.3, "Realizado"},
        {20.4, 38.4, 7.8, "Início"},
        {38.1, 56.1, 7.8, "Fim"},
        {55.8, 73.8, 3.3, "Código"},
        {55.8, 73.8, 7.0, "Parada"},
        {73.6, 91.5, 3.3, "Código"},
        {73.6, 91.5, 7.0, "Funcionário"},
        {91.5, 195.0, 5.2, "Resumo do Serviço Executado"},
    };
    n = 0;
    for (const auto &c : cabecalhos)
        b.addText(QStringLiteral("pplblGrade%1").arg(++n), QRectF(c.x0, g + c.y, c.x1 - c.x0, h),
                  QString::fromUtf8(c.texto), estilo(8, false, Qt::AlignHCenter));
    // Also relative to the grid's top. The first line closes the headings and the inner frame at
    // 74.8 closes the last row, so 15 lines make 15 rows for handwriting, each around 4 mm high.
    // Adding a row means making the frame, the column boxes and the band taller.
    static const double linhas[] = {11.1, 15.3, 19.6, 23.8, 28.0, 32.3, 36.5, 40.7,
                                    45.0, 48.9, 53.1, 57.4, 61.6, 66.1, 70.4};
    // Counting starts again for each kind of element; the differing prefixes keep the names apart.
    n = 0;
    for (double y : linhas)
        b.addLine(QStringLiteral("ppLineGrade%1").arg(++n), QPointF(2.6, g + y), QPointF(194.7, g + y));
}

void TRelatorioOrdemServico::criaEncerramento(report::Sections &to)
{
    report::Band &b = report::Region::addBand(to, QStringLiteral("ppEncerramento"), 47.9);
    b.keepTogether = true;
    b.addText(QStringLiteral("pplblEncerramento"), QRectF(5.3, 1.6, 80, alturaTexto(9)),
              QStringLiteral("Encerramento"), estilo(9, true));
    b.addLine(QStringLiteral("ppLine9"), QPointF(0, 5.8), QPointF(kLargura, 5.8));
    const double h = alturaTexto(8);
    b.addText(QStringLiteral("pplblConclusao"), QRectF(90, 9.0, 135.7 - 90, h),
              QStringLiteral("Data / Hora Conclusão:"), estilo(8, true, Qt::AlignRight));
    b.addBox(QStringLiteral("ppShapeConclusao"), QRectF(137.3, 8.0, 56.9, 5.3), Qt::black);
    // The rows of the last interventions use this same element name, so a name alone does not
    // identify one element in the whole report. The text box lies inside the frame drawn above:
    // 138.0 to 193.5 within 137.3 to 194.2.
    b.addValue(
        QStringLiteral("ppDBDataEncerramento"), QRectF(138.0, 9.0, 55.5, h),
        [this] { return campo(Q_Relatorio, "DATA_ENCERRAMENTO"); }, estilo(8, false, Qt::AlignRight));
    const struct
    {
        double x;
        const char *texto;
    } assinaturas[] = {{6.1, "Assinatura Inspetor"},
                       {72.8, "Assinatura Solicitante"},
                       {139.7, "Assinatura Responsável Manutenção"}};
    int n = 0;
    for (const auto &a : assinaturas) {
        ++n;
        b.addLine(QStringLiteral("ppLineAssinatura%1").arg(n), QPointF(a.x, 21.7 + 8.0),
                  QPointF(a.x + 54.2, 21.7 + 8.0));
        b.addText(QStringLiteral("pplblAssinatura%1").arg(n), QRectF(a.x, 21.7 + 8.6, 54.2, h),
                  QString::fromUtf8(a.texto), estilo(8, true, Qt::AlignHCenter));
    }
}

void TRelatorioOrdemServico::criaCheckListItens(report::Sections &to)
{
    report::Region &r = report::Region::addRegion(to, QStringLiteral("ppSubReportCheckListItens"));
    ppCheckListItens = &r;
    r.keepTogether = true;
    // An order without check-list items gets no section at all, not even headings.
    r.printWhenEmpty = false;
    r.setQuery(Q_CheckListItens);
    const double h = alturaTexto(8);

    // Outer break: each preventive plan gets its own title and column headings. The sector group
    // added further down breaks inside it, so the rows need to arrive by plan and then by sector,
    // or headings repeat.
    report::Group &plano = r.addGroup(QStringLiteral("ppGroupPlano"), [this] {
        return Q_CheckListItens->fieldByName(QStringLiteral("CODIGO_PREVENTIVA")).value();
    });
    plano.keepTogether = true;
    report::Band &cabPlano =
        report::Region::addBand(plano.header, QStringLiteral("ppGroupHeaderBand2"), 16.7);
    cabPlano.addText(QStringLiteral("pplblChekList"), QRectF(0, 7.1, 21.4, alturaTexto(9)),
                     QStringLiteral("Chek-List: "), estilo(9, true, Qt::AlignRight));
    cabPlano.addValue(
        QStringLiteral("ppDBPlano"), QRectF(23.3, 7.1, 170, alturaTexto(9)),
        [this] { return campo(Q_CheckListItens, "DESCRICAO_SERVICO"); }, estilo(9, true));
    const struct
    {
        // "Tempo Previsto" is right-aligned and ends at 120.0 + 34.8 = 154.8, the same edge as the
        // values below it at 138.4 + 16.4. Move both together.
        double x, largura;
        Qt::Alignment alinhamento;
        const char *texto;
    } cabecalhos[] = {{4.2, 12, Qt::AlignLeft, "Ordem"},      {16.4, 40, Qt::AlignLeft, "Descrição"},
                      {90.0, 30, Qt::AlignLeft, "Ação"},      {120.0, 34.8, Qt::AlignRight, "Tempo Previsto"},
                      {166.7, 15, Qt::AlignLeft, "Situação"}, {182.8, 14, Qt::AlignLeft, "Tempo"}};
    int n = 0;
    for (const auto &c : cabecalhos)
        cabPlano.addText(QStringLiteral("pplblItens%1").arg(++n), QRectF(c.x, 12.2, c.largura, h),
                         QString::fromUtf8(c.texto), estilo(8, true, c.alinhamento));
    cabPlano.addLine(QStringLiteral("ppLine10"), QPointF(0, 16.1), QPointF(kLargura, 16.1));

    report::Group &setor = r.addGroup(QStringLiteral("ppGroupSetor"), [this] {
        return Q_CheckListItens->fieldByName(QStringLiteral("CODIGO_SETOR")).value();
    });
    setor.keepTogether = true;
    report::Band &cabSetor = report::Region::addBand(setor.header, QStringLiteral("ppGroupHeaderBand3"), 6.9);
    cabSetor.addText(QStringLiteral("pplblSetor"), QRectF(0, 1.8, 21.4, h), QStringLiteral("Setor:"),
                     estilo(8, true, Qt::AlignRight));
    report::TextStyle setorEstilo = estilo(8, true);
    report::Element &descricaoSetor = cabSetor.addValue(
        QStringLiteral("ppDBSetor"), QRectF(23.3, 1.8, 35.7, h),
        [this] { return campo(Q_CheckListItens, "DESCRICAO_SETOR"); }, setorEstilo);
    // Lets a sector name too long for 35.7 mm take more lines; the rule below it is then moved by
    // the band's event.
    descricaoSetor.grows = true;
    report::Element &regua =
        cabSetor.addLine(QStringLiteral("ppLine11"), QPointF(0, 6.6), QPointF(kLargura, 6.6));
    // A sector name of two lines pushes the rule down with it instead of crossing it.
    cabSetor.beforePrint = [&descricaoSetor, &regua] {
        // Works on a copy, so that wrapping is switched on for the measurement only. The captured
        // references point at the elements in the band and not at this method's locals, so they
        // remain valid for as long as the band keeps those elements.
        report::TextStyle quebra = descricaoSetor.style;
        quebra.wrap = true;
        // The rule never rises above its normal place. If the name measures 3.6 mm, 1.8 + 3.6 +
        // 0.4 = 5.8 and the rule stays at 6.6; if it measures 7.2 mm, the rule moves to 9.4.
        const double y =
            std::max(6.6, 1.8 + report::textHeight(descricaoSetor.currentText({}), quebra, 35.7) + 0.4);
        // Set on every run, also when nothing moved, so a long name in one sector does not leave
        // the rule low for the next. Two points at the same height make a flat line.
        regua.rect = QRectF(QPointF(0, y), QPointF(kLargura, y));
    };

    report::Band &item = report::Region::addBand(r.detail, QStringLiteral("ppDetailBand4"), 4.5);
    item.addValue(
        QStringLiteral("ppDBOrdemItem"), QRectF(2.9, 0.6, 12, h),
        [this] {
            const db::Field &f = Q_CheckListItens->fieldByName(QStringLiteral("ORDEM"));
            // The pattern pads to three digits, so item 7 prints as 007, and its second part keeps
            // the minus sign of negatives. A null order number prints as blank.
            return f.isNull() ? QString() : db::formatFloat(f.asFloat(), QStringLiteral("#,000;-#,000"));
        },
        estilo(8));
    // This text and the action beside it can both grow, each within its own column: the
    // description ends at 87.0 and the action starts at 90.0.
    item.addValue(
            QStringLiteral("ppDBDescricaoItem"), QRectF(16.4, 0.6, 70.6, h),
            [this] { return campo(Q_CheckListItens, "DESCRICAO"); }, estilo(8))
        .grows = true;
    item.addValue(
            QStringLiteral("ppDBAcao"), QRectF(90.0, 0.6, 38.9, h),
            [this] { return campo(Q_CheckListItens, "DESCRICAO_ACAO"); }, estilo(8))
        .grows = true;
    item.addValue(
        QStringLiteral("ppDBTempoPrevisto"), QRectF(138.4, 0.6, 16.4, h),
        [this] { return campo(Q_CheckListItens, "TEMPO_PREVISTO"); }, estilo(8, false, Qt::AlignRight));
    // Two blanks for handwriting: "[", a line at the text's foot, "]".
    for (const auto &[inicio, fim, nome] :
         {std::tuple{165.4, 181.0, "Situacao"}, std::tuple{181.2, 196.9, "Tempo"}}) {
        // Added to each name so that the two blanks do not share element names. For the first, "["
        // starts at 165.4, the line runs from 166.6 to 179.8 and "]" ends at 181.0.
        const QString sufixo = QLatin1String(nome);
        item.addText(QStringLiteral("pplblAbre") + sufixo, QRectF(inicio, 0.6, 1.5, h), QStringLiteral("["),
                     estilo(8, true));
        item.addLine(QStringLiteral("ppLine") + sufixo, QPointF(inicio + 1.2, 0.6 + h - 0.4),
                     QPointF(inicio + 1.2 + 13.2, 0.6 + h - 0.4));
        item.addText(QStringLiteral("pplblFecha") + sufixo, QRectF(fim - 1.5, 0.6, 1.5, h),
                     QStringLiteral("]"), estilo(8, true, Qt::AlignRight));
    }
}

TRelatorioOrdemServico::PaginaPneus &TRelatorioOrdemServico::criaPaginaPneus(report::Sections &to,
                                                                             eixos::Pagina pagina)
{
    // A reference to one of the three member records and not a copy: the lambdas below capture it,
    // so it has to live as long as the report object does.
    PaginaPneus &p = pagina == eixos::Pagina::Posicoes ? m_posicao
                     : pagina == eixos::Pagina::Sulco  ? m_sulco
                                                       : m_calibragem;
    p.pagina = pagina;
    // The number 4, 5 or 6 goes into the element names and selects the event method, and n - 4 is
    // the index into the name tables. A further kind of page would need all of these extended.
    const int n = pagina == eixos::Pagina::Posicoes ? 4 : pagina == eixos::Pagina::Sulco ? 5 : 6;
    static const char *const nomes[] = {"ppSubReportPosicaoPneus", "ppSubReportSulcoPneus",
                                        "ppSubReportCalibragemPneus"};
    report::Region &r = report::Region::addRegion(to, QLatin1String(nomes[n - 4]));
    p.regiao = &r;
    // Hidden until the header event finds the matching check-list among the order's services.
    r.visible = false;
    r.printWhenEmpty = false;
    // The count is asked for while printing, not here, so it sees the units that the footer event
    // has just loaded. Moving to a row only records its index, which is what the other lambdas and
    // the drawing code use to find the unit.
    r.setSource(std::make_unique<report::CountSource>([&p] { return int(p.unidades.size()); },
                                                      [&p](int linha) { p.atual = linha; }));
    // The break value is the unit's index, which differs from row to row, so each unit starts a
    // group and a page of its own, even if two rows had the same equipment description.
    report::Group &unidade = r.addGroup(QStringLiteral("ppGroup%1").arg(n), [&p] { return p.atual; });
    unidade.newPage = true;

    report::Band &cab =
        report::Region::addBand(unidade.header, QStringLiteral("ppGroupHeaderBand%1").arg(n), 10.6);
    // n is captured by value because it is gone when the event runs. This event of the title band
    // redraws the next band, the axle view, so the title has to stay ahead of it in the header.
    cab.beforePrint = [this, n] {
        if (n == 4)
            ppGroupHeaderBand4BeforePrint();
        else if (n == 5)
            ppGroupHeaderBand5BeforePrint();
        else
            ppGroupHeaderBand6BeforePrint();
    };
    cab.addText(QStringLiteral("pplblTituloPneus%1").arg(n), QRectF(5.3, 5.0, 60, alturaTexto(9)),
                checklist::tituloPagina(pagina), estilo(9, true));
    cab.addText(QStringLiteral("pplblEquipamento%1").arg(n), QRectF(66.7, 5.0, 22, alturaTexto(9)),
                QStringLiteral("Equipamento:"), estilo(9, true));
    cab.addValue(
        QStringLiteral("ppDBEquipamento%1").arg(n), QRectF(89.7, 5.0, 100, alturaTexto(9)),
        [&p] {
            // The index is -1 from the moment the units are loaded until the first row is chosen;
            // the name is blank then.
            return p.atual >= 0 && p.atual < p.unidades.size() ? p.unidades[p.atual].descricaoEquipamento
                                                               : QString();
        },
        estilo(9));
    cab.addLine(QStringLiteral("ppLinePneus%1").arg(n), QPointF(0, 9.3), QPointF(kLargura, 9.3));

    // Only a starting height and no elements: montaCheckList fills the band and sets its final
    // height for every unit.
    p.vista = &report::Region::addBand(unidade.header, QStringLiteral("ppVistaEixos%1").arg(n),
                                       eixos::geometria(pagina).alturaVista);

    report::Band &rodape =
        report::Region::addBand(unidade.footer, QStringLiteral("ppGroupFooterBand%1").arg(n), 51.6);
    rodape.addBox(QStringLiteral("ppShapeSilhueta%1").arg(n), QRectF(0, 0, kLargura, 51.6), kMarinho);
    rodape.addBox(QStringLiteral("ppBarraSilhueta%1").arg(n), QRectF(0, 0, kLargura, 5.0), kMarinho,
                  kMarinho);
    rodape.addText(QStringLiteral("pplblSilhueta%1").arg(n), QRectF(91.8, 0.6, 30, alturaTexto(10)),
                   QStringLiteral("Silhueta"), estilo(10, true, Qt::AlignLeft, Qt::white));
    static const char *const silhuetas[] = {"ppImgSilhueta", "ppImgSilhuetaSulco", "ppImgSilhuetaCalibragem"};
    // Kept so that montaCheckList can swap the drawing per unit. The frame is centred across the
    // page: 64.3 + 68.8 / 2 = 98.7, half of the printable width.
    p.silhueta = &rodape.addPicture(QLatin1String(silhuetas[n - 4]), QRectF(64.3, 7.9, 68.8, 39.7));
    return p;
}

// ---------------------------------------------------------------- the axle view of one unit

void TRelatorioOrdemServico::montaCheckList(PaginaPneus &p)
{
    // Steps 1 to 5: the fleet type's layout, emptied, then filled with the unit's tyres.
    const bool temUnidade = p.atual >= 0 && p.atual < p.unidades.size();
    // With no current unit an empty one stands in, and together with fleet type -1 and no tyres it
    // still goes through the same drawing steps below.
    const checklist::Unidade unidade = temUnidade ? p.unidades[p.atual] : checklist::Unidade{};
    const int tipoFrota = temUnidade ? unidade.tipoFrota : -1;
    // Taken as a copy, because the list returned by pneusDaUnidade is owned by a cache that may
    // change later.
    const QVector<checklist::PneuMontado> pneus =
        temUnidade ? pneusDaUnidade(unidade.codigoEquipamento) : QVector<checklist::PneuMontado>{};
    const checklist::VistaEixos vista = checklist::montaVistaEixos(p.pagina, tipoFrota, pneus);

    // Every run draws the view afresh: nothing of the last unit stays behind.
    report::Band &b = *p.vista;
    // Destroys the last unit's elements, so nothing may keep a pointer to an element of this band.
    // The silhouette picture is in the footer band and is therefore not affected.
    b.elements.clear();
    // The height depends on the view just computed, so it has to be set before the band is placed
    // on the page.
    b.height = vista.altura;
    b.addBox(QStringLiteral("ppShapeEixos"), QRectF(0, 0, kLargura, vista.altura), kMarinho);
    b.addBox(QStringLiteral("ppBarraEixos"), QRectF(0, 0, kLargura, 5.0), kMarinho, kMarinho);
    b.addText(QStringLiteral("pplblEixos"), QRectF(94.2, 0.6, 20, alturaTexto(10)), QStringLiteral("Eixos"),
              estilo(10, true, Qt::AlignLeft, Qt::white));
    for (const eixos::Eixo &eixo : vista.eixos) {
        // An axle may come without a bar; its label is drawn all the same.
        if (!eixo.barra.isNull())
            b.addBox(QStringLiteral("ppEixo%1").arg(eixo.numero), eixo.barra, kCinza, kBarraEixo);
        b.addText(QStringLiteral("pplblE%1").arg(eixo.numero),
                  QRectF(eixo.posicaoRotulo, QSizeF(10, alturaTexto(14))), eixo.rotulo, estilo(14));
    }
    if (vista.estepe)
        b.addText(QStringLiteral("pplblEstepe"), QRectF(vista.posicaoEstepe, QSizeF(20, alturaTexto(14))),
                  QStringLiteral("Estepe"), estilo(14));

    // Blocks and note boxes are white shapes over the axle bars, as the layout draws them.
    const auto cor = [](const checklist::SlotPneu &s) {
        // The slot says whether its number is to be white or black; both kinds of page use this
        // same choice.
        return s.rotuloBranco ? QColor(Qt::white) : QColor(Qt::black);
    };
    switch (p.pagina) {
    case eixos::Pagina::Posicoes:
        // Elements added later lie on top of earlier ones. The note boxes come before the tyres,
        // and each tyre's number comes after its picture, or the picture would cover it.
        for (const checklist::CaixaNota &nota : vista.caixasNota)
            b.addBox(QStringLiteral("ppEdt") + nota.slot, nota.ret, Qt::black, Qt::white);
        for (const checklist::SlotPneu &s : vista.posicoes) {
            b.addPicture(QStringLiteral("pp") + s.posicao.slot, s.retFigura,
                         figura(DataModule_Library->ImageListPneus, s.figura));
            // The 2.6 mm are taken off only when choosing the size, since the drawn tyre is
            // narrower than the label. The label itself keeps its full width, so the number stays
            // centred on the tyre.
            b.addText(QStringLiteral("ppCod") + s.posicao.slot, s.retRotulo, s.rotulo,
                      estilo(tamanhoQueCabe(s.rotulo, 10, true, s.retRotulo.width() - 2.6), true,
                             Qt::AlignHCenter, cor(s)));
        }
        break;
    case eixos::Pagina::Sulco:
    case eixos::Pagina::Calibragem: {
        const bool sulco = p.pagina == eixos::Pagina::Sulco;
        // The groove and pressure blocks: a white box under a navy bar with the tyre's number.
        for (const checklist::SlotPneu &s : vista.posicoes) {
            // Every position in a block is an offset from this corner, so one set of numbers
            // serves all slots.
            const QPointF o = s.retBloco.topLeft();
            const QString slot = s.posicao.slot;
            const QString nome = sulco ? QStringLiteral("ppR") : QStringLiteral("ppC");
            // The bar drawn next reaches down to 8.0 from the block's corner and overlaps the top
            // of this box: by 0.3 mm on the groove page, where the box starts at 7.7, and by 3.5
            // mm on the pressure page, where it starts at 4.5. The box must therefore be added
            // before the bar.
            b.addBox(nome + QStringLiteral("Box") + slot,
                     sulco ? QRectF(o + QPointF(1.1, 7.7), QSizeF(38.9, 23.0))
                           : QRectF(o + QPointF(1.1, 4.5), QSizeF(38.9, 17.2)),
                     Qt::black, Qt::white);
            b.addBox(nome + slot, QRectF(o + QPointF(1.1, 1.1), QSizeF(38.9, 6.9)), kMarinho, kMarinho);
            // Added after the bar so that it shows on top of it. The label's whole width is
            // available here, and 8 points is the upper limit.
            b.addText((sulco ? QStringLiteral("ppSulcoCod") : QStringLiteral("ppCalibraCod")) + slot,
                      s.retRotulo, s.rotulo,
                      estilo(tamanhoQueCabe(s.rotulo, 8, true, s.retRotulo.width()), true, Qt::AlignHCenter,
                             cor(s)));
            // Places a text relative to the block's corner, appends the slot to its name and
            // derives the height from the style's size, so the calls below give only what differs
            // between them.
            const auto texto = [&](const QString &nomeTexto, double x, double y, double largura,
                                   const QString &valor, const report::TextStyle &estiloTexto) {
                b.addText(nomeTexto + slot,
                          QRectF(o + QPointF(x, y), QSizeF(largura, alturaTexto(estiloTexto.size))), valor,
                          estiloTexto);
            };
            if (sulco) {
                texto(QStringLiteral("pplblSulco"), 1.3, 8.2, 20, QStringLiteral("Sulco mínimo"), estilo(7));
                // The value ends at 33.3 + 5.3 = 38.6, inside the box's right edge at 1.1 + 38.9 =
                // 40.0.
                texto(QStringLiteral("ppSulcoMin"), 33.3, 8.2, 5.3, s.sulcoMinimo,
                      estilo(7, false, Qt::AlignRight));
                // Tops of the three lines for handwritten measurements. The last ends at 25.1 +
                // 3.6 = 28.7, above the box's lower edge at 30.7.
                const double ys[] = {14.3, 19.6, 25.1};
                for (int i = 0; i < 3; ++i)
                    texto(QStringLiteral("pplblMedicao%1").arg(i + 1), 1.9, ys[i], 37.5,
                          QStringLiteral("%1 _______/_______/_______").arg(i + 1), estilo(8, true));
            } else {
                texto(QStringLiteral("pplblMinimo"), 1.3, 8.4, 15, QStringLiteral("Mínimo"), estilo(7));
                texto(QStringLiteral("ppCalibraMin"), 33.2, 8.4, 5.4, s.pressaoMinima,
                      estilo(7, true, Qt::AlignRight));
                texto(QStringLiteral("pplblMaximo"), 1.3, 11.6, 15, QStringLiteral("Máximo"), estilo(7));
                texto(QStringLiteral("ppCalibraMax"), 33.2, 11.6, 5.4, s.pressaoMaxima,
                      estilo(7, true, Qt::AlignRight));
            }
        }
        break;
    }
    }
    // Step 6: the unit's silhouette; a fleet type outside the list leaves it blank.
    p.silhueta->graphic = figura(DataModule_Library->ImageListCheckListVeiculos, vista.silhueta);
}

// ---------------------------------------------------------------- events

void TRelatorioOrdemServico::ppRelatorioBeforePrint()
{
    // The logo is fetched at most once per report object. The mark is set before the attempt, so a
    // logo that fails to load is not tried again on later runs; if the picture is hidden, the mark
    // stays at 0 and a later run can still load it.
    if (ppImgLogo->visible && logoTag == 0) {
        logoTag = 1;
        try {
            const QImage logo = LogotipoEmpresa();
            if (!logo.isNull()) ppImgLogo->graphic = report::Graphic(logo);
        } catch (...) {
            // A logo that cannot be read leaves the header without it.
        }
    }
    // User and time are read on every run, outside the try block, so a failure here is not
    // swallowed as a missing logo would be.
    pplblNomeUsuario->text = UsuarioBanco();
    m_emissao = DataHoraServidor();
}

// Gives the page title its text, such as "Ordem de Serviço: 1234", from the main query's current
// row.
QString TRelatorioOrdemServico::ppHeaderBand1BeforePrint() const
{
    return QStringLiteral("Ordem de Serviço: ") + campo(Q_Relatorio, "SEQUENCIAL_ORDEM_SERVICO");
}

// Must run before any of the order's footer sections: it reloads the three dependent queries and
// sets the visibility that ppGroupFooterBand1BeforePrint reads.
void TRelatorioOrdemServico::ppGroupHeaderBand1BeforePrint()
{
    const QVariant equipamento = Q_Relatorio->fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).value();
    const QVariant numero = Q_Relatorio->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();

    // Last interventions: the section prints the first five rows, the five most recently closed
    // earlier orders of the equipment (see criaUltimasIntervencoes).
    Q_UltimasOrdensServico->close();
    Q_UltimasOrdensServico->param(QStringLiteral("codigo_equipamento")).setValue(equipamento);
    // Only the day is passed on: an order opened on 14 March at 15:20 sends 14 March without the
    // time.
    Q_UltimasOrdensServico->param(QStringLiteral("data_abertura"))
        .setAsDate(Q_Relatorio->fieldByName(QStringLiteral("DATA_ABERTURA")).asDateTime().date());
    Q_UltimasOrdensServico->open();

    // Requested services decide which check-lists print.
    Q_Servicos->close();
    Q_Servicos->param(QStringLiteral("sequencial_ordem_servico")).setValue(numero);
    Q_Servicos->open();
    if (!Q_Servicos->isEmpty()) {
        // Needs setting back to true, because an earlier order without services may have hidden
        // the region.
        ppServicos->visible = true;
        // Several services may name the same check-list; the set reduces them to one entry, and
        // the tests below only ask whether a list occurs at all.
        QSet<QString> listas;
        for (int linha = 0; linha < Q_Servicos->rowCount(); ++linha)
            listas.insert(
                Q_Servicos->value(linha, Q_Servicos->fieldByName(QStringLiteral("CHECKLIST")).index())
                    .toString());
        // The comparison is exact, including accents and capitals. These three texts must match
        // what the query returns in CHECKLIST, or the page silently stays hidden.
        ppPosicaoPneus->visible = listas.contains(QStringLiteral("Posição Pneus"));
        ppSulcoPneus->visible = listas.contains(QStringLiteral("Medição de Sulco Pneus"));
        ppCalibragemPneus->visible = listas.contains(QStringLiteral("Calibragem Pneus"));
        // The items are looked up for the whole order, whatever CHECKLIST says; their section
        // shows whenever there is at least one.
        Q_CheckListItens->close();
        Q_CheckListItens->param(QStringLiteral("sequencial_ordem_servico")).setValue(numero);
        Q_CheckListItens->open();
        ppCheckListItens->visible = !Q_CheckListItens->isEmpty();
    } else {
        // All five are switched off, or the flags of the previous order would carry over.
        // Q_CheckListItens is not reopened in this case and may still hold older rows, but its
        // region is hidden. The last interventions are left alone and do not depend on the
        // services.
        for (report::Region *r :
             {ppServicos, ppCheckListItens, ppPosicaoPneus, ppSulcoPneus, ppCalibragemPneus})
            r->visible = false;
    }
}

void TRelatorioOrdemServico::ppGroupFooterBand1BeforePrint()
{
    // The units and their tyres are read once per order, whichever of the three tyre lists show them:
    // on a server every statement is a round trip.
    const qint64 equipamento = Q_Relatorio->fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).asInteger();
    // The tyre lists are remembered for one order only, so the next order reads them anew.
    m_pneus.clear();
    // With no tyre list visible, the units are not queried at all.
    const bool algumaLista = ppPosicaoPneus->visible || ppSulcoPneus->visible || ppCalibragemPneus->visible;
    const QVector<checklist::Unidade> unidades =
        algumaLista ? checklist::unidadesDoEquipamento(equipamento) : QVector<checklist::Unidade>{};
    for (PaginaPneus *p : {&m_posicao, &m_sulco, &m_calibragem}) {
        p->atual = -1;
        // A hidden page gets an empty list, so units of an earlier order do not linger in it.
        p->unidades = p->regiao->visible ? unidades : QVector<checklist::Unidade>{};
    }
}

// Reads a unit's tyres on first use and returns the stored list afterwards; an empty result is
// stored too. With two units and all three lists visible this makes 2 reads instead of 6. The
// returned reference is good only until m_pneus next changes, so callers that keep the list must
// copy it.
const QVector<checklist::PneuMontado> &TRelatorioOrdemServico::pneusDaUnidade(qint64 codigoEquipamento)
{
    auto it = m_pneus.find(codigoEquipamento);
    if (it == m_pneus.end())
        it = m_pneus.insert(codigoEquipamento, checklist::pneusMontados(codigoEquipamento));
    return *it;
}

// The numbers 4, 5 and 6 of these three events are those that criaPaginaPneus gives to the
// positions, groove and pressure pages.
void TRelatorioOrdemServico::ppGroupHeaderBand4BeforePrint()
{
    montaCheckListPosicaoPneus();
}

void TRelatorioOrdemServico::ppGroupHeaderBand5BeforePrint()
{
    montaCheckListSulcoPneus();
}

void TRelatorioOrdemServico::ppGroupHeaderBand6BeforePrint()
{
    montaCheckListCalibragemPneus();
}

// ---------------------------------------------------------------- the run

void TRelatorioOrdemServico::abreOrdens()
{
    // Closing first makes a repeated call run the statement again instead of keeping the rows of
    // the previous run.
    Q_Relatorio->close();
    Q_Relatorio->open();
}

void TRelatorioOrdemServico::fechaOrdens()
{
    // Ends the walk over the orders. The three dependent queries are not closed here; the next
    // order's header event closes each before reopening it.
    Q_Relatorio->close();
}

// Checks the marked orders against the reasons read from the database and returns those that will
// not print, in ascending order and without duplicates.
QVector<TRelatorioOrdemServico::OrdemNaoImpressa>
TRelatorioOrdemServico::ordensNaoImpressas(const QVector<qint64> &marcadas)
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(sql("Q_OrdensNaoImpressas"));
    q.open();
    // Three cases are told apart later: a number absent from this map was not found, one with an
    // empty reason will print, and one with a text will not. If the statement returns a number
    // twice, the last reason wins.
    QHash<qint64, QString> motivos;
    for (q.first(); !q.eof(); q.next())
        motivos.insert(q.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(),
                       q.fieldByName(QStringLiteral("MOTIVO")).asString());
    QVector<OrdemNaoImpressa> fora;
    // Sorted on a copy, since the caller's list must stay as it is. Sorting comes first because
    // unique drops only neighbouring repeats: 12, 7, 12 becomes 7, 12.
    QVector<qint64> ordenadas = marcadas;
    std::sort(ordenadas.begin(), ordenadas.end());
    ordenadas.erase(std::unique(ordenadas.begin(), ordenadas.end()), ordenadas.end());
    for (qint64 numero : ordenadas) {
        const auto it = motivos.constFind(numero);
        if (it == motivos.cend())
            fora.append({numero, QStringLiteral("ordem de serviço não encontrada")});
        else if (!it->isEmpty())
            fora.append({numero, *it});
    }
    return fora;
}

QString TRelatorioOrdemServico::mensagemNaoImpressas(const QVector<OrdemNaoImpressa> &ordens)
{
    // An empty result means there is nothing to report, so the caller gets no heading without
    // lines under it.
    if (ordens.isEmpty()) return {};
    QStringList linhas;
    // The reason goes in last: a percent sign followed by a digit inside it is then not taken for
    // a placeholder. A line reads, for example, "1234: ordem de serviço não encontrada".
    for (const OrdemNaoImpressa &o : ordens)
        linhas << QStringLiteral("%1: %2").arg(o.numero).arg(o.motivo);
    // One order gets the singular heading, two or more the plural; the lines follow one per order.
    return (ordens.size() == 1
                ? QStringLiteral("ATENÇÃO! A Ordem de Serviço abaixo não será impressa:\n")
                : QStringLiteral("ATENÇÃO! As Ordens de Serviço abaixo não serão impressas:\n")) +
           linhas.join(QLatin1Char('\n'));
}
