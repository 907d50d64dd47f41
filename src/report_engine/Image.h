#pragma once

#include "report_engine/Component.h"

#include <QImage>

namespace report {

// A picture stretched to its frame keeping its aspect ratio, centred both
// ways. An empty picture prints nothing.
class Image : public Component {
public:
    using Component::Component;

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture) { picture_ = picture; }

    // Where the picture lands inside a frame.
    static QRectF fittedRect(const QRectF& frame, QSizeF pictureSize);

    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    QImage picture_;
};

} // namespace report
