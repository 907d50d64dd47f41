/*
 * Reads the field from the pipeline at each call, so the text follows the pipeline's current
 * record; without a pipeline or a field name it is empty.
 */
#include "report_engine/DBText.h"

#include "report_engine/DisplayFormat.h"
#include "report_engine/Pipeline.h"
#include "report_engine/Report.h"

namespace report {

Pipeline* DBText::effectivePipeline() const
{
    return pipeline_ ? pipeline_ : report().dataPipeline();
}

QString DBText::text(const PrepareContext& context) const
{
    const Pipeline* pipeline = effectivePipeline();
    if (!pipeline || dataField_.isEmpty())
        return QString();
    return context.format->format(pipeline->value(dataField_), displayFormat_);
}

} // namespace report
