/*
 * Adds a field's value to a running total kept as a double; without a pipeline or a field name the
 * total stays as it is.
 */
#include "report_engine/DBCalc.h"

#include "report_engine/DisplayFormat.h"
#include "report_engine/Pipeline.h"

namespace report {

void DBCalc::accumulate()
{
    const Pipeline* pipeline = effectivePipeline();
    if (!pipeline || dataField().isEmpty())
        return;
    const QVariant value = pipeline->value(dataField());
    if (value.isValid() && !value.isNull())
        sum_ += value.toDouble();
}

QString DBCalc::text(const PrepareContext& context) const
{
    return context.format->format(QVariant(sum_), displayFormat());
}

} // namespace report
