/*
 * Picks a value from the prepare context by variable type and hands it to the context's
 * DisplayFormat, with a default pattern when the component has none. The date and time kinds all
 * read the same generation time, so they agree throughout a report.
 */
#include "report_engine/SystemVariable.h"

#include "report_engine/DisplayFormat.h"

namespace report {

QString SystemVariable::text(const PrepareContext& context) const
{
    // The format must be set for every kind, page numbers included, as it is dereferenced before
    // the switch.
    const DisplayFormat& format = *context.format;
    // Dates without a format of their own use the report's short date format.
    const QString& shortDate = format.formats().shortDateFormat;
    switch (varType_) {
    case VarType::vtPageNo:
        return format.formatNumber(context.pageNo, displayFormat_.isEmpty() ? QStringLiteral("0") : displayFormat_);
    case VarType::vtDateTime:
        // With the short date "dd/mm/yyyy" the default pattern becomes "dd/mm/yyyy hh:nn:ss".
        return format.formatDateTime(
            context.generatedAt, displayFormat_.isEmpty() ? shortDate + QStringLiteral(" hh:nn:ss") : displayFormat_);
    case VarType::vtDate:
        return format.formatDateTime(context.generatedAt, displayFormat_.isEmpty() ? shortDate : displayFormat_);
    case VarType::vtTime:
        return format.formatDateTime(context.generatedAt,
                                     displayFormat_.isEmpty() ? QStringLiteral("hh:nn:ss") : displayFormat_);
    }
    return QString();
}

} // namespace report
