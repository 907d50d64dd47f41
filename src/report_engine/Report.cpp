/*
 * Holds a report's set-up and bands, and runs its generation towards the screen, a file or a
 * printer. Generations go through generateInto(), which drives a ReportGenerator, passes its
 * progress on and emits pagesGenerated however the run ends, before rethrowing an error.
 * generate() collects the pages in the private state, where they stay until a later run clears
 * them; writePdf() can stream them to the file instead. Print() picks the path by device type, and
 * only the printer path asks the user first.
 */
#include "report_engine/Report.h"

#include "report_engine/PdfDevice.h"
#include "report_engine/ReportGenerator.h"
#include "report_engine/RequestProgress.h"
#include "report_engine/SubReport.h"

#include <QMetaMethod>
#include <QPrinter>
#include <map>

namespace report {

// The pipeline and the progress are plain pointers that nothing here deletes, so whoever sets them
// keeps them alive while a generation can use them. The map walks the bands in BandType order.
struct Report::Private {
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};
    Unit units = Unit::Inches;
    TextFormats formats;
    std::map<BandType, std::unique_ptr<Band>> bands;
    Pipeline* pipeline = nullptr;
    std::function<void()> beforePrint;
    std::function<QString(const Component&)> linkKey;
    RequestProgress* progress = nullptr;
    DeviceType deviceType = DeviceType::Screen;
    PreparedPages pages;
};

Report::Report(QObject* parent) : PageSet(parent), d(std::make_unique<Private>())
{
}

// Defaulted here because destroying the unique_ptr needs the complete Private.
Report::~Report() = default;

void Report::setPageSize(const QPageSize& size, QPageLayout::Orientation orientation)
{
    d->pageSize = size;
    d->orientation = orientation;
}

QPageSize Report::pageSize() const
{
    return d->pageSize;
}

QPageLayout::Orientation Report::orientation() const
{
    return d->orientation;
}

QSizeF Report::paperSizeMm() const
{
    // Landscape swaps the two sides: A4's 210 × 297 becomes 297 × 210.
    const QSizeF portrait = d->pageSize.size(QPageSize::Millimeter);
    return d->orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

void Report::setMarginsMm(const QMarginsF& margins)
{
    d->marginsMm = margins;
}

QMarginsF Report::marginsMm() const
{
    return d->marginsMm;
}

QRectF Report::printableRectMm() const
{
    // On A4 portrait with the default margins this is 197.3 × 284.3 mm, starting at (6.35, 6.35).
    return QRectF(QPointF(0, 0), paperSizeMm()).marginsRemoved(d->marginsMm);
}

Unit Report::units() const
{
    return d->units;
}

void Report::setUnits(Unit units)
{
    d->units = units;
}

const TextFormats& Report::formats() const
{
    return d->formats;
}

void Report::setFormats(TextFormats formats)
{
    // Replaces the locale as well, so a setLocale() made earlier is lost.
    d->formats = std::move(formats);
}

QLocale Report::locale() const
{
    return d->formats.locale;
}

void Report::setLocale(const QLocale& locale)
{
    d->formats.locale = locale;
}

Band& Report::band(BandType type)
{
    // operator[] adds an empty slot for a type not asked for before, and the band is then built
    // into it. The band lives on the heap, so its address holds as the map grows.
    auto& slot = d->bands[type];
    if (!slot)
        slot = std::make_unique<Band>(*this, type);
    return *slot;
}

Band* Report::findBand(BandType type) const
{
    const auto it = d->bands.find(type);
    return it == d->bands.end() ? nullptr : it->second.get();
}

Component* Report::findComponent(const QString& name) const
{
    // Each band is searched first, then the child reports of its subreports, recursively, before
    // the next band. With duplicate names the first match in that order wins.
    for (const auto& [type, band] : d->bands) {
        if (Component* found = band->findComponent(name))
            return found;
        for (const auto& component : band->components())
            if (const auto* sub = dynamic_cast<const SubReport*>(component.get()))
                if (Component* found = sub->childReport().findComponent(name))
                    return found;
    }
    return nullptr;
}

Pipeline* Report::dataPipeline() const
{
    return d->pipeline;
}

void Report::setDataPipeline(Pipeline* pipeline)
{
    d->pipeline = pipeline;
}

void Report::setProgress(RequestProgress* progress)
{
    d->progress = progress;
}

RequestProgress* Report::progress() const
{
    return d->progress;
}

void Report::setLinkKey(std::function<QString(const Component&)> linkKey)
{
    d->linkKey = std::move(linkKey);
}

QString Report::linkKey(const Component& component) const
{
    return d->linkKey ? d->linkKey(component) : QString();
}

void Report::setBeforePrint(std::function<void()> handler)
{
    d->beforePrint = std::move(handler);
}

void Report::fireBeforePrint() const
{
    if (d->beforePrint)
        d->beforePrint();
}

DeviceType Report::deviceType() const
{
    return d->deviceType;
}

void Report::setDeviceType(DeviceType type)
{
    d->deviceType = type;
}

const PreparedPages& Report::pages() const
{
    return d->pages;
}

const PreparedPages& Report::generate()
{
    d->pages.clear();
    generateInto([this](PreparedPage&& page) { d->pages.append(std::move(page)); });
    return d->pages;
}

void Report::generateInto(const std::function<void(PreparedPage&&)>& sink)
{
    ReportGenerator generator(*this);
    // After page 3 is done the request is told of page 4. generatingPage() throws RequestCancelled
    // once the user has stopped the request, and that unwinds through the generator to the handler
    // below, which must stand before the catch-all.
    generator.setProgress([this](int pagesDone) {
        emit generationProgress(pagesDone);
        if (d->progress)
            d->progress->generatingPage(pagesDone + 1);
    });
    try {
        generator.run(sink);
    } catch (const RequestCancelled&) {
        // Stopped by the user: nothing of it may be shown or printed.
        d->pages.clear();
        // Receivers hear of the end with pages() already empty.
        emit pagesGenerated();
        throw;
    } catch (...) {
        // The pages made before the failure stay viewable.
        emit pagesGenerated();
        throw;
    }
    emit pagesGenerated();
}

bool Report::viewerAttached() const
{
    // Any connection to the signal counts, so connecting another listener also makes writePdf()
    // keep all pages in memory.
    return isSignalConnected(QMetaMethod::fromSignal(&PageSet::pagesGenerated));
}

void Report::writePdf()
{
    if (viewerAttached()) {
        generate();
        PdfDevice::write(d->pages, outputFileName(), 1, 0, documentName(), protectedFiles());
        return;
    }
    // Nobody looks at the pages: each goes to the file as it is made, so a
    // long day takes no more memory than a short one.
    d->pages.clear();
    PdfStream pdf(outputFileName(), documentName(), protectedFiles());
    generateInto([&pdf](PreparedPage&& page) { pdf.addPage(page); });
    // Reached only when every page was made: an error or a cancel leaves by exception before it.
    pdf.finish();
}

void Report::PrintToDevices()
{
    generate();
}

bool Report::Print()
{
    switch (d->deviceType) {
    case DeviceType::Screen:
        PrintToDevices();
        return true;
    case DeviceType::PdfFile:
        writePdf();
        return true;
    case DeviceType::Printer:
        break;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName());
    printer.setPageLayout(PrinterDevice::pageLayoutFor(paperSizeMm()));
    // The page count is not known before generation; the dialog offers all.
    printer.setOutputFileName(outputFileName());
    // What the request showed so far (the counting) is over: it must not
    // stand frozen under the dialog.
    if (d->progress)
        d->progress->hideShown();
    // Asked before generating, so a cancel costs no run and leaves the earlier pages as they were.
    if (!PrinterDevice::runDialog(printer, 0, printDialogRunner()))
        return false;
    // If this throws, output() is not reached and nothing is printed.
    generate();
    PrinterDevice::output(d->pages, printer, documentName(), protectedFiles());
    return true;
}

} // namespace report
