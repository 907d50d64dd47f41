/*
 * Builds a complete lot report in memory for the tests: the rows, the bands with their components,
 * and the events that count prints. Lots feed the main report through one pipeline, and legend
 * rows feed a subreport in the summary through another. The constructor lays everything out once,
 * while the events run later, during printing, and read the object's current fields. Because they
 * capture this, the object has to stay at its address for as long as the report is used.
 */
#include "SampleReport.h"

using namespace report;

namespace {

ReportFont arial(double size, bool bold = false, bool italic = false)
{
    return ReportFont{QStringLiteral("Arial"), size, bold, italic, false};
}

// Adds a component to the band and returns a reference to that same component, so callers can go
// on setting it up or keep its address. Positions are millimetres within the band.
template <class T>
T& text(Band& band, const QString& name, double left, double top, double width, double height, ReportFont font,
        TextAlignment alignment = TextAlignment::Left)
{
    T& component = band.add<T>(name);
    component.setRectMm(left, top, width, height);
    component.setFont(font);
    component.setAlignment(alignment);
    return component;
}

Shape& box(Band& band, const QString& name, double left, double top, double width, double height)
{
    Shape& shape = band.add<Shape>(name);
    shape.setRectMm(left, top, width, height);
    return shape;
}

// Values must follow the order of the field names given to lots in the constructor. Row 3 carries
// "L3" and 1.5, while row 5 carries "L5" and a null.
QVector<db::Record> lotRows(int count)
{
    QVector<db::Record> rows;
    for (int n = 1; n <= count; ++n)
        rows.append({SampleReport::lotName(n), SampleReport::column1(n), QStringLiteral("SIF 4507"),
                     QStringLiteral("Linha Bovinos"), QDateTime(QDate(2026, 3, 9), QTime(0, 0))});
    return rows;
}

// Gives pairs in the order SIGLA, DESCRICAO, such as "H1" and "Habilitação 1". A count of 0 gives
// no rows.
QVector<db::Record> legendRows(int count)
{
    QVector<db::Record> rows;
    for (int n = 1; n <= count; ++n)
        rows.append({QStringLiteral("H%1").arg(n), QStringLiteral("Habilitação %1").arg(n)});
    return rows;
}

} // namespace

SampleReport::SampleReport(int lotCount, int legendCount)
    : lots({"LOTE", "COLUNA1", "SIF", "LINHA_PRODUCAO", "P_DATA_ABATE"}, lotRows(lotCount))
    , legend({"SIGLA", "DESCRICAO"}, legendRows(legendCount))
{
    // Only the lots are opened here; the legend waits for the summary event.
    lots.open();
    report.setPageSize(QPageSize(QPageSize::A4), QPageLayout::Landscape);
    // Locale and separators are set explicitly, so expected texts can be written as constants: lot
    // 3's 1.5 prints with a decimal comma.
    report.setFormats(
        {QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("dd/mm/yyyy"), u'/', u':', u','});
    report.setDataPipeline(&lotPipeline);
    report.setBeforePrint([this] { ++reportStarts; });

    Band& header = report.header();
    header.setHeightMm(headerHeight);
    header.setCanGrow(true);
    // The components used here are created further down, which works because the event runs at
    // print time. The counter is never reset, so a second generation goes on from the number the
    // first one reached.
    header.setBeforePrint([this] {
        ++headerPrints;
        pageCaption->setCaption(QStringLiteral("Chamada %1").arg(headerPrints));
        // These two stand in the footer but are switched from the header event, so a test can
        // still change showEmission after construction and before printing.
        emissionLabel->setVisible(showEmission);
        emissionStamp->setVisible(showEmission);
    });
    title = &text<Label>(header, "ppLabel1", 162.719, 12.700, 119.592, 5.821, arial(14, true), TextAlignment::Right);
    title->setCaption(QStringLiteral("Resumo Desclassificações Rastreabilidade"));
    pageCaption = &text<Label>(header, "lblChamada", 0, 2, 40, 3.44, arial(8));
    hidden = &text<Label>(header, "lblOculto", 60, 2, 40, 3.44, arial(8));
    hidden->setCaption(QStringLiteral("OCULTO"));
    hidden->setVisible(false);
    parameterBox = &box(header, "ppShape30", 0, 19.050, 284.300, 9.790);
    lineCaption = &text<Label>(header, "ppLabel5", 9.525, 20.373, 24.871, 3.440, arial(8, true), TextAlignment::Right);
    lineCaption->setCaption(QStringLiteral("Linha Produção:"));
    // Keeps the box at its given width, with the right edge at 9.525 + 24.871 = 34.396 mm whatever
    // the caption's length.
    lineCaption->setAutoSize(false);
    text<DBText>(header, "ppDBText6", 35.983, 20.373, 105.304, 3.440, arial(8)).setDataField("LINHA_PRODUCAO");
    DBText& date = text<DBText>(header, "ppDBText10", 35.983, 24.342, 34.660, 3.440, arial(8));
    date.setDataField("P_DATA_ABATE");
    date.setDisplayFormat("dd/mm/yyyy");
    // The box is a mere 0.794 mm wide, far narrower than "SIF 4507", so the printed width has to
    // come from auto-size.
    sif =
        &text<DBText>(header, "ppDBText21", 270.140, 23.813, 0.794, 3.704, arial(8, false, true), TextAlignment::Right);
    sif->setDataField("SIF");
    sif->setAutoSize(true);
    greyBox = &box(header, "ppShape9", 0.000, 41.539, 42.591, 5.026);
    greyBox->setFill(QColor(0xEE, 0xEE, 0xEE));

    Band& detail = report.detail();
    detail.setHeightMm(detailHeight);
    detail.setCanGrow(true);
    // Texts first, boxes after: the boxes must still end up beneath them.
    text<DBText>(detail, "ppDBText1", 1.323, 0.794, 8.731, 2.910, arial(7)).setDataField("LOTE");
    // Spans 43.119 to 51.321 mm, inside its frame rtTxt1, which runs from 42.326 to 52.378 mm.
    DBText& count = text<DBText>(detail, "txtSigla1", 43.119, 0.794, 8.202, 2.910, arial(7), TextAlignment::Right);
    count.setDataField("COLUNA1");
    count.setDisplayFormat("#,0.0;-#,0.0");
    box(detail, "ppShape27", 0.000, 0.000, 11.642, 4.763);
    box(detail, "rtTxt1", 42.326, 0.000, 10.052, 4.763);

    Band& footer = report.footer();
    footer.setHeightMm(footerHeight);
    footer.add<Line>("ppLine1").setRectMm(0, 0, 284.3, 0.529);
    text<Label>(footer, "ppLabel2", 0.000, 0.529, 48.154, 4.233, ReportFont{QStringLiteral("Verdana"), 9})
        .setCaption(QStringLiteral("MORVELAN Software"));
    emissionLabel = &text<Label>(footer, "ppLabel3", 213.255, 0.265, 14.552, 3.969, arial(10));
    emissionLabel->setCaption(QStringLiteral("Emissão:"));
    // Its value changes from run to run, so tests that compare whole outputs hide it through
    // showEmission.
    emissionStamp = &text<SystemVariable>(footer, "ppSystemVariable1", 229.659, 0.265, 33.867, 3.969, arial(10));
    emissionStamp->setVarType(VarType::vtDateTime);
    text<Label>(footer, "ppLabel4", 265.642, 0.265, 8.202, 4.233, arial(10)).setCaption(QStringLiteral("Pag.:"));
    text<SystemVariable>(footer, "ppSystemVariable3", 275.167, 0.265, 8.202, 4.233, arial(10), TextAlignment::Right)
        .setVarType(VarType::vtPageNo);

    Band& summary = report.summary();
    summary.setHeightMm(summaryHeight);
    summary.setCanGrow(true);
    // Opens the legend before the subreport in this band reads it, and counts how often the
    // summary starts.
    summary.setBeforePrint([this] {
        ++summaryPrints;
        legend.open();
    });
    text<Label>(summary, "ppLabel7", 0.794, 1.058, 10.054, 2.910, arial(7, true)).setCaption(QStringLiteral("TOTAL"));
    // Works on the same field as the detail column and stands at nearly the same left edge, so the
    // total lines up under the lot values. No calculation type is set, so the default of DBCalc
    // applies.
    total = &text<DBCalc>(summary, "txtTot1", 43.125, 1.056, 8.202, 2.910, arial(7), TextAlignment::Right);
    total->setDataField("COLUNA1");
    total->setDisplayFormat("#,0.0;-#,0.0");
    box(summary, "ppTot1", 42.326, 0.000, 10.052, 4.763);

    // Starts at 7.673 mm, below the totals row that ends at 4.763 mm. The child report has its own
    // bands and pipeline, so its rows advance independently of the lots.
    legendReport = &summary.add<SubReport>("ppSubReport2");
    legendReport->setRectMm(0.000, 7.673, 284.300, 5.027);
    Report& child = legendReport->childReport();
    child.setDataPipeline(&legendPipeline);
    child.title().setHeightMm(14.552);
    text<Label>(child.title(), "ppLabel17", 0.529, 1.852, 13.123, 3.810, arial(9, true))
        .setCaption(QStringLiteral("Legenda"));
    child.detail().setHeightMm(4.763);
    text<DBText>(child.detail(), "ppDBText9", 1.588, 0.529, 10.848, 3.440, arial(8), TextAlignment::Right)
        .setDataField("SIGLA");
    text<DBText>(child.detail(), "ppDBText8", 16.669, 0.529, 128.852, 3.440, arial(8)).setDataField("DESCRICAO");
    // Zero height, so the child's summary adds no space after the last legend row.
    child.summary().setHeightMm(0);
}
