// The host's connection-data text, as DBSyncXE receives it: any bytes up to
// the first zero.
#include "db/Connection.h"
#include "session/ConnectionDataText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const session::ConnectionDataText parsed = session::ConnectionDataText::fromLocal8Bit(text.c_str());
    for (const char* key : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY", ""})
        parsed.value(QString::fromLatin1(key));
    db::Connection connection(QStringLiteral("fuzz"));
    parsed.applyTo(connection);
    connection.localDatabaseFile();
    return 0;
}
