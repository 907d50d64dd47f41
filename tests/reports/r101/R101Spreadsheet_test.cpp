/*
 * Checks the spreadsheet, CSV and archive output of the report against the expected figures of the
 * example day, and the CSV and number format rules on their own. The fixture runs a report, keeps
 * it and turns it into sheets; the tests write these to artifact files and compare them cell by
 * cell, the XLSX through a probe that reopens the saved file. Two plain tests need no report: they
 * build one-cell sheets and compare the exact CSV bytes.
 */
#include "R101TestBase.h"
#include "support/XlsxProbe.h"

#include "report_engine/PageArchive.h"
#include "report_engine/Spreadsheet.h"
#include "reports/r101/R101Spreadsheet.h"

#include <QFile>

using namespace r101test;

namespace {

// Column letters have no zero digit, so each step takes 1 off before dividing by 26. Index 25 is n
// = 26: 25 % 26 gives "Z" and 25 / 26 ends the loop. Index 26 is n = 27: it gives "A", leaves n =
// 1 and prepends another "A", making "AA".
QString column(int index) // 0 -> "A"
{
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// The column counts from 0 but the row from 1, as in the sheet itself: cell(3, 1) is "D1".
QString cell(int columnIndex, int row)
{
    return column(columnIndex) + QString::number(row);
}

// Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
// calling test goes on. The local QFile closes on return, so the bytes are on disk before a caller
// reopens the path.
void save(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class R101Planilha : public R101TestBase {
protected:
    // Each call replaces the kept report with a new one and runs it for the example line, day and
    // company before taking its sheets.
    QVector<report::SpreadsheetSheet> folhasDoDiaExemplo()
    {
        relatorio_ = newReport();
        relatorio_->run(R101Fixture::line, R101Fixture::day(), R101Fixture::company);
        return r101::R101Spreadsheet::sheets(*relatorio_);
    }

    // Valid only after folhasDoDiaExemplo() has run in the same test; until then the pointer is
    // null.
    r101::R101Relatorio& relatorio() { return *relatorio_; }

private:
    std::unique_ptr<r101::R101Relatorio> relatorio_;
};

} // namespace

TEST_F(R101Planilha, XlsxHoldsTheLotTableAsPrintedWithTotalsAndLegend)
{
    const QString path = artifactPath(QStringLiteral("r101-dia-exemplo.xlsx"));
    save(report::Spreadsheet::xlsx(folhasDoDiaExemplo()), path);
    const XlsxProbe xlsx(path);
    EXPECT_EQ(xlsx.sheetNames(), (QStringList{QStringLiteral("Lotes"), QStringLiteral("Legenda")}));

    const auto cells = xlsx.cells(1);
    const QStringList cabecalhos = expectedCaptions();
    const QStringList fixos = {QStringLiteral("Lote"), QStringLiteral("Recebidos"), QStringLiteral("Habilitação")};
    // Columns 0 to 2 are the fixed ones, so the caption of count column n sits at sheet column 3 +
    // n.
    for (int c = 0; c < fixos.size() + cabecalhos.size(); ++c) {
        const XlsxProbe::Cell header = cells.value(cell(c, 1));
        EXPECT_EQ(header.value, c < 3 ? fixos[c] : cabecalhos[c - 3]) << cell(c, 1).toStdString();
        EXPECT_FALSE(header.number);
        EXPECT_TRUE(header.bold);
    }
    // The column just past the last caption must have no header cell.
    EXPECT_FALSE(cells.contains(cell(3 + int(cabecalhos.size()), 1))) << "only the shown columns";
    // A frozen pane split after one row keeps the header in sight while the lots scroll.
    EXPECT_TRUE(xlsx.sheetXml(1).contains("state=\"frozen\"") && xlsx.sheetXml(1).contains("ySplit=\"1\""));

    const QVector<ExpectedLot> lotes = expectedLots();
    for (int i = 0; i < lotes.size(); ++i) {
        const ExpectedLot& e = lotes[i];
        // Row 1 holds the headers, so the first lot (i = 0) is on row 2.
        const int row = i + 2;
        SCOPED_TRACE(e.lot.toStdString());
        EXPECT_EQ(cells.value(cell(0, row)).value, e.lot);
        EXPECT_FALSE(cells.value(cell(0, row)).number) << "a lot code stays text";
        EXPECT_EQ(cells.value(cell(2, row)).value, e.destination);
        // An empty expected value means that the cell is absent from the sheet, not that it holds
        // a zero or an empty text.
        if (e.received.isEmpty()) {
            EXPECT_FALSE(cells.contains(cell(1, row))) << "a lot without pens prints nothing";
        } else {
            EXPECT_TRUE(cells.value(cell(1, row)).number);
            EXPECT_EQ(cells.value(cell(1, row)).value, e.received);
            EXPECT_EQ(cells.value(cell(1, row)).format, QStringLiteral("#,##0;-#,##0"));
        }
        for (int n = 0; n < e.columns.size(); ++n) {
            const XlsxProbe::Cell count = cells.value(cell(3 + n, row));
            EXPECT_TRUE(count.number) << "COLUNA" << n + 1;
            EXPECT_DOUBLE_EQ(count.value.toDouble(), e.columns[n]) << "COLUNA" << n + 1;
            EXPECT_EQ(count.format, QStringLiteral("#,##0.0;-#,##0.0"));
            EXPECT_FALSE(count.bold);
        }
    }

    // The totals follow the last lot directly: three lots would fill rows 2 to 4 and put the
    // totals on row 5.
    const int totalRow = int(lotes.size()) + 2;
    EXPECT_EQ(cells.value(cell(0, totalRow)).value, QStringLiteral("TOTAL"));
    EXPECT_TRUE(cells.value(cell(0, totalRow)).bold);
    EXPECT_EQ(cells.value(cell(1, totalRow)).value, expectedReceivedTotal());
    const QVector<double> totais = expectedTotals();
    for (int n = 0; n < totais.size(); ++n) {
        const XlsxProbe::Cell total = cells.value(cell(3 + n, totalRow));
        EXPECT_DOUBLE_EQ(total.value.toDouble(), totais[n]) << "total " << n + 1;
        EXPECT_TRUE(total.bold && total.number);
    }
    EXPECT_FALSE(cells.contains(cell(0, totalRow + 1)));

    const auto legenda = xlsx.cells(2);
    EXPECT_EQ(legenda.value(QStringLiteral("A1")).value, QStringLiteral("Sigla"));
    EXPECT_EQ(legenda.value(QStringLiteral("B1")).value, QStringLiteral("Descrição"));
    // The order matters: entry i is looked up on row i + 2 of the legend, below its header.
    const QStringList siglas = {QStringLiteral("UE"), QStringLiteral("CHN"), QStringLiteral("MI")};
    const QStringList nomes = {QStringLiteral("União Europeia"), QStringLiteral("China"),
                               QStringLiteral("Mercado Interno")};
    for (int i = 0; i < siglas.size(); ++i) {
        EXPECT_EQ(legenda.value(cell(0, i + 2)).value, siglas[i]);
        EXPECT_TRUE(legenda.value(cell(1, i + 2)).value.contains(nomes[i])) << nomes[i].toStdString();
    }
    // With three entries on rows 2 to 4, A5 must be absent, so the legend lists no further
    // destination.
    EXPECT_FALSE(legenda.contains(cell(0, int(siglas.size()) + 2)));
}

TEST_F(R101Planilha, ArchiveOfTheRequestKeepsItsTitleAndPages)
{
    // The returned sheets are not needed here; the call is made for the report it runs and keeps,
    // which relatorio() then hands out.
    folhasDoDiaExemplo();
    const QString path = artifactPath(QStringLiteral("r101-dia-exemplo.raf"));
    relatorio().writeArchive(path);
    const report::PageArchive::Contents archive = report::PageArchive::readFile(path);
    EXPECT_EQ(archive.title, QStringLiteral("R101 - Resumo Desclassificações Rastreabilidade - 05/03/2024"));
    EXPECT_EQ(archive.pages.size(), relatorio().ppRelatorio.pages().size());
    // Equal page counts would also hold for two empty lists, so the archive must have at least one
    // page.
    EXPECT_FALSE(archive.pages.isEmpty());
}

TEST_F(R101Planilha, CsvReadBackGivesTheReportsCounts)
{
    const QVector<report::SpreadsheetSheet> folhas = folhasDoDiaExemplo();
    const QByteArray csv = report::Spreadsheet::csv(folhas.first());
    save(csv, artifactPath(QStringLiteral("r101-dia-exemplo.csv")));
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the byte-order mark. The file ends in a line break, and
    // SkipEmptyParts drops the empty piece after it, which would otherwise count as a line.
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    const QVector<ExpectedLot> lotes = expectedLots();
    // One header line, the lots and one totals line. It is an ASSERT because the loop below
    // indexes lines by lot.
    ASSERT_EQ(lines.size(), lotes.size() + 2);
    EXPECT_EQ(lines[0], (QStringList{QStringLiteral("Lote"), QStringLiteral("Recebidos"), QStringLiteral("Habilitação")}
                         + expectedCaptions())
                            .join(u';'));
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < lotes.size(); ++i) {
        // A plain split is enough as long as no field of the example day holds a semicolon; a
        // quoted one would be cut in two and fail the size check below.
        const QStringList fields = lines[i + 1].split(u';');
        const ExpectedLot& e = lotes[i];
        SCOPED_TRACE(e.lot.toStdString());
        ASSERT_EQ(fields.size(), 3 + e.columns.size());
        EXPECT_EQ(fields[0], e.lot);
        EXPECT_EQ(fields[1], e.received);
        EXPECT_EQ(fields[2], e.destination);
        for (int n = 0; n < e.columns.size(); ++n) {
            EXPECT_TRUE(fields[3 + n].contains(u',')) << "decimal comma: " << fields[3 + n].toStdString();
            bool ok = false;
            EXPECT_DOUBLE_EQ(brasil.toDouble(fields[3 + n], &ok), e.columns[n]);
            EXPECT_TRUE(ok);
        }
    }
    const QStringList total = lines.last().split(u';');
    EXPECT_EQ(total[0], QStringLiteral("TOTAL"));
    EXPECT_EQ(total[1], expectedReceivedTotal());
    const QVector<double> totais = expectedTotals();
    for (int n = 0; n < totais.size(); ++n)
        EXPECT_DOUBLE_EQ(brasil.toDouble(total[3 + n]), totais[n]);
}

TEST(Spreadsheet, CsvKeepsTextsWholeAndInert)
{
    // A semicolon, quote or line break puts the field in quotes, with inner quotes doubled. A
    // leading "=", "+", "@", tab or carriage return gets an apostrophe in front, so that a
    // spreadsheet reads text and not a formula. The last case needs both, and the apostrophe goes
    // inside the quotes; the tab case gets no quotes.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"Lote 01", "Lote 01"},
        {"A;B", "\"A;B\""},
        {"diz \"sim\"", "\"diz \"\"sim\"\"\""},
        {"linha\nnova", "\"linha\nnova\""},
        {"=SOMA(A1:A9)", "'=SOMA(A1:A9)"},
        {"+55", "'+55"},
        {"@x", "'@x"},
        // Some spreadsheets drop a leading tab or carriage return on import.
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
    };
    for (const auto& c : cases) {
        report::SpreadsheetSheet sheet;
        sheet.header = {QStringLiteral("T")};
        sheet.rows = {{report::SpreadsheetCell::ofText(QString::fromUtf8(c.text))}};
        const QByteArray csv = report::Spreadsheet::csv(sheet);
        // A hex escape takes in every hex digit after it. "T" is none, so it can follow \xBF
        // directly; a header starting with A to F would need a split literal.
        EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBFT\r\n") + c.field + "\r\n") << c.text;
    }
}

TEST(Spreadsheet, ReportFormatsBecomeSpreadsheetFormats)
{
    // The decimals of the report format also set those of the CSV: "0.00" turns -0.5 into "-0,50".
    // Thousands stay ungrouped there, so 1234.5 is "1234,5" although its format groups them. An
    // empty format becomes "General" with no decimals.
    const struct {
        const char* report;
        const char* spreadsheet;
        int decimals;
        double value;
        const char* csv;
    } cases[] = {
        {"#,0.0;-#,0.0", "#,##0.0;-#,##0.0", 1, 1234.5, "1234,5"},
        {"#,0;-#,0", "#,##0;-#,##0", 0, 16, "16"},
        {"0.00", "0.00", 2, -0.5, "-0,50"},
        {"", "General", 0, 3, "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report::Spreadsheet::numberFormat(QString::fromUtf8(c.report)), QString::fromUtf8(c.spreadsheet));
        EXPECT_EQ(report::Spreadsheet::decimals(QString::fromUtf8(c.report)), c.decimals) << c.report;
        report::SpreadsheetSheet sheet;
        sheet.header = {QStringLiteral("N")};
        sheet.rows = {{report::SpreadsheetCell::ofNumber(c.value, QString::fromUtf8(c.report))}};
        EXPECT_EQ(report::Spreadsheet::csv(sheet), QByteArray("\xEF\xBB\xBFN\r\n") + c.csv + "\r\n") << c.report;
    }
}
