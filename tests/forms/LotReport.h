#pragma once

#include "db/DataSource.h"
#include "db/Dataset.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"

// A plain lot listing over several A4 pages: a header with the title and
// column captions, one row per lot, the page number in the footer.
class LotReport {
public:
    explicit LotReport(int lotCount);

    class Lots : public db::Dataset {
    public:
        explicit Lots(int count) : count_(count) {}
        void open() override;

    private:
        int count_;
    };

    Lots lots;
    db::DataSource source{&lots};
    report::Pipeline pipeline{&source};
    report::Report report;
};
