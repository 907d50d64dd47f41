/*
 * Checks how a request's progress is shown, throttled and cancelled, then how a cancelled report
 * generation leaves its pages and output file. The progress tests drive steps by hand against a
 * recording sink and a clock they move themselves, so no real time passes. The generation tests
 * put the same progress object into a sample report and cancel from inside the sink. Steps count
 * only while a RequestScope is open, and closing it ends the request. The last tests compare a PDF
 * streamed page by page with one written from kept pages.
 */
#include "SampleReport.h"
#include "support/PdfReader.h"

#include "report_engine/PdfDevice.h"
#include "report_engine/RequestProgress.h"
#include "report_engine/Viewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace report;

namespace {

// What a sink was shown, in order; an action may run inside a showing, as a
// click on Cancelar does.
struct RecordingSink : ProgressSink {
    QStringList texts;
    QList<QPair<int, int>> steps;
    int hides = 0;
    // Runs inside showProgress, so whatever it calls re-enters the progress object in the middle
    // of a step. Left empty, it does nothing.
    std::function<void()> whileShown;

    void showProgress(const QString& text, int done, int total) override
    {
        // Recorded before whileShown runs, so a showing that triggers a cancel still counts. Text
        // and numbers of one showing share the same index in both lists.
        texts.append(text);
        steps.append({done, total});
        if (whileShown)
            whileShown();
    }
    void hideProgress() override { ++hides; }
};

// A clock the test moves by hand.
struct ManualClock {
    qint64 now = 0;
    RequestProgress::Clock clock()
    {
        // The returned function reads this object through its address, so the clock must outlive
        // the progress object using it.
        return [this] { return now; };
    }
};

class RequestProgressTest : public ::testing::Test {
protected:
    RecordingSink sink;
    ManualClock time;
    // Declared last because its initialiser uses the two members above; it is also destroyed
    // first, while they are still alive.
    RequestProgress progress{&sink, time.clock()};
};

TEST_F(RequestProgressTest, ShortRequestShowsNothing)
{
    RequestScope request(progress);
    for (int lot = 1; lot <= 50; ++lot) {
        time.now += 9; // 50 lots in 450 ms
        progress.countingLot(lot, 50);
    }
    progress.generatingPage(1);
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_FALSE(progress.shown());
}

TEST_F(RequestProgressTest, LongRequestShowsItsStepsAtMostOncePerInterval)
{
    {
        RequestScope request(progress);
        for (int lot = 1; lot <= 8000; ++lot) {
            // At 2 ms a lot, lot 250 lands on 500 ms, which is where the first showing is
            // expected.
            time.now += 2; // 16 s of counting
            progress.countingLot(lot, 8000);
        }
        // The last lot is shown at 16 000 ms (500 + 155 × 100). Without another interval on the
        // clock, the page step would come too soon after it to be shown.
        time.now += RequestProgress::intervalMs;
        progress.generatingPage(12);
        EXPECT_TRUE(progress.shown());
    }
    ASSERT_FALSE(sink.texts.isEmpty());
    EXPECT_EQ(sink.steps.first(), qMakePair(250, 8000)) << "the first showing comes at half a second";
    // 15.5 s after the first showing, one showing per 100 ms, and the page.
    EXPECT_EQ(sink.texts.size(), 1 + 155 + 1);
    EXPECT_EQ(sink.texts.last(), QStringLiteral("Gerando página 12…"));
    EXPECT_EQ(sink.steps.last(), qMakePair(12, 0)) << "the number of pages is not known while they are made";
    EXPECT_EQ(sink.hides, 1) << "what was shown goes away when the request ends";
}

TEST_F(RequestProgressTest, TextsReadTheBrazilianWay)
{
    struct Case {
        std::function<void()> step;
        QString text;
    };
    const Case cases[] = {
        {[&] { progress.countingLot(1234, 8000); }, QStringLiteral("Calculando lote 1.234 de 8.000…")},
        {[&] { progress.countingLot(7, 60); }, QStringLiteral("Calculando lote 7 de 60…")},
        {[&] { progress.generatingPage(1021); }, QStringLiteral("Gerando página 1.021…")},
    };
    // The sink is shared by the cases, so its texts are cleared, and each pass opens its own
    // request. The clock then moves by the whole quiet time after that start, so the single step
    // is shown.
    for (const Case& c : cases) {
        sink.texts.clear();
        RequestScope request(progress);
        time.now += RequestProgress::quietMs;
        c.step();
        EXPECT_EQ(sink.texts, QStringList{c.text});
    }
}

TEST_F(RequestProgressTest, CancelStopsTheRequestAtItsNextStepOnly)
{
    RequestScope request(progress);
    progress.countingLot(1, 3);
    // Cancelling does not throw by itself; it leaves a mark that the next step turns into
    // RequestCancelled. The mark stays after the first throw, so the second step throws too.
    progress.cancel();
    EXPECT_TRUE(progress.cancelRequested());
    EXPECT_THROW(progress.countingLot(2, 3), RequestCancelled);
    EXPECT_THROW(progress.generatingPage(1), RequestCancelled) << "a request that went on would be stopped again";
}

TEST_F(RequestProgressTest, CancelAskedWhileShownStopsAtOnce)
{
    RequestScope request(progress);
    sink.whileShown = [&] { progress.cancel(); }; // the Cancelar click, seen while the window is up
    // The clock stands exactly at the quiet time, which is already enough for a showing.
    time.now = RequestProgress::quietMs;
    // The cancel arrives while countingLot is still showing, and that same call must throw. A
    // check made just before the showing would let the request run on for one more step.
    EXPECT_THROW(progress.countingLot(1, 8000), RequestCancelled);
    EXPECT_EQ(sink.texts.size(), 1);
}

TEST_F(RequestProgressTest, NextRequestStartsAfresh)
{
    {
        RequestScope request(progress);
        progress.cancel();
        EXPECT_THROW(progress.countingLot(1, 2), RequestCancelled);
    }
    // Checked between the two scopes: ending a request clears its cancel mark, without waiting for
    // the next one to begin.
    EXPECT_FALSE(progress.cancelRequested());
    RequestScope request(progress);
    EXPECT_NO_THROW(progress.countingLot(1, 2));
    // One millisecond short of the quiet time, the last moment at which a step must stay silent.
    time.now += RequestProgress::quietMs - 1;
    progress.countingLot(2, 2);
    EXPECT_TRUE(sink.texts.isEmpty()) << "the quiet time counts from the start of this request";
}

TEST_F(RequestProgressTest, OutsideARequestStepsAndCancelDoNothing)
{
    progress.cancel();
    EXPECT_FALSE(progress.cancelRequested());
    // Puts the clock far past the quiet time, so the silence can only come from there being no
    // open request.
    time.now = 10 * RequestProgress::quietMs;
    EXPECT_NO_THROW(progress.countingLot(1, 1));
    EXPECT_NO_THROW(progress.generatingPage(1));
    EXPECT_TRUE(sink.texts.isEmpty());
}

// --- a report generation stopped by the user ---------------------------------

// Cancels once the given page was made.
struct CancelAtPage : ProgressSink {
    // Set after construction, because the progress object needs this sink's address first.
    RequestProgress* progress = nullptr;
    int page = 0;
    void showProgress(const QString&, int done, int) override
    {
        // Uses >= so that a page number passed over by a skipped showing still cancels. The total
        // is ignored, so a lot number arriving as done is compared in the same way.
        if (done >= page)
            progress->cancel();
    }
    void hideProgress() override {}
};

class StoppedGeneration : public ::testing::Test {
protected:
    StoppedGeneration()
    {
        sample.showEmission = false;
        stopper.progress = &progress;
        // Stops in the middle: one page is already complete and a third would still follow.
        stopper.page = 2;
        sample.report.setProgress(&progress);
    }

    // At 6.35 mm margins, A4 landscape leaves 210 - 12.7 - 46.567 - 4.233 = 146.5 mm for rows.
    // That holds 30 rows of 4.763 mm, so 75 lots split into 30, 30 and 15, with the summary after
    // the last.
    SampleReport sample{75}; // three pages
    CancelAtPage stopper;
    // Every step looks like a second: the sink hears each one.
    qint64 now = 0;
    // Built after the stopper and the counter it refers to. Each reading of the clock adds 1000
    // ms, more than both the quiet time and the interval.
    RequestProgress progress{&stopper, [this] { return now += 1000; }};
    QTemporaryDir dir;
};

TEST_F(StoppedGeneration, KeepsNoPageForTheViewer)
{
    Viewer viewer;
    viewer.setPageSet(&sample.report);
    RequestScope request(progress);
    EXPECT_THROW(sample.report.PrintToDevices(), RequestCancelled);
    EXPECT_TRUE(sample.report.pages().isEmpty());
    EXPECT_EQ(viewer.pageCount(), 0);
}

TEST_F(StoppedGeneration, WritesNoFileAndLeavesAnOldOneAsItWas)
{
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    sample.report.setDeviceType(DeviceType::PdfFile);
    sample.report.setOutputFileName(path);
    {
        RequestScope request(progress);
        EXPECT_THROW(sample.report.Print(), RequestCancelled);
    }
    EXPECT_FALSE(QFile::exists(path));
    // Hidden files are listed too, so a leftover temporary file with a dotted name would also be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary file either";

    // A whole file first, then a stopped run over it.
    sample.report.setProgress(nullptr);
    ASSERT_TRUE(sample.report.Print());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    // Closed so that the later open reads the path again from its start, after the stopped run.
    written.close();
    sample.report.setProgress(&progress);
    {
        RequestScope request(progress);
        EXPECT_THROW(sample.report.Print(), RequestCancelled);
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);
}

// Without a viewer the pages go to the file as they are made: the file must
// hold the same words at the same places as one written from kept pages.
TEST(PdfStreaming, GivesTheSamePdfAsKeptPages)
{
    QTemporaryDir dir;
    // Two reports: the sample numbers its header prints across generations.
    SampleReport keeping(75);
    // The emission stamp prints the date and time, which could differ between the two files and
    // spoil the comparison.
    keeping.showEmission = false;
    keeping.report.generate();
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    PdfDevice::write(keeping.report.pages(), kept);

    SampleReport sample(75);
    sample.showEmission = false;
    const QString streamed = dir.filePath(QStringLiteral("streamed.pdf"));
    sample.report.setDeviceType(DeviceType::PdfFile);
    sample.report.setOutputFileName(streamed);
    ASSERT_TRUE(sample.report.Print());
    EXPECT_TRUE(sample.report.pages().isEmpty()) << "no viewer: no page kept";

    const QVector<test::PdfWord> expected = test::readPdfWords(kept);
    const QVector<test::PdfWord> got = test::readPdfWords(streamed);
    ASSERT_EQ(test::readPdf(streamed).size(), 3);
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].page, expected[i].page);
        EXPECT_EQ(got[i].text, expected[i].text);
        EXPECT_EQ(got[i].mm, expected[i].mm) << got[i].text.toStdString();
    }
}

TEST(PdfStreaming, KeepsThePagesForAnAttachedViewer)
{
    QTemporaryDir dir;
    SampleReport sample(75);
    Viewer viewer;
    // Attached before printing: this is what makes the report keep its pages, where the streamed
    // run above ends with none.
    viewer.setPageSet(&sample.report);
    sample.report.setDeviceType(DeviceType::PdfFile);
    sample.report.setOutputFileName(dir.filePath(QStringLiteral("r.pdf")));
    ASSERT_TRUE(sample.report.Print());
    EXPECT_EQ(sample.report.pages().size(), 3);
    EXPECT_EQ(viewer.pageCount(), 3);
}

} // namespace
