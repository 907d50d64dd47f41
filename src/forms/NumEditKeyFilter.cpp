/*
 * Decides what one typed character does to a number's text. apply passes the key through four
 * steps: admission, sign, decimal separator and limit of decimals. A step may change the
 * EditState, and a null key stops the later ones. A null result with beep set is a refusal, and
 * without it the work is already done in the state; any other result is left for the caller to
 * carry out on the changed state.
 */
#include "forms/NumEditKeyFilter.h"

#include "forms/NumberText.h"

namespace forms {

namespace {

QChar refuse(bool& beep)
{
    beep = true;
    return QChar();
}

bool isClipboardKey(QChar key)
{
    return key == NumEditKeyFilter::kCopy || key == NumEditKeyFilter::kPaste || key == NumEditKeyFilter::kCut;
}

} // namespace

NumEditKeyFilter::NumEditKeyFilter(int decimals, QChar decimalSeparator)
    : decimals_(decimals)
    , decimalSeparator_(decimalSeparator)
{
}

QChar NumEditKeyFilter::apply(EditState& state, QChar key, bool& beep) const
{
    beep = false;
    QChar k = key;
    if (!k.isNull())
        k = FilterKey(state, k, beep);
    if (k == QLatin1Char('-'))
        k = ToggleSign(state, k);
    if (!k.isNull() && k == decimalSeparator_)
        k = PlaceDecimalSeparator(state, k);
    if (!k.isNull())
        k = LimitDecimals(state, k, beep);
    return k;
}

double NumEditKeyFilter::valueOf(const EditState& state) const
{
    return NumberText::extractValue(state.text, decimalSeparator_);
}

// Takes both comma and point whatever the locale, as it knows no separator. TNumEdit::event also
// uses it to decide which shortcuts to leave to the window.
bool NumEditKeyFilter::admits(QChar key)
{
    return key == kCopy || key == kBackspace || key == kPaste || key == kCut || key == QLatin1Char(',')
           || key == QLatin1Char('-') || key == QLatin1Char('.')
           || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

QChar NumEditKeyFilter::FilterKey(const EditState& state, QChar key, bool& beep) const
{
    // Either key types the locale's separator, so this must precede the tests that compare with
    // decimalSeparator_.
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = decimalSeparator_;

    if (!admits(key))
        return refuse(beep);

    // Nothing may be typed in front of the minus sign.
    if (valueOf(state) < 0 && state.selStart == 0 && state.selLength == 0 && key != QLatin1Char('-'))
        return refuse(beep);

    if (key == decimalSeparator_ && decimals_ == 0)
        return refuse(beep);
    return key;
}

QChar NumEditKeyFilter::ToggleSign(EditState& state, QChar key) const
{
    // With everything selected the minus is typed as a character and replaces the old number.
    if (state.wholeSelected())
        return key;

    const int start = state.selStart;
    const int length = state.text.size();
    const double value = valueOf(state);
    if (value > 0)
        state.text.prepend(QLatin1Char('-'));
    else if (value < 0)
        state.text.remove(0, 1);
    // The caret stays beside the same digit: in "1,50" at 2 it moves to 2 + 5 - 4 = 3 in "-1,50".
    // Removing the sign with the caret at 0 would give -1, hence the qMax.
    state.selStart = qMax(0, start + int(state.text.size()) - length);
    state.selLength = 0;
    return QChar();
}

QChar NumEditKeyFilter::PlaceDecimalSeparator(EditState& state, QChar key) const
{
    if (state.wholeSelected())
        return key;

    const int existing = state.text.indexOf(decimalSeparator_);
    if (existing >= 0) {
        // A second separator is never typed; in "12,34" the key just moves the caret to 3, behind
        // the existing one.
        state.selStart = existing + 1;
        state.selLength = 0;
        return QChar();
    }
    if (state.selStart + decimals_ < state.text.size()) {
        // Drops the digits that would exceed the decimals once the separator is in: "12345" with
        // the caret at 1 and 2 decimals becomes "123", and the insertion makes it "1,23".
        state.text.truncate(state.selStart + decimals_);
        state.selLength = 0;
    }
    return key;
}

QChar NumEditKeyFilter::LimitDecimals(EditState& state, QChar key, bool& beep) const
{
    // Copy, cut and paste change no digit here; trimming for them would lose one.
    if (isClipboardKey(key))
        return key;

    const int p = state.text.indexOf(decimalSeparator_) + 1; // 1-based, 0 when absent
    const bool decimalPartFull =
        p > 0 && state.selStart >= p && state.text.size() - p >= decimals_ && state.selLength == 0;
    if (!decimalPartFull || key == kBackspace)
        return key;
    // Inside full decimals the last digit makes room: in "1,50" with the caret at 2, typing 7
    // first leaves "1,5" and then gives "1,75". At the end of the text there is nothing to push
    // out, so the key is refused.
    if (state.selStart < state.text.size()) {
        state.text.chop(1);
        return key;
    }
    return refuse(beep);
}

} // namespace forms
