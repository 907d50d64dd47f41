/*
 * Drives a viewer over a sample report of three landscape A4 pages through generation, paging,
 * zoom, scrolling, printing and drawing. The fixture attaches the report without generating it, so
 * tests that need pages call PrintToDevices first. Page numbers start at 1 and read 0 until then.
 * The sample's count of report starts tells showing pages from making them again, and signal spies
 * count what the viewer announces. Drawing is judged from grabbed pictures, by their ink and
 * colours.
 */
#include "SampleReport.h"
#include "support/Artifacts.h"
#include "support/PdfReader.h"

#include "report_engine/PagePainter.h"
#include "report_engine/ThumbnailView.h"
#include "report_engine/Viewer.h"

#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <numeric>

using namespace report;

namespace {

class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() : sample(75)
    {
        // A fixed window size gives the fitting zooms and the scroll ranges a known space to work
        // in.
        viewer.resize(900, 600);
        viewer.setPageSet(&sample.report);
    }

    // Declared before the viewer, so it is destroyed after it: the viewer holds a pointer to this
    // report.
    SampleReport sample;
    Viewer viewer;
};

// The share of ink in each pixel row of a picture: 0 white, 1 black.
QVector<double> inkByRow(const QImage& image)
{
    QVector<double> rows;
    for (int y = 0; y < image.height(); ++y) {
        double ink = 0;
        for (int x = 0; x < image.width(); ++x)
            ink += 1.0 - qGray(image.pixel(x, y)) / 255.0;
        // Divided by the width so that pictures of different sizes compare: 10 black pixels in a
        // white row of 100 give 0.1.
        rows << ink / image.width();
    }
    return rows;
}

// Needs at least one value, as the sum is divided by their count.
double mean(const QVector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

} // namespace

TEST_F(ViewerTest, AThumbnailKeepsThePagesToneAndShape)
{
    sample.report.PrintToDevices();
    ThumbnailView thumbnails(viewer);
    thumbnails.resize(thumbnails.sizeHint().width(), 600);
    thumbnails.show();
    // The window must be on screen and laid out before its viewport is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumbnails));
    const QImage column = thumbnails.viewport()->grab().toImage();
    test::saveScreenshot(column, thumbnails.viewport()->size(), QStringLiteral("report_engine"),
                         QStringLiteral("thumbnails.png"));
    // Inside the picture's frame.
    const QImage thumbnail = column.copy(thumbnails.thumbnailRect(1).adjusted(1, 1, -1, -1));

    // The same page drawn at print resolution, where lines and letters have their real weight.
    const PreparedPage& page = sample.report.pages().first();
    // A 297 x 210 mm page becomes a picture of 3564 x 2520 pixels.
    constexpr double dotsPerMm = 12;
    QImage printed(qRound(page.paperMm.width() * dotsPerMm), qRound(page.paperMm.height() * dotsPerMm),
                   QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which would count as ink wherever the page paints
    // nothing.
    printed.fill(Qt::white);
    QPainter painter(&printed);
    PagePainter::paint(painter, page, dotsPerMm);
    // Painting has to be finished before the image is read.
    painter.end();

    const QVector<double> rows = inkByRow(thumbnail);
    EXPECT_NEAR(mean(rows), mean(inkByRow(printed)), 0.04) << "as much ink as the page, no black block";
    const auto [lightest, darkest] = std::minmax_element(rows.begin(), rows.end());
    // The mean alone would accept an even grey picture; a spread between the rows shows that the
    // page's structure survived the scaling.
    EXPECT_GT(*darkest - *lightest, 0.1) << "title, table and blank paper can be told apart";
}

TEST_F(ViewerTest, AttachingGeneratesNothing)
{
    // The fixture has already attached the report, so a count of zero shows that attaching did not
    // start it.
    EXPECT_EQ(sample.reportStarts, 0);
    EXPECT_EQ(viewer.AbsolutePageNo(), 0);
    EXPECT_EQ(viewer.pageCount(), 0);
}

TEST_F(ViewerTest, GenerationShowsTheFirstPageAndSignals)
{
    // Both spies listen before generation starts, so signals sent while pages are being made are
    // counted too.
    QSignalSpy pages(&viewer, &Viewer::OnPageChange);
    QSignalSpy status(&viewer, &Viewer::OnStatusChange);
    sample.report.PrintToDevices();
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    // Three pages are made but one is shown, hence a single page change.
    EXPECT_EQ(pages.count(), 1);
    EXPECT_GE(status.count(), 2); // progress, then the page shown
    EXPECT_EQ(viewer.Status(), QStringLiteral("Página 1 de 3"));
}

TEST_F(ViewerTest, PagingMovesAmongThePagesWithoutRegenerating)
{
    sample.report.PrintToDevices();
    // Created after generation, so the page change sent by showing page 1 is not in its count.
    QSignalSpy pages(&viewer, &Viewer::OnPageChange);
    viewer.NextPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 2);
    viewer.LastPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 3);
    viewer.NextPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 3);
    viewer.PriorPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 2);
    viewer.FirstPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    viewer.PriorPage();
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    viewer.GotoPage(3);
    EXPECT_EQ(viewer.AbsolutePageNo(), 3);
    EXPECT_EQ(viewer.Status(), QStringLiteral("Página 3 de 3"));
    // numbers outside the document show the nearest page
    viewer.GotoPage(99);
    EXPECT_EQ(viewer.AbsolutePageNo(), 3);
    viewer.GotoPage(-5);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    // Nine moves give nine signals: the three that stay on the same page (next on 3, previous on
    // 1, and page 99 while on 3) announce it as well.
    EXPECT_EQ(pages.count(), 9);
    EXPECT_EQ(sample.reportStarts, 1);
}

TEST_F(ViewerTest, ZoomPercentageIsClampedAndSelectsPercentageZoom)
{
    struct Case {
        int asked;
        int kept;
    };
    for (const Case c : {Case{10, 25}, Case{25, 25}, Case{100, 100}, Case{150, 150}, Case{250, 250}, Case{400, 250}}) {
        // Set back for each case, so that percentage zoom is selected by the call under test and
        // not left over from the case before.
        viewer.setZoomSetting(ZoomSetting::zsWholePage);
        viewer.setZoomPercentage(c.asked);
        EXPECT_EQ(viewer.zoomPercentage(), c.kept) << c.asked;
        EXPECT_EQ(viewer.zoomSetting(), ZoomSetting::zsPercentage);
        // Scale is pixels per millimetre at 100 % times the kept share: at 96 dpi, 150 % gives 96
        // / 25.4 * 1.5 = 5.67.
        EXPECT_NEAR(viewer.pixelsPerMm(), viewer.logicalDpiX() / 25.4 * c.kept / 100, 1e-9);
    }
}

TEST_F(ViewerTest, PageWidthAndWholePageFitTheWindow)
{
    sample.report.PrintToDevices();
    viewer.setZoomSetting(ZoomSetting::zsPageWidth);
    // Read after the zoom is set, because scroll bars that come or go change the viewport's width.
    const int area = viewer.viewport()->width();
    EXPECT_NEAR(297 * viewer.pixelsPerMm() + 2 * Viewer::gap, area, 1.0);
    // A range equal to the visible part means there is nothing to scroll sideways.
    EXPECT_EQ(viewer.HorzScrollBar().Range(), viewer.HorzScrollBar().clientSize());
    viewer.setZoomSetting(ZoomSetting::zsWholePage);
    // Height and width must both fit, so the tighter of the two decides the scale; one pixel is
    // left for rounding.
    EXPECT_LE(210 * viewer.pixelsPerMm() + 2 * Viewer::gap, viewer.viewport()->height() + 1.0);
    EXPECT_LE(297 * viewer.pixelsPerMm() + 2 * Viewer::gap, area + 1.0);
    EXPECT_EQ(viewer.VertScrollBar().Range(), viewer.VertScrollBar().clientSize());
}

TEST_F(ViewerTest, ScrollBoxReachesTheBottomOfThePage)
{
    sample.report.PrintToDevices();
    // The largest zoom makes the page much higher than the 600 pixel window (about 1984 pixels at
    // 96 dpi), so there is a distance to scroll.
    viewer.setZoomPercentage(250);
    // Held by value, yet it keeps following the viewer: after the page changes below, the same
    // object reads the new position.
    ViewerScrollBar vertical = viewer.VertScrollBar();
    const int pageHeight = qRound(210 * viewer.pixelsPerMm());
    EXPECT_EQ(vertical.Range(), pageHeight + 2 * Viewer::gap);
    EXPECT_GT(vertical.Increment(), 0);
    // The last position is the range less the visible part; asking for 500 more must stop there.
    const int bottom = vertical.Range() - vertical.clientSize();
    vertical.setPosition(bottom + 500);
    EXPECT_EQ(vertical.Position(), bottom);
    vertical.setPosition(vertical.Position() - 10 * vertical.Increment());
    EXPECT_EQ(vertical.Position(), bottom - 10 * vertical.Increment());
    // a new page is shown from its top
    viewer.NextPage();
    EXPECT_EQ(vertical.Position(), 0);
    ViewerScrollBar horizontal = viewer.HorzScrollBar();
    EXPECT_EQ(horizontal.Range(), qRound(297 * viewer.pixelsPerMm()) + 2 * Viewer::gap);
}

TEST_F(ViewerTest, PrintingKeepsThePagesShown)
{
    sample.report.PrintToDevices();
    viewer.GotoPage(2);
    const QString path = test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("viewer-print.pdf"));
    int offered = 0;
    // Takes the place of the print dialog, setting the printer as a user would: PDF output, page 3
    // alone. Returning true means the choice was accepted.
    sample.report.setPrintDialogRunner([&](QPrinter& printer, int pageCount) {
        offered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(3, 3);
        return true;
    });
    EXPECT_TRUE(viewer.Print());
    // The dialog is offered the whole document, although one page is then chosen.
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(int(test::readPdf(path).size()), 1);
    EXPECT_EQ(test::findWords(test::readPdfWords(path), QStringLiteral("TOTAL")).size(), 1);
    // Printing part of the report must neither move the viewer nor replace its pages nor start the
    // report again.
    EXPECT_EQ(viewer.AbsolutePageNo(), 2);
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(sample.reportStarts, 1);

    // A refused dialog makes Print return false.
    sample.report.setPrintDialogRunner([](QPrinter&, int) { return false; });
    EXPECT_FALSE(viewer.Print());
}

TEST_F(ViewerTest, PagesAreDrawnOnAGreyDesk)
{
    sample.report.PrintToDevices();
    viewer.setZoomSetting(ZoomSetting::zsPageWidth);
    viewer.show();
    const QImage shot = viewer.grab().toImage();
    test::saveScreenshot(shot, viewer.size(), QStringLiteral("report_engine"), QStringLiteral("viewer-page-width.png"));
    // This point must lie in the gap around the paper, so it holds while the gap is wider than 5
    // pixels.
    const QColor desk = shot.pixelColor(5, 5);
    const QColor dark = viewer.palette().color(QPalette::Dark);
    EXPECT_NEAR(desk.red(), dark.red(), 2);
    EXPECT_NEAR(desk.blue(), dark.blue(), 2);
    // white paper inside the gap, with text drawn somewhere on it
    const double scale = viewer.pixelsPerMm();
    EXPECT_EQ(shot.pixelColor(Viewer::gap + qRound(150 * scale), Viewer::gap + qRound(3 * scale)), QColor(Qt::white));
    int inked = 0;
    // Looks at the top 60 mm of the page and stops at the picture's edges, since a page fitted by
    // width can reach below the window.
    for (int y = Viewer::gap; y < Viewer::gap + qRound(60 * scale) && y < shot.height(); ++y)
        for (int x = Viewer::gap; x < Viewer::gap + qRound(290 * scale) && x < shot.width(); ++x)
            inked += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(inked, 500);

    viewer.setZoomSetting(ZoomSetting::zsWholePage);
    viewer.LastPage();
    test::saveScreenshot(viewer.grab().toImage(), viewer.size(), QStringLiteral("report_engine"),
                         QStringLiteral("viewer-whole-page-3.png"));
}
