/*
 * Keeps a line edit's text equal to the text of a DateMask. An edit takes three steps in a fixed
 * order: takeEditingState hands the caret or selection to the mask, the mask changes, and showMask
 * writes its text and caret back. Text that the line edit changes by itself is noticed through
 * textChanged, undone and replayed as a paste. Leaving the field commits the typed date, and a
 * refused one gives way to the last valid date before the message appears.
 */
#include "forms/MaskedDateEdit.h"

#include "forms/MessageBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QToolButton>

namespace forms {

namespace {

// Why a typed date was refused, as the message's sentence ends.
QString reason(DateMask::Outcome outcome)
{
    // Accepted does not come here, since commitTyped returns before asking; the default stands for
    // the remaining refusals.
    switch (outcome) {
    case DateMask::Outcome::Incomplete:
        return QStringLiteral("está incompleta");
    case DateMask::Outcome::OutOfRange:
        return QStringLiteral("está fora do intervalo aceito (%1 a %2)")
            .arg(DateMask::format(QDate(DateMask::firstYear, 1, 1)),
                 DateMask::format(QDate(DateMask::lastYear, 12, 31)));
    default:
        return QStringLiteral("não existe");
    }
}

} // namespace

MaskedDateEdit::MaskedDateEdit(QWidget* parent)
    : QLineEdit(parent)
    , mask_(QDate::currentDate())
    , dropDown_(new QToolButton(this))
{
    setAcceptDrops(false);
    // The standard menu's Paste and Undo would bypass the mask.
    setContextMenuPolicy(Qt::NoContextMenu);
    dropDown_->setArrowType(Qt::DownArrow);
    dropDown_->setAutoRaise(true);
    // If the button took the focus, a click on it would count as leaving the field and commit a
    // half-typed date.
    dropDown_->setFocusPolicy(Qt::NoFocus);
    dropDown_->setCursor(Qt::ArrowCursor);
    dropDown_->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(dropDown_, &QToolButton::clicked, this, &MaskedDateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, &MaskedDateEdit::takeOwnEdit);
    showMask();
}

void MaskedDateEdit::setDate(const QDate& date)
{
    mask_.setDate(date);
    // The caret is read before showMask, whose setText would move it to the end.
    mask_.setCaret(cursorPosition());
    showMask();
}

void MaskedDateEdit::showMask()
{
    // This emits textChanged and so enters takeOwnEdit, which returns at once because the text is
    // already the mask's.
    setText(mask_.text());
    setCursorPosition(mask_.caret());
}

void MaskedDateEdit::takeEditingState()
{
    // Arrow keys and the mouse move the caret in the line edit alone, so the mask works at a stale
    // position unless this runs before each change.
    if (hasSelectedText())
        mask_.select(selectionStart(), selectedText().size());
    else
        mask_.setCaret(cursorPosition());
}

void MaskedDateEdit::typeDigits(const QString& text)
{
    for (const QChar c : text)
        mask_.typeDigit(c); // anything but a digit is refused
}

void MaskedDateEdit::pasteText(const QString& text)
{
    takeEditingState();
    const DateMask::Pasted pasted = mask_.paste(text);
    // The field is brought up to date before the modal box below can open over it.
    showMask();
    if (pasted != DateMask::Pasted::NotADate)
        return;
    MessageBox::show(window(), QMessageBox::Warning, QStringLiteral("Aviso"),
                     QStringLiteral("O texto colado \"%1\" não é uma data.\n"
                                    "Cole a data como dd/mm/aaaa, aaaa-mm-dd ou ddmmaaaa.")
                         .arg(fontMetrics().elidedText(text.simplified(), Qt::ElideRight, 300)));
    window()->activateWindow(); // typing goes on in the field
}

// Finds the inserted piece by stripping the longest common start and end. With "01/02/2024" before
// and "01/9902/2024" after, the prefix is 3 ("01/"), the suffix 7 ("02/2024"), and the middle 12 -
// 3 - 7 = 2 characters, "99".
void MaskedDateEdit::takeOwnEdit()
{
    const QString before = mask_.text();
    const QString after = text();
    if (after == before)
        return; // the mask's own text, shown
    int prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    // The bounds keep the suffix from overlapping the prefix: for "11" turned into "111" the
    // prefix is 2 and the suffix must stay 0, leaving one inserted character.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    showMask(); // back to the mask's text before anything else is read
    // A pure deletion inserts nothing, so restoring the mask's text has already undone it.
    if (inserted.isEmpty())
        return;
    // pasteText reads the caret from the line edit, so it has to stand where the insertion
    // happened.
    setCursorPosition(prefix);
    pasteText(inserted);
}

void MaskedDateEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool plain = !(event->modifiers() & commandKeys);
    const int key = event->key();
    // Tested before the plain arrows, as Alt+Down must open the calendar and not step a section.
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteText(QApplication::clipboard()->text());
        return;
    }
    // Stands before the Delete branch, because some platforms also bind Shift+Delete to cut.
    if (event->matches(QKeySequence::Cut)) {
        copy();
        takeEditingState();
        mask_.deleteForward();
        showMask();
        return;
    }
    // Backspace and Delete are taken with any modifier, so the line edit's own word deletion
    // (Ctrl+Backspace) never runs; arrows step only when plain.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || (plain && (key == Qt::Key_Up || key == Qt::Key_Down))) {
        takeEditingState();
        if (key == Qt::Key_Backspace)
            mask_.backspace();
        else if (key == Qt::Key_Delete)
            mask_.deleteForward();
        else
            mask_.step(key == Qt::Key_Up ? 1 : -1);
        showMask();
        return;
    }
    const QString typed = event->text();
    // Printable characters end here even when the mask refuses them; passed on, the line edit
    // would insert them.
    if (plain && typed.size() == 1 && typed.at(0).isPrint()) {
        takeEditingState();
        mask_.typeDigit(typed.at(0)); // anything but a digit is refused
        showMask();
        return;
    }
    // Caret moves, selection, copy: the line edit's own; the text changes only through the mask.
    QLineEdit::keyPressEvent(event);
    if (text() != mask_.text())
        showMask();
}

// Only committed text is used. The base class is not called, so text still being composed does not
// appear in the field.
void MaskedDateEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        takeEditingState();
        typeDigits(event->commitString());
        showMask();
    }
    event->accept();
}

void MaskedDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a pop-up (the calendar, a menu) does not end the typing.
    const Qt::FocusReason reason = event->reason();
    // Returning here leaves the typed text uncommitted. A window that is being hidden or closed
    // gets no message box either.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !window()->isVisible())
        return;
    commitTyped();
}

bool MaskedDateEdit::commitTyped()
{
    // Kept for the message, because showMask replaces the field's text with the restored date.
    const QString typed = text();
    const DateMask::Outcome outcome = mask_.commit();
    if (outcome == DateMask::Outcome::Accepted)
        return true;
    showMask();
    const QString why = reason(outcome);
    MessageBox::show(window(), QMessageBox::Warning, QStringLiteral("Aviso"),
                     QStringLiteral("A data \"%1\" %2.\nFoi mantida a data anterior, %3.")
                         .arg(typed, why, DateMask::format(mask_.lastValid())));
    // Back to the window, its focus where the user sent it (or here, when a command asked).
    window()->activateWindow();
    return false;
}

void MaskedDateEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // A field 24 pixels high gets a 20 pixel button, 2 pixels from the top, right and bottom
    // edges. The right text margin of the same width keeps the text from running under it.
    const int side = height() - 4;
    dropDown_->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side, 0);
}

void MaskedDateEdit::showCalendar()
{
    // Built on first use and then kept; as a child of the field it is deleted with it.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setMinimumDate(QDate(DateMask::firstYear, 1, 1));
        const auto pick = [this](const QDate& picked) {
            calendar_->hide();
            setDate(picked);
        };
        // A click and the Enter key report through different signals. A double click may run pick
        // twice, which only sets the same date again.
        connect(calendar_, &QCalendarWidget::clicked, this, pick);
        connect(calendar_, &QCalendarWidget::activated, this, pick);
    }
    const QDate typed = mask_.typedDate();
    // An unfinished date has no day to show, so the calendar then opens on the last accepted one.
    calendar_->setSelectedDate(typed.isValid() ? typed : mask_.lastValid());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    // The popup reason tells focusOutEvent that the user has not left the field.
    calendar_->setFocus(Qt::PopupFocusReason);
}

} // namespace forms
