/*
 * Places a caption or a number in a box, keeping the designed place and font when the text fits
 * there. fit() and fitNumber() start with the same test, fitsAsPrinted(), and otherwise work in
 * the same space: room() less the side padding. A caption then goes through one line, two lines
 * and cut text, returning at the first stage that succeeds; a number only shrinks. Sizes are tried
 * from the largest down, so the first that fits is the largest that does.
 */
#include "report_engine/CaptionFit.h"

#include "report_engine/Shape.h"
#include "report_engine/TextMeasurer.h"

#include <QStringList>
#include <algorithm>

namespace report {

namespace {

// In millimetres; absorbs floating-point error, so that a text exactly as wide as its room still
// counts as fitting.
constexpr double tolerance = 1e-6;

// Sizes are counted in whole half points, which keeps the loops' steps exact: 17 gives 8.5 points.
ReportFont sized(ReportFont font, int halfPoints)
{
    font.pointSize = halfPoints / 2.0;
    return font;
}

// The split into two lines whose longer line is the shortest.
struct TwoLines {
    QString first, second;
    double width = 0.0;
};

// Tries the break after each word but the last. Needs at least two words; with fewer the loop does
// not run and both lines come back empty.
TwoLines bestSplit(const QStringList& words, const ReportFont& font)
{
    TwoLines best;
    for (int i = 1; i < words.size(); ++i) {
        const QString first = words.mid(0, i).join(QLatin1Char(' '));
        const QString second = words.mid(i).join(QLatin1Char(' '));
        const double width = std::max(TextMeasurer::widthMm(font, first), TextMeasurer::widthMm(font, second));
        // The first split is taken unconditionally, because best.width starts at 0 and no width
        // would be below it. On a tie the earlier break stays.
        if (i == 1 || width < best.width)
            best = {first, second, width};
    }
    return best;
}

// Lines centred in the room, the block centred vertically.
QVector<TextItem> centred(const QStringList& lines, const ReportFont& font, const QRectF& room)
{
    const double height = TextMeasurer::lineHeightMm(font);
    // Two lines of 4 mm around a centre at 10 start at 6 and 10.
    double top = room.center().y() - height * lines.size() / 2;
    QVector<TextItem> items;
    for (const QString& line : lines) {
        items.append(TextItem{QRectF(room.left(), top, room.width(), height), line, font, TextAlignment::Center});
        top += height;
    }
    return items;
}

// The text's ink where it prints as designed lies inside the box's outline.
bool fitsAsPrinted(const QString& text, const ReportFont& font, TextAlignment alignment, const QRectF& printed,
                   const QRectF& box)
{
    const double width = TextMeasurer::widthMm(font, text);
    double left = printed.left();
    // The ink can be wider than the printed rectangle: 24 mm centred on 10 to 30 starts at 8.
    if (alignment == TextAlignment::Center)
        left = printed.center().x() - width / 2;
    else if (alignment == TextAlignment::Right)
        left = printed.right() - width;
    const QRectF ink(left, printed.top(), width, TextMeasurer::lineHeightMm(font));
    return CaptionFit::room(box).adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(ink);
}

} // namespace

TextItem CaptionFit::fitNumber(const QString& number, const ReportFont& font, TextAlignment alignment,
                               const QRectF& printed, const QRectF& box)
{
    if (fitsAsPrinted(number, font, alignment, printed, box))
        return TextItem{printed, number, font, alignment};
    const QRectF space = room(box).adjusted(sidePaddingMm, 0, -sidePaddingMm, 0);
    // The designed size is a limit too, so a 4 point font stays at 8 half points and is not raised
    // to 10.
    const int smallest = std::min(qRound(font.pointSize * 2), qRound(smallestPt * 2));
    int half = qRound(font.pointSize * 2);
    // Only the width is tested, and the loop ends at the smallest size whether or not the number
    // fits.
    while (half > smallest && TextMeasurer::widthMm(sized(font, half), number) > space.width() + tolerance)
        --half;
    // The line keeps its baseline band: centred on the printed line's middle.
    const ReportFont f = sized(font, half);
    const double height = TextMeasurer::lineHeightMm(f);
    return TextItem{QRectF(space.left(), printed.center().y() - height / 2, space.width(), height), number, f,
                    alignment};
}

QRectF CaptionFit::room(const QRectF& box)
{
    const double rule = Shape::outlineMm;
    return box.adjusted(rule, rule, -rule, -rule);
}

QVector<TextItem> CaptionFit::fit(const QString& caption, const ReportFont& font, TextAlignment alignment,
                                  const QRectF& printed, const QRectF& box)
{
    if (fitsAsPrinted(caption, font, alignment, printed, box))
        return {TextItem{printed, caption, font, alignment}};

    const QRectF space = room(box).adjusted(sidePaddingMm, 0, -sidePaddingMm, 0);
    const int designHalfPoints = qRound(font.pointSize * 2);
    const int smallest = std::min(designHalfPoints, qRound(smallestPt * 2));
    // The designed size is tried again because centring in the box can succeed where the printed
    // place did not.
    for (int half = designHalfPoints; half >= smallest; --half) {
        const ReportFont f = sized(font, half);
        if (TextMeasurer::widthMm(f, caption) <= space.width() + tolerance
            && TextMeasurer::lineHeightMm(f) <= space.height() + tolerance)
            return centred({caption}, f, space);
    }

    const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2) {
        for (int half = designHalfPoints; half >= smallest; --half) {
            const ReportFont f = sized(font, half);
            // A smaller font has lower lines, so the search goes on instead of ending here.
            if (2 * TextMeasurer::lineHeightMm(f) > space.height() + tolerance)
                continue;
            const TwoLines split = bestSplit(words, f);
            if (split.width <= space.width() + tolerance)
                return centred({split.first, split.second}, f, space);
        }
    }

    // No size held the whole caption. At the smallest one, each line is cut on its own if the
    // height takes two; otherwise the caption is cut as one line.
    const ReportFont f = sized(font, smallest);
    if (words.size() >= 2 && 2 * TextMeasurer::lineHeightMm(f) <= space.height() + tolerance) {
        const TwoLines split = bestSplit(words, f);
        return centred(
            {TextMeasurer::elided(f, split.first, space.width()), TextMeasurer::elided(f, split.second, space.width())},
            f, space);
    }
    return centred({TextMeasurer::elided(f, caption, space.width())}, f, space);
}

} // namespace report
