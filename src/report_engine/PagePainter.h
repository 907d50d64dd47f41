#pragma once

#include "report_engine/PreparedPage.h"

class QPainter;

namespace report {

// Paints one prepared page on any painter (screen image, printer, PDF) at
// dotsPerMm device pixels per millimetre, the paper's top-left corner at the
// painter's origin. Fonts are sized for that resolution, not by scaling the
// painter, so text stays sharp.
class PagePainter {
public:
    static void paint(QPainter& painter, const PreparedPage& page, double dotsPerMm);
};

} // namespace report
