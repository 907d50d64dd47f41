#pragma once

#include "report_engine/OutputFile.h"
#include "report_engine/PreparedPage.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace report {

// A PDF file written page by page as the pages come (fonts embedded as
// subsets), whole or not at all (OutputFile): until finish() the target is
// untouched, and a stream destroyed unfinished leaves nothing behind.
class PdfStream {
public:
    PdfStream(const QString& path, const QString& title, const QList<ProtectedFile>& protectedFiles = {});
    PdfStream(const PdfStream&) = delete;
    PdfStream& operator=(const PdfStream&) = delete;

    void addPage(const PreparedPage& page);
    int pageCount() const { return pages_; }
    // Ends the document and puts it in place; at least one page must be there.
    void finish();

private:
    OutputFile file_;
    QPdfWriter writer_;
    QPainter painter_;
    int pages_ = 0;
};

// Writes prepared pages to a PDF file through PdfStream. Pages
// fromPage..toPage, counted from 1; 0 for toPage means up to the last.
class PdfDevice {
public:
    static constexpr int resolution = 1200;

    static void write(const PreparedPages& pages, const QString& path, int fromPage = 1, int toPage = 0,
                      const QString& title = QStringLiteral("Report"), const QList<ProtectedFile>& protectedFiles = {});
};

} // namespace report
