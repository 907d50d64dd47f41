#pragma once

namespace report {

// The unit in which a report's positions and sizes are read and written.
enum class Unit { Inches, Millimetres };

constexpr double mmPerInch = 25.4;
constexpr double pointsPerInch = 72.0;

constexpr double inchesToMm(double inches)
{
    return inches * mmPerInch;
}
constexpr double mmToInches(double mm)
{
    return mm / mmPerInch;
}
constexpr double pointsToMm(double points)
{
    return points * mmPerInch / pointsPerInch;
}
constexpr double mmToPoints(double mm)
{
    return mm * pointsPerInch / mmPerInch;
}

constexpr double toMm(double value, Unit unit)
{
    return unit == Unit::Inches ? inchesToMm(value) : value;
}

constexpr double fromMm(double mm, Unit unit)
{
    return unit == Unit::Inches ? mmToInches(mm) : mm;
}

} // namespace report
