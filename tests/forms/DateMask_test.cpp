/*
 * Checks the dd/MM/yyyy text mask behind the date edit without any widget. One table replays key
 * sequences and another pastes texts; both compare the visible text first and then call commit(),
 * because editing changes only the text while commit() decides on the date. A commit either
 * accepts the text as the new last valid date or restores the previous one. The tests at the end
 * cover month lengths and refused dates.
 */
#include "forms/DateMask.h"

#include <gtest/gtest.h>
#include <stdexcept>

using forms::DateMask;

namespace {

// Keys: a digit or letter is typed, 'B' Backspace, 'D' Delete, '+' / '-' the arrows.
struct MaskCase {
    // Becomes part of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    // Position in the ten-character text, 0 to 10. The separators sit at 2 and 5, so the day
    // starts at 0, the month at 3 and the year at 6.
    int caret;
    int selectionLength; // from the caret; 0: none
    const char* keys;
    // The text before commit(), with an underscore for each blank. It may be incomplete or name an
    // impossible date.
    const char* text;
    int caretAfter;
    DateMask::Outcome outcome;
    // Equals start whenever the outcome is not Accepted, since a refused text falls back to the
    // last valid date.
    QDate dateAfterLeaving;
};

const QDate start(2026, 12, 15);
using Outcome = DateMask::Outcome;

class DateMaskTyping : public ::testing::TestWithParam<MaskCase> {};

TEST_P(DateMaskTyping, TypesOverTheMaskAndLeavesWithARealDateOrTheLastValidOne)
{
    const MaskCase c = GetParam();
    DateMask mask(start);
    if (c.selectionLength > 0)
        mask.select(c.caret, c.selectionLength);
    else
        mask.setCaret(c.caret);
    // The signs are arrow keys, not characters: in "a-" the letter is refused and the minus steps
    // the day from 15 to 14.
    for (const char* key = c.keys; *key; ++key) {
        switch (*key) {
        case 'B':
            mask.backspace();
            break;
        case 'D':
            mask.deleteForward();
            break;
        case '+':
        case '-':
            mask.step(*key == '+' ? 1 : -1);
            break;
        default:
            mask.typeDigit(QChar::fromLatin1(*key));
        }
    }
    EXPECT_EQ(mask.text(), QString::fromUtf8(c.text));
    EXPECT_EQ(mask.caret(), c.caretAfter);
    // Must be checked before commit(), the step that may replace the last valid date.
    EXPECT_EQ(mask.lastValid(), start) << "typing alone accepts nothing";

    EXPECT_EQ(mask.commit(), c.outcome);
    EXPECT_EQ(mask.lastValid(), c.dateAfterLeaving);
    EXPECT_EQ(mask.text(), DateMask::format(c.dateAfterLeaving)) << "leaving always shows a valid date";
}

// Digits overwrite in place and jump separators: "7" at caret 1 gives 17/12/2026 with the caret at
// 3. Eight digits in a row form a whole date wherever they began, so "14122026" typed from the
// year still gives 14/12/2026. Backspace moves the caret back, Delete leaves it. Arrows step the
// part under the caret; on an incomplete text they start from the last valid date, so "B+" at
// caret 3 blanks to 1_/12/2026 and then shows 16/12/2026. Year 0000 is Impossible because QDate
// has no year zero, while 1899 is merely OutOfRange.
INSTANTIATE_TEST_SUITE_P(
    Keys, DateMaskTyping,
    ::testing::Values(
        MaskCase{"whole_date_from_the_start", 0, 0, "12122026", "12/12/2026", 10, Outcome::Accepted, {2026, 12, 12}},
        MaskCase{"month_from_its_first_digit", 3, 0, "01", "15/01/2026", 6, Outcome::Accepted, {2026, 1, 15}},
        MaskCase{"second_day_digit_skips_the_separator", 1, 0, "7", "17/12/2026", 3, Outcome::Accepted, {2026, 12, 17}},
        MaskCase{
            "caret_before_a_separator_types_after_it", 2, 0, "0", "15/02/2026", 4, Outcome::Accepted, {2026, 2, 15}},
        MaskCase{"year_digits", 6, 0, "2027", "15/12/2027", 10, Outcome::Accepted, {2027, 12, 15}},
        MaskCase{"typing_after_the_end_starts_over", 10, 0, "1", "1_/__/____", 1, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"whole_date_after_the_end", 10, 0, "13122026", "13/12/2026", 10, Outcome::Accepted, {2026, 12, 13}},
        MaskCase{"whole_date_from_the_year", 6, 0, "14122026", "14/12/2026", 10, Outcome::Accepted, {2026, 12, 14}},
        MaskCase{"whole_date_from_the_month", 3, 0, "14122026", "14/12/2026", 10, Outcome::Accepted, {2026, 12, 14}},
        MaskCase{
            "ninth_digit_starts_a_new_date", 0, 0, "131220265", "5_/__/____", 1, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"letters_are_refused", 0, 0, "a-", "14/12/2026", 0, Outcome::Accepted, {2026, 12, 14}},
        MaskCase{"select_all_retypes_from_the_start",
                 0,
                 10,
                 "25122026",
                 "25/12/2026",
                 10,
                 Outcome::Accepted,
                 {2026, 12, 25}},
        MaskCase{
            "select_all_blanks_what_is_not_retyped", 0, 10, "1", "1_/__/____", 1, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"selected_month_retyped", 3, 2, "03", "15/03/2026", 6, Outcome::Accepted, {2026, 3, 15}},
        MaskCase{"backspace_blanks_backwards", 10, 0, "BBB", "15/12/2___", 7, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"backspace_skips_the_separator", 3, 0, "B", "1_/12/2026", 1, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"delete_blanks_forwards", 2, 0, "DD", "15/__/2026", 2, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{
            "delete_keeps_the_caret_for_retyping", 0, 0, "DD13", "13/12/2026", 3, Outcome::Accepted, {2026, 12, 13}},
        MaskCase{"delete_past_blanks", 0, 0, "DDD", "__/_2/2026", 0, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"backspace_on_a_selection", 0, 5, "B", "__/__/2026", 0, Outcome::Incomplete, {2026, 12, 15}},
        MaskCase{"retyped_after_backspace", 10, 0, "BB27", "15/12/2027", 10, Outcome::Accepted, {2027, 12, 15}},
        MaskCase{"impossible_day", 0, 0, "31022026", "31/02/2026", 10, Outcome::Impossible, {2026, 12, 15}},
        MaskCase{"leap_day", 0, 0, "29022028", "29/02/2028", 10, Outcome::Accepted, {2028, 2, 29}},
        MaskCase{"no_leap_day", 0, 0, "29022027", "29/02/2027", 10, Outcome::Impossible, {2026, 12, 15}},
        MaskCase{"day_zero", 0, 0, "00", "00/12/2026", 3, Outcome::Impossible, {2026, 12, 15}},
        MaskCase{"month_thirteen", 3, 0, "13", "15/13/2026", 6, Outcome::Impossible, {2026, 12, 15}},
        MaskCase{"before_1900", 6, 0, "1899", "15/12/1899", 10, Outcome::OutOfRange, {2026, 12, 15}},
        MaskCase{"no_year_zero", 6, 0, "0000", "15/12/0000", 10, Outcome::Impossible, {2026, 12, 15}},
        MaskCase{"arrow_steps_the_day", 0, 0, "+", "16/12/2026", 0, Outcome::Accepted, {2026, 12, 16}},
        MaskCase{
            "arrow_steps_the_month_into_the_next_year", 4, 0, "+", "15/01/2027", 4, Outcome::Accepted, {2027, 1, 15}},
        MaskCase{"arrow_steps_the_year", 8, 0, "-", "15/12/2025", 8, Outcome::Accepted, {2025, 12, 15}},
        MaskCase{"arrow_on_an_incomplete_date_starts_from_the_last_valid",
                 3,
                 0,
                 "B+",
                 "16/12/2026",
                 1,
                 Outcome::Accepted,
                 {2026, 12, 16}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PasteCase {
    const char* name;
    int caret;
    const char* pasted;
    // What paste() reports: the text was taken as a whole date, typed as digits at the caret, or
    // ignored.
    DateMask::Pasted how;
    const char* text;
    DateMask::Outcome outcome;
};

class DateMaskPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(DateMaskPaste, AWholeDateGoesInWholeDigitsAreTypedAndAnythingElseChangesNothing)
{
    const PasteCase c = GetParam();
    DateMask mask(start);
    mask.setCaret(c.caret);
    EXPECT_EQ(mask.paste(QString::fromUtf8(c.pasted)), c.how);
    EXPECT_EQ(mask.text(), QString::fromUtf8(c.text));
    // Used only when the outcome is Accepted. For 31/02/2026 it is an invalid date, and the
    // expectation falls back to start.
    const QDate spelled = QDate::fromString(QString::fromUtf8(c.text), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(mask.commit(), c.outcome);
    EXPECT_EQ(mask.lastValid(), c.outcome == Outcome::Accepted ? spelled : start);
}

using Pasted = DateMask::Pasted;

// A whole date ignores the caret, as the cases at 4, 7 and 10 show, while "01" at caret 3 is typed
// into the month. An impossible date still goes in and is refused only by commit(). Year-first
// text is taken with dashes but not with slashes, and nine digits are neither a date nor typed.
// Ignored text leaves 15/12/2026, which commits as Accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateMaskPaste,
    ::testing::Values(
        PasteCase{"day_first", 4, "14/12/2026", Pasted::WholeDate, "14/12/2026", Outcome::Accepted},
        PasteCase{"year_first", 0, "2026-12-14", Pasted::WholeDate, "14/12/2026", Outcome::Accepted},
        PasteCase{"digits_only", 7, "14122026", Pasted::WholeDate, "14/12/2026", Outcome::Accepted},
        PasteCase{"dots", 10, "14.12.2026", Pasted::WholeDate, "14/12/2026", Outcome::Accepted},
        PasteCase{"dashes", 0, "14-12-2026", Pasted::WholeDate, "14/12/2026", Outcome::Accepted},
        PasteCase{"single_digits", 0, "5/3/2024", Pasted::WholeDate, "05/03/2024", Outcome::Accepted},
        PasteCase{"blanks_around", 3, " 14/12/2026\n", Pasted::WholeDate, "14/12/2026", Outcome::Accepted},
        PasteCase{"impossible_date", 0, "2026-02-31", Pasted::WholeDate, "31/02/2026", Outcome::Impossible},
        PasteCase{"too_early", 0, "1412-12-14", Pasted::WholeDate, "14/12/1412", Outcome::OutOfRange},
        PasteCase{"day_digits", 0, "13", Pasted::Digits, "13/12/2026", Outcome::Accepted},
        PasteCase{"month_digits", 3, "01", Pasted::Digits, "15/01/2026", Outcome::Accepted},
        PasteCase{"year_month_day_with_slashes", 0, "2026/12/14", Pasted::NotADate, "15/12/2026", Outcome::Accepted},
        PasteCase{"mixed_separators", 0, "14/12-2026", Pasted::NotADate, "15/12/2026", Outcome::Accepted},
        PasteCase{"nine_digits", 0, "141220261", Pasted::NotADate, "15/12/2026", Outcome::Accepted},
        PasteCase{"words", 0, "ontem", Pasted::NotADate, "15/12/2026", Outcome::Accepted},
        PasteCase{"empty", 0, "", Pasted::NotADate, "15/12/2026", Outcome::Accepted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateMask, StepKeepsTheDayWithinShorterMonths)
{
    DateMask mask(QDate(2026, 1, 31));
    mask.setCaret(3);
    // 31 January plus one month has no 31st to land on, so the day drops to 28, the last of
    // February 2026.
    mask.step(1);
    EXPECT_EQ(mask.text(), QStringLiteral("28/02/2026"));
}

TEST(DateMask, SetDateShowsAValidDateAndIgnoresOthers)
{
    DateMask mask(start);
    mask.setDate(QDate(2024, 3, 5));
    EXPECT_EQ(mask.text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(mask.lastValid(), QDate(2024, 3, 5));
    // An invalid date and the last day before 1900 are both ignored without an error, leaving text
    // and last valid date as they were.
    for (const QDate& refused : {QDate(), QDate(1899, 12, 31)}) {
        mask.setDate(refused);
        EXPECT_EQ(mask.lastValid(), QDate(2024, 3, 5));
        EXPECT_EQ(mask.text(), QStringLiteral("05/03/2024"));
    }
    // A new mask has no earlier date to fall back on, so here an invalid date throws instead of
    // being ignored.
    EXPECT_THROW(DateMask{QDate()}, std::invalid_argument);
}

} // namespace
