/*
 * Builds the tree of bands, groups and regions that a report prints from, and finds parts of it
 * again by name. The add functions append to the list they are given and return a reference that
 * stays valid as the list grows, since the lists hold pointers to the objects. The searches ignore
 * letter case and return the first match in a fixed order: the page bands, then the body and what
 * is nested in it. Names are not checked for duplicates, so a later part with a name already used
 * is hidden behind the first.
 */
#include "platform/report/Report.h"

#include "platform/db/Query.h"

namespace report {

// A per-page function wins over a computed value, and that over the fixed text. Setting `text`
// therefore has no effect while either function is set.
QString Element::currentText(const PageInfo &page) const
{
    if (pageValue) return pageValue(page);
    if (value) return value();
    return text;
}

Element &Band::add(Item::Kind kind, const QString &name, const QRectF &rect)
{
    auto element = std::make_unique<Element>();
    element->kind = kind;
    element->name = name;
    element->rect = rect;
    elements.push_back(std::move(element));
    return *elements.back();
}

Element &Band::addText(const QString &name, const QRectF &rect, const QString &text, const TextStyle &style)
{
    Element &e = add(Item::Kind::Text, name, rect);
    e.text = text;
    e.style = style;
    return e;
}

Element &Band::addValue(const QString &name, const QRectF &rect, std::function<QString()> value,
                        const TextStyle &style)
{
    Element &e = add(Item::Kind::Text, name, rect);
    e.value = std::move(value);
    e.style = style;
    return e;
}

Element &Band::addLine(const QString &name, const QPointF &from, const QPointF &to, double width)
{
    // The rect only carries the two end points, so its size may be negative: from (10, 8) to (50,
    // 3) gives a height of -5.
    Element &e = add(Item::Kind::Line, name, QRectF(from, to));
    e.penWidth = width;
    return e;
}

Element &Band::addBox(const QString &name, const QRectF &rect, const QColor &pen, const QColor &brush)
{
    Element &e = add(Item::Kind::Box, name, rect);
    e.pen = pen;
    e.brush = brush;
    return e;
}

// The graphic may be left null and set later, for instance by the band's beforePrint; while it is
// null the element prints nothing.
Element &Band::addPicture(const QString &name, const QRectF &rect, const Graphic &graphic)
{
    Element &e = add(Item::Kind::Picture, name, rect);
    e.graphic = graphic;
    return e;
}

Element *Band::element(const QString &name) const
{
    for (const auto &e : elements)
        if (e->name.compare(name, Qt::CaseInsensitive) == 0) return e.get();
    return nullptr;
}

int QuerySource::rowCount() const
{
    return m_query && m_query->isActive() ? m_query->rowCount() : 0;
}

// Has no null check of its own: it relies on callers staying below rowCount(), which is 0 without
// a query.
void QuerySource::setRow(int row)
{
    m_query->setCurrentRow(row);
}

// Replaces and destroys the earlier source, so a pointer got from source() before is no longer
// valid. A null query still makes a source, one with no rows, unlike a region without a source,
// which prints as one row.
void Region::setQuery(db::Query *query)
{
    m_source = std::make_unique<QuerySource>(query);
}

// The order of the calls is the nesting: each new group lies inside those added before it.
Group &Region::addGroup(const QString &name, std::function<QVariant()> key)
{
    auto group = std::make_unique<Group>();
    group->name = name;
    group->key = std::move(key);
    groups.push_back(std::move(group));
    return *groups.back();
}

Band &Region::addBand(Sections &to, const QString &name, double height)
{
    auto band = std::make_unique<Band>(name, height);
    // Taken before the move, which leaves `band` empty.
    Band &ref = *band;
    to.push_back(std::move(band));
    return ref;
}

Region &Region::addRegion(Sections &to, const QString &name)
{
    auto region = std::make_unique<Region>(name);
    Region &ref = *region;
    to.push_back(std::move(region));
    return ref;
}

Section &Region::addPageBreak(Sections &to, const QString &name)
{
    // A plain section, with no class of its own: its kind alone makes the run break the page
    // there.
    to.push_back(std::make_unique<Section>(Section::Kind::PageBreak, name));
    return *to.back();
}

namespace {

// The first thing `find` finds in the section lists of a region, taken in the order they print: the
// header, each group's header and footer, the detail, the footer. Null when it finds nothing.
template <class Find> auto firstInRegion(const Region &region, Find find) -> decltype(find(region.header))
{
    if (auto *found = find(region.header)) return found;
    for (const auto &group : region.groups) {
        if (auto *found = find(group->header)) return found;
        if (auto *found = find(group->footer)) return found;
    }
    if (auto *found = find(region.detail)) return found;
    return find(region.footer);
}

// Declared ahead because findIn() and findInRegion() call each other, one level of nesting deeper
// each time.
Section *findIn(const Sections &sections, const QString &name);

Section *findInRegion(const Region &region, const QString &name)
{
    return firstInRegion(region, [&name](const Sections &list) { return findIn(list, name); });
}

Section *findIn(const Sections &sections, const QString &name)
{
    for (const auto &s : sections) {
        // A region's own name is tried before its contents, and its contents before the next
        // section in the list.
        if (s->name.compare(name, Qt::CaseInsensitive) == 0) return s.get();
        if (s->kind() == Section::Kind::Region)
            if (Section *found = findInRegion(static_cast<const Region &>(*s), name)) return found;
    }
    return nullptr;
}

Element *elementIn(const Section *section, const QString &name);

Element *elementInSections(const Sections &sections, const QString &name)
{
    for (const auto &s : sections)
        if (Element *e = elementIn(s.get(), name)) return e;
    return nullptr;
}

Element *elementIn(const Section *section, const QString &name)
{
    // The casts rest on kind(), which the constructors of Band and Region fix. A page break holds
    // no elements and gives null.
    if (section->kind() == Section::Kind::Band) return static_cast<const Band *>(section)->element(name);
    if (section->kind() != Section::Kind::Region) return nullptr;
    return firstInRegion(static_cast<const Region &>(*section),
                         [&name](const Sections &list) { return elementInSections(list, name); });
}

} // namespace

Section *Region::find(const QString &name) const
{
    return findInRegion(*this, name);
}

Report::Report() = default;

Section *Report::find(const QString &name) const
{
    for (const Band *band : {&pageHeader, &columnHeader, &pageFooter})
        if (band->name.compare(name, Qt::CaseInsensitive) == 0) return const_cast<Band *>(band);
    if (body.name.compare(name, Qt::CaseInsensitive) == 0) return const_cast<Region *>(&body);
    return body.find(name);
}

Element *Report::element(const QString &name) const
{
    for (const Band *band : {&pageHeader, &columnHeader, &pageFooter})
        if (Element *e = band->element(name)) return e;
    // The body goes in as a section like any other, which takes the search through its nested
    // regions too.
    return elementIn(&body, name);
}

} // namespace report
