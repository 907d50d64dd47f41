/*
 * Passes reads and writes on to the wrapped Qt scroll bar and works out the full extent from its
 * maximum and page step.
 */
#include "report_engine/ViewerScrollBar.h"

#include <QScrollBar>

namespace report {

int ViewerScrollBar::Position() const
{
    return bar_.value();
}

void ViewerScrollBar::setPosition(int position)
{
    bar_.setValue(position);
}

// A maximum of 360 and a page step of 500 give 860.
int ViewerScrollBar::Range() const
{
    return bar_.maximum() + bar_.pageStep();
}

int ViewerScrollBar::Increment() const
{
    return bar_.singleStep();
}

int ViewerScrollBar::clientSize() const
{
    return bar_.pageStep();
}

} // namespace report
