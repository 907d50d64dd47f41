/*
 * Runs CaptionFit::fit on captions in boxes from roomy to far too small and checks the lines it
 * returns. Each case builds a box and a 7 pt bold centred label inside or partly outside it, calls
 * fit once, applies the limits common to all outcomes, then checks what is particular to the
 * expected one. Positions are judged by where the measured glyphs lie, in millimetres, because a
 * line's rect alone does not tell how wide its text is.
 */
#include "report_engine/CaptionFit.h"
#include "report_engine/TextMeasurer.h"

#include <gtest/gtest.h>

using report::CaptionFit;
using report::ReportFont;
using report::TextAlignment;
using report::TextItem;
using report::TextMeasurer;

namespace {

// Also the upper limit of the fitting: the test accepts no line larger than these 7 pt.
ReportFont arial7Bold()
{
    ReportFont font;
    font.family = QStringLiteral("Arial");
    font.pointSize = 7;
    font.bold = true;
    return font;
}

// Selects the branch of the switch in the test; the outcomes run from the design left alone to
// text being lost.
enum class Fitted { AsDesigned, OneLine, TwoLines, Cut };

struct FitCase {
    const char* name;
    const char* caption;
    double boxWidth;
    double boxHeight;
    double labelOffset; // the designed label's centre, from the box's centre
    Fitted expected;
};

// Where the printed text's glyphs lie: its measured width placed by its alignment.
QRectF ink(const TextItem& item)
{
    const double width = TextMeasurer::widthMm(item.font, item.text);
    // A centred text 10 mm wide in a frame from 40 to 60 gives glyphs from 45 to 55.
    const double left = item.alignment == TextAlignment::Center  ? item.rect.center().x() - width / 2
                        : item.alignment == TextAlignment::Right ? item.rect.right() - width
                                                                 : item.rect.left();
    return QRectF(left, item.rect.top(), width, TextMeasurer::lineHeightMm(item.font));
}

class CaptionFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(CaptionFitting, CaptionStaysInsideItsBox)
{
    const FitCase c = GetParam();
    const QRectF box(40.0, 37.041, c.boxWidth, c.boxHeight);
    const double labelWidth = c.boxWidth - 1.6;
    // The label is 1.6 mm narrower than the box and shifted by labelOffset. With a box 21.0 wide
    // and an offset of 1.5 it runs from 42.3 to 61.7 while the box ends at 61.0, so that case
    // expects the caption centred in the box instead.
    const QRectF printed(box.center().x() + c.labelOffset - labelWidth / 2, 37.835, labelWidth, 2.910);
    const ReportFont design = arial7Bold();
    const QString caption = QString::fromUtf8(c.caption);

    const QVector<TextItem> lines = CaptionFit::fit(caption, design, TextAlignment::Center, printed, box);

    // The branches below index the first and last line, so an empty result must stop the test
    // here.
    ASSERT_FALSE(lines.isEmpty());
    const QRectF room = CaptionFit::room(box);
    for (const TextItem& line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        EXPECT_TRUE(room.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(ink(line))) << "inside the box's rules";
        EXPECT_GE(line.font.pointSize, CaptionFit::smallestPt);
        EXPECT_LE(line.font.pointSize, design.pointSize);
        // Twice a half-point size is a whole number: 6.5 gives 13, while 6.3 would give 12.6 and
        // fail.
        EXPECT_DOUBLE_EQ(line.font.pointSize * 2, std::round(line.font.pointSize * 2)) << "half-point steps";
        EXPECT_TRUE(line.font.bold);
    }
    if (lines.size() == 2) {
        EXPECT_LE(ink(lines[0]).bottom(), ink(lines[1]).top() + 1e-6) << "the lines do not overlap";
    }

    switch (c.expected) {
    case Fitted::AsDesigned:
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].rect, printed);
        EXPECT_EQ(lines[0].text, caption);
        EXPECT_EQ(lines[0].font.pointSize, design.pointSize);
        break;
    case Fitted::OneLine: {
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].text, caption);
        EXPECT_NEAR(ink(lines[0]).center().x(), box.center().x(), 1e-6) << "centred in its box";
        // The largest size that fits: half a point more would not.
        ReportFont larger = lines[0].font;
        larger.pointSize += 0.5;
        // A caption already at 7 pt has no larger size to try, so the check applies only after
        // shrinking.
        if (larger.pointSize <= design.pointSize) {
            EXPECT_GT(TextMeasurer::widthMm(larger, caption), room.width() - 2 * CaptionFit::sidePaddingMm);
        }
        break;
    }
    case Fitted::TwoLines:
        ASSERT_EQ(lines.size(), 2);
        // The wrap replaces one space and loses no other character.
        EXPECT_EQ(lines[0].text + u' ' + lines[1].text, caption);
        EXPECT_EQ(lines[0].font.pointSize, lines[1].font.pointSize);
        EXPECT_GT(TextMeasurer::widthMm(lines[0].font, caption), room.width()) << "it did not fit on one line";
        break;
    case Fitted::Cut:
        // U+2026 is the ellipsis; it closes the last line, and only once the smallest size has
        // been reached.
        EXPECT_TRUE(lines.last().text.endsWith(QChar(0x2026))) << lines.last().text.toStdString();
        EXPECT_EQ(lines[0].font.pointSize, CaptionFit::smallestPt);
        break;
    }
}

// The same caption wraps in a box 4.763 high but is cut in one 3.0 high, so height decides as well
// as width. The names become part of the test names, which googletest limits to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionFitting,
    ::testing::Values(FitCase{"fits_as_designed", "Condenações", 17.727, 5.027, -0.4, Fitted::AsDesigned},
                      FitCase{"off_centre_moves_into_its_box", "Não Apreendidas", 21.0, 5.0, 1.5, Fitted::OneLine},
                      FitCase{"shrinks", "Recepção", 10.052, 4.763, 0.0, Fitted::OneLine},
                      FitCase{"wraps_in_a_narrow_column", "Inspeção de Cabeça", 10.052, 4.763, 0.0, Fitted::TwoLines},
                      FitCase{"wraps_a_group_title", "Total por Habilitação", 13.583, 5.556, 0.0, Fitted::TwoLines},
                      FitCase{"cuts_a_long_word", "Desclassificações", 6.0, 4.763, 0.0, Fitted::Cut},
                      FitCase{"cuts_when_two_lines_are_too_wide", "Departamento de Inspeção", 8.0, 4.763, 0.0,
                              Fitted::Cut},
                      FitCase{"cuts_on_one_line_in_a_low_box", "Inspeção de Cabeça", 8.0, 3.0, 0.0, Fitted::Cut}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
