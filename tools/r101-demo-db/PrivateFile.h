#pragma once

#include <QByteArray>
#include <QString>

// Writes a file that only its owner may read or write (mode 0600), also when
// it already existed with a wider mode. Throws std::runtime_error on failure.
void writePrivateFile(const QString& path, const QByteArray& contents);
