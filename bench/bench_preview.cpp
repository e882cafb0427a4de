// The preview of a long report: the viewer asked for its last page, so every page is produced (as the
// page field's first visit or Ctrl+End does), then closed. Pages like the service order's: groups of a
// few pages with a header, a logo, a sub-report of rows and tyre drawings, and "n / count" in the
// footer. Prints one line per run:
//   preview pages=... seconds=... pages_per_s=... peak_mb=... held_pages=... after_close_mb=...
// peak_mb is the process's resident memory at its highest while the preview held the report (what it
// had before the preview opened included); after_close_mb once the preview is closed. Run it with two
// sizes (for instance 10000 and 40000) to see that the preview's memory does not grow with the pages.
//
//   bench_preview [PAGES]      about PAGES pages, 10000 by default

#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <cstdio>
#include <fstream>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <string>

namespace {

// A figure of /proc/self/status in megabytes ("VmRSS", "VmHWM"), -1 where the system has none.
double statusMb(const char *name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return -1;
}

// Starts the peak of resident memory again from what is resident now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

const QByteArray kTyre =
    "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='70' viewBox='0 0 48 70'>"
    "<rect x='4' y='4' width='40' height='62' rx='9' fill='black'/>"
    "<path d='M10 12h28M10 22h28M10 32h28M10 42h28M10 52h28' stroke='#555' stroke-width='3'/></svg>";

constexpr int kRowsPerGroup = 60; // two pages a group

struct BenchReport
{
    report::Report r;
    int group = 0;
    int row = 0;

    explicit BenchReport(int groups)
    {
        r.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
        r.body.setSource(std::make_unique<report::CountSource>([groups] { return groups * kRowsPerGroup; },
                                                               [this](int i) {
                                                                   group = i / kRowsPerGroup;
                                                                   row = i % kRowsPerGroup;
                                                               }));
        QImage logo(300, 120, QImage::Format_RGB32);
        logo.fill(QColor(20, 40, 120));
        r.pageHeader.height = 19.1;
        r.pageHeader.addPicture(QStringLiteral("logo"), QRectF(0, 1.1, 40.7, 16.4), report::Graphic(logo));
        r.pageHeader.addValue(
            QStringLiteral("titulo"), QRectF(100, 12.4, 95.5, 6.1),
            [this] { return QStringLiteral("Ordem de Serviço: %1").arg(group + 1); },
            report::TextStyle{14, true, false, Qt::black, Qt::AlignRight});
        r.pageFooter.height = 4.5;
        report::Element &pagina =
            r.pageFooter.addText(QStringLiteral("pagina"), QRectF(182.3, 0.5, 15.3, 4), {},
                                 report::TextStyle{8, false, false, Qt::black, Qt::AlignRight});
        pagina.pageValue = [](const report::PageInfo &p) {
            return QStringLiteral("%1 / %2").arg(p.number).arg(p.count);
        };
        pagina.needsPageCount = true;
        report::Group &ordem = r.body.addGroup(QStringLiteral("ordem"), [this] { return group; });
        ordem.newPage = true;
        ordem.restartPageNumbers = true;
        report::Band &cabecalho = report::Region::addBand(ordem.header, QStringLiteral("cabecalho"), 49.5);
        for (int i = 0; i < 7; ++i)
            cabecalho.addValue(
                QStringLiteral("valor%1").arg(i), QRectF(39.2, 14.6 + 4.6 * i, 120, 4),
                [this, i] { return QStringLiteral("Valor %1 da ordem %2").arg(i).arg(group + 1); },
                report::TextStyle{8});
        report::Band &linha = report::Region::addBand(r.body.detail, QStringLiteral("linha"), 4.5);
        linha.addValue(
            QStringLiteral("numero"), QRectF(7.1, 0, 20, 4), [this] { return QString::number(row + 1); },
            report::TextStyle{8});
        linha.addValue(
            QStringLiteral("descricao"), QRectF(73, 0, 83.3, 4),
            [this] {
                return QStringLiteral("Verificação do item %1 da ordem %2").arg(row + 1).arg(group + 1);
            },
            report::TextStyle{8});
        report::Band &pneus = report::Region::addBand(ordem.footer, QStringLiteral("pneus"), 40);
        for (int i = 0; i < 10; ++i)
            pneus.addPicture(QStringLiteral("pneu%1").arg(i), QRectF(10 + 18 * i, 5, 12.7, 18.5),
                             report::Graphic::fromSvg(kTyre));
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Nothing is shown: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int wanted = argc > 1 ? std::max(2, atoi(argv[1])) : 10000;
    BenchReport data((wanted + 1) / 2);

    resetPeak();
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    int held = 0;
    {
        auto document = std::make_unique<report::Document>(data.r);
        report::Viewer viewer;
        viewer.resize(900, 700);
        viewer.setDocument(document.get());
        viewer.show();
        viewer.lastPage();
        document->waitUntilProduced();
        QCoreApplication::processEvents();
        pages = document->pageCount();
        held = document->heldPages();
        viewer.setDocument(nullptr);
    }
    const double seconds = clock.elapsed() / 1000.0;
    const double peak = statusMb("VmHWM");
    QCoreApplication::processEvents();
    std::printf(
        "preview pages=%d seconds=%.2f pages_per_s=%.1f peak_mb=%.1f held_pages=%d after_close_mb=%.1f\n",
        pages, seconds, seconds > 0 ? pages / seconds : 0.0, peak, held, statusMb("VmRSS"));
    return 0;
}
