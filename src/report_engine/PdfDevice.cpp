#include "report_engine/PdfDevice.h"

#include "report_engine/PagePainter.h"
#include "report_engine/PrinterDevice.h"
#include "report_engine/Units.h"

#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace report {

void PdfDevice::write(const PreparedPages& pages, const QString& path, int fromPage, int toPage,
                      const QString& title, const QList<ProtectedFile>& protectedFiles)
{
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, int(pages.size())) : int(pages.size());
    if (first > last)
        throw std::invalid_argument("No page in the range to write.");

    OutputFile file(path, OutputKind::pdf(), protectedFiles);
    QPdfWriter writer(&file);
    writer.setResolution(resolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("R101"));
    writer.setPageLayout(PrinterDevice::pageLayoutFor(pages.at(first - 1).paperMm));
    QPainter painter;
    if (!painter.begin(&writer))
        file.fail(QStringLiteral("o gerador de PDF não pôde começar"));
    for (int index = first - 1; index < last; ++index) {
        if (index > first - 1) {
            writer.setPageLayout(PrinterDevice::pageLayoutFor(pages.at(index).paperMm));
            writer.newPage();
        }
        PagePainter::paint(painter, pages.at(index), resolution / mmPerInch);
    }
    if (!painter.end())
        file.fail(QStringLiteral("o gerador de PDF não pôde terminar"));
    file.commit();
}

} // namespace report
