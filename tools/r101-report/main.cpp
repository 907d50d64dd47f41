// r101-report: the module's session and report R101 run in this program's
// own process, for the command line. It links the module's libraries and
// never loads libr101.so, so no process holds two copies of that code.
#include "ReportOptions.h"
#include "ReportSession.h"
#include "SessionCheck.h"
#include "reports/r101/R101PdfExport.h"
#include "session/RolePasswordConfig.h"

#include <QApplication>

namespace {

int run(const ReportOptions& options)
{
    ReportSession session(loadConnection(options.connection), options.connection.company);
    if (options.check) {
        printText(SessionCheck::describe(session.library));
        return 0;
    }
    TGlobal_Library& library = session.library;
    // The database file itself is protected by the export.
    const QList<report::ProtectedFile> inputs{
        {options.connection.connectionFile, QStringLiteral("o texto de conexão")},
        {session::RolePasswordConfig::configFilePath(), QStringLiteral("a configuração")}};
    r101::R101PdfExport::write(library.DBXConnection, [&library] { return library.LogotipoEmpresa(); }, options.pdf,
                               options.line, options.date, inputs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Every output of this program is a file or a line: it never needs a display.
    useHeadlessPlatform();
    return runProgram("r101-report", [&] {
        QApplication application(argc, argv);
        const ReportOptions options = ReportOptions::parse(QApplication::arguments());
        if (options.help) {
            printText(ReportOptions::helpText().trimmed());
            return 0;
        }
        return run(options);
    });
}
