// The report engine writing a PDF: groups of a few pages that each start a page and restart the page
// count (shown as "n / count" in the footer), a header with a picture, a sub-report per group, growing
// justified texts. Prints, per run of GROUPS groups:
//   GROUPS pages=... seconds=... pages_per_s=... peak_mb=...
// Run it with two sizes (for instance 20 and 200) to see that memory does not grow with the pages:
// they are written one by one.
//
//   bench_report [GROUPS] [OUT.pdf]

#include "platform/report/Output.h"
#include "platform/report/Producer.h"
#include "platform/report/Report.h"

#include <cstdio>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200.0. It is the highest point of the
// whole process and never goes down, so two sizes can be compared only by running the program
// twice.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The 48 by 70 drawing has nearly the proportions of the 12.7 by 18.5 boxes it is placed in below
// (both about 0.686).
const QByteArray kTyre =
    "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='70' viewBox='0 0 48 70'>"
    "<rect x='4' y='4' width='40' height='62' rx='9' fill='black'/>"
    "<path d='M10 12h28M10 22h28M10 32h28M10 42h28M10 52h28' stroke='#555' stroke-width='3'/></svg>";

} // namespace

int main(int argc, char **argv)
{
    // Nothing is shown: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which the lower bound turns into one group.
    const int groups = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    // Without a second argument the PDF goes into the temporary directory, which is removed when
    // main ends; name a file to keep it.
    const QString out =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.pdf"));

    constexpr int kRowsPerGroup = 60; // about three pages a group
    // The state that ties the data to the layout: the source sets group and row for each record,
    // and the callbacks below read them when they are called. They are captured by reference and
    // declared before r, so they outlive the callbacks it holds.
    int group = 0;
    int row = 0;
    report::Report r;
    r.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.body.setSource(std::make_unique<report::CountSource>([&] { return groups * kRowsPerGroup; },
                                                           [&](int i) {
                                                               group = i / kRowsPerGroup;
                                                               row = i % kRowsPerGroup;
                                                           }));
    QImage logo(300, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 40, 120));
    r.pageHeader.height = 19.1;
    r.pageHeader.addPicture(QStringLiteral("logo"), QRectF(0, 1.1, 40.7, 16.4), report::Graphic(logo));
    r.pageHeader.addValue(
        QStringLiteral("titulo"), QRectF(100, 12.4, 95.5, 6.1),
        [&] { return QStringLiteral("Ordem de Serviço: %1").arg(group + 1); },
        report::TextStyle{14, true, false, Qt::black, Qt::AlignRight});
    // 197.3 is what the two side margins of 6.35 leave of a width of 210.
    r.pageHeader.addLine(QStringLiteral("regua"), QPointF(0, 18.8), QPointF(197.3, 18.8));
    r.pageFooter.height = 4.5;
    r.pageFooter.addLine(QStringLiteral("regua"), QPointF(0, 0), QPointF(197.3, 0));
    r.pageFooter.addText(QStringLiteral("empresa"), QRectF(0.5, 0.5, 50, 4),
                         QStringLiteral("Rodapé do relatório"), report::TextStyle{8});
    report::Element &pagina =
        r.pageFooter.addText(QStringLiteral("pagina"), QRectF(182.3, 0.5, 15.3, 4), {},
                             report::TextStyle{8, false, false, Qt::black, Qt::AlignRight});
    // The element's own text is empty; this supplies it page by page, for instance "2 / 3".
    pagina.pageValue = [](const report::PageInfo &p) {
        return QStringLiteral("%1 / %2").arg(p.number).arg(p.count);
    };
    // The count is not known until the last page it covers has been laid out, so the footer has to
    // declare that it depends on it.
    pagina.needsPageCount = true;

    // The key is the current group number, so it changes every 60 records, and each change brings
    // a header, a footer and a new page.
    report::Group &ordem = r.body.addGroup(QStringLiteral("ordem"), [&] { return group; });
    ordem.newPage = true;
    ordem.restartPageNumbers = true;
    report::Band &cabecalho = report::Region::addBand(ordem.header, QStringLiteral("cabecalho"), 49.5);
    cabecalho.addBox(QStringLiteral("moldura"), QRectF(0, 0.5, 197.3, 5), Qt::black);
    // The seventh line starts at 14.6 + 4.6 * 6 = 42.2 and ends at 46.2, inside the band's 49.5.
    for (int i = 0; i < 7; ++i) {
        cabecalho.addText(QStringLiteral("rotulo%1").arg(i), QRectF(0, 14.6 + 4.6 * i, 37.8, 4),
                          QStringLiteral("Rótulo:"),
                          report::TextStyle{8, true, false, Qt::black, Qt::AlignRight});
        // i is captured by value because the loop is over when the callback runs; group stays a
        // reference, so the text follows the current record.
        cabecalho.addValue(
            QStringLiteral("valor%1").arg(i), QRectF(39.2, 14.6 + 4.6 * i, 120, 4),
            [&, i] { return QStringLiteral("Valor %1 da ordem %2").arg(i).arg(group + 1); },
            report::TextStyle{8});
    }
    report::Band &linha = report::Region::addBand(r.body.detail, QStringLiteral("linha"), 4.5);
    linha.addValue(
        QStringLiteral("numero"), QRectF(7.1, 0, 20, 4), [&] { return QString::number(row + 1); },
        report::TextStyle{8});
    report::TextStyle justified{8};
    justified.justify = true;
    // Every fifth row, 12 in a group of 60, carries the long text, so the page breaks have to cope
    // with rows of unequal height.
    report::Element &descricao = linha.addValue(
        QStringLiteral("descricao"), QRectF(73, 0, 83.3, 4),
        [&] {
            return row % 5 == 0
                       ? QStringLiteral("Revisão do sistema de freios com troca de pastilhas e lonas, "
                                        "regulagem e sangria do circuito hidráulico")
                       : QStringLiteral("Verificação do nível de óleo");
        },
        justified);
    descricao.grows = true;
    report::Band &pneus = report::Region::addBand(ordem.footer, QStringLiteral("pneus"), 40);
    // The tenth drawing spans 172 to 184.7, still within the 197.3 of the page's width.
    for (int i = 0; i < 10; ++i)
        pneus.addPicture(QStringLiteral("pneu%1").arg(i), QRectF(10 + 18 * i, 5, 12.7, 18.5),
                         report::Graphic::fromSvg(kTyre));

    // Describing the report is not timed, only producing and writing it.
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    report::Producer producer(r);
    // The writer pulls the pages: each call produces the next one and hands it over, and an empty
    // result ends the document, so it is not counted.
    report::writePdf(
        [&]() -> std::optional<report::Page> {
            auto page = producer.next();
            if (page) ++pages;
            return page;
        },
        out);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("%d pages=%d seconds=%.2f pages_per_s=%.1f peak_mb=%.1f\n", groups, pages, seconds,
                seconds > 0 ? pages / seconds : 0.0, peakMb());
    return 0;
}
