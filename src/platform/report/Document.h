#pragma once

#include "platform/report/Page.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Producer;
class Report;

// The pages of one run of a report as a viewer holds them: produced when first asked for, or all of
// them in the background of the event loop (a few at a time, so the window stays responsive and the
// user can stop it).
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(Report &report, QObject *parent = nullptr); // report not owned
    ~Document() override;

    Report &report() const { return m_report; }
    int pageCount() const { return int(m_pages.size()); } // produced so far
    bool isComplete() const { return m_complete; }
    // The page at `index`, producing up to it now; null when the report has fewer pages.
    const Page *page(int index);

    // Produces the remaining pages from the event loop; progress() after each batch, finished() at
    // the end, also when cancelled or failed (then isComplete() stays false).
    void produceAll();
    bool isProducing() const { return m_timer.isActive(); }
    void cancel();
    // Runs the event loop until production stops: for callers that need every page now.
    void waitUntilProduced();

    // Where an error while producing in the background goes; by default the application's handler.
    std::function<void(std::exception_ptr)> errorHandler;

signals:
    void started();
    void progress(int pagesProduced);
    void finished();

private:
    bool produceOne();
    void produceBatch();
    void fail(std::exception_ptr error);

    Report &m_report;
    std::unique_ptr<Producer> m_producer;
    std::vector<Page> m_pages;
    bool m_complete = false;
    bool m_failed = false;
    QTimer m_timer;
};

} // namespace report
