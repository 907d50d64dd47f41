/*
 * Writes prepared pages as a PDF through a QPdfWriter that sends its data to an OutputFile. A
 * PdfStream is used in a fixed order: construct it, call addPage() for each page, then finish(),
 * which commits the file. PdfDevice::write narrows the asked range to the pages there are and runs
 * such a stream over them.
 */
#include "report_engine/PdfDevice.h"

#include "report_engine/PagePainter.h"
#include "report_engine/PrinterDevice.h"
#include "report_engine/Units.h"
#include "report_engine/UserError.h"


namespace report {

PdfStream::PdfStream(const QString& path, const QString& title, const QList<ProtectedFile>& protectedFiles)
    : file_(path, OutputKind::pdf(), protectedFiles)
    , writer_(&file_)
{
    writer_.setResolution(PdfDevice::resolution);
    writer_.setTitle(title);
    writer_.setCreator(QStringLiteral("R101"));
}

void PdfStream::addPage(const PreparedPage& page)
{
    // The writer takes the paper of a page before that page starts.
    writer_.setPageLayout(PrinterDevice::pageLayoutFor(page.paperMm));
    // begin() opens the first page itself; a newPage() there would leave a blank page in front.
    if (pages_ == 0) {
        if (!painter_.begin(&writer_))
            file_.fail(QStringLiteral("o gerador de PDF não pôde começar"));
    } else {
        writer_.newPage();
    }
    PagePainter::paint(painter_, page, PdfDevice::resolution / mmPerInch);
    ++pages_;
}

void PdfStream::finish()
{
    if (pages_ == 0)
        throw UserError(QStringLiteral("Não há páginas para gravar no PDF."));
    // Ending the painter completes the PDF data, so it has to come before commit().
    if (!painter_.end())
        file_.fail(QStringLiteral("o gerador de PDF não pôde terminar"));
    file_.commit();
}

void PdfDevice::write(const PreparedPages& pages, const QString& path, int fromPage, int toPage, const QString& title,
                      const QList<ProtectedFile>& protectedFiles)
{
    // Of 5 pages, 0 to 9 becomes 1 to 5, while 7 to 9 gives first 7 and last 5 and throws before
    // the stream is made.
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, int(pages.size())) : int(pages.size());
    if (first > last)
        throw UserError(QStringLiteral("Nenhuma página do relatório está no intervalo escolhido."));

    PdfStream pdf(path, title, protectedFiles);
    for (int index = first - 1; index < last; ++index)
        pdf.addPage(pages.at(index));
    pdf.finish();
}

} // namespace report
