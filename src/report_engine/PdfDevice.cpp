#include "report_engine/PdfDevice.h"

#include "report_engine/PagePainter.h"
#include "report_engine/PrinterDevice.h"
#include "report_engine/Units.h"

#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace report {

void PdfDevice::write(const PreparedPages& pages, const QString& path, int fromPage, int toPage,
                      const QString& title)
{
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, int(pages.size())) : int(pages.size());
    if (first > last)
        throw std::invalid_argument("No page in the range to write.");

    QPdfWriter writer(path);
    writer.setResolution(resolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("R101"));
    writer.setPageLayout(PrinterDevice::pageLayoutFor(pages.at(first - 1).paperMm));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(QStringLiteral("Could not write %1.").arg(path).toStdString());
    for (int index = first - 1; index < last; ++index) {
        if (index > first - 1) {
            writer.setPageLayout(PrinterDevice::pageLayoutFor(pages.at(index).paperMm));
            writer.newPage();
        }
        PagePainter::paint(painter, pages.at(index), resolution / mmPerInch);
    }
    painter.end();
}

} // namespace report
