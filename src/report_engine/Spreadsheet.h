#pragma once

#include "report_engine/OutputFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace report {

// A value of a spreadsheet cell: nothing, a text, or a number shown with a
// report display format ("#,0.0;-#,0.0").
struct SpreadsheetCell {
    enum class Kind { Empty, Text, Number };

    Kind kind = Kind::Empty;
    QString text;
    double number = 0.0;
    QString format;

    static SpreadsheetCell empty() { return {}; }
    static SpreadsheetCell ofText(const QString& text) { return {Kind::Text, text, 0.0, {}}; }
    static SpreadsheetCell ofNumber(double number, const QString& format) { return {Kind::Number, {}, number, format}; }
};

// One sheet: the captions as its header row, then its rows; with totalsRow
// the last row holds the totals and is shown bold.
struct SpreadsheetSheet {
    QString name;
    QStringList header;
    QVector<QVector<SpreadsheetCell>> rows;
    bool totalsRow = false;
};

// A table as spreadsheet files, in memory: the caller writes the bytes.
class Spreadsheet {
public:
    // UTF-8 with a byte-order mark, ';' between fields, numbers with a
    // decimal comma and no grouping, as a spreadsheet under a Brazilian
    // locale reads them.
    static QByteArray csv(const SpreadsheetSheet& sheet);
    // An XLSX workbook, one worksheet per sheet in order: numbers stored as
    // numbers with the report's formats, the header row bold and frozen.
    // Throws std::runtime_error when the workbook cannot be made.
    static QByteArray xlsx(const QVector<SpreadsheetSheet>& sheets);

    // The same, written whole or not at all (OutputFile and its errors); an
    // existing file is replaced only when it is a CSV of this program (its
    // mark and first caption) or a workbook.
    static void writeCsv(const QString& path, const SpreadsheetSheet& sheet,
                         const QList<ProtectedFile>& protectedFiles = {});
    static void writeXlsx(const QString& path, const QVector<SpreadsheetSheet>& sheets,
                          const QList<ProtectedFile>& protectedFiles = {});

    // "#,0.0;-#,0.0" as a spreadsheet number format ("#,##0.0;-#,##0.0").
    static QString numberFormat(const QString& reportFormat);
    // The decimals the format's first section shows.
    static int decimals(const QString& reportFormat);

private:
    // The workbook written into the output's temporary file, the library's
    // own temporaries beside it; throws the output's error when it fails.
    static void buildXlsx(OutputFile& file, const QVector<SpreadsheetSheet>& sheets);
};

} // namespace report
