/*
 * Checks the R101 report over the embedded database, from the counted datasets and the header
 * layout to the words and lines of the PDF. The worked day is compared with hand-counted values;
 * further cases vary the number of lots, the company, the habilitação columns and the order of
 * requests on one report object. Running a request fills the dataset and adjusts the layout, and
 * the PDF is read back as words with positions in millimetres. The helpers at the top turn those
 * positions into column numbers and lot rows. Several tests reuse a report object deliberately,
 * because what one request leaves in the layout affects the next.
 */
#include "R101TestBase.h"

#include "db/DbError.h"
#include "forms/DialogTranslations.h"
#include "report_engine/DBCalc.h"
#include "report_engine/DBText.h"
#include "report_engine/Image.h"
#include "report_engine/Label.h"
#include "report_engine/Shape.h"

#include <QRegularExpression>

using namespace r101test;

namespace {

// Right edges of the count texts as designed (mm from the margin), positions 1..12.
constexpr double direitaColuna[13] = {0,       51.321,  66.926,  83.070,  97.896,  118.533, 135.728,
                                      159.296, 171.203, 182.316, 193.693, 204.806, 215.918};

// The position whose designed right edge the word ends at, 0 for none.
int posicaoDe(const PdfWord& word)
{
    // The closest designed edges are a little over 11 mm apart, so with a tolerance of 0.6 mm a
    // word fits one position at most. A word ending 83.2 mm from the margin is 0.13 mm from the
    // third edge and yields 3.
    for (int n = 1; n <= 12; ++n) {
        if (std::abs(word.mm.right() - (marginMm + direitaColuna[n])) < 0.6)
            return n;
    }
    return 0;
}

// The values printed in the count columns of the row of `word`, by position.
QMap<int, QString> contagensDaLinha(const PdfPage& page, const PdfWord& word)
{
    QMap<int, QString> values;
    // Words that start within 42 mm of the margin are left out, even if they happen to end at a
    // column edge, because the texts at the left of the row are not counts. A position without a
    // word has no entry, and value(n) then gives an empty string.
    for (const PdfWord& other : page.row(word)) {
        if (const int n = posicaoDe(other); n > 0 && other.mm.left() > marginMm + 42.0)
            values[n] = other.text;
    }
    return values;
}

// The lot number printed at the left of a detail row.
std::optional<PdfWord> loteNaPagina(const PdfPage& page, const QString& lote)
{
    // Text and left edge must both agree. A count that happens to read the same as the lot number
    // stands further right and is not mistaken for it.
    for (const PdfWord& word : page.words) {
        if (word.text == lote && std::abs(word.mm.left() - (marginMm + 1.323)) < 0.6)
            return word;
    }
    return std::nullopt;
}

int lotesNaPagina(const PdfPage& page)
{
    int count = 0;
    for (const PdfWord& word : page.words) {
        // Recognises a lot by its place, its length of two characters and a leading digit, so "07"
        // counts and the caption TOTAL at the same edge does not. Lot numbers of three digits
        // would not be counted.
        if (std::abs(word.mm.left() - (marginMm + 1.323)) < 0.6 && word.text.size() == 2 && word.text.at(0).isDigit())
            ++count;
    }
    return count;
}

class R101Report : public R101TestBase {};

TEST_F(R101Report, WorkedDayHoldsTheHandCountedValuesOfEveryLot)
{
    auto relatorio = newReport();
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);

    db::ClientDataset& lotes = relatorio->cds_Relatorio;
    const QVector<ExpectedLot> esperados = expectedLots();
    // Fatal, because the loop takes the expected lot by index. A surplus record would otherwise
    // read past the end of the list.
    ASSERT_EQ(lotes.recordCount(), esperados.size());
    // Has to come before the loop, whose call to first() would move the dataset there anyway and
    // hide a wrong position.
    EXPECT_EQ(lotes.recNo(), 0) << "the counts leave the lots on the first record";
    int i = 0;
    for (lotes.first(); !lotes.eof(); lotes.next(), ++i) {
        const ExpectedLot& e = esperados.at(i);
        SCOPED_TRACE(e.lot.toStdString());
        EXPECT_EQ(lotes.fieldByName("LOTE").asString(), e.lot);
        EXPECT_EQ(lotes.fieldByName("DESTINO").asString(), e.destination);
        EXPECT_EQ(lotes.fieldByName("TOTAL_RECEBIDO").isNull(), e.received.isEmpty());
        // The dataset has fields for 19 columns, while the worked day fills 12. The remaining ones
        // must read as zero, which shows that no count was stored at a wrong position.
        for (int n = 1; n <= 19; ++n) {
            const double esperado = n <= 12 ? e.columns.at(n - 1) : 0.0;
            EXPECT_DOUBLE_EQ(lotes.fieldByName(QString("COLUNA%1").arg(n)).asFloat(), esperado) << "COLUNA" << n;
        }
    }
    EXPECT_FALSE(relatorio->ImprimiDataEmissao);
}

TEST_F(R101Report, ReportsOnOneConnectionShareItsStatementsAndEachCountsTheWorkedDay)
{
    auto first = newReport();
    auto second = newReport();
    // Compares addresses: both reports must use the very same statement object, not two with equal
    // text. That sharing is what could let one report disturb the other.
    EXPECT_EQ(&first->Q_Relatorio.statement(), &second->Q_Relatorio.statement());
    first->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    second->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);

    const QVector<ExpectedLot> esperados = expectedLots();
    // Both datasets are read after both runs have finished. If the second run had changed rows
    // that belong to the first report, the first pass of this loop would show it.
    for (r101::R101Relatorio* relatorio : {first.get(), second.get()}) {
        db::ClientDataset& lotes = relatorio->cds_Relatorio;
        ASSERT_EQ(lotes.recordCount(), esperados.size());
        int i = 0;
        for (lotes.first(); !lotes.eof(); lotes.next(), ++i) {
            const ExpectedLot& e = esperados.at(i);
            SCOPED_TRACE(e.lot.toStdString());
            EXPECT_EQ(lotes.fieldByName("LOTE").asString(), e.lot);
            for (int n = 1; n <= 12; ++n)
                EXPECT_DOUBLE_EQ(lotes.fieldByName(QString("COLUNA%1").arg(n)).asFloat(), e.columns.at(n - 1));
        }
    }
}

TEST_F(R101Report, WorkedDayHeaderFollowsTheWorkedExample)
{
    auto relatorio = newReport();
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    const r101::R101Layout& l = relatorio->layout;

    const QStringList captions = expectedCaptions();
    // The layout has 18 positions, and the worked day uses 12. All elements of a position must
    // appear or disappear together, or a hidden column would leave a line or a total behind.
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        if (n <= 12) {
            EXPECT_EQ(l.lblMtv[n]->caption(), captions.at(n - 1));
        }
        const bool visivel = n <= 12;
        EXPECT_EQ(l.lblMtv[n]->visible(), visivel);
        // Some positions have no separate box for the label, so the pointer can be null.
        if (l.rtlbl[n]) {
            EXPECT_EQ(l.rtlbl[n]->visible(), visivel);
        }
        EXPECT_EQ(l.rtTxt[n]->visible(), visivel);
        EXPECT_EQ(l.txtSigla[n]->visible(), visivel);
        EXPECT_EQ(l.ppTot[n]->visible(), visivel);
        EXPECT_EQ(l.txtTot[n]->visible(), visivel);
    }
    // The boxes from position 9 to TOTAL at 12 measure 11.115 + 2 × 11.377 + 13.790 = 47.659 mm,
    // and 98.5 % of that is 46.944.
    EXPECT_NEAR(l.ppTitProc->widthMm(), 46.944, 0.05);
    EXPECT_NEAR(l.ppTipoCondenacoes->widthMm(), 46.944, 0.05);
    // The label is centred in the title box: 173.038 + 46.944 / 2 − 25.658 / 2 = 183.681 mm.
    EXPECT_NEAR(l.ppLblProcedencia->leftMm(), 183.681, 0.05);
    EXPECT_NEAR(l.ppTitProc->leftMm(), 173.038, 0.001) << "the title keeps its left edge";
    // These widths are in inches: 0.5429 is 13.790 mm, the width of a TOTAL column, and 0.4479 is
    // 11.377 mm, the width of an ordinary added one.
    EXPECT_NEAR(l.rtlbl[12]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.rtTxt[12]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.ppTot[12]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.rtlbl[11]->width(), 0.4479, 1e-9);
}

TEST_F(R101Report, UnderTheCLocaleTheReportWritesTheModulesDecimalComma)
{
    forms::DialogTranslations::install(QLocale::c()); // a system that names no locale
    // Constructed directly, without setting a locale on it, so that the next check sees the one
    // the report chooses for itself.
    r101::R101Relatorio relatorio(testConnection(), [] { return std::nullopt; });
    EXPECT_EQ(relatorio.ppRelatorio.locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QVector<PdfPage> pages =
        generateReport(relatorio, R101Fixture::line, R101Fixture::day(), R101Fixture::company, "r101-c-locale.pdf");
    ASSERT_EQ(pages.size(), 1);
    // Both patterns cover the whole word and require a single decimal: "12,5" matches the first
    // and "12.5" the second. Dates and whole numbers match neither.
    const QRegularExpression comma(QStringLiteral(R"(^\d+,\d$)"));
    const QRegularExpression point(QStringLiteral(R"(^\d+\.\d$)"));
    int commas = 0;
    for (const PdfWord& word : pages.first().words) {
        // The match result is a bool and adds 0 or 1. The sum is needed because a page without a
        // single decimal number would also pass the check for points.
        commas += comma.match(word.text).hasMatch();
        EXPECT_FALSE(point.match(word.text).hasMatch()) << word.text.toStdString();
    }
    EXPECT_GT(commas, 0) << "the counts, as the sides window writes them";
}

TEST_F(R101Report, PdfShowsCaptionsLotsTotalsAndLegend)
{
    auto relatorio = newReport();
    const QVector<PdfPage> pages =
        generateReport(*relatorio, R101Fixture::line, R101Fixture::day(), R101Fixture::company, "r101-dia-exemplo.pdf");
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages.first();

    for (const QString& phrase :
         {QStringLiteral("Resumo Desclassificações Rastreabilidade"), QStringLiteral("R101"),
          QStringLiteral("Linha Produção:"), QStringLiteral("10 - Linha Bovinos"), QStringLiteral("Data do Abate:"),
          QStringLiteral("05/03/2024"), QStringLiteral("Serviço de Inspeção Federal - 1234 - Campo Grande-MS"),
          QStringLiteral("Desclassificações"), QStringLiteral("Sequestro"), QStringLiteral("Usuário:"),
          QStringLiteral("TESTE"), QStringLiteral("Pag.:"), QStringLiteral("MORVELAN Software")})
        EXPECT_TRUE(page.findPhrase(phrase)) << phrase.toStdString();
    // Each caption inside the box it heads (column 4's heads the group, column 6's is on the line below).
    const QStringList captions = expectedCaptions();
    const r101::R101Layout& layout = relatorio->layout;
    for (int n = 1; n <= captions.size(); ++n) {
        // The box is placed relative to the page margins, while the words are measured from the
        // edge of the paper, hence the shift by the margin in both directions.
        const report::Component* box = layout.lblMtv[n]->fitBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(page.wordsOutside(captions.at(n - 1), box->rectMm().translated(marginMm, marginMm)), QStringList())
            << captions.at(n - 1).toStdString();
    }
    EXPECT_FALSE(page.contains("lblMtv1")) << "no column is left with its design caption";
    EXPECT_FALSE(page.contains("Emissão:")) << "company 1 asks for no emission date";

    // The worked example: the habilitação title box is 46.944 mm wide from its
    // left edge, and its label (25.658 mm, centred text) starts at 183.681 mm.
    const auto titulo = page.findPhrase("Total por Habilitação");
    ASSERT_TRUE(titulo);
    // The phrase is compared by its centre, as centred text keeps that point whatever width the
    // font gives it.
    EXPECT_NEAR(titulo->center().x(), marginMm + 183.681 + 25.658 / 2, 0.05);
    // Reads the dark stretches along one horizontal line of the page, 0.8 mm below the height of
    // 31.750 mm. Each stretch has a start and an end, and the end of the last one is the right
    // edge of the title box: 173.038 + 46.944 = 219.982 mm from the margin.
    const auto linha1 = darkRuns(artifactPath("r101-dia-exemplo.pdf"), marginMm + 31.750 + 0.8);
    ASSERT_FALSE(linha1.isEmpty());
    EXPECT_NEAR(linha1.last().second, marginMm + 173.038 + 46.944, 0.05) << "right edge of ppTitProc";
    // Takes the first stretch that ends beyond 173.2 mm, which is the one containing the left
    // outline of the box. Its end minus the thickness of the outline gives the outer left edge.
    const auto esquerda =
        std::find_if(linha1.begin(), linha1.end(), [](const auto& run) { return run.second > marginMm + 173.2; });
    ASSERT_NE(esquerda, linha1.end());
    // The neighbouring title box's outline touches it: measure the inner side of its outline.
    EXPECT_NEAR(esquerda->second - report::Shape::outlineMm, marginMm + 173.038, 0.05) << "left edge of ppTitProc";

    const QVector<ExpectedLot> esperados = expectedLots();
    // Holds the top of the previous lot, so the comparison in the loop demands strictly descending
    // rows on the page. After the loop it is the top of the last lot, which the totals row has to
    // lie below.
    double acima = 0;
    for (const ExpectedLot& e : esperados) {
        SCOPED_TRACE(e.lot.toStdString());
        const auto lote = loteNaPagina(page, e.lot);
        ASSERT_TRUE(lote);
        EXPECT_GT(lote->mm.top(), acima) << "lots print in LOTE order";
        acima = lote->mm.top();
        const QMap<int, QString> valores = contagensDaLinha(page, *lote);
        // A lot lacking a printed count yields an empty string here and is reported with its
        // position, instead of shifting the values of the following columns.
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(valores.value(n), countText(e.columns.at(n - 1))) << "position " << n;
        const QVector<PdfWord> linha = page.row(*lote);
        QStringList textos;
        for (const PdfWord& w : linha)
            textos << w.text;
        EXPECT_TRUE(textos.contains(e.destination));
        if (!e.received.isEmpty()) {
            EXPECT_TRUE(textos.contains(e.received));
        }
        // The row consists of the lot, the destination, the received quantity if there is one, and
        // twelve counts: 15 words, or 14 without the quantity. Anything printed by a hidden column
        // would raise the number.
        EXPECT_EQ(linha.size(), 2 + (e.received.isEmpty() ? 0 : 1) + 12) << "hidden columns print nothing";
    }

    const auto total = page.find("TOTAL");
    ASSERT_TRUE(total);
    // The caption TOTAL of column 12 is on the heading; the totals row is the lowest one.
    std::optional<PdfWord> linhaTotal;
    // The left edge separates the two uses of the word: the column caption is far to the right,
    // the label of the totals row within 2 mm of the margin.
    for (const PdfWord& w : page.words) {
        if (w.text == "TOTAL" && w.mm.left() < marginMm + 2)
            linhaTotal = w;
    }
    ASSERT_TRUE(linhaTotal);
    EXPECT_GT(linhaTotal->mm.top(), acima);
    const QMap<int, QString> totais = contagensDaLinha(page, *linhaTotal);
    const QVector<double> esperadosTotais = expectedTotals();
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(totais.value(n), countText(esperadosTotais.at(n - 1))) << "total of position " << n;
    QStringList textosTotal;
    for (const PdfWord& w : page.row(*linhaTotal))
        textosTotal << w.text;
    EXPECT_TRUE(textosTotal.contains(expectedReceivedTotal()));

    // Legend: the day's habilitações by priority, below the totals.
    const auto legenda = page.find("Legenda");
    ASSERT_TRUE(legenda);
    EXPECT_GT(legenda->mm.top(), linhaTotal->mm.top());
    const auto ue = page.findPhrase("União Europeia");
    const auto chn = page.findPhrase("China");
    const auto mi = page.findPhrase("Mercado Interno");
    // The pointers are dereferenced below, so all three legend rows must have been found.
    ASSERT_TRUE(ue && chn && mi);
    EXPECT_LT(legenda->mm.top(), ue->top());
    EXPECT_LT(ue->top(), chn->top());
    EXPECT_LT(chn->top(), mi->top());
    EXPECT_FALSE(page.findPhrase("Cota Hilton")) << "a habilitação met only through second sides has no legend row";
}

// One row of the paging table: how many lots the day has, how many pages result, and how many lots
// stand on the first and on the last of them. The name becomes part of the test name and of the
// PDF file name, so it has to consist of letters, digits and underscores.
struct PageFlowCase {
    const char* name;
    int lots;
    int pages;
    int lotsOnFirst;
    int lotsOnLast;
};

class R101PageFlow : public R101TestBase, public ::testing::WithParamInterface<PageFlowCase> {};

TEST_P(R101PageFlow, LotsFillPagesOfThirtyRows)
{
    const PageFlowCase c = GetParam();
    const QDate date(2024, 4, 1);
    // A date of its own keeps these lots apart from the worked day, so the number of rows is
    // exactly the one in the case.
    fixture_.simpleLots(R101Fixture::line, date, c.lots, 1000);
    auto relatorio = newReport();
    const QVector<PdfPage> pages =
        generateReport(*relatorio, R101Fixture::line, date, R101Fixture::company, QString("r101-%1.pdf").arg(c.name));
    ASSERT_EQ(pages.size(), c.pages);
    // A day without lots still gives one page, but an empty one, without header or footer. The
    // checks below do not apply to it.
    if (c.lots == 0) {
        EXPECT_TRUE(pages.first().words.isEmpty()) << pages.first().texts().join(' ').toStdString();
        return;
    }
    EXPECT_EQ(lotesNaPagina(pages.first()), c.lotsOnFirst);
    // With 30 lots the first page is full and the second has none: it carries the legend with the
    // header and footer. With 31 lots the last lot moves to that second page.
    EXPECT_EQ(lotesNaPagina(pages.last()), c.lotsOnLast);
    for (const PdfPage& page : pages) {
        EXPECT_TRUE(page.findPhrase("Resumo Desclassificações Rastreabilidade")) << "header on every page";
        EXPECT_TRUE(page.contains("Pag.:")) << "footer on every page";
    }
    EXPECT_TRUE(pages.last().contains("Legenda"));
}

INSTANTIATE_TEST_SUITE_P(Lots, R101PageFlow,
                         ::testing::Values(PageFlowCase{"no_lots", 0, 1, 0, 0}, PageFlowCase{"lots_30", 30, 2, 30, 0},
                                           PageFlowCase{"lots_31", 31, 2, 30, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A request for a line together with the company it is made for, and whether the emission date is
// expected on the page. The two cases differ in their company's parameter, which decides the
// outcome.
struct EmissionCase {
    const char* name;
    int line;
    int company;
    bool emissionDate;
};

class R101Emission : public R101TestBase, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(R101Emission, EmissionDateFollowsTheCompanyThatOwnsTheLine)
{
    const EmissionCase c = GetParam();
    auto relatorio = newReport();
    const QVector<PdfPage> pages =
        generateReport(*relatorio, c.line, R101Fixture::day(), c.company, QString("r101-emissao-%1.pdf").arg(c.name));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(relatorio->ImprimiDataEmissao, c.emissionDate);
    EXPECT_EQ(pages.first().contains("Emissão:"), c.emissionDate);
    // The slaughter date on the page is a fixed day in 2024, so a word equal to today's date comes
    // from the emission stamp. The caption and the date are checked separately, since hiding one
    // and leaving the other would be wrong.
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    int datas = 0;
    for (const PdfWord& w : pages.first().words)
        datas += w.text == hoje ? 1 : 0;
    EXPECT_EQ(datas > 0, c.emissionDate) << "the emission date and time print only when asked for";
}

INSTANTIATE_TEST_SUITE_P(Companies, R101Emission,
                         ::testing::Values(EmissionCase{"current_company", R101Fixture::line, 1, false},
                                           EmissionCase{"other_company", R101Fixture::otherCompanysLine, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(R101Report, EmissionParameterOtherThanOneOrMissingHidesTheDate)
{
    auto relatorio = newReport();
    // The three values run through the same report object, in this order: off, on, off. The null
    // after the 1 shows that the flag is worked out anew for each request and does not stay set.
    for (const auto& [valor, esperado] : {std::pair{QVariant(2), false}, {QVariant(1), true}, {QVariant(), false}}) {
        db_.exec("UPDATE PARAMETROS SET DATA_EMISSAO_RELATORIO = ? WHERE CODIGO_EMPRESA = 2", {valor});
        relatorio->run(R101Fixture::otherCompanysLine, R101Fixture::day(), R101Fixture::otherCompany);
        EXPECT_EQ(relatorio->ImprimiDataEmissao, esperado) << valor.toString().toStdString();
    }
    // Here the select returns no row at all, unlike the null above, where the row exists but its
    // value is empty. Both must end in a hidden date.
    db_.exec("DELETE FROM PARAMETROS WHERE CODIGO_EMPRESA = 2");
    relatorio->run(R101Fixture::otherCompanysLine, R101Fixture::day(), R101Fixture::otherCompany);
    EXPECT_FALSE(relatorio->ImprimiDataEmissao) << "a company without parameters";
}

TEST_F(R101Report, SecondRequestShowsOnlyItsOwnLotsAndColumns)
{
    auto relatorio = newReport();
    // The first request fills twelve positions and widens the twelfth for TOTAL. The second needs
    // ten, so whatever is not reset would show up at 11 and 12.
    generateReport(*relatorio, R101Fixture::line, R101Fixture::day(), R101Fixture::company, "r101-primeiro.pdf");
    const QVector<PdfPage> pages = generateReport(*relatorio, R101Fixture::otherCompanysLine, R101Fixture::day(),
                                                  R101Fixture::otherCompany, "r101-segundo.pdf");
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages.first();
    EXPECT_TRUE(loteNaPagina(page, "05"));
    for (const char* lote : {"01", "02", "12", "31"})
        EXPECT_FALSE(loteNaPagina(page, lote)) << lote;
    EXPECT_TRUE(page.findPhrase("20 - Abate Norte"));
    EXPECT_TRUE(page.findPhrase("Serviço de Inspeção Federal - 999 - Unidade Sul"));
    const r101::R101Layout& l = relatorio->layout;
    EXPECT_EQ(l.lblMtv[9]->caption(), "MI");
    EXPECT_EQ(l.lblMtv[10]->caption(), "TOTAL");
    EXPECT_TRUE(l.lblMtv[10]->visible());
    EXPECT_FALSE(l.lblMtv[11]->visible()) << "the second request starts again from the reset";
    EXPECT_FALSE(l.lblMtv[12]->visible());
    // TOTAL moves from position 12 to 10. The old place must return to the ordinary width of
    // 0.4479 inches, and the new one take 0.5429.
    EXPECT_NEAR(l.rtlbl[12]->width(), 0.4479, 1e-9) << "position 12 loses the TOTAL width";
    EXPECT_NEAR(l.rtlbl[10]->width(), 0.5429, 1e-9);
    const auto lote = loteNaPagina(page, "05");
    EXPECT_EQ(contagensDaLinha(page, *lote).value(7), countText(0.5)) << "P5 of the other company's lot";
}

// The position of TOTAL follows from the eight reason columns before it: with 2 habilitações it is
// 8 + 2 + 1 = 11. The title width adds up the boxes from position 9 to TOTAL and takes 98.5 %; for
// that case (11.115 + 11.377 + 13.790) × 0.985 gives about 35.74 mm.
struct TotalCase {
    const char* name;
    int habilitacoes; // habilitação columns before TOTAL
    int totalPosition;
    double titleMm;
};

class R101TotalColumn : public R101TestBase, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(R101TotalColumn, TotalWidensItsBoxesAndTheTitleFollows)
{
    const TotalCase c = GetParam();
    const QDate date(2024, 5, 2);
    // The lots and the header rows fall on the same date here, so each habilitação added gives a
    // column before TOTAL. With none added, TOTAL follows directly on the reason columns.
    fixture_.extraHabilitacoes(R101Fixture::line, date, date, c.habilitacoes);
    auto relatorio = newReport();
    relatorio->run(R101Fixture::line, date, R101Fixture::company);
    const r101::R101Layout& l = relatorio->layout;
    EXPECT_EQ(l.lblMtv[c.totalPosition]->caption(), "TOTAL");
    EXPECT_NEAR(l.rtlbl[c.totalPosition]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.rtTxt[c.totalPosition]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.ppTot[c.totalPosition]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.ppTitProc->widthMm(), c.titleMm, 0.05);
    // The left edge of the title box stays at 173.038 mm, and the label is centred in whatever
    // width results, so both move with the number of columns.
    EXPECT_NEAR(l.ppLblProcedencia->leftMm(), 173.038 + c.titleMm / 2 - 25.658 / 2, 0.05);
}

// W: position 9 assigned (11.115), later ones added (11.377), TOTAL as 13.790; the title is 1.5 % narrower.
INSTANTIATE_TEST_SUITE_P(Positions, R101TotalColumn,
                         ::testing::Values(TotalCase{"at_9", 0, 9, 13.790 * 0.985},
                                           TotalCase{"at_11", 2, 11, (11.115 + 11.377 + 13.790) * 0.985},
                                           TotalCase{"at_12", 3, 12, (11.115 + 2 * 11.377 + 13.790) * 0.985}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(R101Report, WidthsOfPositionsTenToEighteenAreResetButNineStaysWidened)
{
    const QDate totalEm9(2024, 5, 3); // no carcass: TOTAL right after the eight reason columns
    const QDate totalEm11(2024, 5, 4);
    fixture_.extraHabilitacoes(R101Fixture::line, totalEm11, totalEm11, 2);
    auto relatorio = newReport();
    const r101::R101Layout& l = relatorio->layout;

    // The order of the four requests matters. This one widens position 12, and the next, with
    // TOTAL at 11, must give 12 its ordinary width back.
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company); // TOTAL at 12
    relatorio->run(R101Fixture::line, totalEm11, R101Fixture::company);
    EXPECT_NEAR(l.rtlbl[11]->width(), 0.5429, 1e-9);
    EXPECT_NEAR(l.rtlbl[12]->width(), 0.4479, 1e-9);
    EXPECT_NEAR(l.rtTxt[12]->width(), 0.4479, 1e-9);
    EXPECT_NEAR(l.ppTot[12]->width(), 0.4479, 1e-9);

    // Puts TOTAL at position 9 and so widens its boxes. The request after it uses that position
    // for an ordinary habilitação again, with the widened boxes still in place.
    relatorio->run(R101Fixture::line, totalEm9, R101Fixture::company);
    relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
    EXPECT_EQ(l.lblMtv[9]->caption(), "UE");
    EXPECT_NEAR(l.rtlbl[9]->width(), 0.5429, 1e-9) << "positions 1 to 9 are never reset";
    EXPECT_NEAR(l.rtTxt[9]->width(), 0.5429, 1e-9);
    // W starts from the widened box of position 9.
    EXPECT_NEAR(l.ppTitProc->widthMm(), (13.790 + 2 * 11.377 + 13.790) * 0.985, 0.05);
}

// The number of header rows is eight reasons plus the habilitações plus TOTAL: 9, 10 and 11
// habilitações give 18, 19 and 20 rows. The layout shows 18 positions and the dataset has 19 count
// fields, so these cases lie on and just beyond both limits.
struct HeaderRowsCase {
    const char* name;
    int habilitacoes;
    bool withLots;
    bool fails;
    const char* caption18; // caption of the last shown position
};

class R101HeaderRows : public R101TestBase, public ::testing::WithParamInterface<HeaderRowsCase> {};

TEST_P(R101HeaderRows, RowsBeyondEighteenAreStoredOrFail)
{
    const HeaderRowsCase c = GetParam();
    const QDate date(2024, 6, 10);
    // Header rows: eight reason rows, the habilitações and TOTAL.
    fixture_.extraHabilitacoes(R101Fixture::line, date, c.withLots ? date : date.addDays(1), c.habilitacoes);
    auto relatorio = newReport();
    if (c.fails) {
        try {
            relatorio->run(R101Fixture::line, date, R101Fixture::company);
            FAIL() << "the twentieth column has no field";
        } catch (const db::DbError& error) {
            // The error has to name the field that could not be found. It arises when a count is
            // stored, which is why twenty rows fail with lots and pass without them.
            EXPECT_TRUE(error.message().contains("COLUNA20")) << error.message().toStdString();
        }
        return;
    }
    relatorio->run(R101Fixture::line, date, R101Fixture::company);
    const r101::R101Layout& l = relatorio->layout;
    for (int n = 1; n <= 18; ++n)
        EXPECT_TRUE(l.lblMtv[n]->visible()) << n;
    db::ClientDataset& lotes = relatorio->cds_Relatorio;
    // The fixture gives every habilitação a lot of its own, so the number of lots equals the
    // number of habilitações.
    ASSERT_EQ(lotes.recordCount(), c.withLots ? c.habilitacoes : 0);
    // Position 18 shows TOTAL when there are nine habilitações. With ten or eleven it shows the
    // tenth, as 8 + 10 = 18, and TOTAL falls outside the visible part.
    EXPECT_EQ(l.lblMtv[18]->caption(), c.caption18);
    // Each lot has one carcass: with TOTAL nineteenth it is counted, not shown.
    for (lotes.first(); !lotes.eof(); lotes.next())
        EXPECT_DOUBLE_EQ(lotes.fieldByName("COLUNA19").asFloat(), c.habilitacoes == 10 ? 1.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Counts, R101HeaderRows,
                         ::testing::Values(HeaderRowsCase{"rows_18", 9, true, false, "TOTAL"},
                                           HeaderRowsCase{"rows_19", 10, true, false, "H19"},
                                           HeaderRowsCase{"rows_20_with_lots", 11, true, true, ""},
                                           HeaderRowsCase{"rows_20_without_lots", 11, false, false, "H19"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(R101Report, LogoIsReadOnceAndItsFailureIsSilent)
{
    // The same sequence runs with a reader that succeeds and with one that throws, because a
    // failed reading must be remembered just like a successful one.
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha);
        // Declared before the report, whose reader refers to it, so it outlives the report.
        int leituras = 0;
        auto relatorio = newReport([&]() -> std::optional<QImage> {
            ++leituras;
            if (falha)
                throw db::DbError("ORA-00942: table or view does not exist");
            QImage logo(40, 20, QImage::Format_RGB32);
            logo.fill(Qt::darkRed);
            return logo;
        });
        generateReport(*relatorio, R101Fixture::line, R101Fixture::day(), R101Fixture::company, "r101-logo-1.pdf");
        generateReport(*relatorio, R101Fixture::line, R101Fixture::day(), R101Fixture::company, "r101-logo-2.pdf");
        // Two PDFs are generated, yet the reader runs once. After a failure the second report does
        // not try again and goes without a picture.
        EXPECT_EQ(leituras, 1);
        // The tag marks the reading as done, whichever way it ended; the picture alone could not
        // tell a failed reading from one that has not taken place.
        EXPECT_EQ(relatorio->layout.ppImage1->tag(), 1);
        EXPECT_EQ(relatorio->layout.ppImage1->picture().isNull(), falha);
    }
}

// The legend is read with the counts, in the request's one snapshot: its
// error ends the request with the database's message, before any page.
TEST_F(R101Report, LegendErrorStopsTheRequestWithTheDatabaseMessage)
{
    auto relatorio = newReport();
    // The select is replaced by one on a table that does not exist. The exception must come out of
    // run(), with no PDF requested, which shows that the legend is read there and not during
    // printing.
    relatorio->qLegendaHabilitacao.setSql({"SELECT SIGLA FROM TABELA_QUE_NAO_EXISTE"});
    EXPECT_THROW(relatorio->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company), db::DbError);
}

} // namespace
