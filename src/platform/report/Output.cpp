/*
 * Sends report pages to a PDF file or a printer. Both routes turn a Producer into a page source
 * and end in paintPages(), which pulls one page at a time until the source returns nothing. The
 * PDF route paints inside the callback of writeWholeFile(), so an exception while painting also
 * abandons the file. The printer factory and the preview handler are replaceable hooks, each kept
 * in a function's static variable.
 */
#include "platform/report/Output.h"

#include "platform/db/Unfreed.h"
#include "platform/report/FileOutput.h"
#include "platform/report/Producer.h"
#include "platform/report/Report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

std::function<std::unique_ptr<QPrinter>()> &printerFactory()
{
    static std::function<std::unique_ptr<QPrinter>()> factory;
    return factory;
}

QPageLayout layoutFor(const Page &page)
{
    const bool landscape = page.isLandscape();
    // The paper size is given upright and the turn separately: a landscape page of 297 x 210 mm
    // becomes 210 x 297 with Landscape.
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Never destroyed: the plug-in's unload routine clears it after the image's static objects are gone.
std::function<void(Report &, QWidget *)> &previewHandler()
{
    static db::Unfreed<std::function<void(Report &, QWidget *)>> handler;
    return *handler;
}

PageSource sourceOf(Producer &producer)
{
    // Holds only a reference, so the producer must outlive the source; the callers keep both for
    // the whole run.
    return [&producer] { return producer.next(); };
}

} // namespace

void paintPages(QPagedPaintDevice &device, const PageSource &pages, const PageFilter &wanted)
{
    QPainter painter;
    bool started = false;
    while (std::optional<Page> page = pages()) {
        // A page that is not wanted is still produced, since the source only goes forward. When
        // none is wanted the painter never begins.
        if (wanted && !wanted(page->index)) continue;
        device.setPageLayout(layoutFor(*page));
        if (!started) {
            if (!painter.begin(&device))
                throw Error(QStringLiteral("Não foi possível iniciar a impressão do relatório."));
            started = true;
        } else if (!device.newPage()) {
            throw Error(QStringLiteral("Não foi possível continuar a impressão do relatório."));
        }
        // The device's origin is the paper's corner (no margins); paint in millimetres.
        const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
        painter.save();
        painter.resetTransform();
        // Pixels per millimetre: A4 at 600 dpi is about 4960 pixels wide, and 4960 / 210 gives
        // about 23.6.
        painter.scale(full.width() / page->size.width(), full.height() / page->size.height());
        paintPage(painter, *page);
        painter.restore();
    }
    if (started) painter.end();
}

void writePdf(Report &report, const QString &path)
{
    Producer producer(report);
    writePdf(sourceOf(producer), path, report.title);
}

void writePdf(const PageSource &pages, const QString &path, const QString &title)
{
    writeWholeFile(path, [&](QIODevice &device) {
        // The writer lives only inside the callback, so it is gone before writeWholeFile() does
        // its final flush and checks for a failed write.
        QPdfWriter writer(&device);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("KELVO - Sistemas Corporativos"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        paintPages(writer, pages);
    });
}

void print(Report &report, QPrinter &printer)
{
    Producer producer(report);
    if (printer.docName().isEmpty()) printer.setDocName(report.title);
    print(sourceOf(producer), printer);
}

void print(const PageSource &pages, QPrinter &printer, const PageFilter &wanted)
{
    // Puts the origin at the paper's corner, which the scaling in paintPages() counts on.
    printer.setFullPage(true);
    paintPages(printer, pages, wanted);
}

std::unique_ptr<QPrinter> defaultPrinter()
{
    if (printerFactory()) return printerFactory()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void setDefaultPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory)
{
    // An empty function brings back the system's default printer.
    printerFactory() = std::move(factory);
}

void preview(Report &report, QWidget *owner)
{
    if (previewHandler()) previewHandler()(report, owner);
}

void setPreviewHandler(std::function<void(Report &, QWidget *)> handler)
{
    previewHandler() = std::move(handler);
}

} // namespace report
