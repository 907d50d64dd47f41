/*
 * Generates pages from a sample report with a chosen number of lots and legend rows, and checks
 * what lands on each page and where. Most tests build a SampleReport, call generate() and look up
 * text items by their exact text, comparing positions in millimetres with sums of the margin, band
 * heights and offsets inside a band. Others change the report or its events between construction
 * and generation, or watch the progress signals while a viewer is attached. The page capacity of
 * 30 lots, established by the first test, explains the lot counts chosen in the others.
 */
#include "SampleReport.h"

#include "db/DbError.h"
#include "report_engine/DisplayFormat.h"
#include "report_engine/ReportGenerator.h"
#include "report_engine/Viewer.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Returns copies in item order, so the result stays valid after the page is gone, unlike the
// pointer from findText.
QVector<TextItem> texts(const PreparedPage& page)
{
    QVector<TextItem> result;
    for (const PageItem& item : page.items)
        if (const auto* text = std::get_if<TextItem>(&item))
            result.append(*text);
    return result;
}

// Gives the first item with exactly this text, or null. The pointer refers into the page's own
// items, so it must not be used after the page is destroyed or its items change.
const TextItem* findText(const PreparedPage& page, const QString& text)
{
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text)
            return t;
    return nullptr;
}

// Counts texts made of L and a positive number. "L12" counts, while "Legenda" and "Linha
// Produção:" do not, because toInt() yields 0 for text that is no number.
int lotRowsOn(const PreparedPage& page)
{
    int rows = 0;
    for (const TextItem& text : texts(page))
        rows += text.text.startsWith(QLatin1Char('L')) && text.text.mid(1).toInt() > 0;
    return rows;
}

// Top of the first row beneath the page header, in millimetres from the paper's upper edge.
const double contentTop = SampleReport::margin + SampleReport::headerHeight;

} // namespace

TEST(Generation, ThirtyLotsFillAPageAndTheThirtyFirstGoesOnTheNext)
{
    // One lot more than a page holds, so the second page has a single row with the totals after
    // it.
    SampleReport sample(31);
    const PreparedPages& pages = sample.report.generate();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(lotRowsOn(pages[0]), 30);
    EXPECT_EQ(lotRowsOn(pages[1]), 1);
    // the 30th row ends above the footer; the 31st starts page 2 under its header
    const TextItem* row30 = findText(pages[0], SampleReport::lotName(30));
    ASSERT_NE(row30, nullptr);
    // Row 30 has 29 rows above it, and its text starts 0.794 mm below the top of its own row.
    EXPECT_NEAR(row30->rect.top(), contentTop + 29 * SampleReport::detailHeight + 0.794, 1e-9);
    const TextItem* row31 = findText(pages[1], SampleReport::lotName(31));
    ASSERT_NE(row31, nullptr);
    EXPECT_NEAR(row31->rect.top(), contentTop + 0.794, 1e-9);
    // the totals row follows the last lot on the same page
    const TextItem* totals = findText(pages[1], QStringLiteral("TOTAL"));
    ASSERT_NE(totals, nullptr);
    // One row lies above the totals on this page; 1.058 is the offset of the text within the
    // totals band.
    EXPECT_NEAR(totals->rect.top(), contentTop + SampleReport::detailHeight + 1.058, 1e-9);
    EXPECT_EQ(sample.headerPrints, 2);
    EXPECT_EQ(sample.summaryPrints, 1);
}

TEST(Generation, HeaderAndFooterPrintOnEveryPageWithItsNumber)
{
    // Splits into 30, 30 and 15 lots.
    SampleReport sample(75);
    const PreparedPages& pages = sample.report.generate();
    ASSERT_EQ(pages.size(), 3);
    // The paper is 210 mm high and the footer sits directly on the bottom margin, however few rows
    // the page has.
    const double footerTop = 210 - SampleReport::margin - SampleReport::footerHeight;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].pageNo, i + 1);
        EXPECT_NE(findText(pages[i], QStringLiteral("Resumo Desclassificações Rastreabilidade")), nullptr);
        const TextItem* pageNo = findText(pages[i], QString::number(i + 1));
        // The lookup matches any item reading just this number, so the position check that follows
        // is what ties it to the footer.
        ASSERT_NE(pageNo, nullptr);
        EXPECT_NEAR(pageNo->rect.top(), footerTop + 0.265, 1e-9);
        // the header event's caption belongs to the page it printed on
        EXPECT_NE(findText(pages[i], QStringLiteral("Chamada %1").arg(i + 1)), nullptr);
    }
}

TEST(Generation, SumsAddTheRecordsTraversedAndSkipNulls)
{
    SampleReport sample(31);
    sample.report.generate();
    // Adds in record order, as a generation does when it passes through the lots, so that both
    // sums round alike.
    double expected = 0;
    for (int n = 1; n <= 31; ++n)
        expected += SampleReport::column1(n).toDouble();
    EXPECT_DOUBLE_EQ(sample.total->sum(), expected);
    // Formats with the report's own settings, since the separators in the printed text depend on
    // them.
    const QString printed = DisplayFormat(sample.report.formats()).formatNumber(expected, "#,0.0;-#,0.0");
    // With 31 lots the totals are on the second page, hence index 1.
    EXPECT_NE(findText(sample.report.pages()[1], printed), nullptr);
    // a second generation starts the sum again
    sample.report.generate();
    // A sum carried over from the first run would be twice the expected value here.
    EXPECT_DOUBLE_EQ(sample.total->sum(), expected);
    EXPECT_EQ(sample.reportStarts, 2);
}

TEST(Generation, NullValuesPrintNothing)
{
    SampleReport sample(5);
    const PreparedPage& page = sample.report.generate().first();
    EXPECT_NE(findText(page, QStringLiteral("2,0")), nullptr); // lot 4
    int counts = 0;
    // Picks one column by position: left edge between 42 and 52 mm from the margin, within the
    // five lot rows. The upper and lower limits keep out the header and the totals, and the font
    // check keeps out bold text.
    for (const TextItem& text : texts(page))
        counts += text.rect.left() > SampleReport::margin + 42 && text.rect.left() < SampleReport::margin + 52
                  && text.rect.top() > contentTop && text.rect.top() < contentTop + 5 * SampleReport::detailHeight
                  && text.font.pointSize == 7 && !text.font.bold;
    EXPECT_EQ(counts, 4); // lot 5 has NULL and no text item
}

TEST(Generation, NoRecordsGiveOneBlankPage)
{
    SampleReport sample(0);
    const PreparedPages& pages = sample.report.generate();
    // A report without records still yields a page, so callers can use the first page without
    // checking for an empty list. The report start event runs, but no band is printed.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].items.isEmpty());
    EXPECT_EQ(pages[0].paperMm, QSizeF(297, 210));
    EXPECT_EQ(sample.reportStarts, 1);
    EXPECT_EQ(sample.headerPrints, 0);
}

TEST(Generation, ClosedDatasetHasNoRecords)
{
    SampleReport sample(10);
    // Generation does not reopen the dataset, so a closed one gives the same blank page as one
    // without records.
    sample.lots.close();
    EXPECT_EQ(sample.report.generate().size(), 1);
    EXPECT_TRUE(sample.report.pages()[0].items.isEmpty());
}

TEST(Generation, LegendMovesWholeToTheNextPageWhenItDoesNotFitBelowTheTotals)
{
    // 24 lots leave room for the totals row but not for a legend of 5 rows
    SampleReport sample(24, 5);
    const PreparedPages& pages = sample.report.generate();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_NE(findText(pages[0], QStringLiteral("TOTAL")), nullptr);
    EXPECT_EQ(findText(pages[0], QStringLiteral("Legenda")), nullptr);
    const TextItem* legend = findText(pages[1], QStringLiteral("Legenda"));
    ASSERT_NE(legend, nullptr);
    // 1.852 mm is the title's offset within the legend, which now starts directly beneath the page
    // header.
    EXPECT_NEAR(legend->rect.top(), contentTop + 1.852, 1e-9);
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(findText(pages[1], QStringLiteral("H%1").arg(n)), nullptr) << n;
    // the new page has its header and footer
    EXPECT_NE(findText(pages[1], QStringLiteral("Chamada 2")), nullptr);
    EXPECT_NE(findText(pages[1], QStringLiteral("Pag.:")), nullptr);
}

TEST(Generation, LegendStaysBelowTheTotalsWhenItFits)
{
    SampleReport sample(3, 4);
    const PreparedPages& pages = sample.report.generate();
    ASSERT_EQ(pages.size(), 1);
    // The totals follow the last lot without a gap, so three rows of lots lie above them.
    const double summaryTop = contentTop + 3 * SampleReport::detailHeight;
    const TextItem* legend = findText(pages[0], QStringLiteral("Legenda"));
    ASSERT_NE(legend, nullptr);
    // The legend begins where the 7.673 mm of the totals end; the title keeps the 1.852 mm offset
    // it has at the top of a page.
    EXPECT_NEAR(legend->rect.top(), summaryTop + 7.673 + 1.852, 1e-9);
    const TextItem* lastRow = findText(pages[0], QStringLiteral("Habilitação 4"));
    ASSERT_NE(lastRow, nullptr);
    // Row 4 has the 14.552 mm legend head and three rows of 4.763 mm above it, and its text starts
    // 0.529 mm into the row. That puts it 37.043 mm below summaryTop.
    EXPECT_NEAR(lastRow->rect.top(), summaryTop + 7.673 + 14.552 + 3 * 4.763 + 0.529, 1e-9);
}

TEST(Generation, LegendLongerThanAPageContinuesOnTheNextPages)
{
    // 60 rows of 4.763 mm take 285.78 mm, more than the 210 mm of the paper. Moving such a legend
    // whole to a new page could not help, so it starts beneath the totals and is split between
    // rows.
    SampleReport sample(2, 60);
    const PreparedPages& pages = sample.report.generate();
    ASSERT_EQ(pages.size(), 3);
    int printed = 0;
    for (const PreparedPage& page : pages)
        for (const TextItem& text : texts(page))
            printed += text.text.startsWith(QStringLiteral("Habilitação "));
    // The count covers all pages together, so a row lost or printed twice at a page break changes
    // it.
    EXPECT_EQ(printed, 60);
    EXPECT_NE(findText(pages[0], QStringLiteral("Legenda")), nullptr);
    const double footerTop = 210 - SampleReport::margin - SampleReport::footerHeight;
    for (const PreparedPage& page : pages) {
        for (const TextItem& text : texts(page)) {
            if (text.text.startsWith(QStringLiteral("Habilitação "))) {
                EXPECT_LE(text.rect.top(), footerTop);
            }
        }
    }
}

TEST(Generation, BoxesLieBeneathTextsWhateverTheOrderAdded)
{
    SampleReport sample(1);
    const PreparedPage& page = sample.report.generate().first();
    // Gives the position of the first matching item, or -1. Items later in the list are painted
    // over earlier ones, so comparing positions tells which lies beneath.
    const auto index = [&](auto predicate) {
        for (int i = 0; i < page.items.size(); ++i)
            if (predicate(page.items[i]))
                return i;
        return -1;
    };
    const int lotText = index([](const PageItem& item) {
        const auto* text = std::get_if<TextItem>(&item);
        return text && text->text == QLatin1String("L1");
    });
    const int lotBox = index([](const PageItem& item) {
        const auto* box = std::get_if<BoxItem>(&item);
        // The lot's box is recognised by its corner, at the left margin and directly under the
        // header.
        return box && qAbs(box->rect.top() - contentTop) < 1e-9 && qAbs(box->rect.left() - SampleReport::margin) < 1e-9;
    });
    ASSERT_GE(lotText, 0);
    // Needed before the comparison: a missing box would give -1 and count as lying beneath the
    // text.
    ASSERT_GE(lotBox, 0);
    EXPECT_LT(lotBox, lotText);
}

TEST(Generation, AFailingBandEventKeepsThePagesAlreadyMade)
{
    SampleReport sample(31);
    // The event runs when the totals are about to print, after all 31 lots are placed, so the
    // failure comes in the middle of page 2.
    sample.report.summary().setBeforePrint(
        [] { throw db::DbError(QStringLiteral("ORA-00942: table or view does not exist")); });
    int generated = 0;
    QObject::connect(&sample.report, &Report::pagesGenerated, [&] { ++generated; });
    EXPECT_THROW(sample.report.generate(), db::DbError);
    ASSERT_EQ(sample.report.pages().size(), 2);
    EXPECT_EQ(lotRowsOn(sample.report.pages()[0]), 30);
    // The unfinished page is kept too, with the lot printed before the failure but without the
    // totals.
    EXPECT_NE(findText(sample.report.pages()[1], SampleReport::lotName(31)), nullptr);
    EXPECT_EQ(findText(sample.report.pages()[1], QStringLiteral("TOTAL")), nullptr);
    // The signal is sent once even though generate() throws, so listeners learn about the pages
    // that were kept.
    EXPECT_EQ(generated, 1);
}

TEST(Generation, MissingFieldIsAnError)
{
    SampleReport sample(2);
    // Setting an unknown name raises nothing here; the field is looked up during generation, which
    // is where the error appears.
    static_cast<DBText*>(sample.report.findComponent("ppDBText1"))->setDataField("NAO_EXISTE");
    EXPECT_THROW(sample.report.generate(), db::DbError);
}

TEST(Generation, AutoSizedTextsKeepTheirAlignedEdge)
{
    SampleReport sample(1);
    const PreparedPage& page = sample.report.generate().first();
    const TextItem* sif = findText(page, QStringLiteral("SIF 4507"));
    ASSERT_NE(sif, nullptr);
    // A right-aligned text grows to the left, so its right edge is what must match the design,
    // whatever width the font gives it.
    EXPECT_NEAR(sif->rect.right(), SampleReport::margin + 270.934, 1e-9);
    EXPECT_GT(sif->rect.width(), 5.0);
    const TextItem* title = findText(page, QStringLiteral("Resumo Desclassificações Rastreabilidade"));
    ASSERT_NE(title, nullptr);
    // The designed left edge plus the designed width give the right edge, 282.311 mm from the
    // margin.
    EXPECT_NEAR(title->rect.right(), SampleReport::margin + 162.719 + 119.592, 1e-9);
    // a fixed-width label keeps its frame
    const TextItem* line = findText(page, QStringLiteral("Linha Produção:"));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->rect.left(), SampleReport::margin + 9.525, 1e-9);
    EXPECT_NEAR(line->rect.width(), 24.871, 1e-9);
}

TEST(Generation, RunTimeChangesShowInTheNextGeneration)
{
    SampleReport sample(2);
    sample.title->setCaption(QStringLiteral("Outro título"));
    // Component sizes are set in inches while pages use millimetres: 0.5429 * 25.4 is about
    // 13.790, the width searched for below.
    sample.report.findComponent("rtTxt1")->setWidth(0.5429);
    sample.report.findComponent("txtSigla1")->setVisible(false);
    const PreparedPage& page = sample.report.generate().first();
    EXPECT_NE(findText(page, QStringLiteral("Outro título")), nullptr);
    EXPECT_EQ(findText(page, QStringLiteral("0,5")), nullptr);
    bool widened = false;
    for (const PageItem& item : page.items)
        if (const auto* box = std::get_if<BoxItem>(&item))
            widened |= qAbs(box->rect.width() - 13.790) < 0.001;
    EXPECT_TRUE(widened);
}

TEST(Generation, ProgressIsReportedPerPage)
{
    // Two full pages and one lot on a third, so the callback must run three times.
    SampleReport sample(61);
    QVector<int> progress;
    // Drives the generator directly, with a list of pages owned by the test, and so leaves out
    // what Report::generate() adds around it.
    ReportGenerator generator(sample.report);
    generator.setProgress([&](int done) { progress.append(done); });
    PreparedPages pages;
    generator.run(pages);
    EXPECT_EQ(progress, (QVector<int>{1, 2, 3}));
}

TEST(Generation, PagesKeepTheLinksTheReportNamesWhereTheirComponentsPrint)
{
    SampleReport sample(31);
    EXPECT_TRUE(sample.report.generate().first().links.isEmpty()) << "no links unless the report names them";

    // The function is asked while a lot is the current record, so it can read that lot's field. An
    // empty key means no link for the component.
    sample.report.setLinkKey([&sample](const Component& component) {
        return component.name() == QLatin1String("rtTxt1")
                   ? QStringLiteral("row:") + sample.lots.fieldByName(QStringLiteral("LOTE")).asString()
                   : QString();
    });
    // A copy, not a reference, because the report is generated again below and the two results are
    // compared.
    const PreparedPages pages = sample.report.generate();
    ASSERT_EQ(pages.size(), 2);
    ASSERT_EQ(pages[0].links.size(), 30);
    ASSERT_EQ(pages[1].links.size(), 1);
    const PageLink& row30 = pages[0].links.last();
    EXPECT_EQ(row30.key, QStringLiteral("row:") + SampleReport::lotName(30));
    // The link covers the frame of rtTxt1, 10.052 by 4.763 mm, and not just the glyphs of its
    // text.
    EXPECT_NEAR(row30.rect.left(), SampleReport::margin + 42.326, 1e-9);
    EXPECT_NEAR(row30.rect.top(), contentTop + 29 * SampleReport::detailHeight, 1e-9);
    EXPECT_NEAR(row30.rect.width(), 10.052, 1e-9);
    EXPECT_NEAR(row30.rect.height(), 4.763, 1e-9);
    EXPECT_EQ(pages[1].links.first().key, QStringLiteral("row:") + SampleReport::lotName(31));
    EXPECT_NEAR(pages[1].links.first().rect.top(), contentTop, 1e-9);
    // Nothing of them is painted: the items are those of the pages without links.
    sample.report.setLinkKey({});
    const PreparedPages plain = sample.report.generate();
    ASSERT_EQ(plain.size(), pages.size());
    EXPECT_EQ(plain[0].items.size(), pages[0].items.size());
}

// The viewer shows page 1 as soon as it is made, and the page looked at while
// the rest are made stays in view when the generation ends.
TEST(Generation, TheViewerShowsTheFirstPageBeforeTheRestAreMade)
{
    // 95 lots need a fourth page, since three hold 90.
    SampleReport sample(95); // more than three pages
    Viewer viewer;
    viewer.setPageSet(&sample.report);
    QVector<int> shownWhileMaking;
    QObject::connect(&sample.report, &Report::generationProgress, [&](int pagesDone) {
        // The page is noted before the move. At two pages done the viewer still shows 1, then goes
        // to 2 and stays there for the rest.
        shownWhileMaking.append(viewer.AbsolutePageNo());
        if (pagesDone == 2)
            viewer.NextPage();
    });
    for (int generation = 1; generation <= 2; ++generation) {
        SCOPED_TRACE(generation);
        shownWhileMaking.clear();
        sample.report.PrintToDevices();
        const int pages = viewer.pageCount();
        ASSERT_GE(pages, 3);
        // Each generation starts again from its first page.
        QVector<int> expected(pages, 2);
        // For four pages the expected list is 1, 1, 2, 2. The second generation must give it again
        // although the viewer stood on page 2 when it began.
        expected[0] = expected[1] = 1;
        EXPECT_EQ(shownWhileMaking, expected);
        EXPECT_EQ(viewer.AbsolutePageNo(), 2);
        EXPECT_EQ(viewer.Status(), QStringLiteral("Página 2 de %1").arg(pages));
    }
}
