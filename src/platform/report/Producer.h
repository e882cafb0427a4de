#pragma once

#include "platform/report/Page.h"

#include <memory>
#include <optional>

namespace report {

class Report;

// Lays a report out page by page. Each call of next() runs the report only as far as it must to
// finish one more page (one row of the body at a time), so a long report costs the pages held, not
// the pages produced; a page whose footer shows its page count waits until its numbering closes.
// Errors of the report's events and queries leave next() as exceptions; the run then ends.
class Producer
{
public:
    explicit Producer(Report &report); // Not owned; must outlive the producer.
    ~Producer();
    Producer(const Producer &) = delete;
    Producer &operator=(const Producer &) = delete;

    std::optional<Page> next();
    bool atEnd() const;

private:
    TextLayoutScope m_texts; // the report's texts are laid out once while it runs
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
