#include "forms/DateMask.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

namespace {

bool acceptable(const QDate& date)
{
    return date.isValid() && date.year() >= DateMask::firstYear && date.year() <= 9999;
}

} // namespace

DateMask::DateMask(const QDate& date)
{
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

void DateMask::setDate(const QDate& date)
{
    if (!acceptable(date))
        return;
    lastValid_ = date;
    text_ = format(date);
    selectionLength_ = 0;
}

QDate DateMask::typedDate() const
{
    if (text_.contains(blank))
        return QDate();
    const QDate date(text_.mid(6, 4).toInt(), text_.mid(3, 2).toInt(), text_.mid(0, 2).toInt());
    return acceptable(date) ? date : QDate();
}

void DateMask::setCaret(int position)
{
    caret_ = std::clamp(position, 0, length);
    selectionLength_ = 0;
}

void DateMask::select(int start, int count)
{
    selectionStart_ = std::clamp(start, 0, length);
    selectionLength_ = std::clamp(count, 0, length - selectionStart_);
    caret_ = selectionStart_;
}

bool DateMask::clearSelection()
{
    if (selectionLength_ == 0)
        return false;
    for (int i = selectionStart_; i < selectionStart_ + selectionLength_; ++i) {
        if (editable(i))
            text_[i] = blank;
    }
    caret_ = selectionStart_;
    selectionLength_ = 0;
    return true;
}

bool DateMask::typeDigit(QChar digit)
{
    if (!digit.isDigit() || digit.unicode() > u'9')
        return false;
    clearSelection();
    int position = caret_;
    while (position < length && !editable(position))
        ++position;
    if (position >= length)
        return false;
    text_[position] = digit;
    caret_ = position + 1;
    while (caret_ < length && !editable(caret_))
        ++caret_;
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
    caret_ = position;
}

void DateMask::deleteForward()
{
    if (clearSelection())
        return;
    int position = caret_;
    while (position < length && !editable(position))
        ++position;
    if (position >= length)
        return;
    text_[position] = blank;
    caret_ = position + 1; // a held Delete blanks the following positions
}

void DateMask::step(int delta)
{
    const QDate typed = typedDate();
    const QDate from = typed.isValid() ? typed : lastValid_;
    QDate next;
    if (caret_ <= 2)
        next = from.addDays(delta);
    else if (caret_ <= 5)
        next = from.addMonths(delta);
    else
        next = from.addYears(delta);
    if (acceptable(next))
        text_ = format(next);
    selectionLength_ = 0;
}

DateMask::Outcome DateMask::commit()
{
    const QDate typed = typedDate();
    if (typed.isValid()) {
        lastValid_ = typed;
        return Outcome::Accepted;
    }
    const Outcome outcome = text_.contains(blank) ? Outcome::Incomplete : Outcome::Impossible;
    text_ = format(lastValid_);
    selectionLength_ = 0;
    return outcome;
}

} // namespace forms
