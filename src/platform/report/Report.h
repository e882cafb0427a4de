#pragma once

#include "platform/report/Page.h"

#include <QMarginsF>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Query;
}

namespace report {

// What a text learns of the page it lands on.
struct PageInfo
{
    int number = 1; // within its numbering
    int count = 0;  // pages of its numbering (0 unless the text asked for it)
    int index = 0;  // over the whole report
};

// One thing in a band. Positions in millimetres from the band's top-left corner.
class Element
{
public:
    Item::Kind kind = Item::Kind::Text;
    QString name;
    QRectF rect;
    bool visible = true;

    // Text: the fixed text, or a value computed when the band prints, or one computed per page.
    QString text;
    std::function<QString()> value;
    std::function<QString(const PageInfo &)> pageValue;
    bool needsPageCount = false; // pageValue reads PageInfo::count: the page waits until it is known
    TextStyle style;
    bool grows = false; // the text wraps at the width and the band grows to hold it

    // Line (from the rect's top-left to its bottom-right) and Box (frame, filled bar or both).
    QColor pen = Qt::black; // invalid: no outline
    double penWidth = 0.2;
    QColor brush; // invalid: no fill

    // Picture: stretched into the rect keeping its proportions and centred, or stretched to fill it.
    Graphic graphic;
    bool keepAspect = true;

    QString currentText(const PageInfo &page) const;
};

// Anything stacked in a region: a band, a nested region, a page break.
class Section
{
public:
    enum class Kind { Band, Region, PageBreak };
    explicit Section(Kind kind, QString name = {}) : m_kind(kind), name(std::move(name)) {}
    virtual ~Section() = default;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;

public:
    QString name;
    bool visible = true;
    bool keepTogether = false; // moves whole to the next page rather than split
    bool newPageBefore = false;
    // Runs just before the section prints, with the data where it will print; it may hide the
    // section, change its elements or run the queries the section reads.
    std::function<void()> beforePrint;
};

using Sections = std::vector<std::unique_ptr<Section>>;

// A strip of fixed height (at least) holding elements.
class Band : public Section
{
public:
    explicit Band(QString name = {}, double height = 0) : Section(Kind::Band, std::move(name)), height(height)
    {
    }

    double height;
    QColor background; // invalid: none
    std::vector<std::unique_ptr<Element>> elements;

    Element &add(Item::Kind kind, const QString &name, const QRectF &rect);
    Element &addText(const QString &name, const QRectF &rect, const QString &text,
                     const TextStyle &style = {});
    Element &addValue(const QString &name, const QRectF &rect, std::function<QString()> value,
                      const TextStyle &style = {});
    Element &addLine(const QString &name, const QPointF &from, const QPointF &to, double width = 0.2);
    Element &addBox(const QString &name, const QRectF &rect, const QColor &pen, const QColor &brush = {});
    Element &addPicture(const QString &name, const QRectF &rect, const Graphic &graphic = {});
    Element *element(const QString &name) const; // null when none, any letter case
};

// Rows for a region. The region walks them from the first to the last, moving the current row.
class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual void setRow(int row) = 0;
};

// The rows of a query, as they are when the region starts; a closed query has none.
class QuerySource : public DataSource
{
public:
    explicit QuerySource(db::Query *query) : m_query(query) {}
    int rowCount() const override;
    void setRow(int row) override;

private:
    db::Query *m_query; // Not owned.
};

// A fixed number of rows with a callback per row (lists in memory).
class CountSource : public DataSource
{
public:
    CountSource(std::function<int()> count, std::function<void(int)> setRow)
        : m_count(std::move(count)), m_setRow(std::move(setRow))
    {
    }
    int rowCount() const override { return m_count(); }
    void setRow(int row) override { m_setRow(row); }

private:
    std::function<int()> m_count;
    std::function<void(int)> m_setRow;
};

// Rows that share a key print under one header and close with one footer.
struct Group
{
    QString name;
    std::function<QVariant()> key;
    bool newPage = false;            // each group starts on a new page
    bool restartPageNumbers = false; // ... numbered from 1, with its own page count
    bool keepTogether = false;       // a group moves whole to the next page rather than split
    Sections header;
    Sections footer;
};

// A data region: header sections once, then per row its groups' headers, the detail sections and the
// groups' footers, then footer sections once. Without a data source the region prints as one row.
// Nested in another region it is a sub-report over its own rows.
class Region : public Section
{
public:
    explicit Region(QString name = {}) : Section(Kind::Region, std::move(name)) {}

    void setSource(std::unique_ptr<DataSource> source) { m_source = std::move(source); }
    void setQuery(db::Query *query); // Not owned.
    DataSource *source() const { return m_source.get(); }

    Sections header;
    std::vector<std::unique_ptr<Group>> groups; // outermost first
    Sections detail;
    Sections footer;
    bool printWhenEmpty = true; // header and footer print also when there are no rows

    Group &addGroup(const QString &name, std::function<QVariant()> key);
    static Band &addBand(Sections &to, const QString &name, double height);
    static Region &addRegion(Sections &to, const QString &name);
    static Section &addPageBreak(Sections &to, const QString &name = {});

    Section *find(const QString &name) const; // this region's sections and those nested, any case

private:
    std::unique_ptr<DataSource> m_source;
};

// A report: paper, margins, the bands of every page and the body.
class Report
{
public:
    Report();

    QString title;
    QSizeF paper{210, 297}; // millimetres, portrait
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    bool previewWholePage = false; // the preview opens fitting the whole page, else the page width

    Band pageHeader{QStringLiteral("PageHeader")};
    Band columnHeader{QStringLiteral("ColumnHeader")}; // under the page header on every page
    Band pageFooter{QStringLiteral("PageFooter")};
    Region body{QStringLiteral("Body")};
    // Once at the start of every run.
    std::function<void()> beforePrint;

    QSizeF pageSize() const { return landscape ? paper.transposed() : paper; }
    double printableWidth() const { return pageSize().width() - margins.left() - margins.right(); }
    double printableHeight() const { return pageSize().height() - margins.top() - margins.bottom(); }

    Section *find(const QString &name) const;
    Element *element(const QString &name) const; // in any band, any case
};

} // namespace report
