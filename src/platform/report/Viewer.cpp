/*
 * Shows one page of a Document at a time, with zoom and scrolling, and prints the document to a
 * queue or a file. The page on view is held in m_shown and its index in m_page; gotoPage() changes
 * both together and then refreshes the scroll bars, the status and the drawing. Pages are asked
 * for as they are needed, with one page of look-ahead, so the total may be unknown for a while.
 * Going to the last page then waits for the document's finished signal, and printing waits until
 * all pages are produced.
 */
#include "platform/report/Viewer.h"

#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/Report.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStandardPaths>

#include <cmath>

namespace report {

namespace {

constexpr int kScrollStep = 20; // pixels

// What choosePrinter holds from the start; a function put there instead takes the place of this
// dialog. False means the user gave up.
bool showPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

Viewer::Viewer(QWidget *parent) : QAbstractScrollArea(parent), choosePrinter(showPrintDialog)
{
    QPalette pal = viewport()->palette();
    // Only the viewport's palette goes dark; the viewer's own keeps its Window colour, which
    // paintEvent() uses for the paper.
    pal.setColor(QPalette::Window, palette().color(QPalette::Dark));
    pal.setColor(QPalette::Base, palette().color(QPalette::Dark));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    setFocusPolicy(Qt::StrongFocus);
}

Viewer::~Viewer() = default;

// Null is allowed and leaves an empty view. The former document is disconnected, not deleted. A
// jump to the last page that was still pending is dropped with it.
void Viewer::setDocument(Document *document)
{
    if (m_document) disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_page = 0;
    m_lastPending = false;
    // Comes before the connections, so signals sent while the first pages are fetched are not
    // heard; the status is brought up to date below instead.
    fetchShownPage();
    if (document) {
        connect(document, &Document::started, this, &Viewer::onProgress);
        connect(document, &Document::progress, this, &Viewer::onProgress);
        connect(document, &Document::finished, this, &Viewer::onFinished);
    }
    updateScrollBars();
    updateStatus();
    viewport()->update();
    emit pageChanged(pageNumber());
}

void Viewer::fetchShownPage()
{
    m_shown = m_document ? m_document->page(m_page) : nullptr;
    lookAhead();
}

void Viewer::lookAhead()
{
    // One page past the one on view: the status can then tell whether more follow.
    if (m_document && !m_document->isComplete() && !m_document->isProducing() &&
        m_page + 1 >= m_document->pageCount())
        m_document->page(m_page + 1);
}

void Viewer::gotoPage(int index)
{
    if (!m_document) return;
    index = std::max(0, index);
    // Asking for a page past the end produces the report up to its end; show the last there is.
    std::shared_ptr<const Page> page = m_document->page(index);
    if (!page) {
        index = std::max(0, m_document->pageCount() - 1);
        // Stays null for a document without pages, and then nothing is drawn.
        page = m_document->page(index);
    }
    // A move made meanwhile calls off the jump to the last page, so the end of the counting does
    // not pull the user away from the page chosen.
    m_lastPending = false;
    const bool changed = index != m_page;
    m_page = index;
    m_shown = std::move(page);
    lookAhead();
    updateScrollBars();
    updateStatus();
    viewport()->update();
    if (changed) emit pageChanged(pageNumber());
}

void Viewer::lastPage()
{
    if (!m_document) return;
    if (m_document->isComplete()) {
        gotoPage(m_document->pageCount() - 1);
        return;
    }
    // Set before the call, so that a finish signalled during produceAll() finds it.
    m_lastPending = true;
    m_document->produceAll();
    updateStatus();
}

int Viewer::zoomPercent() const
{
    return int(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100));
}

void Viewer::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercent(int percent)
{
    m_percent = std::clamp(percent, 5, 800);
    setZoom(Zoom::Percent);
}

// The scale that sizes, scroll ranges and drawing share. For an A4 page in a free area of 840 x
// 594 pixels, PageWidth gives 4 and WholePage the smaller of 4 and 2, so 2. Without a page A4 is
// assumed.
double Viewer::pixelsPerMm() const
{
    const double natural = logicalDpiX() / 25.4;
    const QSizeF paper = shownPage() ? shownPage()->size : QSizeF(210, 297);
    const QSize area = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    switch (m_zoom) {
    case Zoom::PageWidth:
        // The lower bound keeps the scale positive when the view is smaller than the gaps around
        // the page.
        return std::max(0.1, area.width() / paper.width());
    case Zoom::WholePage:
        return std::max(0.1, std::min(area.width() / paper.width(), area.height() / paper.height()));
    case Zoom::Percent:
        break;
    }
    return natural * m_percent / 100.0;
}

QSize Viewer::pagePixels() const
{
    const QSizeF paper = shownPage() ? shownPage()->size : QSizeF(210, 297);
    const double scale = pixelsPerMm();
    return QSize(int(std::lround(paper.width() * scale)), int(std::lround(paper.height() * scale)));
}

// The range is what sticks out of the view, gaps included: a page 1000 pixels high in a view of
// 700 scrolls by 300 and two gaps. It depends on the zoom, the paper and the view, so a change of
// any of them has to come through here.
void Viewer::updateScrollBars()
{
    const QSize page = pagePixels();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * kGap - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void Viewer::scrollVertically(int steps)
{
    QScrollBar *bar = verticalScrollBar();
    // A negative number of steps goes up. The bar keeps the value within its range, so
    // overshooting stops at the edge.
    bar->setValue(bar->value() + steps * bar->singleStep());
}

void Viewer::scrollHorizontally(int steps)
{
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

bool Viewer::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool Viewer::atBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void Viewer::toTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void Viewer::toBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void Viewer::updateStatus()
{
    QString text;
    if (!m_document) {
        text.clear();
    } else if (m_document->isComplete()) {
        text = tr("Página %1 de %2").arg(pageNumber()).arg(m_document->pageCount());
    } else if (m_document->isProducing()) {
        // The page on view, and the pages counted so far while the rest are counted.
        text = tr("Página %1 de %2 ou mais - contando as páginas...")
                   .arg(pageNumber())
                   .arg(m_document->pageCount());
    } else {
        // Not counted to the end yet: never a count that could be taken for the whole report.
        text = tr("Página %1 de %2 ou mais").arg(pageNumber()).arg(m_document->pageCount());
    }
    // Progress can come often; listeners hear only of a text that differs from the last one.
    if (text == m_status) return;
    m_status = text;
    emit statusChanged(text);
}

void Viewer::onProgress()
{
    updateStatus();
}

void Viewer::onFinished()
{
    // If no page came out, this asks for -1, which gotoPage() raises to 0.
    if (m_lastPending && m_document) gotoPage(m_document->pageCount() - 1);
    m_lastPending = false;
    updateStatus();
}

void Viewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The page on view is kept while it shows; the document holds only a few pages whole.
    const std::shared_ptr<const Page> page = m_shown;
    // Leaves the dark background the viewport has already filled in.
    if (!page) return;
    const QSize size = pagePixels();
    // Centred while the page is narrower than the view, else starting at the gap. A page of 500
    // pixels in a view of 900 starts at 200.
    const int x = std::max(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    const int y = kGap - verticalScrollBar()->value();
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    painter.fillRect(QRect(QPoint(x, y), size), palette().color(QPalette::Window));
    // Move first, then scale: the offset is in pixels, and from there on the painter works in
    // millimetres from the page's corner, as the items do.
    painter.translate(x, y);
    painter.scale(pixelsPerMm(), pixelsPerMm());
    paintPage(painter, *page);
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Waits for all the pages, lets the user choose a printer or file, then feeds the chosen range to
// it page by page. Errors from the printing itself are not caught here and reach the caller.
void Viewer::print()
{
    if (!m_document) return;
    m_document->waitUntilProduced();
    if (!m_document->isComplete()) return; // cancelled or failed: nothing printed
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document->report().title);
    // Without a queue to choose the user learns why, and the way out is a file, PDF the kind offered.
    if (const QString problem = printerProblem(); !problem.isEmpty()) ui::warning(problem);
    // Only presets for the dialog; what the user leaves in the printer afterwards decides where
    // the pages go.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("Report.pdf")));
    }
    if (!choosePrinter || !choosePrinter(printer, this)) return;
    int from = 1;
    int to = m_document->pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = std::max(1, printer.fromPage());
        // An end beyond the report is cut to its last page and an end of 0 means up to the last:
        // with 20 pages, 5 to 40 prints 5 to 20.
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = pageNumber();
    }
    const bool toQueue = printer.outputFormat() == QPrinter::NativeFormat;
    // A file gets the pages as often as asked; a queue makes the copies itself.
    const int copies = toQueue ? 1 : std::max(1, printer.copyCount());
    int copy = 0;
    // Counts from 0, while `from` and `to` count from 1, so `next >= to` means page `to` has been
    // sent.
    int next = from - 1;
    Document *document = m_document;
    // Gives whole sets one after another: pages 2 to 3 in two copies come as 2, 3, 2, 3, then
    // nothing. It holds references to the locals here, so it must not be kept beyond this call.
    const PageSource pages = [&]() -> std::optional<Page> {
        if (next >= to) {
            if (++copy >= copies) return std::nullopt;
            next = from - 1;
        }
        // A copy, so that setting its index leaves the document's page as it is.
        Page page = *document->page(next++);
        page.index = next - 1;
        return page;
    };
    if (!toQueue) {
        writePdf(pages, printer.outputFileName(), document->report().title);
        return;
    }
    PrintJob job;
    {
        ui::WaitCursor wait;
        job = printToQueue(pages, printer.printerName(), document->report().title, JobOptions::of(printer));
    }
    if (job.waiting) ui::warning(job.notice());
}

} // namespace report
