// r101-report: the module's session and report R101 run in this program's
// own process, for the command line. It links the module's libraries and
// never loads libr101.so, so no process holds two copies of that code.
#include "ProcessGuard.h"
#include "ReportOptions.h"
#include "ReportSession.h"
#include "SessionCheck.h"
#include "TerminalProgress.h"
#include "forms/DialogTranslations.h"
#include "forms/ErrorDisplay.h"
#include "forms/TCF_Preview7.h"
#include "report_engine/ArchivedPages.h"
#include "report_engine/PdfDevice.h"
#include "report_engine/Viewer.h"
#include "reports/r101/R101FileExport.h"
#include "reports/r101/TF_RResumoDesclassificacoesRastreabilidade.h"
#include "session/RolePasswordConfig.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <stdexcept>

namespace {

// The archive viewer: the pages of a report archive in the preview window,
// or written to a PDF file without a window. No database is involved.
int viewArchive(const ReportOptions& options)
{
    report::ArchivedPages archive(report::PageArchive::readFile(options.view));
    if (archive.pages().isEmpty())
        throw std::runtime_error("o arquivo de relatório não tem páginas");
    if (!options.outputs.pdf.isEmpty()) {
        report::PdfDevice::write(archive.pages(), options.outputs.pdf, 1, 0, archive.documentName());
        return 0;
    }
    forms::DialogTranslations::install();
    forms::TCF_Preview7 preview;
    preview.setWindowTitle(QStringLiteral("Visualização - %1").arg(QFileInfo(options.view).fileName()));
    preview.reportTitle = archive.documentName();
    // Pages without their database: the counts cannot list their carcasses.
    preview.ppViewer1->setPageHint(
        QStringLiteral("Relatório arquivado: sem o banco de dados, as contagens não listam as carcaças."));
    preview.Execute(archive);
    forms::DialogTranslations::remove();
    return 0;
}

int run(const ReportOptions& options)
{
    if (!options.view.isEmpty())
        return viewArchive(options);
    ReportSession session(loadConnection(options.connection, session::RolePasswordConfig::configFilePath()),
                          options.connection.company);
    if (options.check) {
        printText(SessionCheck::describe(session.library));
        return 0;
    }
    session::TGlobal_Library& library = session.library;
    // The database file itself is protected by the export.
    const QList<report::ProtectedFile> inputs{
        {options.connection.connectionFile, QStringLiteral("o texto de conexão")},
        {session::RolePasswordConfig::configFilePath(), QStringLiteral("a configuração")}};
    // The report's numbers and dates as the module's windows show them:
    // Brazilian when the system names no locale, as a scheduled job runs.
    forms::DialogTranslations::install();
    const auto restoreLocale = qScopeGuard([] { forms::DialogTranslations::remove(); });
    TerminalProgress terminal;
    report::RequestProgress progress(&terminal);
    report::RequestScope request(progress);
    r101::R101FileExport::write(
        library.DBXConnection, [&library] { return library.LogotipoEmpresa(); }, options.outputs, options.line,
        options.date, inputs, &progress);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    disableCoreDumps();
#ifndef _WIN32
    // A stopped run leaves no temporary file beside its outputs.
    cleanUpOnStop(&report::OutputFile::removeTemporariesOnSignal);
#endif
    return runProgram("r101-report", [&] {
        const ReportOptions options = ReportOptions::parse(argumentsOf(argc, argv));
        // Only the archive viewer's window needs a display; every other
        // output is a file or a line.
        if (options.opensWindow())
            requireDisplay();
        else
            useHeadlessPlatform();
        QApplication application(argc, argv);
        if (options.opensWindow())
            requireDisplayReached(QGuiApplication::platformName());
        if (options.help) {
            printText(ReportOptions::helpText().trimmed());
            return 0;
        }
        try {
            return run(options);
        } catch (const std::exception& error) {
            // Launched from a desktop there is no terminal for the line.
            if (options.opensWindow() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
                QApplication::setApplicationDisplayName(
                    r101::TF_RResumoDesclassificacoesRastreabilidade::caption());
                forms::ErrorDisplay::showFailure(
                    nullptr, QStringLiteral("O arquivo de relatório não pôde ser mostrado."), error);
            }
            throw;
        }
    });
}
