#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// File names kept byte for byte. A POSIX name is any bytes; one that is not
// UTF-8 would come back from Qt's own conversion under another name (each
// stray byte made U+FFFD). Here such bytes travel as lone surrogates
// (U+DC80..U+DCFF), which no valid UTF-8 decodes to, and turn back into the
// same bytes when the file is opened.
class FileName {
public:
    // A name from the command line or the file system.
    static QString fromNative(const QByteArray& name);
    // The bytes to open it by (plain UTF-8 for any other text).
    static QByteArray toNative(const QString& name);
};

} // namespace report
