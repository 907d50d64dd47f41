#pragma once

#include "report_engine/TextComponent.h"

namespace report {

// Fixed text; sizes itself to its caption unless set to a fixed width.
class Label : public TextComponent {
public:
    Label(Band& band, QString name);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    QString text(const PrepareContext& context) const override;

private:
    QString caption_;
};

} // namespace report
