/*
 * Turns report pages into compressed byte strings and back. append encodes a page, puts the bytes
 * at the end of the temporary file, or in memory when that fails, and adds a slot saying where
 * they are; read looks up the slot, fetches the bytes and decodes them. Encoding also fills
 * m_graphics and writes indexes into it, so the bytes make sense only to the store that wrote
 * them. encode and decode must go through the same fields in the same order and types.
 */
#include "platform/report/PageStore.h"

#include "platform/report/Output.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

namespace report {

namespace {

// Pictures made anew for every page would fill memory if all were kept; past this many distinct
// bitmaps a bitmap goes with its page.
constexpr int kSharedImages = 64;
// Fast compression: the pages of a report repeat their texts and frames.
constexpr int kCompression = 1;

// Both values are negative so that they cannot be taken for a picture number, which is an index
// into m_graphics and starts at 0.
enum GraphicRef : qint32 { NoGraphic = -1, InlineImage = -2 };

QDataStream &operator<<(QDataStream &out, const TextStyle &s)
{
    // One bit for each switch: bold and wrapped text gives 1 | 4 = 5.
    const quint8 flags =
        quint8((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.wrap ? 4 : 0) | (s.justify ? 8 : 0));
    return out << s.size << flags << s.color << quint32(s.alignment.toInt());
}

QDataStream &operator>>(QDataStream &in, TextStyle &s)
{
    quint8 flags = 0;
    quint32 alignment = 0;
    in >> s.size >> flags >> s.color >> alignment;
    s.bold = flags & 1;
    s.italic = flags & 2;
    s.wrap = flags & 4;
    s.justify = flags & 8;
    s.alignment = Qt::Alignment(int(alignment));
    return in;
}

} // namespace

PageStore::PageStore()
{
    // Never named, so it leaves nothing behind, also when the program is killed.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("paginas-XXXXXX")));
    if (file->open()) m_file = std::move(file);
}

PageStore::~PageStore() = default;

// Drawings are recognised by address and bitmaps by cache key. The copy put in m_graphics keeps a
// drawing alive, so its address cannot pass to another one while the store lives. Drawings have no
// limit, because encode's inline form writes a bitmap and would lose them.
int PageStore::sharedGraphic(const Graphic &graphic)
{
    if (graphic.isSvg()) {
        const auto found = m_svgNumbers.constFind(graphic.sharedDrawing());
        if (found != m_svgNumbers.cend()) return found.value();
        m_graphics.push_back(graphic);
        return m_svgNumbers[graphic.sharedDrawing()] = int(m_graphics.size() - 1);
    }
    const qint64 key = graphic.image().cacheKey();
    const auto found = m_imageNumbers.constFind(key);
    if (found != m_imageNumbers.cend()) return found.value();
    // Once 64 bitmaps are known a new one gets -1, while those 64 are still found above.
    if (m_imageNumbers.size() >= kSharedImages) return -1;
    m_graphics.push_back(graphic);
    return m_imageNumbers[key] = int(m_graphics.size() - 1);
}

QByteArray PageStore::encode(const Page &page)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << page.size << qint32(page.index) << qint32(page.number) << qint32(page.count)
        << quint32(page.items.size());
    for (const Item &item : page.items) {
        out << quint8(item.kind) << item.rect << item.text << item.style << item.pen << item.penWidth
            << item.brush;
        if (item.graphic.isNull()) {
            out << qint32(NoGraphic);
        } else if (const int number = sharedGraphic(item.graphic); number >= 0) {
            out << qint32(number);
        } else {
            out << qint32(InlineImage) << item.graphic.image();
        }
    }
    return qCompress(data, kCompression);
}

Page PageStore::decode(const QByteArray &compressed) const
{
    const QByteArray data = qUncompress(compressed);
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    Page page;
    qint32 index = 0, number = 0, count = 0;
    quint32 items = 0;
    in >> page.size >> index >> number >> count >> items;
    page.index = index;
    page.number = number;
    page.count = count;
    page.items.resize(items);
    for (Item &item : page.items) {
        quint8 kind = 0;
        qint32 graphic = NoGraphic;
        in >> kind >> item.rect >> item.text >> item.style >> item.pen >> item.penWidth >> item.brush >>
            graphic;
        item.kind = Item::Kind(kind);
        if (graphic == InlineImage) {
            QImage image;
            in >> image;
            item.graphic = Graphic(image);
        } else if (graphic >= 0 && size_t(graphic) < m_graphics.size()) {
            item.graphic = m_graphics[size_t(graphic)];
        }
    }
    // A data stream keeps its first error, so one check here covers the reads above.
    if (in.status() != QDataStream::Ok || data.isEmpty())
        throw Error(QStringLiteral("Não foi possível ler de volta uma página do relatório guardada na pasta "
                                   "temporária (%1).")
                        .arg(QDir::toNativeSeparators(QDir::tempPath())));
    return page;
}

void PageStore::append(const Page &page)
{
    const QByteArray data = encode(page);
    Slot slot;
    slot.length = qint32(data.size());
    // m_end moves only after a full write, so the next page overwrites what a failed one left. The
    // seek is needed each time because read moves the file's position. Pages of 900 and 700 bytes
    // get offsets 0 and 900.
    if (m_file && m_file->seek(m_end) && m_file->write(data) == data.size()) {
        slot.offset = m_end;
        m_end += data.size();
    } else {
        // A full disk costs memory, not the report: what could not be written stays here.
        slot.inMemory = true;
        slot.offset = qint64(m_memory.size());
        m_memory.push_back(data);
    }
    m_slots.push_back(slot);
}

Page PageStore::read(int index) const
{
    const Slot &slot = m_slots.at(size_t(index));
    if (slot.inMemory) return decode(m_memory[size_t(slot.offset)]);
    QByteArray data;
    if (m_file->seek(slot.offset)) data = m_file->read(slot.length);
    if (data.size() != slot.length) data.clear(); // decode names the failure
    return decode(data);
}

} // namespace report
