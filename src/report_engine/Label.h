#pragma once

#include "report_engine/TextComponent.h"

namespace report {

// Fixed text; sizes itself to its caption unless set to a fixed width.
class Label : public TextComponent {
public:
    Label(Band& band, QString name);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    // A caption heading a column or group: fitted to `box` (a component of the
    // same band) when it does not fit there as designed; see CaptionFit.
    const Component* fitBox() const { return fitBox_; }
    void setFitBox(const Component* box) { fitBox_ = box; }

    QString text(const PrepareContext& context) const override;
    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    QString caption_;
    const Component* fitBox_ = nullptr;
};

} // namespace report
