/*
 * Supplies the common page layout for reports: a header band with logo, title and rule, and a
 * footer band with firm name, issue time and page number. The constructor builds the elements and
 * keeps pointers to them, so that derived reports can move or hide them. Two hooks act at print
 * time: the report's own stamps the time and starts a new logo check, and the header band's asks
 * for the logo again, which the m_empresaConferida flag turns into a no-op within the same run.
 */
#include "framework/U_Relatorio_Default5.h"

#include "platform/report/Output.h"
#include "routines/U_Rotinas.h"

#include <QDateTime>

namespace {

QRectF pxRect(double left, double top, double width, double height)
{
    using T = TF_Relatorio_Default5;
    return QRectF(T::px(left), T::px(top), T::px(width), T::px(height));
}

report::TextStyle texto(double size, Qt::Alignment alignment = Qt::AlignLeft)
{
    report::TextStyle style;
    style.size = size;
    style.alignment = alignment | Qt::AlignTop;
    return style;
}

} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject *parent)
    : QObject(parent), QRBand2(QuickRep1.pageHeader), QRBand4(QuickRep1.pageFooter)
{
    QuickRep1.title = tr("Visualização");
    QuickRep1.margins = QMarginsF(10, 10, 10, 10);
    QuickRep1.previewWholePage = true;
    // Taken after the margins are set, as the title and both rules span this width. It is not
    // recalculated later: a report that changes the page orientation must widen them itself.
    const double largura = QuickRep1.printableWidth();

    QRBand2.name = QStringLiteral("QRBand2");
    QRBand2.height = px(58);
    QRImage1 = &QRBand2.addPicture(QStringLiteral("QRImage1"), pxRect(0, 4, 145, 47));
    QRLabel1 = &QRBand2.addText(QStringLiteral("QRLabel1"), QRectF(0, px(20), largura, px(24)),
                                tr("Título do Relatório"), texto(14, Qt::AlignRight));
    QRShape2 = &QRBand2.addLine(QStringLiteral("QRShape2"), QPointF(0, px(55)), QPointF(largura, px(55)));

    QRBand4.name = QStringLiteral("QRBand4");
    QRBand4.height = px(24);
    ShapeRodape = &QRBand4.addLine(QStringLiteral("ShapeRodape"), QPointF(0, px(1)), QPointF(largura, px(1)));
    QRLabel4 = &QRBand4.addText(QStringLiteral("QRLabel4"), pxRect(0, 5, 250, 17),
                                QStringLiteral(" KELVO - Sistemas Corporativos"), texto(10));
    QRLabel5 =
        &QRBand4.addText(QStringLiteral("QRLabel5"), pxRect(393, 5, 55, 17), tr("Emissão:"), texto(10));
    QRSysData1 = &QRBand4.addText(QStringLiteral("QRSysData1"), pxRect(451, 5, 130, 17), {}, texto(10));
    QRLabel6 = &QRBand4.addText(QStringLiteral("QRLabel6"), pxRect(600, 5, 50, 17), tr("Página:"), texto(10));
    QRSysData2 =
        &QRBand4.addText(QStringLiteral("QRSysData2"), pxRect(650, 5, 68, 17), {}, texto(10, Qt::AlignRight));
    // The page number differs from page to page, so it comes from a callback, unlike the issue
    // time, which is plain text set once per run.
    QRSysData2->pageValue = [](const report::PageInfo &page) { return QString::number(page.number); };

    QuickRep1.beforePrint = [this] { QuickRepBeforePrint(); };
    QRBand2.beforePrint = [this] { QRBand2BeforePrint(); };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::setTitulo(const QString &titulo)
{
    QRLabel1->text = titulo;
    // The printout is named after it (the print queue's job, the PDF's title); the preview window
    // keeps its own caption.
    QuickRep1.title = titulo;
}

void TF_Relatorio_Default5::Preview(QWidget *owner)
{
    report::preview(QuickRep1, owner);
}

void TF_Relatorio_Default5::QuickRepBeforePrint()
{
    // Stamped once at the start of a run, so its pages carry the same time down to the second.
    QRSysData1->text = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Cleared for each run so that a change of company between two printouts is noticed.
    m_empresaConferida = false;
    CarregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint()
{
    CarregaLogotipo();
}

void TF_Relatorio_Default5::CarregaLogotipo()
{
    // Once per run; the pages that follow keep what the run found.
    if (!QRImage1Enabled || m_empresaConferida) return;
    // Set before the lookup, so a failure is not repeated for each following page.
    m_empresaConferida = true;
    try {
        const QVariant empresa = EmpresaAtual();
        // A logo already looked up for the same company is reused. Printing for company 1 twice
        // and then for company 2 fetches on the first and third runs only.
        if (QRImage1Tag != 0 && empresa == m_logoEmpresa) return;
        QRImage1Tag = 1;
        m_logoEmpresa = empresa;
        // A company without a logo prints none: the design picture is not kept.
        QRImage1->graphic = report::Graphic(LogotipoEmpresa());
    } catch (...) {
        // The report prints without the logo.
    }
}
