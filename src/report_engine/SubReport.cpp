#include "report_engine/SubReport.h"

#include "report_engine/Report.h"

namespace report {

SubReport::SubReport(Band& band, QString name) : Component(band, std::move(name)), child_(std::make_unique<Report>())
{
    child_->setUnits(band.report().units());
    child_->setLocale(band.report().locale());
}

SubReport::~SubReport() = default;

void SubReport::prepare(const PrepareContext&, QPointF, QVector<PageItem>&) const
{
}

} // namespace report
