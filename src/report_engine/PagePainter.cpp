/*
 * Draws a prepared page by turning its millimetre coordinates into device pixels and handing each
 * item to the paintItem overload for its kind. paint() works out one DeviceScale per call, which
 * gives the overloads their positions, pen widths and font sizes. They change pen, brush and font
 * on the shared painter without putting them back, so paint() saves and restores its state around
 * the whole page.
 */
#include "report_engine/PagePainter.h"

#include "report_engine/Units.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace report {

namespace {

struct DeviceScale {
    double dotsPerMm;
    double fontScale; // point size factor: the device's own dpi to the wanted one

    QRectF rect(const QRectF& mm) const
    {
        return QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    }
    QPointF point(QPointF mm) const { return mm * dotsPerMm; }
};

Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

void paintItem(QPainter& painter, const DeviceScale& scale, const BoxItem& box)
{
    QRectF rect = scale.rect(box.rect);
    if (box.fill)
        painter.fillRect(rect, *box.fill);
    if (box.outline) {
        const double pen = std::max(1.0, box.penWidthMm * scale.dotsPerMm);
        painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the path it draws, so the path moves in by half a pen: with a pen of 4
        // pixels, a box 100 wide becomes a path 96 wide whose outer edge meets the rectangle.
        painter.drawRect(rect.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    }
}

void paintItem(QPainter& painter, const DeviceScale& scale, const ImageItem& image)
{
    painter.drawImage(scale.rect(image.rect), image.image);
}

void paintItem(QPainter& painter, const DeviceScale& scale, const LineItem& line)
{
    const double width = std::max(1.0, pointsToMm(line.weightPt) * scale.dotsPerMm);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QLineF(scale.point(line.line.p1()), scale.point(line.line.p2())));
}

void paintItem(QPainter& painter, const DeviceScale& scale, const TextItem& text)
{
    QFont font = text.font.toQFont();
    font.setPointSizeF(text.font.pointSize * scale.fontScale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Text too big for its rectangle runs past it instead of being cut.
    painter.drawText(scale.rect(text.rect), int(qtAlignment(text.alignment) | Qt::AlignTop | Qt::TextDontClip),
                     text.text);
}

} // namespace

void PagePainter::paint(QPainter& painter, const PreparedPage& page, double dotsPerMm)
{
    // Point sizes are turned into pixels with the device's own resolution;
    // scale them so a point is 1/72 inch at the resolution asked for.
    const double deviceDpi = painter.device()->logicalDpiY();
    // On a 96 dpi image painted at 192 dpi, fontScale is 2 and a 10 pt font is set to 20 pt; where
    // both resolutions agree it is 1.
    const DeviceScale scale{dotsPerMm, dotsPerMm * mmPerInch / deviceDpi};

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Items go down in list order, so a later one covers an earlier one where they overlap.
    for (const PageItem& item : page.items)
        std::visit([&](const auto& it) { paintItem(painter, scale, it); }, item);
    painter.restore();
}

} // namespace report
