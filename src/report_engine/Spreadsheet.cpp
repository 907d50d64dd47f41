#include "report_engine/Spreadsheet.h"

#include "report_engine/CNumericScope.h"
#include "report_engine/FileName.h"
#include "report_engine/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <xlsxwriter.h>

namespace report {

namespace {

const QLatin1Char separator(';');
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Texts a spreadsheet would take for a formula are kept as texts; a leading
// tab or carriage return is dropped by some on import, which bares the rest.
QString inert(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString csvField(const QString& text)
{
    const QString safe = inert(text);
    if (!safe.contains(separator) && !safe.contains(QLatin1Char('"')) && !safe.contains(QLatin1Char('\n'))
        && !safe.contains(QLatin1Char('\r')))
        return safe;
    QString quoted = safe;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvCell(const SpreadsheetCell& cell, const QLocale& locale)
{
    switch (cell.kind) {
    case SpreadsheetCell::Kind::Text:
        return csvField(cell.text);
    case SpreadsheetCell::Kind::Number:
        return locale.toString(cell.number, 'f', Spreadsheet::decimals(cell.format));
    case SpreadsheetCell::Kind::Empty:
        break;
    }
    return QString();
}

// libxlsxwriter's workbook with its formats, closed exactly once. The
// library keeps its own temporary files (opened and unlinked at once) in
// `temporaryFolder`, not in the system's temporary folder.
class Workbook {
public:
    Workbook(const QByteArray& path, const QByteArray& temporaryFolder) : temporaryFolder_(temporaryFolder)
    {
        lxw_workbook_options options{};
        options.tmpdir = temporaryFolder_.data();
        book_ = workbook_new_opt(path.constData(), &options);
        if (!book_)
            throw std::runtime_error("Não foi possível criar a planilha.");
    }
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() { return book_; }

    lxw_format* format(const QString& numberFormat, bool bold)
    {
        auto& slot = formats_[{numberFormat, bold}];
        if (!slot) {
            slot = workbook_add_format(book_);
            if (!numberFormat.isEmpty())
                format_set_num_format(slot, numberFormat.toUtf8().constData());
            if (bold)
                format_set_bold(slot);
        }
        return slot;
    }

    // Returns the cause of a failure, empty when the workbook was written:
    // the system's own cause (a full disk) where the library left one.
    QString close()
    {
        errno = 0;
        const lxw_error error = workbook_close(book_);
        const int systemError = errno;
        book_ = nullptr;
        if (error == LXW_NO_ERROR)
            return {};
        if (systemError != 0)
            return report::systemErrorText(systemError);
        return QString::fromUtf8(lxw_strerror(error));
    }

private:
    QByteArray temporaryFolder_;
    lxw_workbook* book_;
    std::map<std::pair<QString, bool>, lxw_format*> formats_;
};

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Não foi possível montar a planilha: %1.")
                                     .arg(QString::fromUtf8(lxw_strerror(error)))
                                     .toStdString());
}

void addSheet(Workbook& book, const SpreadsheetSheet& sheet)
{
    lxw_worksheet* ws = workbook_add_worksheet(book.get(), sheet.name.left(31).toUtf8().constData());
    if (!ws)
        throw std::runtime_error("Não foi possível criar uma folha da planilha.");
    lxw_format* bold = book.format(QString(), true);
    QVector<int> widths(sheet.header.size(), 8);
    for (int c = 0; c < sheet.header.size(); ++c) {
        check(worksheet_write_string(ws, 0, lxw_col_t(c), sheet.header.at(c).toUtf8().constData(), bold));
        widths[c] = std::max(widths[c], int(sheet.header.at(c).size()) + 2);
    }
    worksheet_freeze_panes(ws, 1, 0);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const bool total = sheet.totalsRow && r == sheet.rows.size() - 1;
        const QVector<SpreadsheetCell>& row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const SpreadsheetCell& cell = row.at(c);
            const lxw_row_t at = lxw_row_t(r + 1);
            switch (cell.kind) {
            case SpreadsheetCell::Kind::Text:
                check(worksheet_write_string(ws, at, lxw_col_t(c), cell.text.toUtf8().constData(),
                                             total ? bold : nullptr));
                if (c < widths.size())
                    widths[c] = std::max(widths[c], int(cell.text.size()) + 2);
                break;
            case SpreadsheetCell::Kind::Number:
                check(worksheet_write_number(ws, at, lxw_col_t(c), cell.number,
                                             book.format(Spreadsheet::numberFormat(cell.format), total)));
                break;
            case SpreadsheetCell::Kind::Empty:
                break;
            }
        }
    }
    for (int c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], 60), nullptr));
}

// What the library can need on disk at once, with room to spare: every
// part of the workbook uncompressed (the parts are made as files, then
// packed) and the packed copy as large again. A cell's markup stays under
// 128 bytes and its text under six bytes a byte once escaped; the fixed
// parts (styles, theme, properties) under 64 KiB.
qint64 diskNeeded(const QVector<SpreadsheetSheet>& sheets)
{
    qint64 parts = 64 * 1024;
    for (const SpreadsheetSheet& sheet : sheets) {
        parts += 4096 + 6 * sheet.name.toUtf8().size();
        for (const QString& caption : sheet.header)
            parts += 128 + 6 * caption.toUtf8().size();
        for (const QVector<SpreadsheetCell>& row : sheet.rows) {
            for (const SpreadsheetCell& cell : row)
                parts += 128 + 6 * (cell.text.toUtf8().size() + cell.format.toUtf8().size());
        }
    }
    return 2 * parts;
}

} // namespace

QString Spreadsheet::numberFormat(const QString& reportFormat)
{
    QString format = reportFormat;
    // The report writes grouping as "#,0"; a spreadsheet as "#,##0".
    static const QRegularExpression grouping(QStringLiteral("#,0"));
    format.replace(grouping, QStringLiteral("#,##0"));
    return format.isEmpty() ? QStringLiteral("General") : format;
}

int Spreadsheet::decimals(const QString& reportFormat)
{
    const QString first = reportFormat.section(QLatin1Char(';'), 0, 0);
    const int point = int(first.indexOf(QLatin1Char('.')));
    if (point < 0)
        return 0;
    int count = 0;
    for (int i = point + 1; i < first.size() && (first.at(i) == QLatin1Char('0') || first.at(i) == QLatin1Char('#'));
         ++i)
        ++count;
    return count;
}

QByteArray Spreadsheet::csv(const SpreadsheetSheet& sheet)
{
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList lines;
    QStringList header;
    for (const QString& caption : sheet.header)
        header.append(csvField(caption));
    lines.append(header.join(separator));
    for (const QVector<SpreadsheetCell>& row : sheet.rows) {
        QStringList fields;
        for (const SpreadsheetCell& cell : row)
            fields.append(csvCell(cell, locale));
        lines.append(fields.join(separator));
    }
    return byteOrderMark + lines.join(QLatin1String("\r\n")).toUtf8() + QByteArray("\r\n");
}

void Spreadsheet::buildXlsx(OutputFile& file, const QVector<SpreadsheetSheet>& sheets)
{
    // The library's own temporaries go beside the file it writes.
#ifdef _WIN32
    // The library opens names in the ANSI code page.
    const QByteArray path = QDir::toNativeSeparators(file.temporaryPath()).toLocal8Bit();
    const QByteArray folder = path.left(path.lastIndexOf('\\') + 1) + '.';
#else
    const QByteArray path = report::FileName::toNative(file.temporaryPath());
    const QByteArray folder = path.left(path.lastIndexOf('/') + 1) + '.';
#endif
    // On a failed write the library prints lines of its own on stderr before
    // it returns: the room it can need is set aside first, so a full disk is
    // our one line and the library finds the room there.
    file.reserve(diskNeeded(sheets));
    QString failure;
    {
        // The library prints the sheet's numbers (0.5, column widths) with
        // printf: under a locale with a decimal comma a spreadsheet would
        // read "0,5" as 0.
        const CNumericScope cNumbers;
        Workbook book(path, folder);
        for (const SpreadsheetSheet& sheet : sheets)
            addSheet(book, sheet);
        failure = book.close();
    }
    if (!failure.isEmpty())
        file.fail(failure);
}

QByteArray Spreadsheet::xlsx(const QVector<SpreadsheetSheet>& sheets)
{
    // The library writes to a file of its own: a private folder, removed after.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error(QStringLiteral("Não foi possível criar uma pasta na pasta temporária (%1) para a "
                                                "planilha: %2")
                                     .arg(QDir::tempPath(), folder.errorString())
                                     .toStdString());
    // Never committed: the bytes are read back and the file goes with the folder.
    OutputFile made(folder.filePath(QStringLiteral("planilha.xlsx")), OutputKind::workbook());
    buildXlsx(made, sheets);
    QFile file(made.temporaryPath());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Não foi possível ler a planilha montada.");
    return file.readAll();
}

void Spreadsheet::writeCsv(const QString& path, const SpreadsheetSheet& sheet,
                           const QList<ProtectedFile>& protectedFiles)
{
    const QByteArray bytes = csv(sheet);
    // Ours begin with the mark and the first caption as a whole field:
    // another text with a byte-order mark is somebody else's.
    QByteArray signature = byteOrderMark;
    if (!sheet.header.isEmpty())
        signature += csvField(sheet.header.first()).toUtf8() + (sheet.header.size() > 1 ? ";" : "\r\n");
    OutputFile file(path, {QStringLiteral("arquivo CSV deste programa"), signature}, protectedFiles);
    file.write(bytes);
    file.commit();
}

void Spreadsheet::writeXlsx(const QString& path, const QVector<SpreadsheetSheet>& sheets,
                            const QList<ProtectedFile>& protectedFiles)
{
    OutputFile file(path, OutputKind::workbook(), protectedFiles);
#ifdef _WIN32
    // There the library opens names in the ANSI code page, which cannot
    // spell every target: the workbook is made in the temporary folder.
    const bool aside = true;
#else
    // A device or pipe has no temporary file: the same.
    const bool aside = file.temporaryPath().isEmpty();
#endif
    if (aside) {
        QByteArray bytes;
        try {
            bytes = xlsx(sheets);
        } catch (const std::runtime_error& error) {
            file.fail(QString::fromUtf8(error.what()));
        }
        file.write(bytes);
    } else {
        buildXlsx(file, sheets);
    }
    file.commit();
}

} // namespace report
