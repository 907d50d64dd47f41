#pragma once

#include "report_engine/Component.h"

#include <QColor>
#include <optional>

namespace report {

// A rectangle with a thin black outline (inside its frame) and a fill: white
// unless changed; no fill leaves it transparent.
class Shape : public Component {
public:
    static constexpr double outlineMm = mmPerInch / 96.0; // one screen pixel

    using Component::Component;

    bool outline() const { return outline_; }
    void setOutline(bool outline) { outline_ = outline; }
    std::optional<QColor> fill() const { return fill_; }
    void setFill(std::optional<QColor> fill) { fill_ = fill; }

    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    bool outline_ = true;
    std::optional<QColor> fill_ = QColor(Qt::white);
};

} // namespace report
