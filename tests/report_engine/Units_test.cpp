/*
 * Pins the geometry of report components: conversion between the report's unit and millimetres,
 * paper size by orientation, pictures fitted to a frame, and the box of auto-sized text. Expected
 * values are worked out from the numbers each test sets, while text widths come from TextMeasurer,
 * so no test relies on the exact width of a font. Each test builds the objects it needs and leaves
 * nothing for the next.
 */
#include "SampleReport.h"

#include "report_engine/Image.h"
#include "report_engine/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace report;

TEST(Units, PositionsAreReadAndWrittenInInchesByDefault)
{
    SampleReport sample(1);
    Component& box = *sample.report.findComponent("rtTxt1");
    // Taken as inches: 0.4479 * 25.4 = 11.3767 mm, within the tolerance of 11.377.
    box.setWidth(0.4479);
    EXPECT_NEAR(box.widthMm(), 11.377, 0.001);
    box.setLeftMm(42.326);
    EXPECT_NEAR(box.left(), 42.326 / 25.4, 1e-12);

    // The same setters now take millimetres, so values come back unconverted; the detail band
    // follows the report's unit as the box does.
    sample.report.setUnits(Unit::Millimetres);
    box.setWidth(13.79);
    EXPECT_DOUBLE_EQ(box.widthMm(), 13.79);
    sample.report.detail().setHeight(5.0);
    EXPECT_DOUBLE_EQ(sample.report.detail().heightMm(), 5.0);
}

TEST(Units, ComponentsAreFoundByNameInChildReportsToo)
{
    SampleReport sample(1);
    EXPECT_EQ(sample.report.findComponent("PPLABEL1"), sample.title);
    EXPECT_NE(sample.report.findComponent("ppDBText8"), nullptr);
    EXPECT_EQ(sample.report.findComponent("rtTxt19"), nullptr);
}

TEST(Units, PaperFollowsTheOrientation)
{
    Report report;
    EXPECT_EQ(report.paperSizeMm(), QSizeF(210, 297));
    report.setPageSize(QPageSize(QPageSize::A4), QPageLayout::Landscape);
    EXPECT_EQ(report.paperSizeMm(), QSizeF(297, 210));
    // The default margins take 297 - 284.3 = 12.7 mm off the width, left and right together.
    EXPECT_NEAR(report.printableRectMm().width(), 284.3, 1e-9);
}

TEST(Image, PictureKeepsItsAspectCentredInTheFrame)
{
    // The frame is about 2.98 times as wide as high, so a 4:1 picture is limited by its width and
    // a 1:2 picture by its height (16.404 / 2 = 8.202 wide).
    const QRectF frame(0, 1.058, 48.948, 16.404);
    // wide picture: full width, centred vertically
    const QRectF wide = Image::fittedRect(frame, QSizeF(400, 100));
    EXPECT_NEAR(wide.width(), 48.948, 1e-9);
    EXPECT_NEAR(wide.height(), 48.948 / 4, 1e-9);
    EXPECT_NEAR(wide.center().y(), frame.center().y(), 1e-9);
    // tall picture: full height, centred horizontally
    const QRectF tall = Image::fittedRect(frame, QSizeF(100, 200));
    EXPECT_NEAR(tall.height(), 16.404, 1e-9);
    EXPECT_NEAR(tall.width(), 8.202, 1e-9);
    EXPECT_NEAR(tall.center().x(), frame.center().x(), 1e-9);
    // A size that is not valid has no aspect to keep, and a null rectangle comes back.
    EXPECT_TRUE(Image::fittedRect(frame, QSizeF()).isNull());
}

TEST(TextComponent, AutoSizeKeepsTheEdgeOfItsAlignment)
{
    Report report;
    Label& label = report.header().add<Label>("lblMtv8");
    label.setRectMm(162.737, 0, 8.467, 2.91);
    label.setCaption(QStringLiteral("Condenações Totais"));
    const double textWidth = TextMeasurer::widthMm(label.font(), label.caption());
    // The caption must be wider than its frame, or there would be no growth whose direction could
    // be checked.
    ASSERT_GT(textWidth, 8.467);
    struct Case {
        TextAlignment alignment;
        double left;
    };
    // The fixed edge differs by alignment: the left one stays at 162.737, the right one at 162.737
    // + 8.467 = 171.204, and centred text grows equally to both sides of 166.9705.
    for (const Case c : {Case{TextAlignment::Left, 162.737}, Case{TextAlignment::Right, 162.737 + 8.467 - textWidth},
                         Case{TextAlignment::Center, 162.737 + 8.467 / 2 - textWidth / 2}}) {
        label.setAlignment(c.alignment);
        const QRectF printed = label.printedRectMm(label.caption());
        EXPECT_NEAR(printed.left(), c.left, 1e-9) << int(c.alignment);
        EXPECT_NEAR(printed.width(), textWidth, 1e-9);
    }
    // With auto size off the frame is printed as set, even though the caption is wider.
    label.setAutoSize(false);
    EXPECT_EQ(label.printedRectMm(label.caption()), label.rectMm());
}

TEST(TextComponent, MeasuredWidthGrowsWithSizeAndBoldness)
{
    const ReportFont regular{QStringLiteral("Arial"), 8};
    ReportFont bold = regular;
    bold.bold = true;
    ReportFont larger = regular;
    larger.pointSize = 16;
    const QString text = QStringLiteral("Total por Habilitação");
    const double width = TextMeasurer::widthMm(regular, text);
    EXPECT_GT(TextMeasurer::widthMm(bold, text), width);
    // glyph advances are whole device pixels, so doubling is close, not exact
    EXPECT_NEAR(TextMeasurer::widthMm(larger, text), 2 * width, 0.01 * 2 * width);
    EXPECT_DOUBLE_EQ(TextMeasurer::widthMm(regular, QString()), 0.0);
}
