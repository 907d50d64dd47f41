/*
 * Paints the toolbar pictures in code. Each public method hands a lambda with its drawing steps to
 * drawn, which runs it once per pixmap size and returns the finished icon. Shared shapes come from
 * page, triangle and bar. Later steps paint over earlier ones, so the order inside a lambda
 * decides what stays visible.
 */
#include "forms/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace forms {

namespace {

const QColor kInk(0x1f, 0x3a, 0x6e);
const QColor kPaper(0xfd, 0xfd, 0xfb);

// Pictures are drawn on a 32 x 32 grid and scaled to each requested size.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 16 pixels the factor is 0.5, so a 1.6-wide pen comes out 0.8 pixels wide; at 48 it is
        // 1.5 and the pen 2.4.
        painter.scale(size / 32.0, size / 32.0);
        draw(painter);
        // Painting must end before the pixmap is copied into the icon and reused as the source of
        // the faded one.
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
        QPixmap disabled(size, size);
        disabled.fill(Qt::transparent);
        QPainter fade(&disabled);
        fade.setOpacity(0.35);
        fade.drawPixmap(0, 0, pixmap);
        fade.end();
        icon.addPixmap(disabled, QIcon::Disabled);
    }
    return icon;
}

// Cuts 6 units off the top right corner. The lighter pen stays set on return, so callers choose
// their own before drawing on.
void page(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(kPaper);
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 6, r.top());
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QPen(kInk.lighter(180), 1.4));
    // The archive page (top 3, bottom 18) gets one rule, at y 11; the printer's (top 2, bottom 13)
    // gets none, since 10 is not below 10.
    for (qreal y = r.top() + 8; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

void triangle(QPainter& p, qreal tipX, bool pointsLeft)
{
    // The base lies 11 units behind the tip: tip 10 pointing left spans x 10 to 21, tip 22
    // pointing right spans 11 to 22.
    const qreal base = pointsLeft ? tipX + 11 : tipX - 11;
    QPolygonF shape{QPointF(tipX, 16), QPointF(base, 6), QPointF(base, 26)};
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(shape);
}

void bar(QPainter& p, qreal x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(x, 6, 3.5, 20), 1, 1);
}

} // namespace

QIcon ToolIcons::printer()
{
    return drawn([](QPainter& p) {
        page(p, QRectF(9, 2, 14, 11));
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(0xb8, 0xc6, 0xdb));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 18, 16, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3c, 0xb0, 0x4a));
        p.drawEllipse(QPointF(25, 15), 1.6, 1.6);
    });
}

QIcon ToolIcons::exit()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(0xc8, 0x9b, 0x6a));
        p.drawRect(QRectF(4, 3, 15, 26));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(15.5, 16.5), 1.3, 1.3);
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(16, 16), QPointF(28, 16));
        p.drawPolyline(QPolygonF{QPointF(23, 11), QPointF(28, 16), QPointF(23, 21)});
    });
}

QIcon ToolIcons::mail()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 8, 26, 17));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc0, 0x39, 0x2b));
        p.drawEllipse(QPointF(25, 22), 3.2, 3.2);
    });
}

QIcon ToolIcons::spreadsheet()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 4, 24, 24));
        // Inset by 0.8, half the frame's pen width, so the fill does not cover the outline; it
        // ends at y 10, where the first grid line runs.
        p.fillRect(QRectF(4.8, 4.8, 22.4, 5.2), QColor(0x3c, 0xb0, 0x4a));
        p.setPen(QPen(kInk.lighter(180), 1.2));
        for (double y : {10.0, 16.0, 22.0})
            p.drawLine(QPointF(4, y), QPointF(28, y));
        for (double x : {12.0, 20.0})
            p.drawLine(QPointF(x, 4), QPointF(x, 28));
    });
}

// A box with a page going into it.
QIcon ToolIcons::archive()
{
    return drawn([](QPainter& p) {
        page(p, QRectF(9, 3, 14, 15));
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(0xc8, 0x9b, 0x5a));
        // The box starts at y 15 and hides the last 3 units of the page, which ends at 18.
        p.drawRect(QRectF(4, 15, 24, 13));
        p.drawLine(QPointF(12, 20), QPointF(20, 20));
    });
}

QIcon ToolIcons::firstPage()
{
    return drawn([](QPainter& p) {
        bar(p, 6);
        triangle(p, 11, true);
        triangle(p, 19, true);
    });
}

QIcon ToolIcons::priorPage()
{
    return drawn([](QPainter& p) { triangle(p, 10, true); });
}

QIcon ToolIcons::nextPage()
{
    return drawn([](QPainter& p) { triangle(p, 22, false); });
}

QIcon ToolIcons::lastPage()
{
    // Mirrors firstPage around x 16: the bar at 6 to 9.5 becomes 22.5 to 26, and the tips 11 and
    // 19 become 21 and 13.
    return drawn([](QPainter& p) {
        triangle(p, 13, false);
        triangle(p, 21, false);
        bar(p, 22.5);
    });
}

} // namespace forms
