#pragma once

#include "MemoryDataset.h"

#include "db/DataSource.h"
#include "report_engine/DBCalc.h"
#include "report_engine/DBText.h"
#include "report_engine/Label.h"
#include "report_engine/Line.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"
#include "report_engine/Shape.h"
#include "report_engine/SubReport.h"
#include "report_engine/SystemVariable.h"

// A lot report laid out like the plant's daily summary: A4 landscape, a
// header with title, parameter box and column heading, one row per lot, a
// footer with page number and emission stamp, and a summary with the totals
// row and a legend subreport. Lot n is "L<n>" with COLUNA1 = n / 2 (every
// fifth lot NULL).
struct SampleReport {
    static constexpr double headerHeight = 46.567;
    static constexpr double detailHeight = 4.763;
    static constexpr double footerHeight = 4.233;
    static constexpr double summaryHeight = 16.140;
    static constexpr double margin = 6.35;

    explicit SampleReport(int lotCount, int legendCount = 2);

    static QString lotName(int n) { return QStringLiteral("L%1").arg(n); }
    static QVariant column1(int n) { return n % 5 == 0 ? QVariant() : QVariant(n / 2.0); }

    MemoryDataset lots;
    MemoryDataset legend;
    db::DataSource lotsSource{&lots};
    db::DataSource legendSource{&legend};
    report::Pipeline lotPipeline{&lotsSource};
    report::Pipeline legendPipeline{&legendSource};
    report::Report report;

    bool showEmission = true;
    int reportStarts = 0;
    int headerPrints = 0;
    int summaryPrints = 0;

    report::Label* title = nullptr;
    report::Label* pageCaption = nullptr; // set by the header event
    report::Label* hidden = nullptr;
    report::Label* lineCaption = nullptr; // right-aligned, fixed width
    report::DBText* sif = nullptr;        // right-aligned auto-size
    report::Shape* parameterBox = nullptr;
    report::Shape* greyBox = nullptr;
    report::Label* emissionLabel = nullptr;
    report::SystemVariable* emissionStamp = nullptr;
    report::DBCalc* total = nullptr;
    report::SubReport* legendReport = nullptr;
};
