/*
 * Draws a line along one edge of the component's frame, moved inwards by half its weight so that
 * the stroke does not cross that edge.
 */
#include "report_engine/Line.h"

namespace report {

void Line::prepare(const PrepareContext&, QPointF origin, QVector<PageItem>& items) const
{
    // The stroke lies inside the frame, against the chosen edge.
    const QRectF r = rectMm().translated(origin);
    // The weight is in points and the frame in millimetres. With a half of 0.2, a bottom edge at
    // 10 puts the line at 9.8.
    const double half = pointsToMm(weightPt_) / 2;
    QLineF line;
    switch (position_) {
    case LinePosition::Top:
        line = QLineF(r.left(), r.top() + half, r.right(), r.top() + half);
        break;
    case LinePosition::Bottom:
        line = QLineF(r.left(), r.bottom() - half, r.right(), r.bottom() - half);
        break;
    case LinePosition::Left:
        line = QLineF(r.left() + half, r.top(), r.left() + half, r.bottom());
        break;
    case LinePosition::Right:
        line = QLineF(r.right() - half, r.top(), r.right() - half, r.bottom());
        break;
    }
    items.append(LineItem{line, weightPt_});
}

} // namespace report
