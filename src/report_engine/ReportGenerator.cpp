/*
 * Lays a report out into pages. run() builds a Layout, which fires the start event, resets the
 * calculated fields, then prints the title, a detail per record and the summary. Each band is
 * rendered into a Block with coordinates from its own corner, and place() shifts that to where the
 * page flow stands. openPage() sets the limits that fits(), pageEmpty() and capacity() read, so it
 * must run before a band is printed; closePage() adds the footer and hands the page to the sink.
 * Child reports are rendered whole first, then placed block by block.
 */
#include "report_engine/ReportGenerator.h"

#include "report_engine/DBCalc.h"
#include "report_engine/DisplayFormat.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"
#include "report_engine/SubReport.h"

#include <algorithm>

namespace report {

namespace {

// Rounding of millimetre sums must not cost a row that fits exactly.
constexpr double tolerance = 1e-6;

// The branch is chosen at compile time, so an item type other than LineItem must have a rect or
// this does not compile.
void translate(PageItem& item, QPointF offset)
{
    std::visit(
        [offset](auto& it) {
            if constexpr (std::is_same_v<std::decay_t<decltype(it)>, LineItem>)
                it.line.translate(offset);
            else
                it.rect.translate(offset);
        },
        item);
}

bool isBackground(const PageItem& item)
{
    return std::holds_alternative<BoxItem>(item) || std::holds_alternative<ImageItem>(item);
}

// Sorted by top because printBand() places them downwards, each no higher than the end of the one
// before. Equal tops keep the order in which they were added.
QVector<SubReport*> visibleSubReports(const Band& band)
{
    QVector<SubReport*> result;
    for (const auto& component : band.components())
        if (auto* sub = dynamic_cast<SubReport*>(component.get()); sub && sub->visible())
            result.append(sub);
    std::stable_sort(result.begin(), result.end(),
                     [](const SubReport* a, const SubReport* b) { return a->topMm() < b->topMm(); });
    return result;
}

// Covers this report's own bands only; renderChild() calls it again for a child's.
QVector<DBCalc*> calcsOf(const Report& report)
{
    QVector<DBCalc*> result;
    for (BandType type : {BandType::Title, BandType::Header, BandType::Detail, BandType::Footer, BandType::Summary})
        if (const Band* band = report.findBand(type))
            for (const auto& component : band->components())
                if (auto* calc = dynamic_cast<DBCalc*>(component.get()))
                    result.append(calc);
    return result;
}

// A rendered band: its items relative to the band's top-left corner.
struct Block {
    // The band's set height, by which the flow advances; it is not measured from the items.
    double height = 0.0;
    QVector<PageItem> items;
    QVector<PageLink> links;
};

// One generation: walks the pipeline and fills pages.
class Layout {
public:
    Layout(const Report& report, QDateTime generatedAt, const ReportGenerator::PageSink& out,
           const ReportGenerator::Progress& progress)
        : report_(report)
        , out_(out)
        , progress_(progress)
    {
        context_.generatedAt = std::move(generatedAt);
        // Points at this object's own format_, so run() can assign new formats later and the
        // context sees them. A copied Layout would still point into the original.
        context_.format = &format_;
    }

    void run()
    {
        // Must come first: the handler may still change formats, bands or the pipeline, which are
        // read below.
        report_.fireBeforePrint();
        format_ = DisplayFormat(report_.formats()); // as the start event left them
        for (DBCalc* calc : calcsOf(report_))
            calc->reset();
        Pipeline* pipeline = report_.dataPipeline();
        if (pipeline)
            pipeline->first();
        // A missing pipeline counts as an empty one.
        if (!pipeline || pipeline->eof()) {
            // Nothing to report: one blank page, no band on it.
            deliver(PreparedPage{report_.paperSizeMm(), 1, {}, {}});
            notifyProgress(1);
            return;
        }
        try {
            openPage();
            if (const Band* title = report_.findBand(BandType::Title))
                printBand(*title);
            const Band* detail = report_.findBand(BandType::Detail);
            // Collected again after the first header and the title, so components added by their
            // events are included.
            const QVector<DBCalc*> calcs = calcsOf(report_);
            for (; !pipeline->eof(); pipeline->next()) {
                // Done before the detail prints, so a calc there already includes the current
                // record. So does one in a footer or header printed by a page break inside
                // printBand().
                accumulate(calcs, pipeline);
                if (detail)
                    printBand(*detail);
            }
            if (const Band* summary = report_.findBand(BandType::Summary))
                printBand(*summary);
            closePage();
        } catch (...) {
            // Keep what was laid out before the failure.
            if (pageOpen_)
                deliver(std::move(page_));
            throw;
        }
    }

private:
    static void accumulate(const QVector<DBCalc*>& calcs, const Pipeline* pipeline)
    {
        // A calc bound to another pipeline is left alone, so a child's records do not feed the
        // parent's totals or the reverse.
        for (DBCalc* calc : calcs)
            if (calc->effectivePipeline() == pipeline)
                calc->accumulate();
    }

    void deliver(PreparedPage&& page)
    {
        // Counted before the sink runs; openPage() numbers the next page from this count.
        ++pagesMade_;
        out_(std::move(page));
    }

    void notifyProgress(int pagesDone) const
    {
        if (progress_)
            progress_(pagesDone);
    }

    double leftMargin() const { return report_.marginsMm().left(); }

    // The band's components other than subreports, boxes and pictures first
    // so texts stay on top whatever order the components were added in.
    Block renderStatic(const Band& band) const
    {
        // Coordinates stay relative to the band, so one block can be placed at whatever height the
        // flow has reached.
        Block block{band.heightMm(), {}, {}};
        for (const auto& component : band.components())
            if (component->visible() && !dynamic_cast<const SubReport*>(component.get())) {
                component->prepare(context_, QPointF(0, 0), block.items);
                // Asked of the report being printed, also for components of a child report.
                if (QString key = report_.linkKey(*component); !key.isEmpty())
                    block.links.append({component->rectMm(), std::move(key)});
            }
        // Stable, so items keep their order within each group: text A, box B, text C becomes B, A,
        // C.
        std::stable_partition(block.items.begin(), block.items.end(), isBackground);
        return block;
    }

    void place(const Block& block, QPointF at)
    {
        for (PageItem item : block.items) {
            translate(item, at);
            page_.items.append(std::move(item));
        }
        for (const PageLink& link : block.links)
            page_.links.append({link.rect.translated(at), link.key});
    }

    void openPage()
    {
        page_ = PreparedPage{report_.paperSizeMm(), pagesMade_ + 1, {}, {}};
        // Set before the header is rendered, so its components are prepared with the new page's
        // number.
        context_.pageNo = page_.pageNo;
        pageOpen_ = true;
        y_ = report_.marginsMm().top();
        // Ends up as the top of the footer area: on A4 portrait with 6.35 mm margins and a 10 mm
        // footer, 297 - 6.35 - 10 = 280.65. The footer's height is read here, before its event
        // fires in closePage().
        bottom_ = report_.paperSizeMm().height() - report_.marginsMm().bottom();
        if (const Band* footer = report_.findBand(BandType::Footer))
            bottom_ -= footer->heightMm();
        if (const Band* header = report_.findBand(BandType::Header)) {
            header->fireBeforePrint();
            place(renderStatic(*header), QPointF(leftMargin(), y_));
            // Read after the header's event, so a height set there moves the content down.
            y_ += header->heightMm();
        }
        contentTop_ = y_;
    }

    void closePage()
    {
        if (const Band* footer = report_.findBand(BandType::Footer)) {
            footer->fireBeforePrint();
            place(renderStatic(*footer), QPointF(leftMargin(), bottom_));
        }
        // Cleared before the hand-over: if the sink or the progress callback throws, run() must
        // not deliver the moved-from page again.
        pageOpen_ = false;
        deliver(std::move(page_));
        notifyProgress(pagesMade_);
    }

    void newPage()
    {
        closePage();
        openPage();
    }

    // With bottom_ at 280.65, a 10 mm row at 270.65 still fits; the tolerance absorbs the rounding
    // of the sum.
    bool fits(double height, double at) const { return at + height <= bottom_ + tolerance; }
    // Without this test a band taller than the page would leave a blank page behind; it prints
    // past the limit instead.
    bool pageEmpty() const { return y_ <= contentTop_ + tolerance; }
    double capacity() const { return bottom_ - contentTop_; }

    // Prints a band where the page flow stands: on a new page when it does
    // not fit (unless the page is still empty), its subreports below it.
    void printBand(const Band& band)
    {
        // Fires before the height is read, so a height set by the handler decides the page break.
        // Only the band's own height is tested, not that of its subreports.
        band.fireBeforePrint();
        if (!fits(band.heightMm(), y_) && !pageEmpty())
            newPage();
        const double bandTop = y_;
        place(renderStatic(band), QPointF(leftMargin(), bandTop));
        double bandEnd = bandTop + band.heightMm();
        int pageOfBand = page_.pageNo;
        // Where the next subreport may start. On one page, with the band at 100 and subreports at
        // 5 and 20, a first child 30 mm long ends at 135, so the second starts there and not at
        // 120.
        double cursor = bandTop;
        for (const SubReport* sub : visibleSubReports(band)) {
            if (page_.pageNo == pageOfBand)
                cursor = std::max(cursor, bandTop + sub->topMm());
            cursor = placeSubReport(*sub, cursor);
            // The band's space below the subreport's designed area, kept when the band grows: a 30
            // mm band at 100 with a subreport at 10, 5 mm high, has a tail of 15, so a child
            // ending at 140 moves the band's end from 130 to 155. Without canGrow the end stays at
            // 130.
            const double tail = band.heightMm() - (sub->topMm() + sub->heightMm());
            if (page_.pageNo != pageOfBand) {
                pageOfBand = page_.pageNo;
                bandEnd = cursor;
            } else if (band.canGrow()) {
                bandEnd = std::max(bandEnd, cursor + std::max(0.0, tail));
            }
        }
        y_ = bandEnd;
    }

    // Lays a child report out from `top`, moving it whole to a new page when
    // it is kept together, does not fit here but fits on a page. Returns
    // where it ends.
    double placeSubReport(const SubReport& sub, double top)
    {
        // Rendered whole before being placed, since keepTogether needs the total height. The
        // child's events have thus all fired before a page breaks here.
        const QVector<Block> blocks = renderChild(sub.childReport());
        double total = 0.0;
        for (const Block& block : blocks)
            total += block.height;
        // A child taller than a page's content area is not moved, as it would have to be split
        // anyway.
        if (sub.keepTogether() && !fits(total, top) && total <= capacity() + tolerance) {
            newPage();
            top = y_;
        }
        double cursor = top;
        const double left = leftMargin() + sub.leftMm();
        for (const Block& block : blocks) {
            // At the top of the content area a block is placed even if too tall, as a new page
            // would give it no more room.
            if (!fits(block.height, cursor) && cursor > contentTop_ + tolerance) {
                newPage();
                cursor = y_;
            }
            place(block, QPointF(left, cursor));
            cursor += block.height;
            y_ = cursor;
        }
        return cursor;
    }

    // A child gives its title, details and summary; its header and footer are not rendered, nor
    // are subreports within it. Calcs and pipeline start over on each call, so totals cover one
    // printing of the child.
    QVector<Block> renderChild(const Report& child)
    {
        child.fireBeforePrint();
        const QVector<DBCalc*> calcs = calcsOf(child);
        for (DBCalc* calc : calcs)
            calc->reset();
        QVector<Block> blocks;
        const auto render = [&](const Band* band) {
            if (!band)
                return;
            band->fireBeforePrint();
            blocks.append(renderStatic(*band));
        };
        render(child.findBand(BandType::Title));
        if (Pipeline* pipeline = child.dataPipeline()) {
            const Band* detail = child.findBand(BandType::Detail);
            for (pipeline->first(); !pipeline->eof(); pipeline->next()) {
                accumulate(calcs, pipeline);
                render(detail);
            }
        }
        render(child.findBand(BandType::Summary));
        return blocks;
    }

    const Report& report_;
    const ReportGenerator::PageSink& out_;
    int pagesMade_ = 0;
    const ReportGenerator::Progress& progress_;
    DisplayFormat format_;
    PrepareContext context_;
    PreparedPage page_;
    bool pageOpen_ = false;
    double y_ = 0.0;
    double bottom_ = 0.0;
    double contentTop_ = 0.0;
};

} // namespace

// The report is held by reference and must outlive the generator; the time stamp is fixed here for
// all its runs.
ReportGenerator::ReportGenerator(const Report& report, QDateTime generatedAt)
    : report_(report)
    , generatedAt_(std::move(generatedAt))
{
}

void ReportGenerator::run(PreparedPages& out)
{
    run([&out](PreparedPage&& page) { out.append(std::move(page)); });
}

void ReportGenerator::run(const PageSink& sink)
{
    // A new Layout per run, so page numbers and flow start afresh.
    Layout(report_, generatedAt_, sink, progress_).run();
}

} // namespace report
