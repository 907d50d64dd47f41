/*
 * Prints a caption as ordinary text or, when a fit box is set, through CaptionFit, which may
 * return two lines.
 */
#include "report_engine/Label.h"

#include "report_engine/CaptionFit.h"

namespace report {

Label::Label(Band& band, QString name) : TextComponent(band, std::move(name))
{
    setAutoSize(true);
}

QString Label::text(const PrepareContext&) const
{
    return caption_;
}

void Label::prepare(const PrepareContext& context, QPointF origin, QVector<PageItem>& items) const
{
    if (!fitBox() || caption_.isEmpty()) {
        TextComponent::prepare(context, origin, items);
        return;
    }
    for (TextItem line : CaptionFit::fit(caption_, font(), alignment(), printedRectMm(caption_), fitBox()->rectMm())) {
        // The fitting is done in the band's coordinates, so the move to the paper comes after it.
        line.rect.translate(origin);
        items.append(line);
    }
}

} // namespace report
