/*
 * Keeps one OK answer set in forms::MessageBox: when a box takes it, the callback copies the box's
 * words and sets the next, until destruction clears it.
 */
#include "support/AnsweredBoxes.h"

namespace test {

AnsweredBoxes::AnsweredBoxes()
{
    answerNext();
}

AnsweredBoxes::~AnsweredBoxes()
{
    forms::MessageBox::clearNextAnswer();
}

void AnsweredBoxes::answerNext()
{
    forms::MessageBox::setNextAnswer(QMessageBox::Ok, [this](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        informativeText = box.informativeText();
        icon = box.icon();
        buttons = box.standardButtons();
        ++shown;
        answerNext();
    });
}

} // namespace test
