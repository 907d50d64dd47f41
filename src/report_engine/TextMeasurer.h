#pragma once

#include "report_engine/ReportFont.h"

#include <QString>

namespace report {

// Measures text in millimetres with the same faces and resolution as the PDF
// output, so what fits there fits on every device.
class TextMeasurer {
public:
    static constexpr int referenceDpi = 1200;

    static double widthMm(const ReportFont& font, const QString& text);
};

} // namespace report
