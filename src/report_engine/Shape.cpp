/*
 * Emits a shape as one box item shifted to the band's origin, or nothing at all when it has
 * neither outline nor fill.
 */
#include "report_engine/Shape.h"

namespace report {

void Shape::prepare(const PrepareContext&, QPointF origin, QVector<PageItem>& items) const
{
    if (!outline_ && !fill_)
        return;
    items.append(BoxItem{rectMm().translated(origin), outline_, fill_, outlineMm});
}

} // namespace report
