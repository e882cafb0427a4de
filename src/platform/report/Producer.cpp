/*
 * Turns a report's tree of sections into finished pages, one body row at a time. next() steps the
 * run until a page is ready: RegionRun walks rows and groups, makeBlock() freezes each band into a
 * Block, and the Emitter passes it on as an Op to the Composer, which fills the open page and
 * queues closed ones in `ready`. The report's callbacks read whatever row is current when they
 * run, so the order of setRow(), beforePrint and the pushed ops decides what prints.
 * Composer::finish() has to come last, since it closes the open page and releases those still
 * waiting for a page count.
 */
#include "platform/report/Producer.h"

#include "platform/report/Report.h"

#include <algorithm>
#include <deque>

namespace report {

namespace {

// A band as printed once: its items relative to its own top-left corner, and the texts that wait for
// the page they land on.
struct Block
{
    double height = 0;
    std::vector<Item> items;
    // The index counts within this block's items; put() shifts it by the items already on the
    // page. The elements stay the report's own, so they must live until their text is filled in.
    std::vector<std::pair<size_t, const Element *>> pageTexts; // item index, element
};

// What the runners hand to the composer, in order.
struct Op
{
    enum class Kind { Place, NewPage, Together };
    Kind kind = Kind::Place;
    Block block;                 // Place
    bool restartNumbers = false; // NewPage
    std::vector<Op> children;    // Together

    // A NewPage has no children and so counts as 0. A Together is the sum of its blocks, nested
    // ones included, as if no page break fell inside it.
    double height() const
    {
        if (kind == Kind::Place) return block.height;
        double h = 0;
        for (const Op &op : children)
            h += op.height();
        return h;
    }
};

// The largest rectangle of the picture's proportions that fits the box, centred in it. A 200 x 100
// picture in a 50 x 50 box becomes 50 x 25, moved down by 12.5. A picture without a natural size
// fills the box.
QRectF fitted(const QSizeF &natural, const QRectF &box)
{
    if (natural.isEmpty()) return box;
    QSizeF size = natural.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.left() + (box.width() - size.width()) / 2,
                  box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
}

// Fixes a band as it stands now: values are computed and copied into items, so the data may move
// on before the block is placed. Only page texts are left open, because the page is not known yet.
Block makeBlock(const Band &band, double width)
{
    Block block;
    block.height = band.height;
    // Growing texts first: the band is as tall as its tallest content.
    std::vector<double> heights(band.elements.size());
    for (size_t i = 0; i < band.elements.size(); ++i) {
        const Element &e = *band.elements[i];
        heights[i] = e.rect.height();
        if (!e.visible || e.kind != Item::Kind::Text || !e.grows) continue;
        TextStyle style = e.style;
        style.wrap = true;
        // A page text is measured here with a default PageInfo (number 1, count 0). Example: a
        // text at top 2 that needs 12 mm makes a band of 8 mm grow to 14.
        heights[i] = std::max(e.rect.height(), textHeight(e.currentText({}), style, e.rect.width()));
        block.height = std::max(block.height, e.rect.top() + heights[i]);
    }
    // The background goes first so that it lies under the other items, and it takes the height
    // after growth. It also shifts the indexes of the texts that follow by one.
    if (band.background.isValid()) {
        Item bg;
        bg.kind = Item::Kind::Box;
        bg.rect = QRectF(0, 0, width, block.height);
        bg.brush = band.background;
        block.items.push_back(bg);
    }
    for (size_t i = 0; i < band.elements.size(); ++i) {
        const Element &e = *band.elements[i];
        if (!e.visible) continue;
        Item item;
        item.kind = e.kind;
        item.rect = QRectF(e.rect.left(), e.rect.top(), e.rect.width(), heights[i]);
        switch (e.kind) {
        case Item::Kind::Text:
            item.style = e.style;
            if (e.grows) item.style.wrap = true;
            // The index is the place this item is about to take. It stays right because nothing is
            // pushed between here and the push_back at the end of the loop body.
            if (e.pageValue)
                block.pageTexts.emplace_back(block.items.size(), &e);
            else
                item.text = e.currentText({});
            break;
        case Item::Kind::Line:
            item.rect = e.rect;
            item.pen = e.pen;
            item.penWidth = e.penWidth;
            break;
        case Item::Kind::Box:
            item.pen = e.pen;
            item.penWidth = e.penWidth;
            item.brush = e.brush;
            break;
        case Item::Kind::Picture:
            // A picture with nothing to show adds no item at all; this skips the push, not just
            // the switch.
            if (e.graphic.isNull()) continue;
            item.graphic = e.graphic;
            if (e.keepAspect) item.rect = fitted(e.graphic.naturalSize(), e.rect);
            break;
        }
        block.items.push_back(std::move(item));
    }
    return block;
}

// A page on its way out, with the texts that still wait for the page count.
struct PendingPage
{
    Page page;
    std::vector<std::pair<size_t, const Element *>> countTexts;
};

// Places blocks on pages: opens a page (header, column header) when the first block of it arrives,
// breaks to a new page when a block does not fit, closes a page with its footer, and numbers pages.
class Composer
{
public:
    explicit Composer(Report &report) : m_report(report) {}

    std::deque<Page> ready;

    void accept(Op &&op)
    {
        switch (op.kind) {
        case Op::Kind::Place:
            place(std::move(op.block));
            break;
        case Op::Kind::NewPage:
            // With no page open a break does nothing, so two breaks in a row, or one before the
            // first block, leave no blank page.
            if (m_pageOpen) finishPage();
            // After finishPage(), so that the page just closed still belongs to the old numbering.
            if (op.restartNumbers) closeNumbering();
            break;
        case Op::Kind::Together:
            // Moves on only if the whole set does not fit in what is left: at 200 with a limit of
            // 277, a set of 90 would end at 290 and starts a new page. A set taller than a page
            // starts on a fresh one and is then split block by block by place().
            if (m_pageOpen && m_y + op.height() > m_limit + kTolerance) finishPage();
            for (Op &child : op.children)
                accept(std::move(child));
            break;
        }
    }

    void finish()
    {
        if (m_pageOpen) finishPage();
        if (m_pagesMade == 0) {
            // An empty report still prints one page with its header and footer.
            openPage();
            finishPage();
        }
        closeNumbering();
    }

private:
    // Millimetres of slack, so that rounding in the summed heights does not push a block that just
    // fills the page onto the next.
    static constexpr double kTolerance = 0.01;

    void place(Block &&block)
    {
        if (!m_pageOpen) openPage();
        // m_hasBody lets the first block of a page stay even if it is too tall. Without that test
        // such a block would leave a page with only its headers and footer before it.
        if (m_hasBody && m_y + block.height > m_limit + kTolerance) {
            finishPage();
            openPage();
        }
        put(std::move(block), m_y);
        m_y += block.height;
        m_hasBody = true;
    }

    void put(Block &&block, double top)
    {
        const double left = m_report.margins.left();
        // Taken before the block's items are added: with 7 items on the page, the block's item 2
        // becomes item 9 of the page.
        const size_t base = m_current.page.items.size();
        for (Item &item : block.items) {
            item.rect.translate(left, top);
            m_current.page.items.push_back(std::move(item));
        }
        for (const auto &[index, element] : block.pageTexts) {
            Item &item = m_current.page.items[base + index];
            // A text that needs the count is left empty for closeNumbering(); the others learn
            // their page number here.
            if (element->needsPageCount)
                m_current.countTexts.emplace_back(base + index, element);
            else
                item.text = element->currentText(info());
        }
    }

    PageInfo info() const { return PageInfo{m_current.page.number, 0, m_current.page.index}; }

    // The event runs before `visible` is read, because it may change it. A hidden band gives an
    // empty block of height 0, which takes no room and draws nothing.
    Block pageBand(Band &band)
    {
        if (band.beforePrint) band.beforePrint();
        if (!band.visible) return {};
        return makeBlock(band, m_report.printableWidth());
    }

    void openPage()
    {
        m_current = PendingPage{};
        m_current.page.size = m_report.pageSize();
        // The index starts at 0 and runs through the whole report; the number starts at 1 again
        // after each closeNumbering().
        m_current.page.index = m_pagesMade++;
        m_current.page.number = ++m_number;
        m_pageOpen = true;
        m_hasBody = false;
        m_y = m_report.margins.top();
        for (Band *band : {&m_report.pageHeader, &m_report.columnHeader}) {
            Block block = pageBand(*band);
            const double h = block.height;
            put(std::move(block), m_y);
            m_y += h;
        }
        // The footer's room is set aside at opening, although the footer itself is made only when
        // the page closes. On a page 297 high with a bottom margin of 10 and a footer of 10, the
        // body may reach 277.
        const double footer = m_report.pageFooter.visible ? m_report.pageFooter.height : 0;
        m_limit = m_report.pageSize().height() - m_report.margins.bottom() - footer;
    }

    void finishPage()
    {
        // Made only now, so the footer's event and values see the data as it is when the page
        // closes, not when it opened.
        Block footer = pageBand(m_report.pageFooter);
        const double top = m_report.pageSize().height() - m_report.margins.bottom() - footer.height;
        put(std::move(footer), top);
        m_pageOpen = false;
        // Once one page waits for its count, those after it wait too, even if they do not need it;
        // otherwise they would overtake it in `ready`.
        if (m_current.countTexts.empty() && m_waiting.empty())
            ready.push_back(std::move(m_current.page));
        else
            m_waiting.push_back(std::move(m_current));
    }

    // The pages numbered since the last restart learn their count and go out.
    void closeNumbering()
    {
        const int count = m_number;
        for (PendingPage &pending : m_waiting) {
            pending.page.count = count;
            const PageInfo page{pending.page.number, count, pending.page.index};
            // These texts call pageValue only now, when the data may be many rows past the page
            // they belong to.
            for (const auto &[index, element] : pending.countTexts)
                pending.page.items[index].text = element->currentText(page);
            ready.push_back(std::move(pending.page));
        }
        m_waiting.clear();
        m_number = 0;
    }

    Report &m_report;
    PendingPage m_current;
    std::vector<PendingPage> m_waiting;
    bool m_pageOpen = false;
    bool m_hasBody = false;
    double m_y = 0;
    double m_limit = 0;
    int m_number = 0;
    int m_pagesMade = 0;
};

// Hands ops to the composer, or collects them while a section is kept together.
class Emitter
{
public:
    explicit Emitter(Composer &composer) : m_composer(composer) {}

    void push(Op &&op)
    {
        if (m_buffers.empty())
            m_composer.accept(std::move(op));
        else
            m_buffers.back().push_back(std::move(op));
    }
    void beginTogether() { m_buffers.emplace_back(); }
    void endTogether()
    {
        Op op;
        op.kind = Op::Kind::Together;
        op.children = std::move(m_buffers.back());
        m_buffers.pop_back();
        // Goes through push() again, so that a set nested in another becomes a child of the outer
        // one. Each endTogether() needs its beginTogether(), as it takes the last buffer
        // unchecked.
        push(std::move(op));
    }

private:
    Composer &m_composer;
    std::vector<std::vector<Op>> m_buffers;
};

void runSections(Sections &sections, Emitter &out, double width);

// Walks one region row by row; step() prints one row with the group headers and footers around it.
class RegionRun
{
public:
    RegionRun(Region &region, Emitter &out, double width) : m_region(region), m_out(out), m_width(width) {}

    void start()
    {
        DataSource *source = m_region.source();
        // Counted once, before the header prints; rows that appear in the source later are not
        // walked. Without a source the region counts as one row.
        m_rows = source ? source->rowCount() : 1;
        if (m_rows == 0 && !m_region.printWhenEmpty) {
            m_done = true;
            return;
        }
        runSections(m_region.header, m_out, m_width);
    }

    bool step()
    {
        if (m_done) return false;
        // An empty region that prints anyway arrives here on its first step, so its footer follows
        // its header with no detail between them.
        if (m_row >= m_rows) {
            runSections(m_region.footer, m_out, m_width);
            m_done = true;
            return false;
        }
        DataSource *source = m_region.source();
        if (source) source->setRow(m_row);
        const auto &groups = m_region.groups;
        const int levels = int(groups.size());
        // The first row opens all the groups, later rows only those the row before closed. Outer
        // levels go first, so that headers nest.
        for (int level = m_firstToOpen; level < levels; ++level) {
            Group &group = *groups[size_t(level)];
            // For a group after the first the page was already closed at the end of the row
            // before, and this break finds no page open. It matters for the first group, which may
            // follow other content on the page.
            if (group.newPage) {
                Op op;
                op.kind = Op::Kind::NewPage;
                op.restartNumbers = group.restartPageNumbers;
                m_out.push(std::move(op));
            }
            if (group.keepTogether) m_out.beginTogether();
            runSections(group.header, m_out, m_width);
        }
        runSections(m_region.detail, m_out, m_width);

        // Which groups end with this row: compare with the next row's keys, then come back, so that a
        // footer sees the last row of its group.
        int firstChanged = 0;
        // The source moves one row forward and back again, so a setRow callback must bear being
        // called more than once for a row.
        if (levels > 0 && source && m_row + 1 < m_rows) {
            std::vector<QVariant> keys = currentKeys();
            source->setRow(m_row + 1);
            std::vector<QVariant> next = currentKeys();
            source->setRow(m_row);
            firstChanged = levels;
            for (int level = 0; level < levels; ++level)
                if (keys[size_t(level)] != next[size_t(level)]) {
                    // A change at one level also ends the levels inside it. From keys (A, 1) to
                    // (A, 2) this is 1: the inner group closes and the outer stays open. From (A,
                    // 2) to (B, 2) it is 0 and both close.
                    firstChanged = level;
                    break;
                }
        }
        bool breakAfter = false;
        bool restartAfter = false;
        for (int level = levels - 1; level >= firstChanged; --level) {
            Group &group = *groups[size_t(level)];
            runSections(group.footer, m_out, m_width);
            // After the footer, so that the footer is kept with its group.
            if (group.keepTogether) m_out.endTogether();
            breakAfter = breakAfter || group.newPage;
            restartAfter = restartAfter || (group.newPage && group.restartPageNumbers);
        }
        // A group that starts a page closes its last page here, while its last row is current, so
        // that the page footer still reads the group's data.
        if (breakAfter && m_row + 1 < m_rows) {
            Op op;
            op.kind = Op::Kind::NewPage;
            op.restartNumbers = restartAfter;
            m_out.push(std::move(op));
        }
        m_firstToOpen = firstChanged;
        ++m_row;
        return true;
    }

private:
    std::vector<QVariant> currentKeys() const
    {
        std::vector<QVariant> keys;
        // A group without a key gives an invalid value for every row, so it never changes and
        // spans all the rows.
        for (const auto &group : m_region.groups)
            keys.push_back(group->key ? group->key() : QVariant());
        return keys;
    }

    Region &m_region;
    Emitter &m_out;
    double m_width;
    int m_rows = 0;
    int m_row = 0;
    int m_firstToOpen = 0;
    bool m_done = false;
};

void runSection(Section &section, Emitter &out, double width)
{
    // Before `visible` is read, as the event may hide or show the section.
    if (section.beforePrint) section.beforePrint();
    if (!section.visible) return;
    if (section.newPageBefore || section.kind() == Section::Kind::PageBreak) {
        Op op;
        op.kind = Op::Kind::NewPage;
        out.push(std::move(op));
    }
    if (section.keepTogether) out.beginTogether();
    if (section.kind() == Section::Kind::Band) {
        Op op;
        op.block = makeBlock(static_cast<Band &>(section), width);
        out.push(std::move(op));
    } else if (section.kind() == Section::Kind::Region) {
        // A nested region runs to its end here, within a single step of the outer one, so one step
        // of the body can yield several pages.
        RegionRun run(static_cast<Region &>(section), out, width);
        run.start();
        while (run.step()) {
        }
    }
    if (section.keepTogether) out.endTogether();
}

void runSections(Sections &sections, Emitter &out, double width)
{
    for (auto &section : sections)
        runSection(*section, out, width);
}

} // namespace

struct Producer::Impl
{
    // The emitter refers to the composer and the body to the emitter, so the members must stay
    // declared in that order.
    explicit Impl(Report &report)
        : report(report), composer(report), emitter(composer),
          body(report.body, emitter, report.printableWidth())
    {
    }

    enum class State { Start, Rows, Done };
    Report &report;
    Composer composer;
    Emitter emitter;
    RegionRun body;
    State state = State::Start;

    void step()
    {
        switch (state) {
        case State::Start:
            if (report.beforePrint) report.beforePrint();
            body.start();
            state = State::Rows;
            break;
        case State::Rows:
            if (!body.step()) {
                composer.finish();
                state = State::Done;
            }
            break;
        case State::Done:
            break;
        }
    }
};

Producer::Producer(Report &report) : d(std::make_unique<Impl>(report)) {}

Producer::~Producer() = default;

std::optional<Page> Producer::next()
{
    try {
        // One step may finish no page or several; the extra ones wait in `ready` for the next
        // calls.
        while (d->composer.ready.empty() && d->state != Impl::State::Done)
            d->step();
    } catch (...) {
        // After an error the run stays ended: pages finished but not taken are dropped and later
        // calls return nothing.
        d->state = Impl::State::Done;
        d->composer.ready.clear();
        throw;
    }
    if (d->composer.ready.empty()) return std::nullopt;
    Page page = std::move(d->composer.ready.front());
    d->composer.ready.pop_front();
    return page;
}

// May still be false after the last page was handed out, for instance when the body ends with a
// page break and its end has not been reached yet. The sure sign of the end is an empty result
// from next().
bool Producer::atEnd() const
{
    return d->state == Impl::State::Done && d->composer.ready.empty();
}

} // namespace report
