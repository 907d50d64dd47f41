/*
 * Paints a 240 by 96 pixel logo in memory and returns it encoded as BMP bytes. Drawing text needs
 * a live QGuiApplication, so the caller creates one first.
 */
#include "DemoLogo.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

QByteArray demoLogoBmp()
{
    const QColor green(0x1b, 0x5e, 0x20);
    QImage image(240, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the painter before the image is saved, so painting has ended
        // when the pixels are encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);

        // Emblem: a green disc with the initials over a river line.
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawEllipse(QRectF(6, 6, 84, 84));
        painter.setPen(QPen(QColor(0x81, 0xc7, 0x84), 5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath river;
        river.moveTo(18, 70);
        // Y grows downwards: the control points at 58 and 82 bend the line up first, then down.
        river.cubicTo(38, 58, 58, 82, 80, 66);
        painter.drawPath(river);
        QFont initials(QStringLiteral("DejaVu Sans"), 26, QFont::Bold);
        // The pixel size replaces the 26 points given above, so the letters do not depend on the
        // image's resolution.
        initials.setPixelSize(34);
        painter.setFont(initials);
        painter.setPen(Qt::white);
        // The box spans y 10 to 62, centring the letters at 36, above the disc's centre at 48,
        // which leaves room for the river.
        painter.drawText(QRectF(6, 10, 84, 52), Qt::AlignCenter, QStringLiteral("VA"));

        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPixelSize(14);
        painter.setFont(small);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(QRectF(98, 14, 140, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Frigorífico"));
        QFont name(QStringLiteral("DejaVu Sans"));
        name.setPixelSize(20);
        name.setBold(true);
        painter.setFont(name);
        painter.setPen(green);
        painter.drawText(QRectF(98, 36, 140, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vale do"));
        painter.drawText(QRectF(98, 60, 140, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Araguaia"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}
