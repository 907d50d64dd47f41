#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Reads a small file whole, such as the connection text or the
// configuration: only a regular file, only up to a size limit, never waiting
// on a FIFO or a device; the name is opened byte for byte (FileName).
// Anything else is one error at once, a UserError
// "Não foi possível ler <what> <path>: <cause>".
class SmallFile {
public:
    static constexpr qint64 defaultLimit = 64 * 1024;

    // `what` names the file for the message ("o texto de conexão").
    static QByteArray read(const QString& path, const QString& what, qint64 limit = defaultLimit);
};

} // namespace report
