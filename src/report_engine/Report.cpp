#include "report_engine/Report.h"

#include "report_engine/PdfDevice.h"
#include "report_engine/ReportGenerator.h"
#include "report_engine/RequestProgress.h"
#include "report_engine/SubReport.h"

#include <QMetaMethod>
#include <QPrinter>
#include <QStandardPaths>

namespace report {

Report::Report(QObject* parent)
    : QObject(parent)
    , outputFileName_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                      + QStringLiteral("/Report.pdf"))
    , archiveFileName_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                       + QStringLiteral("/ReportArchive.raf"))
{
}

Report::~Report() = default;

void Report::setPageSize(const QPageSize& size, QPageLayout::Orientation orientation)
{
    pageSize_ = size;
    orientation_ = orientation;
}

QSizeF Report::paperSizeMm() const
{
    const QSizeF portrait = pageSize_.size(QPageSize::Millimeter);
    return orientation_ == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

QRectF Report::printableRectMm() const
{
    return QRectF(QPointF(0, 0), paperSizeMm()).marginsRemoved(marginsMm_);
}

Band& Report::band(BandType type)
{
    auto& slot = bands_[type];
    if (!slot)
        slot = std::make_unique<Band>(*this, type);
    return *slot;
}

Band* Report::findBand(BandType type) const
{
    const auto it = bands_.find(type);
    return it == bands_.end() ? nullptr : it->second.get();
}

Component* Report::findComponent(const QString& name) const
{
    for (const auto& [type, band] : bands_) {
        if (Component* found = band->findComponent(name))
            return found;
        for (const auto& component : band->components())
            if (const auto* sub = dynamic_cast<const SubReport*>(component.get()))
                if (Component* found = sub->childReport().findComponent(name))
                    return found;
    }
    return nullptr;
}

void Report::fireBeforePrint() const
{
    if (beforePrint_)
        beforePrint_();
}

void Report::setArchivedPages(PreparedPages pages)
{
    pages_ = std::move(pages);
    archived_ = true;
    if (!pages_.isEmpty()) {
        const QSizeF paper = pages_.first().paperMm;
        const bool landscape = paper.width() > paper.height();
        setPageSize(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Millimeter),
                    landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
}

const PreparedPages& Report::generate()
{
    if (archived_) {
        emit pagesGenerated();
        return pages_;
    }
    pages_.clear();
    generateInto([this](PreparedPage&& page) { pages_.append(std::move(page)); });
    return pages_;
}

void Report::generateInto(const std::function<void(PreparedPage&&)>& sink)
{
    ReportGenerator generator(*this);
    generator.setProgress([this](int pagesDone) {
        emit generationProgress(pagesDone);
        if (progress_)
            progress_->generatingPage(pagesDone + 1);
    });
    try {
        generator.run(sink);
    } catch (const RequestCancelled&) {
        // Stopped by the user: nothing of it may be shown or printed.
        pages_.clear();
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
    return isSignalConnected(QMetaMethod::fromSignal(&Report::pagesGenerated));
}

void Report::writePdf()
{
    if (archived_ || viewerAttached()) {
        generate();
        PdfDevice::write(pages_, outputFileName_, 1, 0, documentName_, protectedFiles_);
        return;
    }
    // Nobody looks at the pages: each goes to the file as it is made, so a
    // long day takes no more memory than a short one.
    pages_.clear();
    PdfStream pdf(outputFileName_, documentName_, protectedFiles_);
    generateInto([&pdf](PreparedPage&& page) { pdf.addPage(page); });
    pdf.finish();
}

void Report::PrintToDevices()
{
    generate();
}

bool Report::Print()
{
    switch (deviceType_) {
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
    printer.setDocName(documentName_);
    printer.setPageLayout(PrinterDevice::pageLayoutFor(paperSizeMm()));
    // The page count is not known before generation; the dialog offers all.
    printer.setOutputFileName(outputFileName_);
    if (!PrinterDevice::runDialog(printer, 0, printDialogRunner_))
        return false;
    generate();
    PrinterDevice::output(pages_, printer, documentName_, protectedFiles_);
    return true;
}

} // namespace report
