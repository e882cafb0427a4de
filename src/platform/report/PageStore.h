#pragma once

#include "platform/report/Page.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <vector>

class QFile;

namespace report {

// The pages of one run of a report, kept in a compact form so that a report of a hundred thousand
// pages costs a few bytes of memory per page: each page is written, compressed, to a temporary file
// that nobody else sees and that goes with the store (where no such file can be had, or the disk is
// full, the compressed pages stay in memory). A page is read back whole, equal to the one written.
// Pictures are shared by the pages that show them: a picture is kept once, in memory, and the pages
// name it.
class PageStore
{
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    int count() const { return int(m_slots.size()); }
    void append(const Page &page);
    // Throws Error when the temporary file cannot be read back.
    Page read(int index) const;

private:
    struct Slot
    {
        qint64 offset = 0; // in the file; in memory: the index into m_memory
        qint32 length = 0;
        bool inMemory = false;
    };

    QByteArray encode(const Page &page);
    Page decode(const QByteArray &data) const;
    // The number under which a picture is kept, or -1 when this one goes with its page.
    int sharedGraphic(const Graphic &graphic);

    std::unique_ptr<QFile> m_file; // null: pages in memory
    qint64 m_end = 0;
    std::vector<Slot> m_slots;
    std::vector<QByteArray> m_memory;
    std::vector<Graphic> m_graphics;
    QHash<const void *, int> m_svgNumbers;
    QHash<qint64, int> m_imageNumbers;
};

} // namespace report
