/*
 * Gives each subreport a Report of its own, set up at construction with the units and formats of
 * the band's report.
 */
#include "report_engine/SubReport.h"

#include "report_engine/Report.h"

namespace report {

SubReport::SubReport(Band& band, QString name) : Component(band, std::move(name)), child_(std::make_unique<Report>())
{
    child_->setUnits(band.report().units());
    child_->setFormats(band.report().formats());
}

// Defaulted here because unique_ptr can delete a Report only where that type is complete.
SubReport::~SubReport() = default;

void SubReport::prepare(const PrepareContext&, QPointF, QVector<PageItem>&) const
{
}

} // namespace report
