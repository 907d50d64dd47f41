#pragma once

#include "report_engine/Component.h"
#include "report_engine/ReportFont.h"

namespace report {

// A component that prints one line of text: font, alignment, and auto-size.
// An auto-sized text takes the width of its text, keeping its left edge when
// left-aligned, its right edge when right-aligned and its centre when centred.
class TextComponent : public Component {
public:
    using Component::Component;

    const ReportFont& font() const { return font_; }
    ReportFont& font() { return font_; }
    void setFont(const ReportFont& font) { font_ = font; }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

    // The box (a component of the same band) the text must stay inside when
    // it does not fit there as designed: a caption is fitted as CaptionFit
    // fits captions, any other text as it fits numbers.
    const Component* fitBox() const { return fitBox_; }
    void setFitBox(const Component* box) { fitBox_ = box; }

    // The text printed now.
    virtual QString text(const PrepareContext& context) const = 0;

    // Where the text prints, band coordinates in millimetres.
    QRectF printedRectMm(const QString& text) const;

    void prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const override;

private:
    ReportFont font_;
    TextAlignment alignment_ = TextAlignment::Left;
    bool autoSize_ = false;
    const Component* fitBox_ = nullptr;
};

} // namespace report
