#pragma once

#include "report_engine/PreparedPage.h"

#include <QDateTime>
#include <functional>

namespace report {

class Report;

// Turns a report and its pipeline into prepared pages. Pages are handed on
// as they are made, so on an error the finished ones remain.
class ReportGenerator {
public:
    using Progress = std::function<void(int pagesDone)>;
    using PageSink = std::function<void(PreparedPage&& page)>;

    ReportGenerator(const Report& report, QDateTime generatedAt = QDateTime::currentDateTime());

    void setProgress(Progress progress) { progress_ = std::move(progress); }
    void run(PreparedPages& out);   // keeps every page
    void run(const PageSink& sink); // hands each finished page on and keeps none

private:
    const Report& report_;
    QDateTime generatedAt_;
    Progress progress_;
};

} // namespace report
