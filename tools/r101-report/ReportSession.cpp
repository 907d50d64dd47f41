#include "ReportSession.h"

#include "db/SecretWipe.h"
#include "session/ConnectionDataText.h"

ReportSession::ReportSession(QByteArray connectionData, std::optional<double> company)
{
    {
        // The connection keeps what it needs; this copy holds the password.
        const db::WipedAtExit wiped(connectionData);
        session::ConnectionDataText::fromLocal8Bit(connectionData.constData()).applyTo(library.DBXConnection);
    }
    library.DBXConnection.open();
    if (company)
        library.SetEmpresa(*company);
}
