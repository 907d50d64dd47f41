/*
 * Creates or empties a file, narrows its mode, then writes and flushes it, with one exception for
 * a failure at any step.
 */
#include "PrivateFile.h"

#include <QFile>
#include <stdexcept>

void writePrivateFile(const QString& path, const QByteArray& contents)
{
    // The mode given to open() counts only for a new file; setPermissions() narrows an existing
    // one.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    // Narrow the mode before anything secret goes in.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)
        || !file.setPermissions(ownerOnly) || file.write(contents) != contents.size() || !file.flush())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}
