/*
 * Scales a picture to its frame and centres it there: 200 by 100 in a frame of 50 by 50 becomes 50
 * by 25, with 12.5 free above and below.
 */
#include "report_engine/Image.h"

namespace report {

QRectF Image::fittedRect(const QRectF& frame, QSizeF pictureSize)
{
    if (pictureSize.isEmpty())
        return QRectF();
    const QSizeF size = pictureSize.scaled(frame.size(), Qt::KeepAspectRatio);
    return QRectF(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void Image::prepare(const PrepareContext&, QPointF origin, QVector<PageItem>& items) const
{
    if (picture_.isNull())
        return;
    items.append(ImageItem{fittedRect(rectMm().translated(origin), picture_.size()), picture_});
}

} // namespace report
