#pragma once

#include <QChar>
#include <QString>

namespace forms {

// Text, caret and selection of a one-line edit, as the key filter sees them.
struct EditState {
    QString text;
    int selStart = 0; // caret position when nothing is selected
    int selLength = 0;

    bool wholeSelected() const { return selStart == 0 && selLength == text.size(); }
};

// The typing rules of the numeric edit as pure logic: given the edit's state
// and a typed character, it may adjust the state and returns the character the
// edit should then insert, or a null QChar when the key is dropped.
class NumEditKeyFilter {
public:
    static constexpr QChar kCopy{3};
    static constexpr QChar kBackspace{8};
    static constexpr QChar kPaste{22};
    static constexpr QChar kCut{24};

    NumEditKeyFilter(int decimals, QChar decimalSeparator);

    // The characters the filter lets through at all; every other is refused.
    static bool admits(QChar key);

    // Runs the filter steps in order. `beep` is set when the key was refused.
    QChar apply(EditState& state, QChar key, bool& beep) const;

private:
    QChar FilterKey(const EditState& state, QChar key, bool& beep) const;
    QChar ToggleSign(EditState& state, QChar key) const;
    QChar PlaceDecimalSeparator(EditState& state, QChar key) const;
    QChar LimitDecimals(EditState& state, QChar key, bool& beep) const;

    double valueOf(const EditState& state) const;

    int decimals_;
    QChar decimalSeparator_;
};

} // namespace forms
