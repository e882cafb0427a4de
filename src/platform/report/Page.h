#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace report {

// The report face: Arial where the machine has it, otherwise the metric-compatible Liberation Sans.
// Chosen once per process, so every page of every report measures alike.
QString fontFamily();

// The report font at a size in points, for drawing in report units (see paintPage).
QFont reportFont(double points, bool bold = false, bool italic = false);

// A picture: a bitmap or an SVG drawing. Copies share the data.
class Graphic
{
public:
    Graphic() = default;
    Graphic(const QImage &image); // NOLINT: a bitmap is a graphic
    static Graphic fromSvg(const QByteArray &svg);
    static Graphic fromFile(const QString &path); // SVG by extension, else a bitmap; null when unreadable

    bool isNull() const;
    QSizeF naturalSize() const; // pixels of the bitmap, or the drawing's own size
    const QImage &image() const { return m_image; }
    bool isSvg() const { return bool(m_svg); }
    // The drawing that copies of one SVG graphic share (null for a bitmap).
    const void *sharedDrawing() const { return m_svg.get(); }
    // The same picture: one drawing, or bitmaps of the same pixels.
    bool operator==(const Graphic &other) const { return m_svg == other.m_svg && m_image == other.m_image; }
    // Draws into `target` as it stands (callers fit it first).
    void draw(QPainter &painter, const QRectF &target) const;

private:
    QImage m_image;
    std::shared_ptr<QSvgRenderer> m_svg;
};

// Pictures by index, as a form's picture list holds them; an index out of range gives a null graphic.
class PictureList
{
public:
    void add(const Graphic &graphic) { m_items.push_back(graphic); }
    int count() const { return int(m_items.size()); }
    Graphic at(int index) const;
    void clear() { m_items.clear(); }

private:
    std::vector<Graphic> m_items;
};

// Text look. Sizes in points.
struct TextStyle
{
    double size = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;    // break into lines at the element's width
    bool justify = false; // wrapped lines filled to the width (the last line of a paragraph not)

    QFont font() const { return reportFont(size, bold, italic); }
    bool operator==(const TextStyle &) const = default;
};

// Height in millimetres that `text` needs at `width` millimetres in `style` (wrapped when the style
// wraps), the same measure that drawing uses.
double textHeight(const QString &text, const TextStyle &style, double width);

// While one lives, a text measured or drawn is laid out once and kept for the next time it is
// measured or drawn alike (up to a few thousand texts); the last one to go lets go of them all.
// A report run holds one (Producer).
class TextLayoutScope
{
public:
    TextLayoutScope();
    ~TextLayoutScope();
    TextLayoutScope(const TextLayoutScope &) = delete;
    TextLayoutScope &operator=(const TextLayoutScope &) = delete;
};

// One thing drawn on a page. Geometry in millimetres from the paper's top-left corner.
struct Item
{
    enum class Kind { Text, Line, Box, Picture };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    TextStyle style;
    QColor pen;            // Line and Box; invalid: no outline
    double penWidth = 0.2; // millimetres
    QColor brush;          // Box; invalid: no fill
    Graphic graphic;       // Picture, already fitted into rect

    bool operator==(const Item &) const = default;
};

// A produced page: what to draw, and where it stands in its report.
struct Page
{
    QSizeF size{210, 297}; // paper, millimetres
    int index = 0;         // 0-based over the whole report
    int number = 1;        // 1-based within its numbering (restarted by groups that ask for it)
    int count = 0;         // pages of its numbering, once known
    std::vector<Item> items;

    bool isLandscape() const { return size.width() > size.height(); }
    // Items whose text contains `text`, for checks and look-ups.
    std::vector<const Item *> findText(const QString &text) const;
    bool operator==(const Page &) const = default;
};

// Paints `page` with the painter's coordinates in millimetres from the paper's top-left corner.
void paintPage(QPainter &painter, const Page &page);

} // namespace report
