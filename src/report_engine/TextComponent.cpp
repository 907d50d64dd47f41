/*
 * Turns the text a subclass supplies into one placed text item. An empty text adds no item, and a
 * fit box, when set, may adjust the item before it is moved to the band's origin.
 */
#include "report_engine/TextComponent.h"

#include "report_engine/CaptionFit.h"
#include "report_engine/TextMeasurer.h"

namespace report {

QRectF TextComponent::printedRectMm(const QString& text) const
{
    QRectF rect = rectMm();
    if (!autoSize_)
        return rect;
    const double width = TextMeasurer::widthMm(font_, text);
    switch (alignment_) {
    case TextAlignment::Left:
        rect.setWidth(width);
        break;
    case TextAlignment::Right:
        // Moving the left edge keeps the right one: a right edge at 50 mm and a text 12 mm wide
        // give a left edge at 38.
        rect.setLeft(rect.right() - width);
        break;
    case TextAlignment::Center:
        rect = QRectF(rect.center().x() - width / 2, rect.top(), width, rect.height());
        break;
    }
    return rect;
}

void TextComponent::prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const
{
    const QString printed = text(context);
    if (printed.isEmpty())
        return;
    // Fitting happens in band coordinates, which the text and its box share; the origin is added
    // only afterwards.
    TextItem item = fitBox_ ? CaptionFit::fitNumber(printed, font_, alignment_, printedRectMm(printed), fitBox_->rectMm())
                            : TextItem{printedRectMm(printed), printed, font_, alignment_};
    item.rect.translate(origin);
    items.append(item);
}

} // namespace report
