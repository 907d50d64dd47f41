/*
 * Keeps the band's height in millimetres and converts on access, so changing the report's unit
 * alters the number height() returns, not the band's size.
 */
#include "report_engine/Band.h"

#include "report_engine/Report.h"

namespace report {

Band::Band(Report& report, BandType type) : report_(report), type_(type)
{
}

Band::~Band() = default;

double Band::height() const
{
    return fromMm(heightMm_, report_.units());
}

void Band::setHeight(double value)
{
    heightMm_ = toMm(value, report_.units());
}

void Band::fireBeforePrint() const
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (beforePrint_)
        beforePrint_();
}

// Case is ignored, and among equal names the component added first wins.
Component* Band::findComponent(const QString& name) const
{
    for (const auto& component : components_)
        if (component->name().compare(name, Qt::CaseInsensitive) == 0)
            return component.get();
    return nullptr;
}

} // namespace report
