#pragma once

#include "forms/CommitOnLeave.h"
#include "forms/DateMask.h"

#include <QLineEdit>

class QCalendarWidget;
class QToolButton;

namespace forms {

// The suite's date field: typed through the mask of DateMask wherever the
// caret is, arrows step the section under the caret, Alt+Down or the button
// opens a calendar. Every change of the text goes through the mask, so what
// it shows is what date() gives once it is left. Leaving it with an
// incomplete, impossible or too early date brings the last valid date back
// and says so.
class MaskedDateEdit : public QLineEdit, public CommitOnLeave {
    Q_OBJECT
public:
    explicit MaskedDateEdit(QWidget* parent = nullptr);

    // The last accepted date.
    QDate date() const { return mask_.lastValid(); }
    void setDate(const QDate& date);

    void showCalendar();

    bool commitTyped() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The caret or selection the line edit holds, handed to the mask.
    void takeEditingState();
    void showMask();
    void typeDigits(const QString& text);
    void pasteText(const QString& text);
    // An edit the line edit made on its own (the selection pasted by the
    // middle button), read as a paste of what it inserted.
    void takeOwnEdit();

    DateMask mask_;
    QToolButton* dropDown_;
    QCalendarWidget* calendar_ = nullptr;
};

} // namespace forms
