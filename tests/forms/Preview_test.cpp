/*
 * Exercises the report preview window from opening to closing: making the pages, zoom, paging by
 * keys, buttons, typed numbers and thumbnails, then printing, mail, spreadsheet export and
 * archiving. Execute() runs a modal loop, so a helper queues the test's steps on a timer, lets
 * them act inside that loop and closes the window afterwards. File names are set before the dialog
 * that would ask for them, and message boxes are answered by a helper object, so the tests run
 * unattended. The closing tests end the preview at chosen moments of the generation and check that
 * the report and the calling window can serve the next request.
 */
#include "LotReport.h"

#include "db/DbError.h"
#include "forms/FileDialog.h"
#include "forms/NumEdit.h"
#include "forms/ProgressWindow.h"
#include "forms/TCF_Preview7.h"
#include "forms/TCF_Print_Form7.h"
#include "report_engine/ArchivedPages.h"
#include "report_engine/ThumbnailView.h"
#include "report_engine/Viewer.h"
#include "support/AnsweredBoxes.h"
#include "support/Artifacts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

using forms::TCF_Preview7;

namespace {

// This count and kPages belong together: the closing tests expect exactly that many pages and pick
// their moments from 0 up to it.
constexpr int kLots = 160;
constexpr int kPages = 4; // A4 pages of kLots lots

// Runs Execute as a caller does, with `steps` acting inside the modal loop
// once the window is active; the window is closed afterwards if the steps did not.
void runPreview(report::PageSet& report, const std::function<void(TCF_Preview7&)>& steps,
                TCF_Preview7* window = nullptr)
{
    TCF_Preview7 own;
    // A caller passes its own window when it must prepare it before Execute() or look at it
    // afterwards; otherwise the local one is used.
    TCF_Preview7& preview = window ? *window : own;
    bool ran = false;
    // Queued before Execute(), which does not return until the window closes. With the window as
    // context, the timer is dropped if the window goes first.
    QTimer::singleShot(0, &preview, [&] {
        struct CloseAfter {
            TCF_Preview7& window;
            // A destructor closes the window however the steps end, since Execute() would
            // otherwise not return. An ASSERT inside the steps leaves just the steps, and this
            // still runs.
            ~CloseAfter() { window.close(); }
        } closeAfter{preview};
        EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
        QApplication::processEvents();
        steps(preview);
        ran = true;
    });
    preview.Execute(report);
    // Without this check a preview that returned before the timer fired would pass with no step
    // having run.
    EXPECT_TRUE(ran);
}

// Sends the key to whichever widget has the focus, as a keyboard does. A test that uses it thereby
// also depends on the focus being where it expects.
void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(code), modifiers);
}

void chooseZoom(TCF_Preview7& preview, const QString& entry)
{
    const int index = preview.AdrockComboBox1->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    preview.AdrockComboBox1->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand to make the window react.
    emit preview.AdrockComboBox1->activated(index);
}

// The last position the page can be scrolled to: with a range of 1000 and 600 of it visible, that
// is 400.
int bottom(const report::Viewer& viewer)
{
    const report::ViewerScrollBar bar = viewer.VertScrollBar();
    return bar.Range() - bar.clientSize();
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

    LotReport lots{kLots};

private:
    QLocale saved_;
};

} // namespace

// The pages are already made when the steps begin, so the status line can name the total. The zoom
// list and the viewer are checked separately, because the one could show a setting the other does
// not have.
TEST_F(PreviewTest, OpensOnPageOneAtPageWidth)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(preview.Executed);
        EXPECT_GE(preview.ppViewer1->pageCount(), 4);
        EXPECT_EQ(preview.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(preview.ppViewer1->zoomSetting(), report::ZoomSetting::zsPageWidth);
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de %1").arg(preview.ppViewer1->pageCount()));
    });
}

TEST_F(PreviewTest, GeneratesOnlyOnTheFirstEntryIntoThePageField)
{
    int generations = 0;
    // Counts generations through the report's before-print hook. Tab leaves the page field and
    // Ctrl+G enters it again, and the count must still be 1 after the window has closed.
    lots.report.setBeforePrint([&] { ++generations; });
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), preview.AdrockComboBox1);
        key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
    });
    EXPECT_EQ(generations, 1);
}

TEST_F(PreviewTest, ZoomEntriesSetTheViewer)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        // Returns mode and scale together, so two entries compare equal only if they have the same
        // effect on the viewer. It also checks that a choice gives the focus back to the page
        // field.
        auto zoomOf = [&](const char* entry) {
            chooseZoom(preview, QString::fromUtf8(entry));
            EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1) << entry;
            return std::make_pair(viewer.zoomSetting(), viewer.pixelsPerMm());
        };
        // 25% is the smallest zoom the viewer takes, so the entry for 10% ends at the same setting
        // and scale.
        EXPECT_EQ(zoomOf("10%"), zoomOf("25%"));
        EXPECT_EQ(viewer.zoomPercentage(), 25);
        EXPECT_EQ(zoomOf("Tamanho Normal"), zoomOf("100%"));
        EXPECT_EQ(viewer.zoomSetting(), report::ZoomSetting::zsPercentage);
        // Compares the scales and not exact figures, since pixels per millimetre depend on the
        // screen.
        EXPECT_LT(zoomOf("50%").second, zoomOf("150%").second);
        EXPECT_EQ(zoomOf("Página Inteira").first, report::ZoomSetting::zsWholePage);
        EXPECT_EQ(zoomOf("Largura da Página").first, report::ZoomSetting::zsPageWidth);
    });
}

TEST_F(PreviewTest, ArrowInTheZoomListAppliesTheNeighbourAndReturnsToThePage)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        key(Qt::Key_Z, Qt::ControlModifier); // not undo: the menu's shortcut
        ASSERT_EQ(QApplication::focusWidget(), preview.AdrockComboBox1);
        // One press applies the neighbouring entry and returns the focus, so a second Down would
        // scroll the page and not walk on through the list.
        key(Qt::Key_Down);
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Página Inteira"));
        EXPECT_EQ(preview.ppViewer1->zoomSetting(), report::ZoomSetting::zsWholePage);
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
    });
}

TEST_F(PreviewTest, ZoomOneHundredFiftyOpensAtThePagesLeftEdge)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        preview.showNormal();
        // The window opens maximized, where the page might fit at 100%. The smaller size makes it
        // wider than the view, without which the horizontal position would be 0 in any case.
        preview.resize(900, 600);
        QApplication::processEvents();
        // Scrolled to the right at 100%, as a user reading the last columns.
        chooseZoom(preview, QStringLiteral("100%"));
        report::ViewerScrollBar horizontal = preview.ppViewer1->HorzScrollBar();
        ASSERT_GT(horizontal.Range(), horizontal.clientSize()) << "the page is wider than the window at 100%";
        // Range() lies beyond the last reachable position, so the next line asks only that the
        // view has moved and not where it stopped.
        horizontal.setPosition(horizontal.Range());
        ASSERT_GT(horizontal.Position(), 0);
        chooseZoom(preview, QStringLiteral("150%"));
        EXPECT_EQ(preview.ppViewer1->HorzScrollBar().Position(), 0);
        test::saveScreenshot(preview.grab().toImage(), preview.size(), QStringLiteral("forms"),
                             QStringLiteral("preview-zoom-150.png"));
    });
}

TEST_F(PreviewTest, CtrlEndGoesToTheLastPageAndCtrlShiftEndOnlyScrolls)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(viewer.AbsolutePageNo(), 1);
        // If the page fitted the view, top and bottom would be the same position and the check
        // below would show nothing.
        EXPECT_GT(bottom(viewer), 0);
        EXPECT_EQ(viewer.VertScrollBar().Position(), bottom(viewer));

        // Without Shift the same key changes the page, and the page field has to follow the
        // viewer.
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer.AbsolutePageNo(), viewer.pageCount());
        EXPECT_EQ(preview.NumEdit1->Value(), viewer.pageCount());
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer.AbsolutePageNo(), 1);
        key(Qt::Key_End);
        EXPECT_EQ(viewer.VertScrollBar().Position(), bottom(viewer));
        key(Qt::Key_Home);
        EXPECT_EQ(viewer.VertScrollBar().Position(), 0);
    });
}

TEST_F(PreviewTest, PageKeysCrossPageEdges)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        const int step = viewer.VertScrollBar().Increment();
        key(Qt::Key_PageDown);
        EXPECT_EQ(viewer.AbsolutePageNo(), 1);
        // Page Down moves ten increments but stops at the bottom of the page: with an increment of
        // 20 it goes to 200, or to 150 if the page ends there.
        EXPECT_EQ(viewer.VertScrollBar().Position(), std::min(10 * step, bottom(viewer)));

        key(Qt::Key_End);
        key(Qt::Key_PageDown); // at the bottom: the next page from its top
        EXPECT_EQ(viewer.AbsolutePageNo(), 2);
        EXPECT_EQ(viewer.VertScrollBar().Position(), 0);

        key(Qt::Key_PageUp); // at the top: the previous page from its bottom
        EXPECT_EQ(viewer.AbsolutePageNo(), 1);
        EXPECT_EQ(viewer.VertScrollBar().Position(), bottom(viewer));

        key(Qt::Key_Up);
        // From the bottom an arrow moves a single increment, and the opposite arrow brings the
        // view back to exactly the same place.
        EXPECT_EQ(viewer.VertScrollBar().Position(), bottom(viewer) - step);
        key(Qt::Key_Down);
        EXPECT_EQ(viewer.VertScrollBar().Position(), bottom(viewer));
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
    });
}

TEST_F(PreviewTest, TypedPageIsShownOnEnterOrTab)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        // Selects the old number first, so that the digit replaces it and is not added to it.
        preview.NumEdit1->selectAll();
        key(Qt::Key_3);
        key(Qt::Key_Return);
        EXPECT_EQ(viewer.AbsolutePageNo(), 3);
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("3"));

        preview.NumEdit1->selectAll();
        key(Qt::Key_2);
        // Tab shows the page just as Return does, but moves on to the zoom list, while Return
        // stays in the field.
        key(Qt::Key_Tab);
        EXPECT_EQ(viewer.AbsolutePageNo(), 2);
        EXPECT_EQ(QApplication::focusWidget(), preview.AdrockComboBox1);
    });
}

TEST_F(PreviewTest, PageTextOutsideTheIntegerRangeShowsAConversionError)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        // Starts from the last page, so that a refused text which moved the viewer, to page 1 for
        // example, would be noticed.
        key(Qt::Key_End, Qt::ControlModifier);
        const int last = viewer.AbsolutePageNo();
        // The first text is one more than the largest 32-bit integer; the second does not fit in
        // 64 bits either.
        for (const char* text : {"2147483648", "99999999999999999999"}) {
            // A new object for each text starts its count at 0, so the check for exactly one box
            // applies to this text alone.
            test::AnsweredBoxes closer;
            preview.NumEdit1->setText(QString::fromUtf8(text));
            QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return closer.shown > 0; }, 5000)) << text;
            EXPECT_EQ(closer.shown, 1) << text;
            EXPECT_TRUE(closer.text.contains(QStringLiteral("não é um valor inteiro válido"))) << text;
            EXPECT_EQ(viewer.AbsolutePageNo(), last);
            EXPECT_TRUE(preview.isVisible());
            preview.activateWindow(); // a window manager's part when the box closes
            EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
            EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
        }
        {
            test::AnsweredBoxes closer;
            preview.NumEdit1->setText(QStringLiteral("3,5")); // a pasted fraction
            QTest::keyClick(preview.NumEdit1, Qt::Key_Tab);
            EXPECT_TRUE(QTest::qWaitFor([&] { return closer.shown > 0; }, 5000));
            EXPECT_EQ(closer.text, QStringLiteral("'3,5' não é um valor inteiro válido"));
            EXPECT_EQ(viewer.AbsolutePageNo(), last);
            preview.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
            // Tab and the box may have moved the focus, and the key() below goes to whatever has
            // it, so the field takes it back here.
            preview.NumEdit1->setFocus();
        }
        // The largest 32-bit integer converts without error, so it reaches the viewer, which stops
        // at the last page.
        preview.NumEdit1->setText(QStringLiteral("2147483647"));
        key(Qt::Key_Return); // passed on as it is; the viewer shows what it can
        EXPECT_EQ(viewer.AbsolutePageNo(), last);
    });
}

TEST_F(PreviewTest, PageButtonsMoveAmongThePages)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        // The order counts, because a click starts from the page the one before left: with four
        // pages the clicks lead to 4, 3, 1 and 2.
        const struct {
            QToolButton* button;
            int page;
        } clicks[] = {{preview.SpeedButton6, viewer.pageCount()},
                      {preview.SpeedButton4, viewer.pageCount() - 1},
                      {preview.SpeedButton3, 1},
                      {preview.SpeedButton5, 2}};
        for (const auto& c : clicks) {
            QTest::mouseClick(c.button, Qt::LeftButton);
            EXPECT_EQ(viewer.AbsolutePageNo(), c.page) << c.button->objectName().toStdString();
            EXPECT_EQ(preview.NumEdit1->Value(), c.page);
            EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
        }
    });
}

TEST_F(PreviewTest, EscapeClosesFromAnyControl)
{
    const std::function<QWidget*(TCF_Preview7&)> targets[] = {
        [](TCF_Preview7& p) -> QWidget* { return p.NumEdit1; },
        [](TCF_Preview7& p) -> QWidget* { return p.AdrockComboBox1; },
        [](TCF_Preview7& p) -> QWidget* { return p.ppViewer1; },
    };
    for (const auto& target : targets) {
        // Escape closes the window, so each target gets a new one. It is passed in, and the
        // helper's own close at the end then meets a window that is already closed.
        TCF_Preview7 preview;
        runPreview(
            lots.report,
            [&](TCF_Preview7& p) {
                target(p)->setFocus();
                // Without this check a control that refuses the focus would let Escape go to
                // another one, and the case would test that instead.
                ASSERT_EQ(QApplication::focusWidget(), target(p));
                key(Qt::Key_Escape);
                EXPECT_FALSE(p.isVisible()) << target(p)->objectName().toStdString();
            },
            &preview);
    }
}

TEST_F(PreviewTest, PrintAsksTheDialogAndKeepsThePreviewOpen)
{
    int dialogs = 0;
    // Takes the place of the print dialog and returns false, as a cancel does, so nothing is
    // printed. Ctrl+P and the button must lead here once each.
    lots.report.setPrintDialogRunner([&](QPrinter&, int) {
        ++dialogs;
        return false;
    });
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        key(Qt::Key_P, Qt::ControlModifier);
        QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(dialogs, 2);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.ppViewer1->pageCount() > 0, true);
    });
}

// Goes through the print form, which creates the preview and keeps it in the global CF_Preview7.
// After Sair the pointer must become null, which shows that the window was deleted and not just
// hidden.
TEST_F(PreviewTest, PrintFormPreviewReleasesItsWindow)
{
    forms::TCF_Print_Form7 form;
    bool shown = false;
    // Queued first, because Preview() below blocks until the window is closed from in here.
    QTimer::singleShot(0, &form, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return forms::CF_Preview7 && forms::CF_Preview7->isVisible(); }, 5000));
        // The pages are made from the preview's own loop, once it runs.
        shown = QTest::qWaitFor([] { return forms::CF_Preview7->Executed; }, 5000);
        forms::CF_Preview7->B_Sair->click();
    });
    form.Preview(&form, lots.report);
    EXPECT_TRUE(shown);
    QTest::qWait(20); // the release is deferred
    // Deferred deletions are posted events; sending them by hand runs one that the short wait has
    // left over.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(forms::CF_Preview7.isNull());
}

TEST_F(PreviewTest, Screenshot)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        // Leaves the maximized state first, so that the resize takes effect and the picture has a
        // fixed size.
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1280, 800);
        QTest::mouseMove(preview.ppViewer1); // no button shown hovered
        QApplication::processEvents();
        test::saveScreenshot(preview.grab().toImage(), QSize(1280, 800), QStringLiteral("forms"),
                             QStringLiteral("preview.png"));
    });
}

TEST_F(PreviewTest, GenerationErrorIsShownAndTheWindowStaysOpen)
{
    int details = 0;
    lots.report.detail().setBeforePrint([&] {
        // The 60th of 160 rows fails in the middle of the work, after some output exists and
        // before the report is complete.
        if (++details == 60)
            throw db::DbError(QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));
    });
    // Created before the preview, because the failure comes during generation, which may be before
    // the steps begin.
    test::AnsweredBoxes closer;
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return closer.shown > 0; }, 5000));
        EXPECT_EQ(closer.text, QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));
        EXPECT_TRUE(preview.isVisible());
        EXPECT_FALSE(preview.Executed);
        // What was generated before the failure stays on view.
        EXPECT_GE(preview.ppViewer1->pageCount(), 1);
        EXPECT_EQ(preview.ppViewer1->AbsolutePageNo(), 1);
    });
    // Counted again after closing, so a second box on the way out would fail the test.
    EXPECT_EQ(closer.shown, 1);
}

TEST_F(PreviewTest, ThumbnailsFollowGenerationPagingAndClicks)
{
    // 90 lots make three pages, enough to have a first, a middle and a last thumbnail while each
    // stays quick to reach.
    LotReport threePages(90);
    runPreview(threePages.report, [](TCF_Preview7& preview) {
        report::Viewer& viewer = *preview.ppViewer1;
        report::ThumbnailView& thumbnails = *preview.thumbnails;
        ASSERT_EQ(viewer.pageCount(), 3);
        EXPECT_EQ(thumbnails.thumbnailCount(), 3);
        EXPECT_EQ(thumbnails.highlightedPage(), 1);
        // QRect::bottom() is the last row inside the rectangle, so 1 more is taken off to get the
        // gap: a bottom at 9 and the next top at 14 leave the 4 rows from 10 to 13.
        EXPECT_EQ(thumbnails.thumbnailRect(2).top() - thumbnails.thumbnailRect(1).bottom() - 1,
                  report::ThumbnailView::spacing);

        // Page Down scrolls to the bottom of page 1, then crosses to page 2.
        for (int i = 0; i < 50 && viewer.AbsolutePageNo() == 1; ++i)
            key(Qt::Key_PageDown);
        EXPECT_EQ(viewer.AbsolutePageNo(), 2);
        EXPECT_EQ(thumbnails.highlightedPage(), 2);

        QTest::mouseClick(thumbnails.viewport(), Qt::LeftButton, {}, thumbnails.thumbnailRect(3).center());
        EXPECT_EQ(viewer.AbsolutePageNo(), 3);
        EXPECT_EQ(preview.NumEdit1->Value(), 3);
        EXPECT_EQ(thumbnails.highlightedPage(), 3);
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);

        // A click in the gap between pictures changes nothing.
        const QPoint gap(thumbnails.thumbnailRect(1).center().x(), thumbnails.thumbnailRect(1).bottom() + 20);
        QTest::mouseClick(thumbnails.viewport(), Qt::LeftButton, {}, gap);
        EXPECT_EQ(viewer.AbsolutePageNo(), 3);

        QTest::mouseClick(preview.SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(thumbnails.highlightedPage(), 1);
    });
}

// Uses a viewer and a thumbnail view without the preview window, so the two are shown to keep in
// step on their own.
TEST_F(PreviewTest, ThumbnailsAppearAsPagesAreGenerated)
{
    LotReport threePages(90);
    report::Viewer viewer;
    report::ThumbnailView thumbnails(viewer);
    viewer.setPageSet(&threePages.report);
    QVector<int> seen;
    // Records how many thumbnails exist at each change of the pages. The counts may repeat but not
    // fall, must include 1 and 2, and must end at 3, which shows that the pictures come one by one
    // and not all at the end.
    QObject::connect(&viewer, &report::Viewer::pagesChanged, [&] { seen.append(thumbnails.thumbnailCount()); });
    threePages.report.PrintToDevices();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(seen.contains(1) && seen.contains(2));
    EXPECT_EQ(seen.last(), 3);
    EXPECT_EQ(thumbnails.highlightedPage(), 1);

    // A new generation with fewer pages leaves no picture of a page gone.
    LotReport onePage(5);
    viewer.setPageSet(&onePage.report);
    // Setting another page set removes the old pictures at once, before the new report has made a
    // page.
    EXPECT_EQ(thumbnails.thumbnailCount(), 0);
    onePage.report.PrintToDevices();
    EXPECT_EQ(thumbnails.thumbnailCount(), 1);
    // pageAt() gives 0 for a point with no page. The point asked for is where a second page would
    // be, and this report has one.
    EXPECT_EQ(thumbnails.pageAt(thumbnails.thumbnailRect(2).center()), 0);
}

TEST_F(PreviewTest, ScreenshotWithThumbnails)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1280, 800);
        QTest::mouseMove(preview.ppViewer1);
        QApplication::processEvents();
        const QImage shot = preview.grab().toImage();
        // grab() delivers device pixels, so on a scaled screen the picture is larger than the
        // window by that ratio.
        EXPECT_EQ(shot.size(), QSize(1280, 800) * shot.devicePixelRatio());
        // The thumbnail column shows pages: white paper on the dark desk.
        const QImage column = preview.thumbnails->grab().toImage();
        int white = 0;
        for (int y = 0; y < column.height(); y += 2)
            for (int x = 0; x < column.width(); x += 2)
                white += column.pixelColor(x, y) == QColor(Qt::white);
        // The loops take every second pixel in both directions, a quarter of the total, and a
        // tenth of those must be white. A column of 200 by 800 gives 40000 samples, of which more
        // than 4000 have to be white.
        EXPECT_GT(white, column.width() * column.height() / 4 / 10);
        test::saveScreenshot(shot, QSize(1280, 800), QStringLiteral("forms"), QStringLiteral("preview-thumbnails.png"));
    });
}

namespace {

// A stand-in xdg-email first on the PATH: records its arguments, one a line,
// and ends with the given exit code.
class FakeMailClient {
public:
    explicit FakeMailClient(int exitCode) : savedPath_(qgetenv("PATH"))
    {
        const QString script = dir_.filePath(QStringLiteral("xdg-email"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The %1 and %2 are filled in by one arg() call, so a percent sign in the path is not
        // taken for a marker. The shell's own %s stays as it is, because Qt markers need a digit.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                       .arg(log(), QString::number(exitCode))
                       .toUtf8());
        file.close();
        // Without the execute permission the search along the PATH would pass this script over.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Put in front of the old PATH and not in its place, so this script is found first while
        // other commands stay reachable.
        qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + savedPath_);
    }
    ~FakeMailClient() { qputenv("PATH", savedPath_); }

    QString log() const { return dir_.filePath(QStringLiteral("arguments.txt")); }
    // Returns the recorded arguments, or an empty list if the script was not run. Dropping empty
    // parts removes the piece after the last line break, and would also drop an argument that was
    // empty.
    QStringList arguments() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
};

} // namespace

TEST_F(PreviewTest, MailHandsThePdfToTheMailClient)
{
    FakeMailClient client(0);
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        preview.reportTitle = QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade - 05/03/2024");
        EXPECT_EQ(preview.mailButton->toolTip(), QStringLiteral("Enviar por e-mail"));
        QTest::mouseClick(preview.mailButton, Qt::LeftButton);
        // Read straight after the click, so the test relies on the script having finished by the
        // time the click returns.
        const QStringList arguments = client.arguments();
        ASSERT_EQ(arguments.size(), 4) << arguments.join(u'|').toStdString();
        EXPECT_EQ(arguments[0], QStringLiteral("--subject"));
        EXPECT_EQ(arguments[1], preview.reportTitle);
        EXPECT_EQ(arguments[2], QStringLiteral("--attach"));
        QFile attached(arguments[3]);
        ASSERT_TRUE(attached.open(QIODevice::ReadOnly)) << arguments[3].toStdString();
        EXPECT_TRUE(attached.read(5) == "%PDF-");
        EXPECT_TRUE(preview.isVisible());
        // The attachment is still on disk after the click, for the mail program to read, so the
        // test removes the folder it sits in.
        QDir(QFileInfo(arguments[3]).path()).removeRecursively();
    });
}

TEST_F(PreviewTest, MailWithoutAClientSaysWhatIsMissing)
{
    const struct {
        const char* name;
        std::optional<int> exitCode; // none: no xdg-email at all
        const char* says;
    } cases[] = {
        {"no xdg-email", std::nullopt, "xdg-email"},
        {"no mail client", 3, "nenhum programa de e-mail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built only for a row with an exit code. The other row points the PATH at a folder that
        // does not exist, so that no xdg-email is found.
        std::optional<FakeMailClient> client;
        // Taken before either branch changes the PATH; it is what the row without a script has to
        // restore it from.
        const QByteArray savedPath = qgetenv("PATH");
        if (c.exitCode)
            client.emplace(*c.exitCode);
        else
            qputenv("PATH", "/nonexistent");
        test::AnsweredBoxes closer;
        runPreview(lots.report, [&](TCF_Preview7& preview) {
            QTest::mouseClick(preview.mailButton, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return closer.shown > 0; }, 5000));
            EXPECT_TRUE(closer.text.contains(QString::fromUtf8(c.says))) << closer.text.toStdString();
            EXPECT_TRUE(preview.isVisible());
        });
        qputenv("PATH", savedPath);
    }
}

// The export has two ways in, a button and a menu item, and both stay hidden until
// setSpreadsheetExport() supplies a handler.
TEST_F(PreviewTest, SpreadsheetExportOnlyWhenTheReportOffersIt)
{
    runPreview(lots.report, [](TCF_Preview7& preview) {
        // Wide enough for every button.
        preview.showNormal();
        preview.resize(1000, 650);
        EXPECT_FALSE(preview.spreadsheetButton->isVisible());
        EXPECT_FALSE(preview.spreadsheetItem->isVisible());
        // The new buttons sit after the existing controls, which keep their places.
        EXPECT_EQ(preview.B_Imprime->geometry(), QRect(65, 2, 65, 50));
        EXPECT_EQ(preview.Panel4->geometry(), QRect(138, 3, 543, 50));
        EXPECT_GE(preview.mailButton->x(), preview.Panel4->geometry().right());
        const QList<QAction*> items = preview.PopupMenu1->actions();
        EXPECT_LT(items.indexOf(preview.Zoom1), items.indexOf(preview.mailItem));
        EXPECT_EQ(items.last(), preview.Sair1);

        // Without it, the archive button follows the mail button: no gap.
        EXPECT_EQ(preview.archiveButton->x(), preview.mailButton->geometry().right() + 1);

        QString exported;
        QString suggested;
        preview.setSpreadsheetExport([&](const QString& path) { exported = path; },
                                     QStringLiteral("r101-2024-03-05-linha-3.xlsx"));
        EXPECT_TRUE(preview.spreadsheetButton->isVisible());
        EXPECT_EQ(preview.spreadsheetButton->x(), preview.mailButton->geometry().right() + 1);
        // The archive button followed the mail button a moment ago; now that the spreadsheet
        // button is shown, it has to move one place along.
        EXPECT_EQ(preview.archiveButton->x(), preview.spreadsheetButton->geometry().right() + 1);
        EXPECT_EQ(preview.spreadsheetButton->toolTip(), QStringLiteral("Exportar planilha…"));
        // The answer has to be set before the click, because the dialog asks for it while the
        // click is being handled.
        forms::FileDialog::setNextFileName(QStringLiteral("/tmp/chosen.csv"));
        QTest::mouseClick(preview.spreadsheetButton, Qt::LeftButton);
        suggested = forms::FileDialog::lastQuestion().suggested;
        EXPECT_EQ(exported, QStringLiteral("/tmp/chosen.csv"));
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("/r101-2024-03-05-linha-3.xlsx"))) << suggested.toStdString();

        exported.clear();
        // An empty name stands for a cancelled dialog, after which the export handler must not be
        // called.
        forms::FileDialog::setNextFileName(QString());
        preview.spreadsheetItem->trigger();
        EXPECT_TRUE(exported.isEmpty()) << "cancelled";
    });
}

TEST_F(PreviewTest, ANarrowWindowMovesTheButtonsThatDoNotFitIntoTheOverflowMenu)
{
    QString exported;
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        preview.setSpreadsheetExport([&](const QString& path) { exported = path; }, QStringLiteral("lotes.xlsx"));
        preview.showNormal();
        // Buttons leave from the right end: the archive button goes at 850, the spreadsheet button
        // follows at 800 and the mail button at 720. In the menu they keep their toolbar order.
        const struct {
            int width;
            QList<QAction*> overflowing;
        } cases[] = {
            {1000, {}},
            {850, {preview.archiveItem}},
            {800, {preview.spreadsheetItem, preview.archiveItem}},
            {720, {preview.mailItem, preview.spreadsheetItem, preview.archiveItem}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.width);
            preview.resize(c.width, 600);
            QApplication::processEvents();
            // If the window did not take this width, because of its minimum for instance, the rest
            // of the row would judge the wrong layout.
            ASSERT_EQ(preview.width(), c.width);
            // Every control shown lies whole inside the toolbar.
            for (QWidget* control : preview.ToolBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control->isVisible()) {
                    EXPECT_LE(control->geometry().right(), preview.ToolBar1->width() - 1)
                        << control->objectName().toStdString();
                }
            EXPECT_EQ(preview.overflowButton->isVisible(), !c.overflowing.isEmpty());
            // Turns the actions into their names, so that a failure prints words and not pointers.
            const auto names = [](const QList<QAction*>& actions) {
                QStringList found;
                for (const QAction* action : actions)
                    found << action->objectName();
                return found;
            };
            EXPECT_EQ(names(preview.overflowMenu->actions()), names(c.overflowing));
            for (const auto& [button, item] : {std::pair{preview.mailButton, preview.mailItem},
                                               std::pair{preview.spreadsheetButton, preview.spreadsheetItem},
                                               std::pair{preview.archiveButton, preview.archiveItem}})
                EXPECT_NE(button->isVisible(), c.overflowing.contains(item)) << button->objectName().toStdString();
            if (c.width == 800)
                test::saveScreenshot(preview.grab().toImage(), preview.size(), QStringLiteral("forms"),
                                     QStringLiteral("preview-narrow-toolbar.png"));
        }
        // A button in the menu still acts.
        forms::FileDialog::setNextFileName(QStringLiteral("/tmp/from-overflow.xlsx"));
        ASSERT_GE(preview.overflowMenu->actions().size(), 2);
        // The last row of the table leaves three actions in the menu, and the one at index 1 is
        // the spreadsheet export.
        preview.overflowMenu->actions().at(1)->trigger();
        EXPECT_EQ(exported, QStringLiteral("/tmp/from-overflow.xlsx"));
        // The window may not become so narrow that the overflow button no longer fits after
        // Panel4, since the hidden actions are reached through it.
        EXPECT_GE(preview.minimumWidth(), preview.Panel4->geometry().right() + 1 + preview.overflowButton->width());
    });
}

TEST_F(PreviewTest, AHandlerThrowingAnythingShowsAnErrorAndTheWindowStays)
{
    test::AnsweredBoxes closer;
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        // An int is not a std::exception and carries no text, so the window has to catch it
        // without knowing its type and show a general message. Compare the database error above,
        // whose own text is shown.
        preview.setSpreadsheetExport([](const QString&) { throw 42; }, QStringLiteral("r101.xlsx"));
        forms::FileDialog::setNextFileName(QStringLiteral("/tmp/chosen.xlsx"));
        QTest::mouseClick(preview.spreadsheetButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return closer.shown > 0; }, 5000));
        EXPECT_EQ(closer.text, QStringLiteral("Ocorreu um erro inesperado e a operação foi interrompida."));
        EXPECT_TRUE(preview.isVisible());
    });
}

TEST_F(PreviewTest, ArchivesTheShownPagesUnderTheOfferedOrChosenName)
{
    QTemporaryDir folder;
    const QString documents =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("ReportArchive.raf");
    // The default name is checked before the next line replaces it; from there on the test writes
    // to its temporary folder and not to the user's documents.
    EXPECT_EQ(lots.report.archiveFileName(), documents);
    lots.report.setArchiveFileName(folder.filePath(QStringLiteral("ReportArchive.raf")));
    runPreview(lots.report, [&](TCF_Preview7& preview) {
        preview.reportTitle = QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade - 05/03/2024");
        EXPECT_EQ(preview.archiveButton->toolTip(), QStringLiteral("Arquivar relatório…"));
        EXPECT_EQ(preview.archiveButton->x(), preview.mailButton->geometry().right() + 1) << "no spreadsheet here";
        const QList<QAction*> items = preview.PopupMenu1->actions();
        EXPECT_EQ(items.indexOf(preview.archiveItem), items.indexOf(preview.spreadsheetItem) + 1);

        // The cancelled row has to come first, because it checks that the folder is still empty
        // and the rows after it write there.
        struct {
            const char* chosen; // empty: cancelled
            const char* written;
        } const cases[] = {
            {"", nullptr},
            {"offered", "ReportArchive.raf"},
            {"dia-05", "dia-05.raf"}, // typed without the extension
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.chosen);
            const QString chosen = QString::fromUtf8(c.chosen);
            // An empty entry becomes a cancelled dialog, "offered" accepts the name the report
            // suggests, and another entry is a name in the temporary folder. For "dia-05" the
            // window has to add the extension itself, giving "dia-05.raf".
            forms::FileDialog::setNextFileName(chosen.isEmpty()                    ? QString()
                                               : chosen == QStringLiteral("offered") ? lots.report.archiveFileName()
                                                                                     : folder.filePath(chosen));
            preview.archiveItem->trigger();
            const forms::FileDialog::Question asked = forms::FileDialog::lastQuestion();
            EXPECT_EQ(asked.caption, QStringLiteral("Arquivar relatório"));
            EXPECT_TRUE(asked.filters.contains(QStringLiteral("*.raf")));
            EXPECT_EQ(asked.suggested, lots.report.archiveFileName());
            if (!c.written) {
                EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
                continue;
            }
            // Reads the file back to check its contents, since a file with the right name could
            // still lack the title or some pages.
            const report::PageArchive::Contents archived =
                report::PageArchive::readFile(folder.filePath(QString::fromUtf8(c.written)));
            EXPECT_EQ(archived.title, preview.reportTitle);
            EXPECT_EQ(archived.pages.size(), lots.report.pages().size());
            EXPECT_TRUE(preview.L_Status->text().contains(QString::fromUtf8(c.written)));
        }
    });
}

// Makes three pages, encodes and decodes them, and previews the result. What the window shows
// therefore comes from the archive data and not from a report that could make the pages again.
TEST_F(PreviewTest, ArchiveOpensInThePreviewAndPrintsToAFile)
{
    LotReport threePages(90);
    const report::PreparedPages live = threePages.report.generate();
    report::ArchivedPages archived(
        report::PageArchive::decode(report::PageArchive::encode(live, QStringLiteral("R101"))));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("from-archive.pdf"));
    // Sends the output to a file and returns true, which lets the printing go on without a dialog.
    // The page count it is given must match the archive.
    archived.setPrintDialogRunner([&](QPrinter& printer, int pages) {
        EXPECT_EQ(pages, 3);
        printer.setOutputFileName(pdf);
        return true;
    });
    runPreview(archived, [&](TCF_Preview7& preview) {
        EXPECT_EQ(preview.ppViewer1->pageCount(), 3);
        EXPECT_EQ(preview.thumbnails->thumbnailCount(), 3);
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(preview.ppViewer1->AbsolutePageNo(), 3);
        QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
    });
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");
    EXPECT_EQ(archived.pages().size(), 3) << "never regenerated from bands it does not have";
}

namespace {

// A report window whose Visualiza previews a lot listing, as the suite's
// report windows do: the click's request makes the pages.
class LotWindow : public forms::TCF_Print_Form7 {
public:
    explicit LotWindow(report::Report& report) : report_(report) {}
    void B_VisualizaClick(QObject* Sender) override { Preview(Sender, report_); }

private:
    report::Report& report_;
};

// One way of closing the preview and the moment of the generation it comes at.
struct PreviewClose {
    const char* how;
    // The pages made when it comes: 0 when the generation begins.
    int pagesDone;
    std::function<void(TCF_Preview7&)> close;
};

std::ostream& operator<<(std::ostream& out, const PreviewClose& c)
{
    return out << c.how << " after " << c.pagesDone << " pages";
}

void pressEscape(TCF_Preview7& preview)
{
    QTest::keyClick(&preview, Qt::Key_Escape);
}

void clickSair(TCF_Preview7& preview)
{
    QTest::mouseClick(preview.B_Sair, Qt::LeftButton);
}

// As the window manager's close box does: a spontaneous close of the window.
void closeBox(TCF_Preview7& preview)
{
    preview.windowHandle()->close();
}

// As the display delivers a click: Qt drops it, as it drops the close box's
// close, when a modal window blocks the preview.
forms::ProgressWindow* shownProgress();

void clickSairOnTheDisplay(TCF_Preview7& preview)
{
    ASSERT_NE(shownProgress(), nullptr) << "the progress is not up";
    // The window overload of mouseClick() takes a position in the window, so the button's centre
    // is mapped there. Unlike clickSair(), this does not address the button itself, so a modal
    // window can block it.
    const QPoint at = preview.B_Sair->mapTo(&preview, preview.B_Sair->rect().center());
    QTest::mouseClick(preview.windowHandle(), Qt::LeftButton, {}, at);
}

// Searches the top-level windows because the closing functions are given just the preview. Returns
// null when no progress window is visible.
forms::ProgressWindow* shownProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<forms::ProgressWindow*>(window); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// The one way of closing that does not touch the preview: cancelling the generation in the
// progress window must take the preview away as well.
void progressCancel(TCF_Preview7& preview)
{
    forms::ProgressWindow* window = shownProgress();
    ASSERT_NE(window, nullptr) << "the progress is not up over " << preview.windowTitle().toStdString();
    QTest::mouseClick(window->B_Cancelar, Qt::LeftButton);
}

class PreviewClosing : public PreviewTest, public ::testing::WithParamInterface<PreviewClose> {
protected:
    // Clicks Visualiza; `during` runs at every page made. Returns whether the
    // click came back, which a frozen window never does: past the limit every
    // window still open is closed by force and the test fails.
    bool visualiza(LotWindow& window, const std::function<void(int pagesDone)>& during)
    {
        // Keeps the connection so that it can be undone after the click; otherwise the next
        // request would still call this one's `during`.
        const QMetaObject::Connection hook =
            QObject::connect(&lots.report, &report::Report::generationProgress, during);
        bool cameBack = true;
        QTimer limit;
        limit.setSingleShot(true);
        // Runs inside the event loop of the stuck window. Naming QDialog::done() outright skips an
        // override that might refuse to close, and the request window is left open because the
        // test still needs it.
        QObject::connect(&limit, &QTimer::timeout, [&] {
            cameBack = false;
            for (QWidget* open : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(open); dialog && dialog != &window)
                    dialog->QDialog::done(0);
        });
        limit.start(30000);
        // Returns after the preview has closed, as the request runs inside the click.
        QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
        QObject::disconnect(hook);
        // Runs the deferred deletions now, so that the caller can test whether the preview is
        // gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return cameBack;
    }
};

} // namespace

// Closes the preview once at the given moment, checks that nothing of the stopped request remains,
// and then runs a second request on the same window and report. The second part would show a stop
// flag or a progress window left over from the first.
TEST_P(PreviewClosing, StopsThePagesAndTheNextRequestCompletes)
{
    const PreviewClose& c = GetParam();
    LotWindow window(lots.report);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Every step shows the progress window and lets events in.
    qint64 now = 0;
    // Each reading is 600 later than the one before, so the progress sees time pass without the
    // test having to wait.
    window.requestProgress.setClock([&] { return now += 600; });
    auto* progress = window.findChild<forms::ProgressWindow*>();
    ASSERT_NE(progress, nullptr);

    int closedAt = -1;
    // Called at the start of the generation with 0 and then after each page. For the case at 3
    // pages the calls with 0, 1 and 2 return, the call with 3 closes, and later ones return
    // because closedAt is set.
    const auto closeOnce = [&](int pagesDone) {
        if (closedAt >= 0 || pagesDone < c.pagesDone || !forms::CF_Preview7)
            return;
        // Set before the close, because closing can let events in and lead back to this function.
        closedAt = pagesDone;
        c.close(*forms::CF_Preview7);
    };
    lots.report.setBeforePrint([&] { closeOnce(0); });
    ASSERT_TRUE(visualiza(window, closeOnce)) << "frozen";
    // The second request must run without the hook that closed the first.
    lots.report.setBeforePrint({});

    // Stays -1 if the moment never came, so a case whose preview was not closed by the test fails
    // here.
    EXPECT_EQ(closedAt, c.pagesDone);
    EXPECT_TRUE(forms::CF_Preview7.isNull()) << "the preview is gone";
    // Holds for the cases at 4 pages too: a close that comes with the last page still counts as
    // stopping the request.
    EXPECT_TRUE(lots.report.pages().isEmpty()) << "no page of the stopped request is kept";
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(window.BotaoClicado);
    EXPECT_TRUE(window.isVisible());

    // The next request runs whole; its preview closes with Sair once every page is made.
    int shownPages = 0;
    bool progressLeftUp = false;
    // The second click blocks as well, so a repeating timer watches from inside its loop until the
    // pages are complete, and then closes the preview.
    QTimer whenMade;
    whenMade.setInterval(10);
    QObject::connect(&whenMade, &QTimer::timeout, [&] {
        if (forms::CF_Preview7 && forms::CF_Preview7->Executed && forms::CF_Preview7->isVisible()) {
            shownPages = forms::CF_Preview7->ppViewer1->pageCount();
            // Read while the preview is still open, because after Sair a hidden progress window
            // would prove nothing.
            progressLeftUp = progress->isVisible();
            clickSair(*forms::CF_Preview7);
        }
    });
    whenMade.start();
    ASSERT_TRUE(visualiza(window, [](int) {})) << "frozen";
    whenMade.stop();
    EXPECT_EQ(shownPages, kPages);
    EXPECT_FALSE(progressLeftUp) << "the progress goes with the generation";
    EXPECT_EQ(lots.report.pages().size(), kPages);
    EXPECT_FALSE(window.BotaoClicado);
}

// The moments reach from the start of the generation, 0, to the last page, 4. The click on the
// display and the cancel wait for page 2, since both need the progress window to be up.
INSTANTIATE_TEST_SUITE_P(AtSeveralMoments, PreviewClosing,
                         ::testing::Values(PreviewClose{"Esc", 0, pressEscape}, PreviewClose{"Esc", 1, pressEscape},
                                           PreviewClose{"Esc", 3, pressEscape}, PreviewClose{"Esc", 4, pressEscape},
                                           PreviewClose{"Sair", 0, clickSair}, PreviewClose{"Sair", 2, clickSair},
                                           PreviewClose{"Sair", 4, clickSair}, PreviewClose{"close box", 0, closeBox},
                                           PreviewClose{"close box", 1, closeBox},
                                           PreviewClose{"close box", 4, closeBox},
                                           PreviewClose{"Sair on the display", 2, clickSairOnTheDisplay},
                                           PreviewClose{"Cancelar", 2, progressCancel}));

TEST_F(PreviewTest, TheFirstPageIsPaintedBeforeTheLastIsMade)
{
    // Pages made when the viewer painted a page.
    QVector<qsizetype> paintedAt;
    // Watches paint events and returns false, so that the viewer still receives them and paints as
    // usual.
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } watch;
    // Declared after the filter, so it is destroyed first and the filter object is still there for
    // its last events.
    TCF_Preview7 preview;
    watch.painted = [&] {
        // Counts a painting only while pages are being made and page 1 is the one shown, so the
        // empty viewer beforehand and the finished report do not enter the list.
        if (preview.generating() && preview.ppViewer1->AbsolutePageNo() == 1)
            paintedAt.append(lots.report.pages().size());
    };
    // A scroll area paints on its viewport, so that is where the paint events arrive. The filter
    // must be in place before the pages are made in Execute().
    preview.ppViewer1->viewport()->installEventFilter(&watch);
    runPreview(
        lots.report, [&](TCF_Preview7& p) { EXPECT_EQ(p.ppViewer1->pageCount(), kPages); }, &preview);
    ASSERT_FALSE(paintedAt.isEmpty()) << "nothing painted while the pages were made";
    // At the first counted painting at least one page exists but fewer than all four, which means
    // that the window does not wait for the whole report.
    EXPECT_GE(paintedAt.first(), 1);
    EXPECT_LT(paintedAt.first(), kPages);
}

namespace {

// Imprime as the report windows run it: the lots are counted first (the
// progress window up), then the print dialog.
class CountingPrintWindow : public forms::TCF_Print_Form7 {
public:
    explicit CountingPrintWindow(report::Report& report) : report_(report) {}
    void B_ImprimeClick(QObject*) override
    {
        for (int lot = 1; lot <= 5; ++lot)
            requestProgress.countingLot(lot, 5);
        // Noted before printing starts. It proves that the progress window was up, without which
        // finding it hidden under the dialog would mean nothing.
        countingShown = progressWindow()->isVisible();
        report_.setProgress(&requestProgress);
        report_.setDeviceType(report::DeviceType::Printer);
        report_.Print();
        // The report outlives this window in the test, so it must not keep a pointer to the
        // window's progress object.
        report_.setProgress(nullptr);
    }
    forms::ProgressWindow* progressWindow() { return findChild<forms::ProgressWindow*>(); }
    bool countingShown = false;

private:
    report::Report& report_;
};

} // namespace

TEST_F(PreviewTest, NoCountingWindowStandsUnderThePrintDialog)
{
    CountingPrintWindow window(lots.report);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    qint64 now = 0;
    window.requestProgress.setClock([&] { return now += 600; });
    // Empty until the dialog is asked for, which keeps a dialog that never came apart from one
    // that came with the progress hidden.
    std::optional<bool> progressUnderDialog;
    lots.report.setPrintDialogRunner([&](QPrinter&, int) {
        progressUnderDialog = window.progressWindow()->isVisible();
        return false; // cancelled
    });
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    // The runner refers to local variables of this test, while the report belongs to the fixture
    // and lives longer, so it is taken out here.
    lots.report.setPrintDialogRunner({});
    EXPECT_TRUE(window.countingShown) << "the counting showed no progress";
    ASSERT_TRUE(progressUnderDialog.has_value()) << "no print dialog";
    EXPECT_FALSE(*progressUnderDialog);
    EXPECT_FALSE(window.BotaoClicado);
}
