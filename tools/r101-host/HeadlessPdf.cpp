/*
 * Opens a session from the host's connection data and exports the report to PDF within one call.
 */
#include "HeadlessPdf.h"

#include "HostOptions.h"
#include "host/ConnectionDataText.h"
#include "reports/r101/R101PdfExport.h"
#include "session/CompanyNumber.h"
#include "session/TGlobal_Library.h"

void HeadlessPdf::write(const HostOptions& options, const QByteArray& connectionData)
{
    const ConnectionDataText text = ConnectionDataText::fromLocal8Bit(connectionData.constData());
    TGlobal_Library library;
    text.applyTo(library.DBXConnection);
    // A company from the options wins, but value_or's argument is evaluated first, so the text's
    // DEFAULT COMPANY is parsed either way.
    library.SetEmpresa(
        options.company.value_or(session::CompanyNumber::parse(text.value(QStringLiteral("DEFAULT COMPANY")))));

    // The report reads the logo through the module-wide reference.
    Global_Library = &library;
    // Declared after `library`, so the global pointer is cleared before the object dies, also on a
    // throw.
    struct Reset {
        ~Reset() { Global_Library = nullptr; }
    } reset;
    r101::R101PdfExport::write(library.DBXConnection, options.pdf, options.line, options.date);
}
