#pragma once

#include "report_engine/OutputFile.h"
#include "report_engine/PreparedPage.h"

#include <QPageLayout>
#include <functional>

class QPrinter;
class QWidget;

namespace report {

// Shows the print dialog for a printer; true when the user confirmed.
// pageCount bounds the page range the dialog offers.
using PrintDialogRunner = std::function<bool(QPrinter& printer, int pageCount)>;

// Prints prepared pages on a QPrinter: the printer's page range (from/to, 0 =
// all) and copy count are honoured; output goes wherever the printer points
// (a system printer or a PDF file chosen in the dialog).
class PrinterDevice {
public:
    // The layout of a page of that paper size, oriented by its longer side,
    // without margins: pages are painted from the paper's corner.
    static QPageLayout pageLayoutFor(QSizeF paperMm);

    static void print(const PreparedPages& pages, QPrinter& printer);

    // What the dialog chose: a printer, or a file ("print to file"), which we
    // write ourselves, whole or not at all: a name ending in .raf gives a
    // report archive, any other a PDF. The printer's page range applies.
    static void output(const PreparedPages& pages, QPrinter& printer, const QString& title,
                       const QList<ProtectedFile>& protectedFiles);

    // The standard dialog, or the runner when one is given. False: cancelled.
    static bool runDialog(QPrinter& printer, int pageCount, const PrintDialogRunner& runner, QWidget* parent = nullptr);

    // The dialog, then output; nothing is printed on cancel. The dialog
    // offers defaultFile when the user prints to a file.
    static bool printWithDialog(const PreparedPages& pages, const QString& documentName,
                                const PrintDialogRunner& runner, QWidget* parent = nullptr,
                                const QString& defaultFile = {}, const QList<ProtectedFile>& protectedFiles = {});
};

} // namespace report
