#include "platform/report/Document.h"

#include "platform/report/Producer.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace report {

Document::Document(Report &report, QObject *parent)
    : QObject(parent), m_report(report), m_producer(std::make_unique<Producer>(report))
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &Document::produceBatch);
}

Document::~Document() = default;

bool Document::produceOne()
{
    if (m_complete || m_failed) return false;
    std::optional<Page> page = m_producer->next();
    if (!page) {
        m_complete = true;
        return false;
    }
    m_pages.push_back(std::move(*page));
    return true;
}

const Page *Document::page(int index)
{
    if (index < 0) return nullptr;
    try {
        while (index >= pageCount() && produceOne()) {
        }
    } catch (...) {
        fail(std::current_exception());
    }
    return index < pageCount() ? &m_pages[size_t(index)] : nullptr;
}

void Document::produceAll()
{
    if (m_complete || m_failed || m_timer.isActive()) return;
    m_timer.start();
    emit started();
}

void Document::cancel()
{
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
        while ((more = produceOne()) && clock.elapsed() < 50) {
        }
    } catch (...) {
        more = false;
        fail(std::current_exception());
    }
    emit progress(pageCount());
    if (!more) {
        m_timer.stop();
        emit finished();
    }
}

void Document::fail(std::exception_ptr error)
{
    m_failed = true;
    m_timer.stop();
    if (errorHandler)
        errorHandler(error);
    else
        ui::Application::instance().handleException(this, error);
}

} // namespace report
