/*
 * Serves a report's pages by index, producing them when one is asked for or in short slices driven
 * by a timer. Both ways go through produceOne(), which puts each new page in the store, and an
 * exception on either way ends in fail(). The complete and failed flags are never reset, so either
 * one ends production for good.
 */
#include "platform/report/Document.h"

#include "platform/report/Producer.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace report {

Document::Document(Report &report, QObject *parent)
    : QObject(parent), m_report(report), m_producer(std::make_unique<Producer>(report))
{
    // A zero interval fires once the pending events are handled, so batches and user input
    // alternate.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &Document::produceBatch);
}

Document::~Document() = default;

bool Document::produceOne(std::shared_ptr<const Page> *keep)
{
    if (m_complete || m_failed) return false;
    std::optional<Page> page = m_producer->next();
    if (!page) {
        m_complete = true;
        return false;
    }
    m_store.append(*page);
    if (keep) *keep = std::make_shared<const Page>(std::move(*page));
    // Known at once where the producer already knows: the count shows without one more call.
    if (m_producer->atEnd()) m_complete = true;
    return true;
}

std::shared_ptr<const Page> Document::page(int index)
{
    if (index < 0) return nullptr;
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (it->first != index) continue;
        std::rotate(m_held.begin(), it, it + 1);
        return m_held.front().second;
    }
    std::shared_ptr<const Page> found;
    try {
        if (index < pageCount()) {
            found = std::make_shared<const Page>(m_store.read(index));
        } else {
            // With 3 pages stored and index 5, pages 3 and 4 only go to the store; page 5 is also
            // kept whole.
            while (index >= pageCount() && produceOne(index == pageCount() ? &found : nullptr)) {
            }
        }
    } catch (...) {
        fail(std::current_exception());
        return nullptr;
    }
    if (found) hold(index, found);
    return found;
}

void Document::hold(int index, std::shared_ptr<const Page> page)
{
    m_held.insert(m_held.begin(), {index, std::move(page)});
    if (m_held.size() > size_t(kHeldPages)) m_held.resize(size_t(kHeldPages));
}

void Document::produceAll()
{
    if (m_complete || m_failed || m_timer.isActive()) return;
    m_timer.start();
    emit started();
}

void Document::cancel()
{
    // No flag changes here, so a later produceAll() goes on from the next page.
    if (!m_timer.isActive()) return;
    m_timer.stop();
    emit finished();
}

void Document::waitUntilProduced()
{
    produceAll();
    while (m_timer.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Document::produceBatch()
{
    // A slice of about a twentieth of a second between events.
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    try {
        // The clock is read after a page is made, so one slow page may overrun the slice.
        while ((more = produceOne()) && clock.elapsed() < 50) {
        }
    } catch (...) {
        more = false;
        fail(std::current_exception());
    }
    // Stopped before the news goes out: whoever hears it sees production over.
    if (!more) m_timer.stop();
    emit progress(pageCount());
    if (!more) emit finished();
}

void Document::fail(std::exception_ptr error)
{
    // Set before the handler runs: a handler that asks for a page must not start the producer
    // again.
    m_failed = true;
    m_timer.stop();
    if (errorHandler)
        errorHandler(error);
    else
        ui::Application::instance().handleException(this, error);
}

} // namespace report
