#pragma once

#include <QMessageBox>
#include <functional>

namespace forms {

// Every message box of the module's windows. Its text can be selected and
// copied (a path, a server's message for the support).
class MessageBox {
public:
    // Shows the box modally and returns the button pressed.
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, const QString& informativeText = {});

    // For tests: the next box is shown without a modal loop, handed to
    // `inspect` (its text read, a picture taken) and closed with `answer`.
    // Cleared once used.
    static void setNextAnswer(QMessageBox::StandardButton answer,
                              std::function<void(QMessageBox&)> inspect = {});
    static void clearNextAnswer();
    // Whether a next answer is still waiting (no box came).
    static bool answerPending();
};

} // namespace forms
