#pragma once

#include "report_engine/OutputFile.h"
#include "reports/r101/R101Relatorio.h"

#include <QDate>
#include <QString>
#include <optional>

namespace r101 {

// The files one request writes; an empty path writes nothing of that kind.
struct R101Outputs {
    QString pdf;
    QString archive;
    QString xlsx;
    QString csv;
    QString explain; // every carcass side behind the counts, as CSV
};

// Report R101 written straight to files, without a window: the same request
// the window runs, for one line and date. Without a line, the first line of
// the window's list is used. The logo comes from `logoSource`. Errors leave
// as exceptions (db::DbError, report::OutputFileError). `progress`, when
// given, hears of each lot and page and may stop the run.
class R101FileExport {
public:
    // The connection's database file and protectedFiles are never replaced.
    static void write(db::Connection& connection, const R101Relatorio::LogoSource& logoSource,
                      const R101Outputs& outputs, std::optional<double> idLinhaProducao, const QDate& dataAbate,
                      const QList<report::ProtectedFile>& protectedFiles = {},
                      report::RequestProgress* progress = nullptr);
};

} // namespace r101
