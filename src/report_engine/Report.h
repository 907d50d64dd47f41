#pragma once

#include "report_engine/Band.h"
#include "report_engine/OutputFile.h"
#include "report_engine/PreparedPage.h"
#include "report_engine/PrinterDevice.h"
#include "report_engine/TextFormats.h"
#include "report_engine/Units.h"

#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <map>
#include <memory>

namespace report {

class Pipeline;
class RequestProgress;

enum class DeviceType { Screen, Printer, PdfFile };

// A banded report: page set-up, bands with their components, the pipeline
// that drives the detail band, and its last generated pages (kept, so paging
// back never regenerates). PrintToDevices and Print generate; the attached
// viewer (see Viewer::setReport) shows the pages through pagesGenerated.
//
// Generation: header and footer on every page; detail once per record while
// a whole row fits above the footer; summary after the last record on the
// same page when it fits, else on a new page. A report whose pipeline has no
// records gives one blank page: no band prints on it.
class Report : public QObject {
    Q_OBJECT

public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Page set-up. The paper defaults to A4 portrait with 6.35 mm margins.
    void setPageSize(const QPageSize& size, QPageLayout::Orientation orientation);
    QPageSize pageSize() const { return pageSize_; }
    QPageLayout::Orientation orientation() const { return orientation_; }
    QSizeF paperSizeMm() const; // width and height as oriented
    void setMarginsMm(const QMarginsF& margins) { marginsMm_ = margins; }
    QMarginsF marginsMm() const { return marginsMm_; }
    QRectF printableRectMm() const;

    Unit units() const { return units_; }
    void setUnits(Unit units) { units_ = units; }
    // How values print; whoever sets the report up gives them, before each
    // generation at the latest (the start event may).
    const TextFormats& formats() const { return formats_; }
    void setFormats(TextFormats formats) { formats_ = std::move(formats); }
    QLocale locale() const { return formats_.locale; }
    void setLocale(const QLocale& locale) { formats_.locale = locale; } // the separators stay
    QString documentName() const { return documentName_; }
    void setDocumentName(const QString& name) { documentName_ = name; }

    // Bands are created on first use; a band never asked for does not print.
    Band& band(BandType type);
    Band* findBand(BandType type) const;
    Band& title() { return band(BandType::Title); }
    Band& header() { return band(BandType::Header); }
    Band& detail() { return band(BandType::Detail); }
    Band& footer() { return band(BandType::Footer); }
    Band& summary() { return band(BandType::Summary); }

    // Looks through every band, child reports included.
    Component* findComponent(const QString& name) const;

    Pipeline* dataPipeline() const { return pipeline_; }
    void setDataPipeline(Pipeline* pipeline) { pipeline_ = pipeline; }

    // Told of each page made; a request stopped there leaves no page behind.
    void setProgress(RequestProgress* progress) { progress_ = progress; }
    RequestProgress* progress() const { return progress_; }

    // What a printed component leads to, asked as it prints: the page keeps
    // the component's rectangle under that key (empty: nothing) for the viewer.
    void setLinkKey(std::function<QString(const Component&)> linkKey) { linkKey_ = std::move(linkKey); }
    QString linkKey(const Component& component) const { return linkKey_ ? linkKey_(component) : QString(); }

    // Fires at the start of each generation.
    void setBeforePrint(std::function<void()> handler) { beforePrint_ = std::move(handler); }
    void fireBeforePrint() const;

    // Output.
    DeviceType deviceType() const { return deviceType_; }
    void setDeviceType(DeviceType type) { deviceType_ = type; }
    // PdfFile output, and the file the print dialog offers; Report.pdf in
    // the user's documents folder unless set.
    QString outputFileName() const { return outputFileName_; }
    void setOutputFileName(const QString& path) { outputFileName_ = path; }
    // The report archive the preview offers; ReportArchive.raf in the user's
    // documents folder unless set.
    QString archiveFileName() const { return archiveFileName_; }
    void setArchiveFileName(const QString& path) { archiveFileName_ = path; }
    // Files the PdfFile output must never replace (OutputFile).
    void setProtectedFiles(const QList<ProtectedFile>& files) { protectedFiles_ = files; }
    const QList<ProtectedFile>& protectedFiles() const { return protectedFiles_; }
    // Replaces the print dialog (tests, unattended printing).
    void setPrintDialogRunner(PrintDialogRunner runner) { printDialogRunner_ = std::move(runner); }
    const PrintDialogRunner& printDialogRunner() const { return printDialogRunner_; }

    // Generates the pages and hands them to the attached viewer.
    void PrintToDevices();
    // Screen: as PrintToDevices. Printer: the print dialog first (cancel
    // prints nothing and returns false), then generation and printing of the
    // chosen pages and copies. PdfFile: generation and the file; without an
    // attached viewer each page goes to the file as it is made and none is
    // kept. Generation errors propagate after the pages made so far are kept;
    // a request stopped by the user (RequestCancelled) keeps none.
    bool Print();

    // Runs one generation, keeps and returns its pages.
    const PreparedPages& generate();
    // Pages read back from an archive: the paper follows their first page and
    // every later generation hands these pages on instead of running bands.
    void setArchivedPages(PreparedPages pages);
    bool isArchive() const { return archived_; }
    const PreparedPages& pages() const { return pages_; }

signals:
    void pagesGenerated();
    void generationProgress(int pagesDone);

private:
    // One generation into `sink`; the viewer hears of its progress and end.
    void generateInto(const std::function<void(PreparedPage&&)>& sink);
    bool viewerAttached() const;
    void writePdf();

    QPageSize pageSize_{QPageSize::A4};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF marginsMm_{6.35, 6.35, 6.35, 6.35};
    Unit units_ = Unit::Inches;
    TextFormats formats_;
    QString documentName_ = QStringLiteral("Report");
    std::map<BandType, std::unique_ptr<Band>> bands_;
    Pipeline* pipeline_ = nullptr;
    std::function<void()> beforePrint_;
    std::function<QString(const Component&)> linkKey_;
    RequestProgress* progress_ = nullptr;
    DeviceType deviceType_ = DeviceType::Screen;
    QString outputFileName_;
    QString archiveFileName_;
    QList<ProtectedFile> protectedFiles_;
    PrintDialogRunner printDialogRunner_;
    PreparedPages pages_;
    bool archived_ = false;
};

} // namespace report
