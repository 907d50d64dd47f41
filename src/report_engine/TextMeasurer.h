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
    // Height of one printed line: ascent plus descent.
    static double lineHeightMm(const ReportFont& font);
    // `text` cut with "…" to at most `widthMm`.
    static QString elided(const ReportFont& font, const QString& text, double widthMm);
};

} // namespace report
