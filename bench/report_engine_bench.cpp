// Generation and PDF output of a 20-page lot report.
#include "db/DataSource.h"
#include "db/Dataset.h"
#include "report_engine/DBCalc.h"
#include "report_engine/DBText.h"
#include "report_engine/Label.h"
#include "report_engine/PdfDevice.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"
#include "report_engine/Shape.h"
#include "report_engine/SystemVariable.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

// Sizes the data only: the report is never given this number, so its page breaks have to come from
// the band heights set in LotReport. Changing either side alone can shift the page count.
constexpr int rowsPerPage = 30;
constexpr int pages = 20;
// 19 full pages, then 20 lots and the totals row on the last page.
constexpr int lotCount = rowsPerPage * (pages - 1) + 20;
constexpr int columns = 18;

class LotDataset : public db::Dataset {
public:
    // Builds the rows in memory, so no database is involved. Each record must list its cells in
    // the order of the names: LOTE first, then COLUNA1 to COLUNA18.
    void open() override
    {
        QStringList names{"LOTE"};
        for (int c = 1; c <= columns; ++c)
            names << QStringLiteral("COLUNA%1").arg(c);
        QVector<db::Record> rows;
        for (int n = 1; n <= lotCount; ++n) {
            db::Record row{QStringLiteral("L%1").arg(n)};
            // Repeatable values from 0 to 8 in half steps: lot 5, column 7 gives 35 % 17 = 1, so
            // 0.5. COLUNA17 is 0 in each row.
            for (int c = 1; c <= columns; ++c)
                row << QVariant((n * c % 17) / 2.0);
            rows << row;
        }
        load(names, rows);
    }
};

// Header, 30 rows of 18 count columns per page, footer and a totals row.
struct LotReport {
    // Declaration order matters: source points to lots and pipeline to source, so each must exist
    // before the next. Copying a LotReport would leave those pointers on the old object.
    LotDataset lots;
    db::DataSource source{&lots};
    Pipeline pipeline{&source};
    Report report;

    LotReport()
    {
        // Loaded once in the constructor, which keeps building the rows out of the timed loops.
        lots.open();
        report.setPageSize(QPageSize(QPageSize::A4), QPageLayout::Landscape);
        report.setDataPipeline(&pipeline);
        report.header().setHeightMm(46.567);
        Label& title = report.header().add<Label>("title");
        title.setRectMm(162.719, 12.7, 119.592, 5.821);
        title.setCaption(QStringLiteral("Resumo Desclassificações Rastreabilidade"));
        title.setAlignment(TextAlignment::Right);
        report.detail().setHeightMm(4.763);
        report.summary().setHeightMm(16.14);
        report.footer().setHeightMm(4.233);
        report.footer().add<SystemVariable>("page").setRectMm(275.167, 0.265, 8.202, 4.233);
        report.detail().add<DBText>("lot").setDataField("LOTE");
        for (int c = 1; c <= columns; ++c) {
            // Columns step by 10.808 mm but are 11.377 mm wide, so neighbouring boxes overlap by
            // about 0.57 mm. Column 2 starts at 53.134 mm.
            const double left = 42.326 + 11.377 * (c - 1) * 0.95;
            report.detail().add<Shape>(QStringLiteral("rtTxt%1").arg(c)).setRectMm(left, 0, 11.377, 4.763);
            DBText& text = report.detail().add<DBText>(QStringLiteral("txtSigla%1").arg(c));
            text.setRectMm(left + 0.8, 0.794, 8.202, 2.91);
            text.setAlignment(TextAlignment::Right);
            text.setDataField(QStringLiteral("COLUNA%1").arg(c));
            text.setDisplayFormat(QStringLiteral("#,0.0;-#,0.0"));
            DBCalc& sum = report.summary().add<DBCalc>(QStringLiteral("txtTot%1").arg(c));
            // Same left offset and width as the detail text, so each total lines up under its
            // column.
            sum.setRectMm(left + 0.8, 1.05, 8.202, 2.91);
            sum.setDataField(QStringLiteral("COLUNA%1").arg(c));
            sum.setDisplayFormat(QStringLiteral("#,0.0;-#,0.0"));
        }
    }
};

void BM_GeneratePerPage(benchmark::State& state)
{
    LotReport lot;
    for (auto _ : state)
        benchmark::DoNotOptimize(lot.report.generate().size());
    // Counting pages as items makes the reported rate pages per second.
    state.SetItemsProcessed(state.iterations() * lot.report.pages().size());
    state.counters["pages"] = double(lot.report.pages().size());
}
BENCHMARK(BM_GeneratePerPage)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State& state)
{
    LotReport lot;
    // Pages are generated before the loop, so only the PDF output is timed.
    lot.report.generate();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state)
        PdfDevice::write(lot.report.pages(), path);
    state.SetItemsProcessed(state.iterations() * lot.report.pages().size());
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed; a value already set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
