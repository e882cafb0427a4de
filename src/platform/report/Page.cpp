#include "platform/report/Page.h"

#include "platform/db/Unfreed.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextLayout>

#include <cmath>
#include <deque>
#include <unordered_map>

namespace report {

namespace {

// Text is laid out in hundredths of a millimetre: font pixel sizes are whole numbers, and at this
// scale rounding them costs well under one percent of a point size.
constexpr double kUnits = 100.0;

int pixelSizeFor(double points)
{
    return std::max(1, int(std::lround(points * 25.4 / 72.0 * kUnits)));
}

// The paragraphs of a text laid out at a width, stacked, and their total height in units.
struct Laid
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    double height = 0;
};

// Lays the paragraphs of `text` out at `width` (units), stacked; returns the total height in units.
double layOut(const QString &text, const TextStyle &style, double width,
              std::vector<std::unique_ptr<QTextLayout>> &out)
{
    const QFont font = style.font();
    QTextOption option;
    Qt::Alignment horizontal = style.alignment & Qt::AlignHorizontal_Mask;
    if (style.justify) horizontal = Qt::AlignJustify;
    option.setAlignment(horizontal);
    option.setWrapMode(style.wrap || style.justify ? QTextOption::WordWrap : QTextOption::NoWrap);
    double y = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString paragraph : paragraphs) {
        paragraph.remove(QLatin1Char('\r'));
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        out.push_back(std::move(layout));
    }
    return y;
}

struct TextKey
{
    QString text;
    double size, width;
    bool bold, italic, wrap, justify;
    int alignment;
    bool operator==(const TextKey &o) const
    {
        return text == o.text && size == o.size && width == o.width && bold == o.bold && italic == o.italic &&
               wrap == o.wrap && justify == o.justify && alignment == o.alignment;
    }
};

struct TextKeyHash
{
    size_t operator()(const TextKey &k) const
    {
        return qHashMulti(0, k.text, k.size, k.width, k.bold, k.italic, k.wrap, k.justify, k.alignment);
    }
};

// Texts laid out while a report runs (see TextLayoutScope); the report engine runs on one thread.
struct TextCache
{
    std::unordered_map<TextKey, std::unique_ptr<Laid>, TextKeyHash> laid;
    std::deque<TextKey> order; // oldest first
    int users = 0;
};

// Never destroyed: emptied by the last scope, so nothing stays on the heap once no report runs.
TextCache &textCache()
{
    static db::Unfreed<TextCache> cache;
    return *cache;
}

// A text is laid out once for all the pages that print it alike (labels, headings, repeated
// values): the measure when the page is made and every drawing of it. Laying out took a sixth of
// the time a page took to print. Outside a scope nothing is kept: `spare` holds it.
const Laid &laidOut(const QString &text, const TextStyle &style, double width, Laid &spare)
{
    TextCache &cache = textCache();
    if (cache.users == 0) {
        spare.height = layOut(text, style, width, spare.layouts);
        return spare;
    }
    // Bounded: a long report of different values keeps only the latest.
    constexpr size_t kKept = 4096;
    TextKey key{text,         style.size, width,         style.bold,
                style.italic, style.wrap, style.justify, int(style.alignment & Qt::AlignHorizontal_Mask)};
    if (auto it = cache.laid.find(key); it != cache.laid.end()) return *it->second;
    if (cache.laid.size() >= kKept) {
        cache.laid.erase(cache.order.front());
        cache.order.pop_front();
    }
    auto laid = std::make_unique<Laid>();
    laid->height = layOut(text, style, width, laid->layouts);
    cache.order.push_back(key);
    return *cache.laid.emplace(std::move(key), std::move(laid)).first->second;
}

void drawText(QPainter &painter, const Item &item)
{
    const QRectF r(item.rect.x() * kUnits, item.rect.y() * kUnits, item.rect.width() * kUnits,
                   item.rect.height() * kUnits);
    Laid spare;
    const Laid &laid = laidOut(item.text, item.style, r.width(), spare);
    const auto &layouts = laid.layouts;
    const double height = laid.height;
    double top = r.top();
    if (item.style.alignment & Qt::AlignBottom)
        top = r.bottom() - height;
    else if (item.style.alignment & Qt::AlignVCenter)
        top = r.top() + (r.height() - height) / 2;
    painter.setPen(item.style.color);
    for (const auto &layout : layouts)
        layout->draw(&painter, QPointF(r.left(), top));
}

} // namespace

QString fontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString &name : families)
            if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) return name;
        return QStringLiteral("Liberation Sans");
    }();
    return family;
}

QFont reportFont(double points, bool bold, bool italic)
{
    QFont font(fontFamily());
    font.setPixelSize(pixelSizeFor(points));
    font.setBold(bold);
    font.setItalic(italic);
    // Hinting would make widths depend on the device; the page must measure alike everywhere.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

double textHeight(const QString &text, const TextStyle &style, double width)
{
    Laid spare;
    return laidOut(text, style, width * kUnits, spare).height / kUnits;
}

TextLayoutScope::TextLayoutScope()
{
    ++textCache().users;
}

TextLayoutScope::~TextLayoutScope()
{
    TextCache &cache = textCache();
    if (--cache.users > 0) return;
    // Swapped out, not cleared: the table's own buckets go too.
    std::unordered_map<TextKey, std::unique_ptr<Laid>, TextKeyHash>().swap(cache.laid);
    std::deque<TextKey>().swap(cache.order);
}

Graphic::Graphic(const QImage &image) : m_image(image) {}

Graphic Graphic::fromSvg(const QByteArray &svg)
{
    Graphic g;
    auto renderer = std::make_shared<QSvgRenderer>(svg);
    if (renderer->isValid()) g.m_svg = std::move(renderer);
    return g;
}

Graphic Graphic::fromFile(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return fromSvg(file.readAll());
    }
    return Graphic(QImage(path));
}

bool Graphic::isNull() const
{
    return !m_svg && m_image.isNull();
}

QSizeF Graphic::naturalSize() const
{
    if (m_svg) return m_svg->defaultSize();
    return m_image.size();
}

void Graphic::draw(QPainter &painter, const QRectF &target) const
{
    if (m_svg)
        m_svg->render(&painter, target);
    else if (!m_image.isNull())
        painter.drawImage(target, m_image);
}

Graphic PictureList::at(int index) const
{
    if (index < 0 || index >= count()) return {};
    return m_items[size_t(index)];
}

std::vector<const Item *> Page::findText(const QString &text) const
{
    std::vector<const Item *> found;
    for (const Item &item : items)
        if (item.kind == Item::Kind::Text && item.text.contains(text)) found.push_back(&item);
    return found;
}

void paintPage(QPainter &painter, const Page &page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(QPointF(0, 0), page.size), Qt::white);
    // Texts in a row share one change to their scale and back: a PDF writer repeats the whole drawing
    // state at every change, which made most of a page's bytes.
    bool inText = false;
    for (const Item &item : page.items) {
        if ((item.kind == Item::Kind::Text) != inText) {
            inText = !inText;
            if (inText) {
                painter.save();
                painter.scale(1 / kUnits, 1 / kUnits);
            } else {
                painter.restore();
            }
        }
        switch (item.kind) {
        case Item::Kind::Text:
            drawText(painter, item);
            break;
        case Item::Kind::Line: {
            QPen pen(item.pen.isValid() ? item.pen : QColor(Qt::black), item.penWidth);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        }
        case Item::Kind::Box:
            if (item.brush.isValid()) painter.fillRect(item.rect, item.brush);
            if (item.pen.isValid()) {
                QPen pen(item.pen, item.penWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.rect);
            }
            break;
        case Item::Kind::Picture:
            item.graphic.draw(painter, item.rect);
            break;
        }
    }
    if (inText) painter.restore();
    painter.restore();
}

} // namespace report
