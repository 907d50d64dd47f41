#include "ReportSession.h"

#include "session/ConnectionDataText.h"

ReportSession::ReportSession(const QByteArray& connectionData, std::optional<double> company)
{
    ConnectionDataText::fromLocal8Bit(connectionData.constData()).applyTo(library.DBXConnection);
    library.DBXConnection.open();
    if (company)
        library.SetEmpresa(*company);
}
