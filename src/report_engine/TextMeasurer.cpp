/*
 * Measures text against a tiny in-memory image that claims the reference resolution, so results do
 * not depend on the screen. Font metrics come back in dots of that image and are converted to
 * millimetres, or the other way round for a width limit.
 */
#include "report_engine/TextMeasurer.h"

#include "report_engine/Units.h"

#include <QFontMetricsF>
#include <QImage>

namespace report {

namespace {

// A paint device at the PDF's resolution, used only for its metrics.
const QImage& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // QImage takes dots per metre, as a whole number: 1200 / 0.0254 is about 47244.09, stored
        // as 47244.
        const int dotsPerMeter = qRound(TextMeasurer::referenceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// 1200 dots are one inch, so they give 25.4 mm.
double dotsToMm(double dots)
{
    return dots * mmPerInch / TextMeasurer::referenceDpi;
}

} // namespace

double TextMeasurer::widthMm(const ReportFont& font, const QString& text)
{
    const QFontMetricsF metrics(font.toQFont(), &referenceDevice());
    return dotsToMm(metrics.horizontalAdvance(text));
}

double TextMeasurer::lineHeightMm(const ReportFont& font)
{
    const QFontMetricsF metrics(font.toQFont(), &referenceDevice());
    return dotsToMm(metrics.height());
}

QString TextMeasurer::elided(const ReportFont& font, const QString& text, double widthMm)
{
    const QFontMetricsF metrics(font.toQFont(), &referenceDevice());
    // The inverse of dotsToMm: a limit of 25.4 mm becomes 1200 dots.
    return metrics.elidedText(text, Qt::ElideRight, widthMm * referenceDpi / mmPerInch);
}

} // namespace report
