#pragma once

#include "report_engine/OutputFile.h"
#include "reports/r101/R101Relatorio.h"

#include <QDate>
#include <QString>
#include <optional>

namespace r101 {

// Report R101 written straight to a PDF file, without a window: the same
// request the window runs, for one line and date. Without a line, the first
// line of the window's list is used. The logo comes from `logoSource`. Errors leave as exceptions (db::DbError).
class R101PdfExport {
public:
    // The connection's database file and protectedFiles are never replaced.
    static void write(db::Connection& connection, const R101Relatorio::LogoSource& logoSource, const QString& path,
                      std::optional<double> idLinhaProducao, const QDate& dataAbate,
                      const QList<report::ProtectedFile>& protectedFiles = {});
};

} // namespace r101
