/*
 * Builds one kind of message box and either runs it modally or, when a test has stored an answer,
 * shows it briefly and returns that answer. The stored answer is a single slot shared by the whole
 * process: setting it again replaces it, and the next show empties it.
 */
#include "forms/MessageBox.h"

#include <QApplication>
#include <optional>

namespace forms {

namespace {

struct NextAnswer {
    QMessageBox::StandardButton answer;
    std::function<void(QMessageBox&)> inspect;
};
std::optional<NextAnswer> nextAnswer;

} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text, const QString& informativeText)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(informativeText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!nextAnswer)
        return QMessageBox::StandardButton(box.exec());
    const NextAnswer given = std::move(*nextAnswer);
    // Emptied before inspect runs, so inspect may store an answer for a following box.
    nextAnswer.reset();
    box.show();
    // Lets the box be laid out and painted before inspect looks at it.
    QApplication::processEvents();
    if (given.inspect)
        given.inspect(box);
    box.close();
    return given.answer;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer, std::function<void(QMessageBox&)> inspect)
{
    nextAnswer = NextAnswer{answer, std::move(inspect)};
}

void MessageBox::clearNextAnswer()
{
    nextAnswer.reset();
}

bool MessageBox::answerPending()
{
    return nextAnswer.has_value();
}

} // namespace forms
