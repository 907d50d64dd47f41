/*
 * Converts a component's frame between the millimetres it is stored in and the unit of its report.
 * The unit is asked of the report, through the band, at each call, so changing it changes the
 * numbers read but not the stored frame.
 */
#include "report_engine/Component.h"

#include "report_engine/Band.h"
#include "report_engine/Report.h"

namespace report {

Component::Component(Band& band, QString name) : band_(band), name_(std::move(name))
{
}

Component::~Component() = default;

Report& Component::report() const
{
    return band_.report();
}

Unit Component::unit() const
{
    return report().units();
}

double Component::left() const
{
    return fromMm(rect_.left(), unit());
}
double Component::top() const
{
    return fromMm(rect_.top(), unit());
}
double Component::width() const
{
    return fromMm(rect_.width(), unit());
}
double Component::height() const
{
    return fromMm(rect_.height(), unit());
}
// Moving keeps the width, and setWidth() keeps the left edge, so the two can be set in either
// order.
void Component::setLeft(double value)
{
    rect_.moveLeft(toMm(value, unit()));
}
void Component::setTop(double value)
{
    rect_.moveTop(toMm(value, unit()));
}
void Component::setWidth(double value)
{
    rect_.setWidth(toMm(value, unit()));
}
void Component::setHeight(double value)
{
    rect_.setHeight(toMm(value, unit()));
}

void Component::setRectMm(double left, double top, double width, double height)
{
    rect_ = QRectF(left, top, width, height);
}

} // namespace report
