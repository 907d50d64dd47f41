#pragma once

#include "report_engine/TextComponent.h"

namespace report {

enum class VarType { vtPageNo, vtDateTime, vtDate, vtTime };

// Page number or the date and time of the generation. Without a display
// format dates print in the module's short date format, date-times with " hh:nn:ss" added.
class SystemVariable : public TextComponent {
public:
    using TextComponent::TextComponent;

    VarType varType() const { return varType_; }
    void setVarType(VarType type) { varType_ = type; }
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }

    QString text(const PrepareContext& context) const override;

private:
    VarType varType_ = VarType::vtPageNo;
    QString displayFormat_;
};

} // namespace report
