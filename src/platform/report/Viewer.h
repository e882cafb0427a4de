#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;

namespace report {

class Document;
struct Page;

// Shows one page of a document at a time on a dark background, zoomed to the page width, the whole
// page or a percentage; asks the document for pages as it needs them.
class Viewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Zoom { PageWidth, WholePage, Percent };

    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    void setDocument(Document *document); // Not owned.
    Document *document() const { return m_document; }

    int currentPage() const { return m_page; } // 0-based
    int pageNumber() const { return m_page + 1; }
    void gotoPage(int index); // clamped to the pages the report has
    void firstPage() { gotoPage(0); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    // Produces the rest of the report in the background first, then shows its last page.
    void lastPage();

    Zoom zoom() const { return m_zoom; }
    int zoomPercent() const; // the effective percentage, also when fitted
    void setZoom(Zoom zoom);
    void setZoomPercent(int percent);

    // Scrolling by steps of the page view; at the edges of the page they stop.
    void scrollVertically(int steps);
    void scrollHorizontally(int steps);
    bool atTop() const;
    bool atBottom() const;
    void toTop();
    void toBottom();

    QString statusText() const { return m_status; }

    // Prints through the print dialog (printer, pages, copies, or a file; PDF by default).
    void print();
    // Asks where to print; the default shows the print dialog. Tests replace it.
    std::function<bool(QPrinter &printer, QWidget *parent)> choosePrinter;

signals:
    void pageChanged(int number); // 1-based over the whole report
    void statusChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kGap = 30; // empty space around the page, pixels

    const Page *shownPage() const { return m_shown.get(); }
    // Asks the document for the page on view again (kept here while it shows).
    void fetchShownPage();
    void lookAhead();
    double pixelsPerMm() const;
    QSize pagePixels() const;
    void updateScrollBars();
    void updateStatus();
    void onProgress();
    void onFinished();

    QPointer<Document> m_document;
    std::shared_ptr<const Page> m_shown;
    int m_page = 0;
    Zoom m_zoom = Zoom::PageWidth;
    int m_percent = 100;
    bool m_lastPending = false;
    QString m_status;
};

} // namespace report
