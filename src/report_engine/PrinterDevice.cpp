#include "report_engine/PrinterDevice.h"

#include "report_engine/PagePainter.h"
#include "report_engine/Units.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

namespace report {

QPageLayout PrinterDevice::pageLayoutFor(QSizeF paperMm)
{
    const bool landscape = paperMm.width() > paperMm.height();
    const QSizeF portrait = landscape ? paperMm.transposed() : paperMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void PrinterDevice::print(const PreparedPages& pages, QPrinter& printer)
{
    if (pages.isEmpty())
        return;
    int first = 1;
    int last = int(pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    if (first > last)
        return;
    // Where the print system makes the copies itself, one pass is enough.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(pages.at(first - 1).paperMm));
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be opened.");
    const double dotsPerMm = printer.resolution() / mmPerInch;
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int index = first - 1; index < last; ++index) {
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
                                    const PrintDialogRunner& runner, QWidget* parent)
{
    if (pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageLayout(pageLayoutFor(pages.first().paperMm));
    if (!runDialog(printer, int(pages.size()), runner, parent))
        return false;
    print(pages, printer);
    return true;
}

} // namespace report
