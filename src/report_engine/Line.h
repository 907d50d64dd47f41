#pragma once

#include "report_engine/Component.h"

namespace report {

enum class LinePosition { Top, Bottom, Left, Right };

// A straight line along one edge of its frame, 0.75 point unless changed.
class Line : public Component {
public:
    using Component::Component;

    double weightPt() const { return weightPt_; }
    void setWeightPt(double weight) { weightPt_ = weight; }
    LinePosition position() const { return position_; }
    void setPosition(LinePosition position) { position_ = position; }

    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    double weightPt_ = 0.75;
    LinePosition position_ = LinePosition::Top;
};

} // namespace report
