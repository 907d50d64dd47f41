#pragma once

#include "report_engine/PreparedPage.h"

#include <QDateTime>
#include <functional>

namespace report {

class Report;

// Turns a report and its pipeline into prepared pages. Pages are appended to
// the output as they are made, so on an error the finished ones remain.
class ReportGenerator {
public:
    using Progress = std::function<void(int pagesDone)>;

    ReportGenerator(const Report& report, QDateTime generatedAt = QDateTime::currentDateTime());

    void setProgress(Progress progress) { progress_ = std::move(progress); }
    void run(PreparedPages& out);

private:
    const Report& report_;
    QDateTime generatedAt_;
    Progress progress_;
};

} // namespace report
