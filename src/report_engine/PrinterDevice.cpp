/*
 * Sends prepared pages to a printer, a PDF or a report archive, whichever the QPrinter's settings
 * ask for. printWithDialog() sets up the QPrinter, runDialog() lets the user or a runner change
 * it, and output() then reads the result: an empty output file name leads to print(), any other to
 * a file writer. The QPrinter carries the choices from step to step, so file name, page range and
 * copies must be set on it before output() runs.
 */
#include "report_engine/PrinterDevice.h"

#include "report_engine/PageArchive.h"
#include "report_engine/PagePainter.h"
#include "report_engine/PdfDevice.h"
#include "report_engine/SuggestedFile.h"
#include "report_engine/Units.h"
#include "report_engine/UserError.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

// QPageSize gets the upright size and the orientation turns it: 297 x 210 mm becomes 210 x 297 mm,
// landscape. Square paper counts as portrait.
QPageLayout PrinterDevice::pageLayoutFor(QSizeF paperMm)
{
    const bool landscape = paperMm.width() > paperMm.height();
    const QSizeF portrait = landscape ? paperMm.transposed() : paperMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

namespace {

// The pages the printer's range asks for, from 1; first > last when none.
std::pair<int, int> chosenRange(const PreparedPages& pages, const QPrinter& printer)
{
    int first = 1;
    int last = int(pages.size());
    // Of 10 pages, 8 to 20 gives {8, 10}, and 12 to 20 gives {12, 10}, which the callers take as
    // no pages. An end of 0 means up to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    return {first, last};
}

} // namespace

void PrinterDevice::output(const PreparedPages& pages, QPrinter& printer, const QString& title,
                           const QList<ProtectedFile>& protectedFiles)
{
    const QString file = printer.outputFileName();
    if (file.isEmpty())
        return print(pages, printer);
    const auto [first, last] = chosenRange(pages, printer);
    if (pages.isEmpty() || first > last)
        return;
    // A file holds every copy asked for, one after the other.
    PreparedPages chosen;
    // The range is applied here, so the PDF writer below gets 1 and 0, meaning all of chosen.
    // Pages 2 to 3 in two copies become 2, 3, 2, 3.
    for (int copy = 0; copy < std::max(1, printer.copyCount()); ++copy)
        chosen += pages.mid(first - 1, last - first + 1);
    if (file.endsWith(QLatin1String(".raf"), Qt::CaseInsensitive))
        PageArchive::writeFile(file, chosen, title, protectedFiles);
    else
        PdfDevice::write(chosen, file, 1, 0, title, protectedFiles);
}

void PrinterDevice::print(const PreparedPages& pages, QPrinter& printer)
{
    if (pages.isEmpty())
        return;
    const auto [first, last] = chosenRange(pages, printer);
    if (first > last)
        return;
    // Where the print system makes the copies itself, one pass is enough.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    // Item positions count from the corner of the paper, so the origin must lie there and not at
    // the corner of the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(pages.at(first - 1).paperMm));
    QPainter painter;
    if (!painter.begin(&printer))
        throw UserError(QStringLiteral("A impressora não pôde ser aberta."));
    const double dotsPerMm = printer.resolution() / mmPerInch;
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int index = first - 1; index < last; ++index) {
            // begin() has already opened the first sheet. Later sheets get their paper before
            // newPage(), and the flag spans the copies: two copies of 3 pages call newPage() 5
            // times.
            if (!firstSheet) {
                printer.setPageLayout(pageLayoutFor(pages.at(index).paperMm));
                printer.newPage();
            }
            firstSheet = false;
            PagePainter::paint(painter, pages.at(index), dotsPerMm);
        }
    }
    painter.end();
}

bool PrinterDevice::runDialog(QPrinter& printer, int pageCount, const PrintDialogRunner& runner, QWidget* parent)
{
    printer.setOutputFileName(SuggestedFile::inExistingFolder(printer.outputFileName()));
    // A runner takes the place of the dialog, and its answer decides whether printing goes on.
    if (runner)
        return runner(printer, pageCount);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (pageCount > 0)
        dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterDevice::printWithDialog(const PreparedPages& pages, const QString& documentName,
                                    const PrintDialogRunner& runner, QWidget* parent, const QString& defaultFile,
                                    const QList<ProtectedFile>& protectedFiles)
{
    if (pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageLayout(pageLayoutFor(pages.first().paperMm));
    // The file the dialog offers for printing to a file; choosing a printer
    // there clears it.
    printer.setOutputFileName(defaultFile);
    if (!runDialog(printer, int(pages.size()), runner, parent))
        return false;
    output(pages, printer, documentName, protectedFiles);
    return true;
}

} // namespace report
