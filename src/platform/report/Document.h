#pragma once

#include "platform/report/Page.h"
#include "platform/report/PageStore.h"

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
// user can stop it). Every page produced goes to a page store in a compact form; only the few pages
// last asked for (those on view and around them) are held whole, so a report of any length costs
// about the same memory.
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(Report &report, QObject *parent = nullptr); // report not owned
    ~Document() override;

    // Whole pages held at most, besides those a caller still keeps.
    static constexpr int kHeldPages = 8;

    Report &report() const { return m_report; }
    int pageCount() const { return m_store.count(); } // produced so far
    bool isComplete() const { return m_complete; }
    // The page at `index`, producing up to it now, or read back from the store; null when the report
    // has fewer pages.
    std::shared_ptr<const Page> page(int index);
    // The whole pages held now (kHeldPages at most).
    int heldPages() const { return int(m_held.size()); }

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
    // Produces the next page into the store; `keep` receives it whole when given.
    bool produceOne(std::shared_ptr<const Page> *keep = nullptr);
    void produceBatch();
    void fail(std::exception_ptr error);
    void hold(int index, std::shared_ptr<const Page> page);

    Report &m_report;
    std::unique_ptr<Producer> m_producer;
    PageStore m_store;
    // The pages held whole, the one asked for last at the front.
    std::vector<std::pair<int, std::shared_ptr<const Page>>> m_held;
    bool m_complete = false;
    bool m_failed = false;
    QTimer m_timer;
};

} // namespace report
