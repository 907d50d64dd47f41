/*
 * Builds a workbook while the process prints numbers with a decimal comma, then reads the saved
 * file back to see that its XML still has points. A scoped guard switches LC_NUMERIC and puts it
 * back, so the workbook's bytes are made under the comma locale, while saving and probing the file
 * happen after it is gone.
 */
#include "support/Artifacts.h"
#include "support/BrazilianLocale.h"
#include "support/XlsxProbe.h"

#include "report_engine/Spreadsheet.h"

#include <QFile>
#include <QRegularExpression>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using report::SpreadsheetCell;

namespace {

// Goes through the C library's own formatting, so the result shows LC_NUMERIC at work: "0.5" with
// a point, "0,5" with a comma.
std::string printedHalf()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return text;
}

// The process's LC_NUMERIC set to the compiled pt_BR.UTF-8 for the test's
// length, as a host or Qt's application object sets it from LANG.
class BrazilianNumbers {
public:
    BrazilianNumbers()
    {
        // LOCPATH has to be set before the locale is asked for by name, as the C library looks
        // there for compiled locales.
        qputenv("LOCPATH", compiled_.path().toLocal8Bit());
        // Copied into a string at once, since the next setlocale call may overwrite the text
        // behind the returned pointer.
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        set_ = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") != nullptr;
    }
    ~BrazilianNumbers()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        qunsetenv("LOCPATH");
    }
    // False when the locale could not be selected; numbers then keep their old form and the test
    // would prove nothing.
    bool set() const { return set_; }

private:
    test::BrazilianLocale compiled_;
    std::string previous_;
    bool set_ = false;
};

} // namespace

TEST(Spreadsheet, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    report::SpreadsheetSheet sheet;
    sheet.name = QStringLiteral("Lotes");
    sheet.header = {QStringLiteral("Lote"), QStringLiteral("Condenação parcial da carcaça")};
    // Halves are exact in binary, so the stored text can be compared digit for digit; 0.5 + 19.5 +
    // 521.5 gives the 541.5 of the last row.
    sheet.rows = {{SpreadsheetCell::ofText(QStringLiteral("01")), SpreadsheetCell::ofNumber(0.5, "#,0.0;-#,0.0")},
                  {SpreadsheetCell::ofText(QStringLiteral("02")), SpreadsheetCell::ofNumber(19.5, "#,0.0;-#,0.0")},
                  {SpreadsheetCell::ofText(QStringLiteral("03")), SpreadsheetCell::ofNumber(521.5, "#,0.0;-#,0.0")},
                  {SpreadsheetCell::ofText(QStringLiteral("TOTAL")), SpreadsheetCell::ofNumber(541.5, "#,0.0;-#,0.0")}};
    sheet.totalsRow = true;

    QByteArray bytes;
    {
        const BrazilianNumbers brazilian;
        ASSERT_TRUE(brazilian.set()) << "pt_BR.UTF-8 was not compiled";
        ASSERT_EQ(printedHalf(), "0,5") << "the process's numbers are not Brazilian";
        bytes = report::Spreadsheet::xlsx({sheet});
        EXPECT_EQ(printedHalf(), "0,5") << "the process's locale is left as found";
    }
    const QString path = test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("pt_BR-numbers.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const XlsxProbe xlsx(path);
    const auto cells = xlsx.cells(1);
    const struct {
        const char* cell;
        const char* stored;
    } expected[] = {{"B2", "0.5"}, {"B3", "19.5"}, {"B4", "521.5"}, {"B5", "541.5"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.cell);
        EXPECT_TRUE(cells.value(QLatin1String(e.cell)).number);
        EXPECT_EQ(cells.value(QLatin1String(e.cell)).value, QLatin1String(e.stored));
    }
    // Column widths are numbers of the XML too.
    const QString xml = QString::fromUtf8(xlsx.sheetXml(1));
    // At least one width must have a fraction, otherwise a sheet of whole widths would pass the
    // comma check below without testing it.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("width=\"\\d+\\.\\d+\"")))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QRegularExpression(QStringLiteral("=\"\\d+,\\d+\"")))) << xml.toStdString();
}
