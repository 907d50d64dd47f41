#pragma once

#include "forms/MessageBox.h"

#include <QString>

namespace test {

// While it lives, every message box of the module's windows is answered OK at
// once (forms::MessageBox::setNextAnswer), with the last one's words kept.
class AnsweredBoxes {
public:
    AnsweredBoxes();
    ~AnsweredBoxes();
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int shown = 0;

private:
    void answerNext();
};

} // namespace test
