#pragma once

#include "report_engine/PreparedPage.h"

#include <QRectF>
#include <QString>
#include <QVector>

namespace report {

// Fits the caption heading a column or group into that column's box, so that
// no caption prints over its neighbours. A caption that fits the box where it
// prints as designed keeps its font, size and place. Otherwise, centred in the
// box: the font shrinks in half-point steps down to 5 points; then the caption
// wraps to two lines within the box's height; then it is cut with "…".
// Rectangles are in millimetres, in the band's coordinates.
class CaptionFit {
public:
    static constexpr double smallestPt = 5.0;
    // Room a fitted caption keeps from the box's side rules.
    static constexpr double sidePaddingMm = 0.3;

    // `printed` is where the caption prints as designed (its text rectangle).
    static QVector<TextItem> fit(const QString& caption, const ReportFont& font, TextAlignment alignment,
                                 const QRectF& printed, const QRectF& box);

    // A number (a total) in its box: as printed when it fits there as
    // designed; otherwise in its alignment within the box, the font shrunk in
    // half-point steps until it fits, down to 5 points. A number is never
    // wrapped nor cut.
    static TextItem fitNumber(const QString& number, const ReportFont& font, TextAlignment alignment,
                              const QRectF& printed, const QRectF& box);

    // The part of a box a caption may cover: inside its outline.
    static QRectF room(const QRectF& box);
};

} // namespace report
