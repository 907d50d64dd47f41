#pragma once

#include "report_engine/OutputFile.h"
#include "report_engine/PreparedPage.h"

#include <QString>

namespace report {

// Writes prepared pages to a PDF file (fonts embedded as subsets), whole or
// not at all (OutputFile). Pages fromPage..toPage, counted from 1; 0 for
// toPage means up to the last.
class PdfDevice {
public:
    static constexpr int resolution = 1200;

    static void write(const PreparedPages& pages, const QString& path, int fromPage = 1, int toPage = 0,
                      const QString& title = QStringLiteral("Report"),
                      const QList<ProtectedFile>& protectedFiles = {});
};

} // namespace report
