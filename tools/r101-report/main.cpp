// r101-report: the module's session and report R101 run in this program's
// own process, for the command line. It links the module's libraries and
// never loads libr101.so, so no process holds two copies of that code.
#include "ReportOptions.h"
#include "ReportSession.h"
#include "SessionCheck.h"
#include "reports/r101/R101PdfExport.h"

#include <QApplication>
#include <cstdio>

namespace {

int run(const ReportOptions& options)
{
    ReportSession session(loadConnection(options.connection), options.connection.company);
    if (options.check) {
        std::puts(SessionCheck::describe(session.library).toUtf8().constData());
        return 0;
    }
    TGlobal_Library& library = session.library;
    r101::R101PdfExport::write(library.DBXConnection, [&library] { return library.LogotipoEmpresa(); }, options.pdf,
                               options.line, options.date);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return runProgram("r101-report", [] {
        const ReportOptions options = ReportOptions::parse(QApplication::arguments());
        if (options.help) {
            std::fputs(ReportOptions::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        return run(options);
    });
}
