#pragma once

#include "report_engine/Component.h"

#include <memory>

namespace report {

// A child report printed inside its band: its title, one detail per record of
// its own pipeline and its summary. Kept together on one page when it fits.
// Its height grows with its rows.
class SubReport : public Component {
public:
    SubReport(Band& band, QString name);
    ~SubReport() override;

    Report& childReport() { return *child_; }
    const Report& childReport() const { return *child_; }
    bool keepTogether() const { return keepTogether_; }
    void setKeepTogether(bool keep) { keepTogether_ = keep; }

    // The generator lays the child report out; nothing to add here.
    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    std::unique_ptr<Report> child_;
    bool keepTogether_ = true;
};

} // namespace report
