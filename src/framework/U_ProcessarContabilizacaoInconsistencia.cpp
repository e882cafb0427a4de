/*
 * Lists accounting inconsistencies in a grid and prints the same rows as a report. The constructor
 * creates the query first, because the grid and the report layout both keep a pointer to it, and
 * opens it last. Company and period texts are read once at construction and copied into the report
 * header just before printing. Since grid and report share one query and its current row, printing
 * has to suspend the grid and put the row back afterwards.
 */
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/report/Output.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "routines/U_Rotinas.h"

#include <QDateTime>
#include <QIcon>
#include <QPrinter>
#include <QScopeGuard>

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 560 + 37);

    addToolSeparator(QStringLiteral("Separador1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(QIcon(QStringLiteral(":/assets/imprime.svg")));
    ui::connectHandler(B_Imprime, &QToolButton::clicked, this,
                       &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    // Owned by the form through its parent. The report's value callbacks hold this raw pointer, so
    // the query must not be replaced once criaRelatorio has run.
    Q_Inconsistencia = new db::Query(this, kDatabaseName);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(
        db::statementLines(QStringLiteral("U_ProcessarContabilizacaoInconsistencia/Q_Inconsistencia")));

    cxGrid1 = new ui::DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);
    // The captions contain accents and are decoded as UTF-8; the field names are plain ASCII. The
    // -1 of the last column sets no width of its own, as that section is stretched below.
    struct Column
    {
        const char *caption;
        const char *field;
        int width;
    } columns[] = {{"Empresa", "CODIGO_EMPRESA", 76},
                   {"Data", "DATA", 74},
                   {"Chave", "CHAVE", 69},
                   {"Espécie", "ESPECIE", 126},
                   {"Documento", "DOCUMENTO", 146},
                   {"Descrição", "DESCRICAO", -1}};
    for (const Column &c : columns) {
        ui::GridColumn column;
        column.caption = QString::fromUtf8(c.caption);
        column.fieldName = QString::fromLatin1(c.field);
        column.width = c.width;
        cxGrid1->addColumn(column);
    }
    cxGrid1->setHeaderAlignment(Qt::AlignCenter);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFooterCount(0, QStringLiteral("Total:,0"));
    cxGrid1->setQuery(Q_Inconsistencia);
    // The last column takes the rest of the width.
    cxGrid1->tableView()->horizontalHeader()->setStretchLastSection(true);

    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // Both ends of the period are the server's current date, so the text describes a single day.
    sPeriodoContabil = db::formatDateTime(DataHoraServidor(), QStringLiteral("dd/mm/yyyy")) +
                       QStringLiteral(" a ") +
                       db::formatDateTime(DataHoraServidor(), QStringLiteral("dd/mm/yyyy"));
    // The layout can be built before the query is open because its callbacks look up their fields
    // only when a value is needed.
    criaRelatorio();
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

namespace {

// Callers pass only the horizontal alignment; the vertical one is always top.
report::TextStyle estilo(double size, bool bold = false, bool italic = false,
                         Qt::Alignment alignment = Qt::AlignLeft)
{
    report::TextStyle style;
    style.size = size;
    style.bold = bold;
    style.italic = italic;
    style.alignment = alignment | Qt::AlignTop;
    return style;
}

} // namespace

void TF_ProcessarContabilizacaoInconsistencia::criaRelatorio()
{
    Relatorio.title = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
    // Read after the margins are set. The title, the horizontal rules, the last column and the
    // page number are all sized from it.
    const double largura = Relatorio.printableWidth();

    struct Coluna
    {
        const char *titulo;
        const char *campo;
        double x;
        double largura;
        bool direita;
    };
    // Positions and widths leave a gap of 2 or 3 between neighbours: Data runs from 17 to 37 and
    // Chave starts at 39. A width of 0 marks the column that takes the remaining room and may
    // grow. The printed description comes from DESCRICAO_ERRO, whereas the grid shows DESCRICAO.
    static const Coluna colunas[] = {
        {"Empresa", "CODIGO_EMPRESA", 0, 14, true}, {"Data", "DATA", 17, 20, false},
        {"Chave", "CHAVE", 39, 16, true},           {"Espécie", "ESPECIE", 58, 30, false},
        {"Documento", "DOCUMENTO", 90, 30, false},  {"Descrição", "DESCRICAO_ERRO", 122, 0, false},
    };

    report::Band &cabecalho = Relatorio.pageHeader;
    cabecalho.name = QStringLiteral("ppHeaderBand1");
    cabecalho.height = 28;
    cabecalho.addText(QStringLiteral("ppLabelTitulo"), QRectF(0, 0, largura, 7), Relatorio.title,
                      estilo(12, true, false, Qt::AlignRight));
    cabecalho.addText(QStringLiteral("ppLabelEmpresa"), QRectF(0, 9, 16, 5), QStringLiteral("Empresa:"),
                      estilo(9, true));
    // The dash is a placeholder. The element's address is kept so that RelatorioBeforePrint can
    // put the company in; the period below works the same way.
    pplbEmpresa = &cabecalho.addText(QStringLiteral("pplbEmpresa"), QRectF(17, 9, 150, 5),
                                     QStringLiteral("-"), estilo(9, false, true));
    cabecalho.addText(QStringLiteral("ppLabelPeriodo"), QRectF(0, 14, 16, 5), QStringLiteral("Período:"),
                      estilo(9, true));
    pplbPeriodo = &cabecalho.addText(QStringLiteral("pplbPeriodo"), QRectF(17, 14, 150, 5),
                                     QStringLiteral("-"), estilo(9, false, true));
    // The two rules enclose the column titles added in the loop further down: those start at 21.7
    // and end at 26.7, between 20.5 and 27.
    cabecalho.addLine(QStringLiteral("ppLine1"), QPointF(0, 20.5), QPointF(largura, 20.5));
    cabecalho.addLine(QStringLiteral("ppLine2"), QPointF(0, 27), QPointF(largura, 27));

    Relatorio.body.setQuery(Q_Inconsistencia);
    report::Band &detalhe =
        report::Region::addBand(Relatorio.body.detail, QStringLiteral("ppDetailBand1"), 4.8);
    for (const Coluna &c : colunas) {
        // With a printable width of 197, for example, the description at 122 would get 75, while
        // the other columns keep their table width.
        const double w = c.largura > 0 ? c.largura : largura - c.x;
        const Qt::Alignment alinhamento = c.direita ? Qt::AlignRight : Qt::AlignLeft;
        cabecalho.addText(QStringLiteral("ppLabel%1").arg(QLatin1String(c.campo)), QRectF(c.x, 21.7, w, 5),
                          QString::fromUtf8(c.titulo), estilo(9, true, false, alinhamento));
        // Copied into locals because the callback runs long after this loop has ended. It captures
        // the name and the query pointer, not the form.
        const QString campo = QString::fromLatin1(c.campo);
        db::Query *q = Q_Inconsistencia;
        report::Element &valor = detalhe.addValue(
            QStringLiteral("ppDBText%1").arg(campo), QRectF(c.x, 0.5, w, 4),
            [q, campo] {
                const db::Field &f = q->fieldByName(campo);
                // Dates print without their time. A null date skips this branch and goes through
                // asString like the other types.
                if (f.type() == db::ColumnType::DateTime && !f.isNull())
                    return db::formatDateTime(f.asDateTime(), QStringLiteral("dd/mm/yyyy"));
                return f.asString();
            },
            estilo(8, false, false, alinhamento));
        // The description is a memo: it grows with its text.
        valor.grows = c.largura == 0;
    }

    report::Band &rodape = Relatorio.pageFooter;
    rodape.name = QStringLiteral("ppFooterBand1");
    rodape.height = 6;
    rodape.addLine(QStringLiteral("ppLine3"), QPointF(0, 0.5), QPointF(largura, 0.5));
    rodape.addText(QStringLiteral("ppLabelRodape"), QRectF(0, 1.5, 80, 4),
                   QStringLiteral("Kelvo - Sistemas Corporativos - RB"), estilo(8));
    rodape.addText(QStringLiteral("ppLabelEmissao"), QRectF(105, 1.5, 15, 4), QStringLiteral("Emissão:"),
                   estilo(8));
    report::Element &emissao =
        rodape.addText(QStringLiteral("ppSystemVariable1"), QRectF(120, 1.5, 35, 4), {}, estilo(8));
    // The time is read when the callback runs, not when the form is built. Qt's pattern needs MM
    // for the month, as mm means minutes there; the db::formatDateTime patterns in this class
    // write the month as mm.
    emissao.pageValue = [](const report::PageInfo &) {
        return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    };
    rodape.addText(QStringLiteral("ppLabelPagina"), QRectF(170, 1.5, 10, 4), QStringLiteral("Pag.:"),
                   estilo(8));
    report::Element &pagina =
        rodape.addText(QStringLiteral("ppSystemVariable2"), QRectF(180, 1.5, largura - 180, 4), {},
                       estilo(8, false, false, Qt::AlignRight));
    pagina.pageValue = [](const report::PageInfo &page) { return QString::number(page.number); };
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // Relatorio.beforePrint calls this. Copying here and not while building the layout means that
    // a change to either public string before printing still reaches the paper. Both pointers are
    // set by criaRelatorio.
    pplbEmpresa->text = sEmpresaContabil;
    pplbPeriodo->text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    std::unique_ptr<QPrinter> impressora = report::defaultPrinter();
    if (!impressora) {
        // The window stays open with its rows: nothing is cleared until the user closes it.
        ui::warning(tr("ATENÇÃO! Não há impressora instalada neste computador. O relatório não foi "
                       "impresso; as inconsistências continuam na tela."));
        return;
    }
    // The list stays where the user left it while the report walks its rows.
    const int linha = Q_Inconsistencia->currentRow();
    Q_Inconsistencia->disableControls();
    // Runs on every way out, including an exception. The row is restored before the controls are
    // enabled again, so the grid wakes up on the row the user had selected.
    const auto volta = qScopeGuard([this, linha] {
        Q_Inconsistencia->setCurrentRow(linha);
        Q_Inconsistencia->enableControls();
    });
    // Only report::Error becomes a message here. Any other exception leaves the handler, after the
    // guard has restored the row.
    try {
        report::print(Relatorio, *impressora);
    } catch (const report::Error &e) {
        ui::error(tr("O relatório não foi impresso: %1").arg(e.message()));
    }
}
