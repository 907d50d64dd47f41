/*
 * Drives a masked date field with simulated clicks, keys and pastes, leaves it with Tab, and
 * compares the text, the date and the message with a table of expected results. A table row holds
 * a list of steps, which the fixture replays in a real, active window because clicks and focus
 * changes depend on one. The date set before the steps is the one a rejected entry falls back to.
 * A separate test opens the calendar popup with the translations installed for the C locale.
 */
#include "forms/DialogTranslations.h"
#include "forms/MaskedDateEdit.h"
#include "support/AnsweredBoxes.h"
#include "support/Artifacts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Rows that expect a rejected entry give this date as their result.
const QDate start(2026, 12, 15);

// One thing a person does to the field.
struct Step {
    // Paste goes through the clipboard and Ctrl+V, while MiddlePaste calls the field's insert()
    // directly, so the two reach the field by different routes.
    enum Kind { Click, Key, Type, Paste, MiddlePaste } kind;
    int value = 0;         // Click: the caret position; Key: the key
    const char* text = ""; // Type, Paste, MiddlePaste
};

Step click(int position)
{
    return {Step::Click, position};
}
Step key(Qt::Key k)
{
    return {Step::Key, k};
}
Step type(const char* digits)
{
    return {Step::Type, 0, digits};
}
Step paste(const char* text)
{
    return {Step::Paste, 0, text};
}
Step middlePaste(const char* text)
{
    return {Step::MiddlePaste, 0, text};
}

struct FieldCase {
    const char* name;
    std::vector<Step> steps;
    const char* shown;   // after the steps
    const char* message; // the box at any step or on leaving; "" for none
    QDate used;          // the date after leaving, which a report takes
};

// The field in a window with a second field to Tab to.
class MaskedDateEditWindow : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(field_);
        layout->addWidget(next_);
        window_.resize(220, 80);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        // The date goes in before the focus and the steps, so an entry that is rejected later has
        // a valid date to return to.
        field_->setDate(start);
        field_->setFocus();
    }

    // Finds the pixel of a caret position by placing the caret there and reading its rectangle,
    // then clicks that pixel.
    void clickAt(int position)
    {
        field_->setCursorPosition(position);
        const QPoint point = field_->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        // Moves the caret off the target before the click, or the check below would pass on the
        // caret left by the measurement. Position 0 moves it to 10, the end of dd/mm/aaaa; other
        // positions move it to 0.
        field_->setCursorPosition(position == 0 ? 10 : 0);
        QTest::mouseClick(field_, Qt::LeftButton, {}, point);
        ASSERT_EQ(field_->cursorPosition(), position);
    }

    void run(const Step& step)
    {
        switch (step.kind) {
        case Step::Click:
            clickAt(step.value);
            break;
        case Step::Key:
            QTest::keyClick(field_, Qt::Key(step.value));
            break;
        case Step::Type:
            QTest::keyClicks(field_, step.text);
            break;
        case Step::Paste:
            QApplication::clipboard()->setText(QString::fromUtf8(step.text));
            QTest::keyClick(field_, Qt::Key_V, Qt::ControlModifier);
            break;
        case Step::MiddlePaste:
            // What the line edit itself does when the middle button releases
            // over it with a selection on the screen.
            field_->insert(QString::fromUtf8(step.text));
            break;
        }
    }

    QWidget window_;
    forms::MaskedDateEdit* field_ = new forms::MaskedDateEdit;
    QLineEdit* next_ = new QLineEdit;
};

TEST_P(MaskedDateEditWindow, ShowsWhatItWillUse)
{
    const FieldCase c = GetParam();
    // Created before the steps, since a paste of words opens its box in the middle of them and not
    // on leaving.
    test::AnsweredBoxes boxes;
    for (const Step& step : c.steps)
        run(step);
    // Checked before Tab, while a rejected entry is still on view: "31/02/2026" stands here, and
    // after Tab the field must be back at 15/12/2026.
    EXPECT_EQ(field_->text(), QString::fromUtf8(c.shown));
    test::saveScreenshot(window_.grab().toImage(), window_.size(), QStringLiteral("forms"),
                         QStringLiteral("date-field-%1.png").arg(QString::fromUtf8(c.name)));

    QTest::keyClick(field_, Qt::Key_Tab);
    EXPECT_EQ(field_->date(), c.used);
    EXPECT_EQ(field_->text(), forms::DateMask::format(c.used)) << "the field shows the date it gives";
    EXPECT_EQ(boxes.text, QString::fromUtf8(c.message));
    // Waits for the focus because a message box may have taken the activation from the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return next_->hasFocus(); }));
}

// Expected for "ontem" by either paste route; the field then keeps 15/12/2026 at once, without
// waiting for Tab.
const char* notADate = "O texto colado \"ontem\" não é uma data.\nCole a data como dd/mm/aaaa, aaaa-mm-dd ou ddmmaaaa.";

// Digits overwrite from the caret and pass over the slashes: a click at 1 and "8" turn 15/12/2026
// into 18/12/2026. From position 6, "1412" fills the year and gives 15/12/1412, but going on to
// "14122026" is taken as a whole date, 14/12/2026.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MaskedDateEditWindow,
    ::testing::Values(
        FieldCase{"typed_after_a_click", {click(1), type("8")}, "18/12/2026", "", {2026, 12, 18}},
        FieldCase{
            "middle_button_paste_at_the_end", {click(10), middlePaste("13/12/2026")}, "13/12/2026", "", {2026, 12, 13}},
        FieldCase{"middle_button_paste_into_a_blanked_field",
                  {click(0), key(Qt::Key_Delete), key(Qt::Key_Delete), middlePaste("13/12/2026")},
                  "13/12/2026",
                  "",
                  {2026, 12, 13}},
        FieldCase{"middle_button_paste_of_words", {click(3), middlePaste("ontem")}, "15/12/2026", notADate, start},
        FieldCase{"home_delete_delete_then_the_day",
                  {click(4), key(Qt::Key_Home), key(Qt::Key_Delete), key(Qt::Key_Delete), type("13")},
                  "13/12/2026",
                  "",
                  {2026, 12, 13}},
        FieldCase{"paste_year_first", {click(6), paste("2026-12-14")}, "14/12/2026", "", {2026, 12, 14}},
        FieldCase{"paste_digits_only", {click(0), paste("14122026")}, "14/12/2026", "", {2026, 12, 14}},
        FieldCase{"paste_words", {click(0), paste("ontem")}, "15/12/2026", notADate, start},
        FieldCase{
            "end_then_a_whole_date", {click(4), key(Qt::Key_End), type("13122026")}, "13/12/2026", "", {2026, 12, 13}},
        FieldCase{"whole_date_typed_from_the_year", {click(6), type("14122026")}, "14/12/2026", "", {2026, 12, 14}},
        FieldCase{"year_before_the_first_accepted",
                  {click(6), type("1412")},
                  "15/12/1412",
                  "A data \"15/12/1412\" está fora do intervalo aceito (01/01/1900 a 31/12/9999).\n"
                  "Foi mantida a data anterior, 15/12/2026.",
                  start},
        FieldCase{"impossible_day",
                  {click(0), type("3102")},
                  "31/02/2026",
                  "A data \"31/02/2026\" não existe.\nFoi mantida a data anterior, 15/12/2026.",
                  start}),
    [](const auto& info) { return std::string(info.param.name); });

class MaskedDateEditLocale : public ::testing::Test {
protected:
    // Done in TearDown so that the translations also go when an ASSERT ends the test body early.
    void TearDown() override { forms::DialogTranslations::remove(); }
};

TEST_F(MaskedDateEditLocale, CalendarSpeaksTheModulesLanguageUnderTheCLocale)
{
    forms::DialogTranslations::install(QLocale::c()); // as the module loads on a system that names no locale
    QWidget window;
    auto* field = new forms::MaskedDateEdit(&window);
    window.resize(220, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setDate(start);
    field->showCalendar();
    auto* calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    ASSERT_TRUE(calendar);
    // Looks the button up by the object name Qt gives it inside QCalendarWidget; the month
    // expected below follows from the December date set above.
    const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(), QStringLiteral("dezembro"));
    EXPECT_EQ(calendar->locale(), QLocale(QLocale::Portuguese, QLocale::Brazil)) << "its day names too";
    test::saveScreenshot(calendar->grab().toImage(), calendar->size(), QStringLiteral("forms"),
                         QStringLiteral("date-field-calendar-c-locale.png"));
    // Closes the popup before the window that owns the field goes out of scope.
    calendar->hide();
}

} // namespace
