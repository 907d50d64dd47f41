#include "report_engine/SystemVariable.h"

#include "report_engine/DisplayFormat.h"

namespace report {

QString SystemVariable::text(const PrepareContext& context) const
{
    const DisplayFormat& format = *context.format;
    switch (varType_) {
    case VarType::vtPageNo:
        return format.formatNumber(context.pageNo, displayFormat_.isEmpty() ? QStringLiteral("0") : displayFormat_);
    case VarType::vtDateTime:
        return format.formatDateTime(context.generatedAt,
                                     displayFormat_.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : displayFormat_);
    case VarType::vtDate:
        return format.formatDateTime(context.generatedAt,
                                     displayFormat_.isEmpty() ? QStringLiteral("dd/mm/yyyy") : displayFormat_);
    case VarType::vtTime:
        return format.formatDateTime(context.generatedAt,
                                     displayFormat_.isEmpty() ? QStringLiteral("hh:nn:ss") : displayFormat_);
    }
    return QString();
}

} // namespace report
