/*
 * Edits a number as plain fixed-point text while focused and paints a formatted version of the
 * same number otherwise. The text is the only store of the value: Value parses it and writeFixed
 * rewrites it. A key is turned into one character by typedCharacter, judged by NumEditKeyFilter in
 * type, and only then applied to the edit. entered_ marks the stay in the control, so OnEnter and
 * OnExit fire once per visit and not on each change of window or pop-up.
 */
#include "forms/NumEdit.h"

#include "forms/NumEditKeyFilter.h"
#include "forms/NumberText.h"
#include "session/LocaleFormats.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFrame>

namespace forms {

namespace {

// Window activation and pop-ups move the focus without the user leaving the
// control: they neither enter nor leave it.
bool isWindowFocusChange(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// The native edit keeps this many pixels between its frame and its text.
constexpr int kEditHorizontalMargin = 2;

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    // The base class needs the alignment too, since it draws the text while the control is
    // focused.
    QLineEdit::setAlignment(alignment_ | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void TNumEdit::SetAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped; the text is always centred vertically.
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    QLineEdit::setAlignment(alignment_ | Qt::AlignVCenter);
    selectAllWhenFocused();
}

void TNumEdit::SetDecimals(int decimals)
{
    // Read before decimals_ changes and written back after, so "1,50" becomes "1,500" when going
    // from 2 to 3 decimals. A count outside 0 to 255 is clamped, so -1 gives 0.
    const double value = Value();
    decimals_ = qBound(0, decimals, 255);
    writeFixed(value);
    selectAllWhenFocused();
    update();
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show == showSeparator_)
        return;
    showSeparator_ = show;
    // Only a repaint is needed: separators appear in DisplayText and are never part of the edited
    // text.
    update();
}

double TNumEdit::Value() const
{
    return ExtractValue();
}

void TNumEdit::SetValue(double value)
{
    writeFixed(value);
    // setText clears the selection, so a focused control selects everything again and the next key
    // replaces the new value.
    selectAllWhenFocused();
    update();
}

double TNumEdit::ExtractValue() const
{
    return NumberText::extractValue(text(), session::LocaleFormats::decimalSeparator(QLocale()));
}

// Formats the value parsed from the text. Where the locale uses a decimal comma and grouping
// points, the text "1234,50" shows as "1.234,50" with separators on and unchanged with them off.
QString TNumEdit::DisplayText() const
{
    const QLocale locale;
    const QChar decimal = session::LocaleFormats::decimalSeparator(locale);
    return showSeparator_
               ? NumberText::number(Value(), decimals_, decimal, session::LocaleFormats::thousandsSeparator(locale))
               : NumberText::fixed(Value(), decimals_, decimal);
}

QPoint TNumEdit::GetTextMargins() const
{
    // Where the native edit puts its text: the frame, then the edit's own margins.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return {contents.left() + margins.left() + kEditHorizontalMargin, contents.top() + margins.top()};
}

void TNumEdit::writeFixed(double value)
{
    // The locale is looked up at each call, here and in ExtractValue; text written under one
    // decimal separator has to be read back under the same one.
    setText(NumberText::fixed(value, decimals_, session::LocaleFormats::decimalSeparator(QLocale())));
}

void TNumEdit::selectAllWhenFocused()
{
    if (hasFocus())
        selectAll();
}

void TNumEdit::CMEnter()
{
    // Set before OnEnter runs, so focus moves made by the handler already find the control
    // entered.
    entered_ = true;
    writeFixed(Value());
    if (OnEnter)
        OnEnter(this);
    // Comes after OnEnter, so a value the handler sets is selected as well.
    selectAll();
}

bool TNumEdit::ValidateRange()
{
    const double value = Value();
    // Both limits at zero, their initial state, mean no limit. Otherwise both ends count as
    // inside: with 0 and 100, 100 passes and 100.01 does not.
    if (minValue_ == 0 && maxValue_ == 0)
        return true;
    if (minValue_ <= value && value <= maxValue_)
        return true;
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        QApplication::beep();
    selectAll();
    // The focus comes back while entered_ is still true, so focusInEvent does not run CMEnter and
    // OnEnter is not fired a second time.
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!entered_) {
        // Remembered for mousePressEvent, which follows the focus change and would otherwise undo
        // the selection made by CMEnter.
        selectOnNextPress_ = event->reason() == Qt::MouseFocusReason;
        CMEnter();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    // Such a focus change skips the range check and OnExit and leaves entered_ set, so coming back
    // keeps the text and caret as they were.
    if (isWindowFocusChange(event->reason()) || !entered_) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    // On a refused value the base class is not told of the loss of focus, and the visit goes on.
    if (!ValidateRange())
        return;
    entered_ = false;
    update();
    QLineEdit::focusOutEvent(event);
    // Fired last, when the control already counts as left and a handler may move the focus or set
    // the value.
    if (OnExit)
        OnExit(this);
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class places the caret and drops the selection, so selecting everything has to come
    // after it.
    QLineEdit::mousePressEvent(event);
    // A click that brought the focus selects the whole text, as entering by Tab does.
    if (selectOnNextPress_) {
        selectOnNextPress_ = false;
        selectAll();
    }
}

// Maps a key press to the character it types, or to a null character for keys that type nothing.
// Standard shortcuts are tested first, so they work with whatever keys the platform gives them.
// For example, a plain 5 gives '5', Return gives 13, and an arrow key gives null.
QChar TNumEdit::typedCharacter(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        return NumEditKeyFilter::kCopy;
    if (event->matches(QKeySequence::Paste))
        return NumEditKeyFilter::kPaste;
    if (event->matches(QKeySequence::Cut))
        return NumEditKeyFilter::kCut;
    // Undo, redo and select-all type their control characters (Ctrl+Z, Ctrl+Y,
    // Ctrl+A), which the filter refuses, whatever keys the platform binds them to.
    if (event->matches(QKeySequence::Undo))
        return QChar(26);
    if (event->matches(QKeySequence::Redo))
        return QChar(25);
    if (event->matches(QKeySequence::SelectAll))
        return QChar(1);

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl together with Alt is not treated as Ctrl, as some platforms report AltGr that way; the
    // Alt test further down then makes it type nothing.
    const bool control = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Backspace:
        return control ? QChar(0x7F) : NumEditKeyFilter::kBackspace; // Ctrl+Backspace types DEL
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    if (control) {
        // Ctrl with a letter types that letter's control character (Ctrl+A is 1, Ctrl+Z 26).
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QChar(event->key() - Qt::Key_A + 1);
        return QChar();
    }
    const QString text = event->text();
    if (text.size() != 1 || modifiers & Qt::AltModifier || !text.at(0).isPrint())
        return QChar();
    return text.at(0);
}

bool TNumEdit::event(QEvent* event)
{
    // A shortcut key the filter refuses is not the edit's to claim: the
    // window's own shortcut on it (say Ctrl+Z) acts, and without one the key
    // reaches the filter and beeps.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QChar typed = typedCharacter(key);
        // Printable characters, and keys that type nothing, are left to the base class. Returning
        // true with the event ignored is how Qt learns that the edit does not want the key.
        if (!typed.isNull() && !typed.isPrint() && !NumEditKeyFilter::admits(typed)) {
            key->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu offers what the keys offer: no undo, redo or select-all.
    QMenu menu;
    const auto item = [&](const char* name, const QString& caption, QKeySequence::StandardKey shortcut, bool enabled,
                          const std::function<void()>& run) {
        // The actions run inside exec below, while the menu and the captured edit still exist.
        QAction* action = menu.addAction(caption, this, run);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        action->setEnabled(enabled);
    };
    const bool selected = hasSelectedText();
    const bool editable = !isReadOnly();
    item("cut", QStringLiteral("Recor&tar"), QKeySequence::Cut, selected && editable, [this] { cut(); });
    item("copy", QStringLiteral("&Copiar"), QKeySequence::Copy, selected, [this] { copy(); });
    item("paste", QStringLiteral("Co&lar"), QKeySequence::Paste,
         editable && !QGuiApplication::clipboard()->text().isEmpty(), [this] { paste(); });
    item("delete", QStringLiteral("E&xcluir"), QKeySequence::Delete, selected && editable, [this] { del(); });
    // The menu takes the focus with the popup reason, so opening it does not validate or leave the
    // control.
    menu.exec(event->globalPos());
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown) {
        // The handler gets a copy, and only a zero is looked at afterwards; the event itself keeps
        // its own key.
        int key = event->key();
        OnKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }

    const QChar typed = typedCharacter(event);
    if (typed.isNull()) { // caret movement, Delete and other keys that type nothing
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Accepted even when the filter refuses it, so Return and Escape do not travel on to a parent
    // dialog.
    event->accept();
    type(typed);
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // What an input method commits is typed through the key filter, one
    // character at a time; text still being composed is not shown.
    event->accept();
    const QString committed = event->commitString();
    for (const QChar typed : committed)
        type(typed);
}

// The filter may edit the text itself and swallow the key, or hand back a key still to be carried
// out. Typing '-' in "1,50" only changes the state, while typing a digit usually leaves the state
// alone and returns the digit.
void TNumEdit::type(QChar typed)
{
    EditState state;
    state.text = text();
    state.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selLength = int(selectedText().size());
    const EditState before = state;

    bool beep = false;
    const QChar decimal = session::LocaleFormats::decimalSeparator(QLocale());
    const QChar key = NumEditKeyFilter(decimals_, decimal).apply(state, typed, beep);
    // Written back only when something changed, because setText moves the caret to the end and
    // drops the selection. The caret must be right before the key is applied below, which acts at
    // that place.
    if (state.text != before.text || state.selStart != before.selStart || state.selLength != before.selLength) {
        setText(state.text);
        if (state.selLength > 0)
            setSelection(state.selStart, state.selLength);
        else
            setCursorPosition(state.selStart);
    }
    if (beep)
        QApplication::beep();
    // The filter has either refused the key or done all of its work in the state.
    if (key.isNull())
        return;
    if (key == NumEditKeyFilter::kBackspace) {
        backspace(); // also Ctrl+H, which types the same character
        return;
    }
    if (key == NumEditKeyFilter::kCopy) {
        copy();
        return;
    }
    if (key == NumEditKeyFilter::kPaste) {
        paste();
        return;
    }
    if (key == NumEditKeyFilter::kCut) {
        cut();
        return;
    }
    QString typedText = text();
    // Builds the text as it would be after the insertion, with the selection replaced: "12" with
    // "2" selected and 5 typed is measured as "15".
    typedText.replace(hasSelectedText() ? selectionStart() : cursorPosition(), int(selectedText().size()), key);
    if (!fitsVisibleWidth(typedText)) {
        QApplication::beep();
        return;
    }
    insert(QString(key));
}

bool TNumEdit::fitsVisibleWidth(const QString& candidate) const
{
    // The text never scrolls: typing stops when it fills the visible width.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    constexpr int kCaretWidth = 1;
    // Both side margins and the caret come off the width: 100 pixels of contents leave 100 - 4 - 1
    // = 95 for the text.
    return QFontMetrics(font()).horizontalAdvance(candidate)
           <= contents.width() - 2 * kEditHorizontalMargin - kCaretWidth;
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    // While focused the base class paints the raw text with caret and selection; what follows is
    // only for the formatted display.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }

    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QPoint margins = GetTextMargins();
    const QString shown = DisplayText();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(shown);
    int x = margins.x();
    // Measured from the right edge: width 100, text 40 and margin 5 give x = 54, so the text ends
    // at 94.
    if (alignment_ & Qt::AlignRight)
        x = width() - textWidth - margins.x() - 1;
    else if (alignment_ & Qt::AlignHCenter)
        x = (width() - textWidth) / 2;

    // A formatted number can be wider than the edited text, and the clip keeps it from being drawn
    // over the frame.
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // The added 1 rounds an odd gap up: 21 pixels of height and 16 of font give an offset of 3.
    const int baseline = r.top() + (r.height() - metrics.height() + 1) / 2 + metrics.ascent();
    painter.drawText(x, baseline, shown);
}

} // namespace forms
