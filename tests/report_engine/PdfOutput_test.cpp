/*
 * Reads generated PDFs back and compares them with the sample report's design: words with their
 * page and millimetre position, and pages rendered to pixels. The fixture's tests share one 31-lot
 * PDF, written and parsed once before the first of them runs, so they must leave the sample and
 * its file as they are. Expected positions add a component's offset to the margin and the band's
 * top. The tests outside the fixture that need other lots, flags or devices build their own sample
 * and write to their own file.
 */
#include "SampleReport.h"
#include "support/Artifacts.h"
#include "support/PdfReader.h"

#include "report_engine/PdfDevice.h"
#include "report_engine/UserError.h"

#include <QColor>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace report;
using test::PdfWord;

namespace {

constexpr double tolerance = 0.2; // mm
// Where the first band under the page header starts, in mm from the top of the page. On page 2
// that is lot 31's row, so the total lies one detailHeight further down.
const double contentTop = SampleReport::margin + SampleReport::headerHeight;

// The sample report with 31 lots, written once for the whole suite.
class PdfOutput : public ::testing::Test {
protected:
    // The order matters: pages() is filled by generate(), and the words can only be read once the
    // PDF has been written.
    static void SetUpTestSuite()
    {
        sample = new SampleReport(31);
        sample->report.generate();
        path = test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("sample-31-lots.pdf"));
        PdfDevice::write(sample->report.pages(), path);
        words = test::readPdfWords(path);
    }
    static void TearDownTestSuite()
    {
        delete sample;
        sample = nullptr;
    }

    // The word expected exactly once on a page. A wrong count fails the test without stopping it;
    // value(0) then gives the first match, or an empty PdfWord when there is none, so nothing is
    // indexed out of range.
    static PdfWord only(const QString& text, int page)
    {
        const QVector<PdfWord> found = test::findWords(words, text, page);
        EXPECT_EQ(found.size(), 1) << text.toStdString() << " on page " << page;
        return found.value(0);
    }

    // GoogleTest makes a new fixture object for each test, so what the suite shares has to be
    // static.
    static inline SampleReport* sample = nullptr;
    static inline QString path;
    static inline QVector<PdfWord> words;
};

// Darkest pixel along a row of a page rendered at 10 pixels per millimetre:
// returns the first x (mm) whose pixel is darker than the threshold.
double firstDarkX(const QImage& image, double yMm, double fromMm, double toMm)
{
    // The factor 10 is fixed here, so the image must come from a 254 dpi rendering: 254 / 25.4 =
    // 10 pixels per mm.
    const int y = qRound(yMm * 10);
    for (int x = qRound(fromMm * 10); x < qRound(toMm * 10); ++x)
        if (qGray(image.pixel(x, y)) < 128)
            return x / 10.0;
    // No dark pixel in the range; toMm itself is not looked at.
    return -1;
}

} // namespace

// Thirty rows fill the first page, so lot 31 alone moves to the second, which gives both a full
// page and a continued one to check.
TEST_F(PdfOutput, HasTwoLandscapePagesWithThirtyLotsOnTheFirst)
{
    EXPECT_EQ(int(test::readPdf(path).size()), 2);
    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ(test::findWords(words, SampleReport::lotName(n), 1).size(), 1) << n;
    EXPECT_EQ(test::findWords(words, SampleReport::lotName(31), 2).size(), 1);
    // Only the page's orientation is compared, so a coarse 25 dpi is enough.
    const QImage page = test::renderPdfPage(path, 1, 25);
    EXPECT_GT(page.width(), page.height());
}

TEST_F(PdfOutput, LabelsSitWhereTheyWereDesigned)
{
    // left-aligned: the first glyph starts at the frame's left edge
    const PdfWord lot = only(SampleReport::lotName(31), 2);
    EXPECT_NEAR(lot.mm.left(), SampleReport::margin + 1.323, tolerance);
    const PdfWord total = only(QStringLiteral("TOTAL"), 2);
    EXPECT_NEAR(total.mm.left(), SampleReport::margin + 0.794, tolerance);
    // The summary band follows lot 31's row directly: one row below contentTop, then the label's
    // own offset in its band.
    EXPECT_NEAR(total.mm.top(), contentTop + SampleReport::detailHeight + 1.058, tolerance);
    // right-aligned fixed width: the text ends at the frame's right edge
    const PdfWord caption = only(QStringLiteral("Produção:"), 1);
    // Left offset plus width gives the frame's right edge: 9.525 + 24.871 = 34.396 mm from the
    // margin.
    EXPECT_NEAR(caption.mm.right(), SampleReport::margin + 9.525 + 24.871, tolerance);
    EXPECT_NEAR(caption.mm.top(), SampleReport::margin + 20.373, tolerance);
    // the footer sits on the bottom margin
    const PdfWord pag = only(QStringLiteral("Pag.:"), 1);
    EXPECT_NEAR(pag.mm.left(), SampleReport::margin + 265.642, tolerance);
    // Measured up from the bottom of a landscape A4 page, 210 mm high.
    EXPECT_NEAR(pag.mm.top(), 210 - SampleReport::margin - SampleReport::footerHeight + 0.265, tolerance);
    // The header's call number is also a "2" on this page, so the page number is picked as the one
    // level with "Pag.:". That label was read from page 1, which works because the footer has the
    // same height on both pages.
    const QVector<PdfWord> twos = test::findWords(words, QStringLiteral("2"), 2);
    const auto pageNo =
        std::find_if(twos.begin(), twos.end(), [&](const PdfWord& w) { return qAbs(w.mm.top() - pag.mm.top()) < 0.5; });
    // Must stop the test here: the next line dereferences the iterator.
    ASSERT_NE(pageNo, twos.end());
    EXPECT_NEAR(pageNo->mm.right(), SampleReport::margin + 275.167 + 8.202, tolerance);
}

TEST_F(PdfOutput, RightAlignedAutoSizeGrowsLeftwards)
{
    const PdfWord number = only(QStringLiteral("4507"), 1);
    const PdfWord sif = only(QStringLiteral("SIF"), 1);
    EXPECT_NEAR(number.mm.right(), SampleReport::margin + 270.934, tolerance);
    // The text starts over 5 mm to the left of the 270.140 offset, so the extra width went left
    // while the right edge stayed put.
    EXPECT_LT(sif.mm.left(), SampleReport::margin + 270.140 - 5);
    const PdfWord title = only(QStringLiteral("Rastreabilidade"), 1);
    EXPECT_NEAR(title.mm.right(), SampleReport::margin + 162.719 + 119.592, tolerance);
}

// Words that look like a generation stamp "dd/mm/yyyy hh:nn:ss".
int stamps(const QVector<PdfWord>& words)
{
    // Matches the time alone, since date and time are read as separate words. The date would not
    // do as a sign of a stamp: the report prints dates of its own, such as 09/03/2026.
    const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    return int(
        std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return time.match(w.text).hasMatch(); }));
}

TEST_F(PdfOutput, HiddenComponentsPrintNothing)
{
    EXPECT_TRUE(test::findWords(words, QStringLiteral("OCULTO")).isEmpty());
    // One on each of the two pages, which shows that the visible neighbours of the hidden
    // component still print.
    EXPECT_EQ(test::findWords(words, QStringLiteral("Emissão:")).size(), 2);
    EXPECT_EQ(stamps(words), 2);
}

TEST_F(PdfOutput, DesignFontsAreEmbeddedAsTheirInstalledFaces)
{
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {path});
    // Also fails when pdffonts cannot be started, so the tool has to be installed where the tests
    // run.
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    // Searched as part of the listing because embedded subsets carry a prefix before the face's
    // name.
    EXPECT_TRUE(list.contains(QLatin1String("LiberationSans-Bold"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QLatin1String("LiberationSans-Italic"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QLatin1String("DejaVuSans"))) << list.toStdString();
    EXPECT_EQ(test::findWords(words, QStringLiteral("MORVELAN"), 1).size(), 1);
}

TEST(ReportFont, DesignFamiliesMapToMetricCompatibleFaces)
{
    EXPECT_EQ(ReportFont::installedFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(ReportFont::installedFamily(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(ReportFont::installedFamily(QStringLiteral("Verdana")), QStringLiteral("DejaVu Sans"));
    // A family that needs no replacement comes back unchanged.
    EXPECT_EQ(ReportFont::installedFamily(QStringLiteral("DejaVu Serif")), QStringLiteral("DejaVu Serif"));
}

TEST_F(PdfOutput, BandEventChangesShowInThatPrint)
{
    // the header event captions "Chamada <n>" on the n-th print of the header
    for (int page = 1; page <= 2; ++page) {
        const PdfWord call = only(QStringLiteral("Chamada"), page);
        bool numbered = false;
        // The same digit may stand elsewhere on the page, so it counts only on the caption's own
        // line and starting within 2 mm after it.
        for (const PdfWord& word : test::findWords(words, QString::number(page), page))
            numbered |= qAbs(word.mm.top() - call.mm.top()) < 0.1 && word.mm.left() > call.mm.right()
                        && word.mm.left() < call.mm.right() + 2;
        EXPECT_TRUE(numbered) << page;
    }
}

TEST_F(PdfOutput, NumbersPrintWithTheirDisplayFormat)
{
    EXPECT_EQ(test::findWords(words, QStringLiteral("15,5"), 2).size(), 1); // lot 31
    EXPECT_EQ(test::findWords(words, QStringLiteral("09/03/2026"), 1).size(), 1);
}

TEST_F(PdfOutput, BoxesSitWhereTheyWereDesigned)
{
    const QImage page = test::renderPdfPage(path, 1, 254); // 10 pixels per mm
    ASSERT_FALSE(page.isNull());
    // parameter box: outline at its left and right edges, white inside
    const double boxY = SampleReport::margin + 19.050 + 2.0;
    // The scan starts 3 mm outside the box, so the first dark pixel met should be the outline.
    EXPECT_NEAR(firstDarkX(page, boxY, SampleReport::margin - 3, SampleReport::margin + 5), SampleReport::margin,
                tolerance);
    const double right = SampleReport::margin + 284.3;
    double lastDark = -1;
    // Runs on through the range and keeps the last dark pixel. Its x is the pixel's left side,
    // hence the 0.1 mm taken off the expected edge.
    for (int x = qRound((right - 3) * 10); x < qRound((right + 3) * 10); ++x)
        if (qGray(page.pixel(x, qRound(boxY * 10))) < 128)
            lastDark = x / 10.0;
    EXPECT_NEAR(lastDark, right - 0.1, tolerance);
    // grey box: filled EEEEEE inside
    const QColor grey =
        page.pixelColor(qRound((SampleReport::margin + 20) * 10), qRound((SampleReport::margin + 44) * 10));
    EXPECT_NEAR(grey.red(), 0xEE, 3);
    EXPECT_NEAR(grey.green(), 0xEE, 3);
    // the lot row's box frames the lot text and starts at the margin
    const double rowY = contentTop + 4 * SampleReport::detailHeight + 0.3;
    EXPECT_NEAR(firstDarkX(page, rowY, SampleReport::margin - 3, SampleReport::margin + 5), SampleReport::margin,
                tolerance);
    // the footer rule: 0.75 pt at the footer's top
    const double footerTop = 210 - SampleReport::margin - SampleReport::footerHeight;
    // The rule is about 0.26 mm thick, so 0.1 mm below the footer's top falls inside it and 0.3 mm
    // above must be blank. The column is 100 mm from the left.
    EXPECT_LT(qGray(page.pixel(1000, qRound((footerTop + 0.1) * 10))), 128);
    EXPECT_GT(qGray(page.pixel(1000, qRound((footerTop - 0.3) * 10))), 200);
}

TEST_F(PdfOutput, PageRangeWritesOnlyThosePages)
{
    const QString second = test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("sample-page-2.pdf"));
    // Both ends of the range count, from 1: 2 to 2 is the one page that holds the total.
    PdfDevice::write(sample->report.pages(), second, 2, 2);
    EXPECT_EQ(int(test::readPdf(second).size()), 1);
    const QVector<PdfWord> read = test::readPdfWords(second);
    EXPECT_EQ(test::findWords(read, QStringLiteral("TOTAL")).size(), 1);
    // A range starting past the last page is an error, not an empty PDF.
    EXPECT_THROW(PdfDevice::write(sample->report.pages(), second, 3, 0), report::UserError);
}

TEST(PdfOutputDevices, EmissionStampFollowsTheFlagOnEveryPage)
{
    SampleReport sample(31);
    sample.showEmission = false;
    sample.report.setDeviceType(DeviceType::PdfFile);
    const QString path = test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("sample-no-emission.pdf"));
    sample.report.setOutputFileName(path);
    // Print() lays the pages out itself, so the flag, device and file name have to be set before
    // it.
    EXPECT_TRUE(sample.report.Print());
    const QVector<PdfWord> words = test::readPdfWords(path);
    EXPECT_TRUE(test::findWords(words, QStringLiteral("Emissão:")).isEmpty());
    EXPECT_EQ(stamps(words), 0);
    // The footer is still on both pages: only the stamp is gone.
    EXPECT_EQ(test::findWords(words, QStringLiteral("Pag.:")).size(), 2);
}

TEST(PdfOutputDevices, PrinterCancelPrintsNothing)
{
    SampleReport sample(31);
    sample.report.setDeviceType(DeviceType::Printer);
    int dialogs = 0;
    sample.report.setPrintDialogRunner([&](QPrinter&, int) {
        ++dialogs;
        return false;
    });
    EXPECT_FALSE(sample.report.Print());
    EXPECT_EQ(dialogs, 1);
    // The dialog is asked before the report starts, so a cancel leaves no pages behind.
    EXPECT_EQ(sample.reportStarts, 0);
    EXPECT_TRUE(sample.report.pages().isEmpty());
}

TEST(PdfOutputDevices, PrinterHonoursPageRangeAndCopies)
{
    SampleReport sample(75);
    sample.report.setDeviceType(DeviceType::Printer);
    const QString path = test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("printer-range.pdf"));
    // A file left by an earlier run could otherwise pass for this one's output.
    QFile::remove(path);
    sample.report.setPrintDialogRunner([&](QPrinter& printer, int) {
        // Sends the printer's output to a PDF, so what would reach the paper can be read back.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setCopyCount(2);
        return true;
    });
    EXPECT_TRUE(sample.report.Print());
    EXPECT_EQ(sample.report.pages().size(), 3);
    const QVector<PdfWord> words = test::readPdfWords(path);
    // Pages 2 and 3, two copies: 4 pages, although all three were generated. Lot 31 opens page 2
    // and so appears twice, while lot 1 on page 1 is absent.
    EXPECT_EQ(int(test::readPdf(path).size()), 4);
    EXPECT_TRUE(test::findWords(words, SampleReport::lotName(1)).isEmpty());
    EXPECT_EQ(test::findWords(words, SampleReport::lotName(31)).size(), 2);
    EXPECT_EQ(test::findWords(words, QStringLiteral("TOTAL")).size(), 2);
}

// A total in its box: one that fits prints where it was designed; one too
// wide for the box (10.000,0 and above) shrinks inside the box's borders
// instead of running under them.
TEST(PdfOutputTotals, TotalsStayInsideTheirBoxAndOnlyTheTooWideChange)
{
    const struct {
        int lots;
        const char* printed;
        bool fitsAsDesigned;
    } cases[] = {{31, "195,5", true}, {300, "18.000,0", false}, {900, "162.000,0", false}};
    const double boxLeft = SampleReport::margin + 42.326;
    const double boxRight = boxLeft + 10.052;
    // The designed right edge is 51.327 mm from the margin and the box ends at 52.378, leaving
    // about 1 mm to spare for a total that fits.
    const double designedRight = SampleReport::margin + 43.125 + 8.202;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        SampleReport sample(c.lots);
        // Set before generate(), so that the pages are laid out with the box known.
        sample.total->setFitBox(sample.report.summary().findComponent(QStringLiteral("ppTot1")));
        sample.report.generate();
        const QString pdf =
            test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("sample-total-%1-lots.pdf").arg(c.lots));
        PdfDevice::write(sample.report.pages(), pdf);
        const QVector<PdfWord> found = test::findWords(test::readPdfWords(pdf), QString::fromUtf8(c.printed));
        ASSERT_EQ(found.size(), 1);
        const QRectF word = found.first().mm;
        // The text must clear the outline as well as the box's edge; 0.05 mm allows for rounding.
        EXPECT_GE(word.left(), boxLeft + Shape::outlineMm - 0.05);
        EXPECT_LE(word.right(), boxRight - Shape::outlineMm + 0.05);
        if (c.fitsAsDesigned) {
            EXPECT_NEAR(word.right(), designedRight, tolerance);
        }
    }
}
