/*
 * Edits a date held as ten characters, digits or blanks around two fixed separators. Typing,
 * deleting and pasting change only the text, the caret, the selection and the run of digits typed
 * in a row; whether the text is a real date is asked when typedDate(), step() or commit() reads
 * it. The last valid date is kept apart, for commit() to fall back on. placeCaret() ends the
 * selection and the run, while typeDigit() advances the caret itself so that the run can grow.
 */
#include "forms/DateMask.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace forms {

namespace {

constexpr int digitCount = 8; // ddmmyyyy
// Longer than any way of writing a date with blanks around it.
constexpr int longestPaste = 64;

// The upper bound matters to setDate() and step(): a year past 9999 would not fit the mask's four
// year positions, while typed text cannot spell one.
bool acceptable(const QDate& date)
{
    return date.isValid() && date.year() >= DateMask::firstYear && date.year() <= DateMask::lastYear;
}

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "dd/mm/yyyy" from day, month and year texts of any digits, zero-padded.
QString maskText(const QString& day, const QString& month, const QString& year)
{
    return QStringLiteral("%1/%2/%3").arg(day, 2, u'0').arg(month, 2, u'0').arg(year, 4, u'0');
}

// The mask text of a whole date in one of the usual ways of writing it; empty otherwise.
QString wholeDate(const QString& text)
{
    // The back-reference demands the same separator twice: 5.3.2024 becomes 05/03/2024, 5.3/2024
    // does not match. Only the shape is checked, so 31/02/2024 passes here and is left to
    // commit().
    static const QRegularExpression dayFirst(QStringLiteral(R"(^(\d{1,2})([/.-])(\d{1,2})\2(\d{4})$)"));
    static const QRegularExpression yearFirst(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    static const QRegularExpression digitsOnly(QStringLiteral(R"(^(\d{2})(\d{2})(\d{4})$)"));
    if (const auto m = dayFirst.match(text); m.hasMatch())
        return maskText(m.captured(1), m.captured(3), m.captured(4));
    if (const auto m = yearFirst.match(text); m.hasMatch())
        return maskText(m.captured(3), m.captured(2), m.captured(1));
    if (const auto m = digitsOnly.match(text); m.hasMatch())
        return maskText(m.captured(1), m.captured(2), m.captured(3));
    return {};
}

} // namespace

DateMask::DateMask(const QDate& date)
{
    // setDate() ignores such a date silently, which would leave text_ empty while the editing
    // methods index its ten positions.
    if (!acceptable(date))
        throw std::invalid_argument("DateMask needs a valid date");
    setDate(date);
}

QString DateMask::format(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

bool DateMask::editable(int position)
{
    return position >= 0 && position < length && position != 2 && position != 5;
}

int DateMask::nextEditable(int position)
{
    while (position < length && !editable(position))
        ++position;
    return std::min(position, int(length));
}

void DateMask::placeCaret(int position)
{
    caret_ = position;
    selectionLength_ = 0;
    run_.clear();
}

void DateMask::setDate(const QDate& date)
{
    if (!acceptable(date))
        return;
    lastValid_ = date;
    text_ = format(date);
    selectionLength_ = 0;
    run_.clear();
}

QDate DateMask::spelledDate() const
{
    if (text_.contains(blank))
        return QDate();
    return QDate(text_.mid(6, 4).toInt(), text_.mid(3, 2).toInt(), text_.mid(0, 2).toInt());
}

QDate DateMask::typedDate() const
{
    const QDate date = spelledDate();
    return acceptable(date) ? date : QDate();
}

void DateMask::setCaret(int position)
{
    const int clamped = std::clamp(position, 0, int(length));
    // The caret where the last digit left it keeps the run going.
    if (clamped != caret_ || selectionLength_ > 0)
        placeCaret(clamped);
}

void DateMask::select(int start, int count)
{
    selectionStart_ = std::clamp(start, 0, int(length));
    placeCaret(selectionStart_);
    // Set after placeCaret(), which resets it to 0; the count is cut so that the selection ends
    // within the mask.
    selectionLength_ = std::clamp(count, 0, length - selectionStart_);
}

bool DateMask::clearSelection()
{
    if (selectionLength_ == 0)
        return false;
    for (int i = selectionStart_; i < selectionStart_ + selectionLength_; ++i) {
        if (editable(i))
            text_[i] = blank;
    }
    placeCaret(selectionStart_);
    return true;
}

bool DateMask::typeDigit(QChar digit)
{
    if (!asciiDigit(digit))
        return false;
    clearSelection();
    const int position = nextEditable(caret_);
    if (position >= length) {
        // Typing on past the end: the digits of this run start the date over,
        // unless the run already made a whole date; then this digit starts one.
        const QString restart = run_.size() < digitCount ? run_ + digit : QString(digit);
        // restart is built before this because placeCaret() clears run_. With 2024 typed at the
        // year, a further 1 gives 20/24/1___; after 15032024 it gives 1_/__/____. At most eight
        // digits are retyped, so the nested calls do not reach this branch again.
        text_ = QStringLiteral("__/__/____");
        placeCaret(0);
        for (const QChar c : restart)
            typeDigit(c);
        return true;
    }
    text_[position] = digit;
    caret_ = nextEditable(position + 1);
    run_ += digit;
    return true;
}

void DateMask::backspace()
{
    if (clearSelection())
        return;
    int position = caret_ - 1;
    while (position >= 0 && !editable(position))
        --position;
    if (position < 0)
        return;
    text_[position] = blank;
    placeCaret(position);
}

void DateMask::deleteForward()
{
    if (clearSelection())
        return;
    // A held Delete blanks the following positions while the caret stays where
    // typing is to start again.
    for (int position = nextEditable(caret_); position < length; position = nextEditable(position + 1)) {
        // From caret 3 in 15/__/2024 the blank month and the separator are passed over and the 2
        // at position 6 goes.
        if (text_[position] != blank) {
            text_[position] = blank;
            break;
        }
    }
    placeCaret(caret_);
}

DateMask::Pasted DateMask::paste(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > longestPaste)
        return Pasted::NotADate;
    const QString whole = wholeDate(trimmed);
    if (!whole.isEmpty()) {
        text_ = whole;
        placeCaret(length);
        return Pasted::WholeDate;
    }
    // Eight bare digits were already taken as a whole date, so one to seven are typed below, the
    // first replacing a selection.
    if (!std::all_of(trimmed.begin(), trimmed.end(), asciiDigit) || trimmed.size() > digitCount)
        return Pasted::NotADate;
    for (const QChar c : trimmed)
        typeDigit(c);
    return Pasted::Digits;
}

void DateMask::step(int delta)
{
    const QDate typed = typedDate();
    const QDate from = typed.isValid() ? typed : lastValid_;
    QDate next;
    // Carets 2 and 5, just behind the day and the month, still count as those parts. Qt falls back
    // to the month's last day: 31/01/2024 plus one month is 29/02/2024. The result is only text;
    // lastValid_ waits for commit().
    if (caret_ <= 2)
        next = from.addDays(delta);
    else if (caret_ <= 5)
        next = from.addMonths(delta);
    else
        next = from.addYears(delta);
    if (acceptable(next))
        text_ = format(next);
    placeCaret(caret_);
}

DateMask::Outcome DateMask::commit()
{
    const QDate typed = typedDate();
    if (typed.isValid()) {
        lastValid_ = typed;
        placeCaret(caret_);
        return Outcome::Accepted;
    }
    // The text is judged before it is overwritten below: 31/02/2024 stays Impossible, 15/__/2024
    // is Incomplete, 01/01/0024 is OutOfRange.
    Outcome outcome = Outcome::Impossible;
    if (text_.contains(blank))
        outcome = Outcome::Incomplete;
    else if (spelledDate().isValid())
        outcome = Outcome::OutOfRange; // a real date, only before the first year accepted
    text_ = format(lastValid_);
    placeCaret(caret_);
    return outcome;
}

} // namespace forms
