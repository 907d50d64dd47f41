#pragma once

#include "report_engine/Band.h"
#include "report_engine/PageSet.h"
#include "report_engine/TextFormats.h"
#include "report_engine/Units.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <memory>

namespace report {

class Pipeline;

enum class DeviceType { Screen, Printer, PdfFile };

// A banded report: page set-up, bands with their components, the pipeline
// that drives the detail band, and its last generated pages (kept, so paging
// back never regenerates). PrintToDevices and Print generate; the attached
// viewer (see Viewer::setPageSet) shows the pages through pagesGenerated.
//
// Generation: header and footer on every page; detail once per record while
// a whole row fits above the footer; summary after the last record on the
// same page when it fits, else on a new page. A report whose pipeline has no
// records gives one blank page: no band prints on it.
class Report : public PageSet {
    Q_OBJECT

public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Page set-up. The paper defaults to A4 portrait with 6.35 mm margins.
    void setPageSize(const QPageSize& size, QPageLayout::Orientation orientation);
    QPageSize pageSize() const;
    QPageLayout::Orientation orientation() const;
    QSizeF paperSizeMm() const override; // width and height as oriented
    void setMarginsMm(const QMarginsF& margins);
    QMarginsF marginsMm() const;
    QRectF printableRectMm() const;

    Unit units() const;
    void setUnits(Unit units);
    // How values print; whoever sets the report up gives them, before each
    // generation at the latest (the start event may).
    const TextFormats& formats() const;
    void setFormats(TextFormats formats);
    QLocale locale() const;
    void setLocale(const QLocale& locale); // the separators stay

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

    Pipeline* dataPipeline() const;
    void setDataPipeline(Pipeline* pipeline);

    // Told of each page made; a request stopped there leaves no page behind.
    void setProgress(RequestProgress* progress);
    RequestProgress* progress() const override;

    // What a printed component leads to, asked as it prints: the page keeps
    // the component's rectangle under that key (empty: nothing) for the viewer.
    void setLinkKey(std::function<QString(const Component&)> linkKey);
    QString linkKey(const Component& component) const;

    // Fires at the start of each generation.
    void setBeforePrint(std::function<void()> handler);
    void fireBeforePrint() const;

    // Output: where the pages go (the files and the print dialog are the
    // page set's).
    DeviceType deviceType() const;
    void setDeviceType(DeviceType type);

    // Generates the pages and hands them to the attached viewer.
    void PrintToDevices() override;
    // Screen: as PrintToDevices. Printer: the print dialog first (cancel
    // prints nothing and returns false), then generation and printing of the
    // chosen pages and copies. PdfFile: generation and the file; without an
    // attached viewer each page goes to the file as it is made and none is
    // kept. Generation errors propagate after the pages made so far are kept;
    // a request stopped by the user (RequestCancelled) keeps none.
    bool Print();

    // Runs one generation, keeps and returns its pages.
    const PreparedPages& generate();
    const PreparedPages& pages() const override;

private:
    // One generation into `sink`; the viewer hears of its progress and end.
    void generateInto(const std::function<void(PreparedPage&&)>& sink);
    bool viewerAttached() const;
    void writePdf();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
