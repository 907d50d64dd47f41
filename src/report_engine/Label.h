#pragma once

#include "report_engine/TextComponent.h"

namespace report {

// Fixed text; sizes itself to its caption unless set to a fixed width.
class Label : public TextComponent {
public:
    Label(Band& band, QString name);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    // A caption heading a column or group is fitted to its fit box when it
    // does not fit there as designed; see CaptionFit.
    QString text(const PrepareContext& context) const override;
    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    QString caption_;
};

} // namespace report
