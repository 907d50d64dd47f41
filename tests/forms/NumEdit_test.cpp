/*
 * Checks numeric entry at three levels: the key filter working on a plain text and selection, the
 * functions that read and format numbers, and the TNumEdit widget in a real window. One key table
 * serves both the filter test and the widget test, so the two must agree on the text and caret a
 * key leaves. The widget tests move the focus between the edit and a second field, because
 * selecting on entry, range checking and the grouped display hang on it. Expected texts use a
 * decimal comma, so the filter and widget fixtures swap the default locale and restore it
 * afterwards.
 */
#include "forms/NumEdit.h"
#include "forms/NumEditKeyFilter.h"
#include "forms/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <ostream>

using forms::EditState;
using forms::NumberText;
using forms::NumEditKeyFilter;
using forms::TNumEdit;

namespace {

// Comma as decimal separator, full stop as thousands separator.
class BrazilianLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is the current default, so this must run before the swap.
        // The default is process-wide, and without restoring it later tests would format with a
        // comma.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

// One key press with nothing selected, as text and caret before and after. The filter test also
// checks `beep`; the widget test compares text and caret alone.
struct KeyCase {
    const char* before;
    int caret;
    QChar key;
    const char* after;
    int caretAfter;
    bool beep;
    int decimals;
};

const QChar kBackspace = NumEditKeyFilter::kBackspace;

// A full stop enters as the decimal comma. A comma typed into "12345" at 2 drops the 5 to keep two
// decimals, giving "12,34", while in "12,34" at 1 it just moves the caret past the existing comma
// to 3. A digit inside a full decimal part overwrites the next one, so '5' at 4 gives "12,35", but
// at the end it is refused. A minus toggles the sign from the middle of the number and the caret
// shifts with the digits.
const KeyCase kKeyCases[] = {
    {"12", 2, '.', "12,", 3, false, 2},      {"12,34", 5, '7', "12,34", 5, true, 2},
    {"12,34", 4, '5', "12,35", 5, false, 2}, {"12,34", 4, kBackspace, "12,4", 3, false, 2},
    {"12345", 2, ',', "12,34", 3, false, 2}, {"12,34", 1, ',', "12,34", 3, false, 2},
    {"15", 1, '-', "-15", 2, false, 2},      {"-15", 2, '-', "15", 1, false, 2},
    {"", 0, '-', "-", 1, false, 2},          {"-5", 0, '3', "-5", 0, true, 2},
    {"12", 2, ',', "12", 2, true, 0},        {"12", 2, 'a', "12", 2, true, 2},
};

// What the native edit does with the key the filter lets through.
void type(EditState& state, QChar key)
{
    // A null key leaves nothing to insert: the filter has refused the key or has already changed
    // the state itself, as it must for a minus typed in the middle of "15".
    if (key.isNull())
        return;
    if (key == kBackspace) {
        if (state.selLength > 0) {
            state.text.remove(state.selStart, state.selLength);
        } else if (state.selStart > 0) {
            // Steps the caret back first, so that the character before it is the one removed; at
            // position 0 Backspace does nothing.
            state.text.remove(--state.selStart, 1);
        }
        state.selLength = 0;
        return;
    }
    // With selLength 0 this is a plain insertion, otherwise the key takes the place of the
    // selection.
    state.text.replace(state.selStart, state.selLength, key);
    state.selStart += 1;
    state.selLength = 0;
}

// Names a table row in a failure message. The key is written as its character code because
// Backspace has no printable form.
std::string describe(const KeyCase& c)
{
    return QStringLiteral("'%1' caret %2 key %3 decimals %4")
        .arg(QLatin1String(c.before))
        .arg(c.caret)
        .arg(c.key.unicode())
        .arg(c.decimals)
        .toStdString();
}

// A shown, focused edit in its own window.
class FocusedEdit {
public:
    FocusedEdit()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Leaves the edit without focus, so a test decides itself when the user enters it.
        focusOther();
    }
    void focusEdit()
    {
        edit->setFocus(Qt::TabFocusReason);
        // Lets the work queued by the focus change finish, so that the caller sees its result on
        // return.
        QApplication::processEvents();
    }
    void focusOther()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    QWidget window;
    // Both fields are children of `window`, which deletes them, so these pointers hold as long as
    // this object lives.
    TNumEdit* edit;
    QLineEdit* other;
};

} // namespace

using NumEditKeyFilterTest = BrazilianLocale;

// Checks the sum of two steps, what apply() does to the state and what type() does with the key it
// returns. A row therefore does not fix which of the two made the change.
TEST_F(NumEditKeyFilterTest, ExamplesTable)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(describe(c));
        EditState state{QString::fromUtf8(c.before), c.caret, 0};
        bool beep = false;
        const QChar passed = NumEditKeyFilter(c.decimals, QLatin1Char(',')).apply(state, c.key, beep);
        type(state, passed);
        EXPECT_EQ(state.text, QString::fromUtf8(c.after));
        EXPECT_EQ(state.selStart, c.caretAfter);
        EXPECT_EQ(beep, c.beep);
    }
}

// The selection from 0 to 6 covers the whole text. `beep` starts as true, so the test passes only
// if apply() clears it for a key it accepts.
TEST_F(NumEditKeyFilterTest, WholeSelectionIsReplacedByMinusOrDigit)
{
    const NumEditKeyFilter filter(2, QLatin1Char(','));
    for (QChar key : {QChar('-'), QChar('7'), QChar(',')}) {
        EditState state{QStringLiteral("-12,50"), 0, 6};
        bool beep = true;
        EXPECT_EQ(filter.apply(state, key, beep), key);
        EXPECT_FALSE(beep);
        EXPECT_EQ(state.text, QStringLiteral("-12,50")); // the edit replaces the selection
    }
}

// Here `beep` starts as false, the reverse of the accepted keys, so that the filter has to raise
// it.
TEST_F(NumEditKeyFilterTest, EnterTabAndEscapeAreRefused)
{
    const NumEditKeyFilter filter(2, QLatin1Char(','));
    for (QChar key : {QChar(13), QChar(9), QChar(27)}) {
        EditState state{QStringLiteral("12"), 2, 0};
        bool beep = false;
        EXPECT_TRUE(filter.apply(state, key, beep).isNull());
        EXPECT_TRUE(beep);
    }
}

// Position 4 of "12,34" is where a typed digit would overwrite the 4, so a clipboard key treated
// as a character would show up here as a changed text.
TEST_F(NumEditKeyFilterTest, ClipboardKeysNeverTrimAFullDecimalPart)
{
    const NumEditKeyFilter filter(2, QLatin1Char(','));
    for (QChar key : {NumEditKeyFilter::kCopy, NumEditKeyFilter::kCut, NumEditKeyFilter::kPaste}) {
        EditState state{QStringLiteral("12,34"), 4, 0};
        bool beep = true;
        EXPECT_EQ(filter.apply(state, key, beep), key);
        EXPECT_FALSE(beep);
        EXPECT_EQ(state.text, QStringLiteral("12,34"));
    }
}

// The table fixes the reading rules. A minus counts only as the very first character, so "12-3" is
// 123 and " -5" is 5. Only the first comma is decimal, so "1,2,3" is 1.23. Other characters,
// thousands dots included, are skipped, and a text without digits reads as 0.
TEST(NumberTextTest, ExtractValueReadsAnyText)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"R$ 1.234,50", 1234.5}, {"12-3", 123}, {"abc", 0},      {"", 0},    {"-", 0},
        {"-12,5", -12.5},        {"12,", 12},   {"1,2,3", 1.23}, {" -5", 5}, {"-0,25", -0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(NumberText::extractValue(QString::fromUtf8(c.text), QLatin1Char(',')), c.value);
    }
}

// Edge cases of rounding and grouping: 2.5 without decimals gives 3, where rounding to even would
// give 2; -0.001 rounds to zero and loses its sign; and -123456 gets its dot between digits, not
// after the minus.
TEST(NumberTextTest, FixedAndNumberFormats)
{
    const QChar comma(','), dot('.');
    EXPECT_EQ(NumberText::fixed(1234567.891, 2, comma), QStringLiteral("1234567,89"));
    EXPECT_EQ(NumberText::number(1234567.891, 2, comma, dot), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(NumberText::number(-123456, 0, comma, dot), QStringLiteral("-123.456"));
    EXPECT_EQ(NumberText::number(999, 0, comma, dot), QStringLiteral("999"));
    EXPECT_EQ(NumberText::number(-100.5, 1, comma, dot), QStringLiteral("-100,5"));
    EXPECT_EQ(NumberText::fixed(-0.001, 2, comma), QStringLiteral("0,00"));
    EXPECT_EQ(NumberText::fixed(2.4, 0, comma), QStringLiteral("2"));
    EXPECT_EQ(NumberText::fixed(2.5, 0, comma), QStringLiteral("3"));
    EXPECT_EQ(NumberText::fixed(12.5, 3, comma), QStringLiteral("12,500"));
}

using NumEditWidgetTest = BrazilianLocale;

TEST_F(NumEditWidgetTest, KeyTableTypedIntoTheControl)
{
    FocusedEdit f;
    f.focusEdit();
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(describe(c));
        // One control serves the whole table, so the order matters: SetDecimals rewrites the text,
        // setText then puts in the row's own, and the caret goes last because setText moves it to
        // the end.
        f.edit->SetDecimals(c.decimals);
        f.edit->setText(QString::fromUtf8(c.before));
        f.edit->setCursorPosition(c.caret);
        if (c.key == kBackspace)
            QTest::keyClick(f.edit, Qt::Key_Backspace);
        else
            QTest::keyClick(f.edit, char(c.key.unicode()));
        EXPECT_EQ(f.edit->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(f.edit->cursorPosition(), c.caretAfter);
    }
}

// The control has two texts: text() is the one being edited, DisplayText() the grouped one painted
// without focus. Entering rewrites "12,5" to the full "12,50" and selects it, so that the next key
// replaces it.
TEST_F(NumEditWidgetTest, EnteringSelectsTheFixedTextAndLeavingPaintsGrouped)
{
    FocusedEdit f;
    f.edit->SetValue(1234567.891);
    EXPECT_EQ(f.edit->DisplayText(), QStringLiteral("1.234.567,89"));
    f.edit->SetShowSeparator(false);
    EXPECT_EQ(f.edit->DisplayText(), QStringLiteral("1234567,89"));
    f.edit->SetShowSeparator(true);

    f.edit->setText(QStringLiteral("12,5"));
    f.focusEdit();
    EXPECT_EQ(f.edit->text(), QStringLiteral("12,50"));
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("12,50"));

    QTest::keyClick(f.edit, '-');
    EXPECT_EQ(f.edit->text(), QStringLiteral("-"));
    // A lone minus is a legal half-typed state and reads as 0.
    EXPECT_DOUBLE_EQ(f.edit->Value(), 0);
    f.edit->selectAll();
    QTest::keyClick(f.edit, '8');
    EXPECT_EQ(f.edit->text(), QStringLiteral("8"));

    f.focusOther();
    EXPECT_EQ(f.edit->text(), QStringLiteral("8")); // the text stays as typed
    EXPECT_EQ(f.edit->DisplayText(), QStringLiteral("8,00"));
}

TEST_F(NumEditWidgetTest, EnterAndExitEventsFollowTheUser)
{
    // The constructor moves the focus before the handlers are attached, so the counters see just
    // the one entry and exit made below.
    FocusedEdit f;
    int entered = 0, exited = 0;
    f.edit->OnEnter = [&](QObject* sender) {
        EXPECT_EQ(sender, f.edit);
        ++entered;
    };
    f.edit->OnExit = [&](QObject* sender) {
        EXPECT_EQ(sender, f.edit);
        ++exited;
    };
    f.focusEdit();
    f.focusOther();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

// Both ends of the range are accepted. Minimum and maximum both 0 mean no range, so -1e9 passes;
// with 0 to 10 the zero is a real bound and -1 is refused.
TEST_F(NumEditWidgetTest, OutOfRangeKeepsTheFocus)
{
    const struct {
        double min, max, value;
        bool passes;
    } cases[] = {
        {1, 10, 11, false}, {1, 10, 10, true},  {1, 10, 1, true}, {1, 10, 0.5, false},
        {0, 0, -1e9, true}, {0, 10, -1, false}, {0, 10, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        FocusedEdit f;
        int outOfRange = 0, exited = 0;
        f.edit->OnOutOfRange = [&](QObject* sender) {
            EXPECT_EQ(sender, f.edit);
            ++outOfRange;
        };
        f.edit->OnExit = [&](QObject*) { ++exited; };
        f.edit->SetMinValue(c.min);
        f.edit->SetMaxValue(c.max);
        f.focusEdit();
        f.edit->SetValue(c.value);
        f.focusOther();
        // A refused exit shows as the focus being back on the edit once focusOther() has let the
        // events run; OnExit must not have been reported in that case.
        EXPECT_EQ(f.edit->hasFocus(), !c.passes);
        EXPECT_EQ(outOfRange, c.passes ? 0 : 1);
        EXPECT_EQ(exited, c.passes ? 1 : 0);
        if (!c.passes) {
            // The refused text is left selected, so the next key starts a new value.
            EXPECT_EQ(f.edit->selectedText(), f.edit->text());
        }
    }
}

// The refusal does not depend on a handler being set. Changing 11 to 10 then lets the focus go, so
// an earlier refusal leaves nothing behind.
TEST_F(NumEditWidgetTest, OutOfRangeWithoutHandlerStillRefusesTheExit)
{
    FocusedEdit f;
    f.edit->SetMinValue(1);
    f.edit->SetMaxValue(10);
    f.focusEdit();
    f.edit->SetValue(11);
    f.focusOther();
    EXPECT_TRUE(f.edit->hasFocus());
    f.edit->SetValue(10);
    f.focusOther();
    EXPECT_TRUE(f.other->hasFocus());
}

// A change of decimals works from the text and not from the value once set: 3.14159 is already cut
// to "3,14", so four decimals give "3,1400" and not "3,1416".
TEST_F(NumEditWidgetTest, DecimalsRewriteTheText)
{
    FocusedEdit f;
    f.edit->SetValue(3.14159);
    EXPECT_EQ(f.edit->text(), QStringLiteral("3,14"));
    f.edit->SetDecimals(4);
    EXPECT_EQ(f.edit->text(), QStringLiteral("3,1400"));
    f.edit->SetDecimals(0);
    EXPECT_EQ(f.edit->text(), QStringLiteral("3"));
}

TEST_F(NumEditWidgetTest, KeyDownSeesTheKeyBeforeTheFilter)
{
    FocusedEdit f;
    f.focusEdit();
    f.edit->setText(QStringLiteral("5"));
    std::vector<std::pair<int, Qt::KeyboardModifiers>> seen;
    // The handler sees Return although the filter then refuses it, which the unchanged "5" at the
    // end confirms.
    f.edit->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers shift) { seen.emplace_back(key, shift); };
    QTest::keyClick(f.edit, Qt::Key_Return);
    QTest::keyClick(f.edit, Qt::Key_End, Qt::ControlModifier);
    ASSERT_GE(seen.size(), 2u); // the Ctrl key itself comes down too
    // The checks read the first and last entries because the Ctrl press lies between Return and
    // End.
    EXPECT_EQ(seen.front().first, Qt::Key_Return);
    EXPECT_EQ(seen.back().first, Qt::Key_End);
    EXPECT_EQ(seen.back().second, Qt::ControlModifier);
    EXPECT_EQ(f.edit->text(), QStringLiteral("5")); // Enter types nothing
}

namespace {

// Left and right ends of the text painted in the middle band of the control.
std::pair<int, int> paintedTextSpan(TNumEdit& edit)
{
    // Works on a picture of the control, so it measures what is really painted.
    const QImage image = edit.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // Start values that any dark pixel replaces; if none is found, the left end stays at the image
    // width and the right end at -1.
    int left = image.width(), right = -1;
    // Takes the middle half of the height and leaves out 3 pixels at each side, so that the frame
    // is not counted as text.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The scan runs in device pixels, while the callers compare with widget sizes, so the ends are
    // scaled back.
    return {int(left / ratio), int(right / ratio)};
}

} // namespace

TEST_F(NumEditWidgetTest, UnfocusedPaintingFollowsTheAlignment)
{
    FocusedEdit f;
    f.edit->setFixedWidth(160);
    f.edit->SetValue(1234.5);
    QApplication::processEvents();
    // The edit must be out of focus, because the painting under test is the one used without it.
    ASSERT_FALSE(f.edit->hasFocus());
    const int width = f.edit->width();
    const int margin = f.edit->GetTextMargins().x();

    f.edit->SetAlignment(Qt::AlignLeft);
    const auto [leftStart, leftEnd] = paintedTextSpan(*f.edit);
    EXPECT_NEAR(leftStart, margin, 2);

    f.edit->SetAlignment(Qt::AlignRight);
    const auto [rightStart, rightEnd] = paintedTextSpan(*f.edit);
    EXPECT_NEAR(rightEnd, width - margin - 2, 2);
    // The same text is painted each time, so the alignment may move it but not change its width.
    EXPECT_EQ(rightEnd - rightStart, leftEnd - leftStart);

    f.edit->SetAlignment(Qt::AlignHCenter);
    const auto [centreStart, centreEnd] = paintedTextSpan(*f.edit);
    EXPECT_NEAR((centreStart + centreEnd) / 2.0, width / 2.0, 2);

    // The painted text is the grouped value, wider than the plain text "1234,50".
    const QFontMetrics metrics(f.edit->font());
    // The 1 is added because both ends are painted pixels: a span from 5 to 7 is 3 wide.
    EXPECT_NEAR(leftEnd - leftStart + 1, metrics.horizontalAdvance(QStringLiteral("1.234,50")), 3);
}

// The first click brings the focus and must keep the selection made on entry, through the release
// of the button too. The second, at the same point, acts as an ordinary click and clears it.
TEST_F(NumEditWidgetTest, ClickThatBringsTheFocusSelectsAllAndALaterClickPlacesTheCaret)
{
    FocusedEdit f;
    f.edit->SetValue(987.25);
    const QPoint inside(f.edit->width() / 2, f.edit->height() / 2);
    QTest::mouseClick(f.edit, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(f.edit->hasFocus());
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("987,25"));
    QTest::mouseClick(f.edit, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(f.edit->hasSelectedText());
}

TEST_F(NumEditWidgetTest, TypingStopsWhenTheTextFillsTheVisibleWidth)
{
    FocusedEdit f;
    f.edit->setFixedWidth(50);
    f.edit->SetDecimals(0);
    QApplication::processEvents();
    f.focusEdit();
    f.edit->selectAll();
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(f.edit, '7');
    const int typed = int(f.edit->text().size());
    // The bounds are wide because the font decides how many digits fit: some must get in, and
    // fewer than the 30 typed.
    EXPECT_GT(typed, 2);
    EXPECT_LT(typed, 30);
    EXPECT_EQ(f.edit->text(), QString(typed, QLatin1Char('7')));
    EXPECT_LT(QFontMetrics(f.edit->font()).horizontalAdvance(f.edit->text()), 50);

    f.edit->setText(QString(40, QLatin1Char('1'))); // pasted text is not held to the width
    EXPECT_EQ(f.edit->text().size(), 40);
}

namespace {

// Keys that type a character the filter never admits, Ctrl held: none of them
// may reach the edit's own undo, redo, select-all or line deletion.
struct RefusedControlKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const RefusedControlKey kRefusedControlKeys[] = {
    {"undo", Qt::Key_Z, Qt::ControlModifier},
    {"select_all", Qt::Key_A, Qt::ControlModifier},
    {"redo", Qt::Key_Y, Qt::ControlModifier},
    {"redo_with_shift", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {"delete_to_line_end", Qt::Key_K, Qt::ControlModifier},
    {"delete_line", Qt::Key_U, Qt::ControlModifier},
    {"delete_word_before", Qt::Key_Backspace, Qt::ControlModifier},
    {"digit_with_ctrl", Qt::Key_5, Qt::ControlModifier},
};

// GoogleTest finds this function by its name and uses it to print the parameter, instead of
// listing its bytes.
void PrintTo(const RefusedControlKey& c, std::ostream* out)
{
    *out << c.name;
}

// BrazilianLocale already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class NumEditControlKeyTest : public BrazilianLocale, public ::testing::WithParamInterface<RefusedControlKey> {};

} // namespace

TEST_P(NumEditControlKeyTest, ChangesNeitherTextNorSelection)
{
    const RefusedControlKey c = GetParam();
    FocusedEdit f;
    f.edit->SetValue(4);
    f.focusEdit();
    // Typed text leaves an undo history behind.
    QTest::keyClicks(f.edit, "73");
    // Puts the caret between 7 and 3, where both a moved caret and a new selection would change
    // what the final '9' produces. The expected "793" needs both untouched.
    QTest::keyClick(f.edit, Qt::Key_Left);
    ASSERT_EQ(f.edit->text(), QStringLiteral("73"));

    QTest::keyClick(f.edit, c.key, c.modifiers);
    EXPECT_EQ(f.edit->text(), QStringLiteral("73"));
    EXPECT_FALSE(f.edit->hasSelectedText());
    EXPECT_EQ(f.edit->cursorPosition(), 1);
    QTest::keyClick(f.edit, '9');
    EXPECT_EQ(f.edit->text(), QStringLiteral("793")) << "typing goes on at the caret";
}

INSTANTIATE_TEST_SUITE_P(Keys, NumEditControlKeyTest, ::testing::ValuesIn(kRefusedControlKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one value through the clipboard: entry selects "12,00", Ctrl+C copies it, Ctrl+X empties
// the field and Ctrl+V brings it back. Ctrl+H at 2 then removes the 2, leaving "1,00".
TEST_F(NumEditWidgetTest, ClipboardKeysStillWorkWithCtrl)
{
    FocusedEdit f;
    f.edit->SetValue(12);
    f.focusEdit();
    QTest::keyClick(f.edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12,00"));
    QTest::keyClick(f.edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.edit->text(), QString());
    QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->text(), QStringLiteral("12,00"));
    f.edit->setCursorPosition(2);
    QTest::keyClick(f.edit, Qt::Key_H, Qt::ControlModifier); // the character Backspace types
    EXPECT_EQ(f.edit->text(), QStringLiteral("1,00"));
}

// A Ctrl key the edit refuses must still reach the window, so its shortcut fires exactly once
// while the edit has the focus and its text stays.
TEST_F(NumEditWidgetTest, WindowShortcutOnARefusedKeyActsAndTheTextStays)
{
    FocusedEdit f;
    QAction zoom(&f.window);
    zoom.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    f.window.addAction(&zoom);
    int zooms = 0;
    QObject::connect(&zoom, &QAction::triggered, [&] { ++zooms; });
    f.focusEdit();
    QTest::keyClicks(f.edit, "58");
    QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(f.edit->text(), QStringLiteral("58"));
}

TEST_F(NumEditWidgetTest, ContextMenuOffersWhatTheKeysOffer)
{
    FocusedEdit f;
    f.focusEdit();
    QTest::keyClicks(f.edit, "58");
    f.edit->setSelection(1, 1);
    QApplication::clipboard()->setText(QStringLiteral("3"));
    QStringList offered;
    // The checks right after sendEvent() need the menu to run its own event loop inside that call;
    // this zero timer fires there, reads the menu and closes it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (const QAction* action : menu->actions())
            if (action->isEnabled())
                offered.append(action->objectName());
        menu->actions().at(2)->trigger(); // paste over the selected 8
        menu->close();
    });
    const QPoint at = f.edit->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.edit->mapToGlobal(at));
    QApplication::sendEvent(f.edit, &event);
    EXPECT_EQ(offered, (QStringList{"cut", "copy", "paste", "delete"})) << "no undo, redo nor select-all";
    EXPECT_EQ(f.edit->text(), QStringLiteral("53"));
}

TEST_F(NumEditWidgetTest, InputMethodTextGoesThroughTheKeyFilter)
{
    FocusedEdit f;
    f.edit->SetValue(4);
    f.focusEdit();
    QInputMethodEvent committed;
    // Committed text is filtered one character at a time: the letters drop out, 7 replaces the
    // selected "4,00", the full stop becomes a comma, and 5 and 9 follow, giving "7,59".
    committed.setCommitString(QStringLiteral("a7.5x9"));
    QApplication::sendEvent(f.edit, &committed);
    EXPECT_EQ(f.edit->text(), QStringLiteral("7,59"));

    QInputMethodEvent replacing; // an input method may ask to replace the text around the caret
    // The range covers the four characters before the caret, the whole of "7,59". The letter is
    // refused, so the text it would have replaced must stay as well.
    replacing.setCommitString(QStringLiteral("b"), -4, 4);
    QApplication::sendEvent(f.edit, &replacing);
    EXPECT_EQ(f.edit->text(), QStringLiteral("7,59"));
}
