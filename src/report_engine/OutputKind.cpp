// The parts of the output file's rules that every system shares: the kinds
// of file and the command line's file names.
#include "report_engine/OutputFile.h"

namespace report {

namespace {

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// A zip whose central directory lists the workbook part. The directory is
// found through its end record in the file's last 64 KiB; a workbook's
// directory is a few kilobytes, so a far bigger one is not ours.
bool isWorkbookFile(QFile& file)
{
    constexpr qint64 endRecord = 22;
    constexpr qint64 maxComment = 0xffff;
    constexpr qint64 maxDirectory = 1 << 20;
    const qint64 size = file.size();
    if (size < endRecord)
        return false;
    const qint64 tailSize = std::min(size, endRecord + maxComment);
    if (!file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    const qsizetype end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + endRecord > tail.size())
        return false;
    const qint64 directorySize = littleEndian(tail, end + 12, 4);
    const qint64 directoryOffset = littleEndian(tail, end + 16, 4);
    if (directorySize > maxDirectory || directoryOffset + directorySize > size || !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    for (qsizetype at = 0; at + 46 <= directory.size();) {
        if (!directory.mid(at, 4).startsWith(QByteArrayLiteral("PK\x01\x02")))
            return false;
        const qsizetype nameSize = littleEndian(directory, at + 28, 2);
        if (directory.mid(at + 46, nameSize) == "xl/workbook.xml")
            return true;
        at += 46 + nameSize + littleEndian(directory, at + 30, 2) + littleEndian(directory, at + 32, 2);
    }
    return false;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0.
qsizetype utf8Length(const quint8* bytes, qsizetype at, qsizetype size)
{
    const quint8 lead = bytes[at];
    qsizetype length = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    if (length == 0 || at + length > size)
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((bytes[at + k] & 0xc0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const quint8 second = bytes[at + 1];
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90)
        || (lead == 0xf4 && second >= 0x90))
        return 0;
    return length;
}

} // namespace

OutputKind OutputKind::workbook()
{
    return {QStringLiteral("arquivo XLSX"), QByteArrayLiteral("PK\x03\x04"), &isWorkbookFile};
}

QString OutputFile::nameFromArgument(const QByteArray& argument)
{
    QString name;
    const auto* bytes = reinterpret_cast<const quint8*>(argument.constData());
    for (qsizetype i = 0; i < argument.size();) {
        const qsizetype length = utf8Length(bytes, i, argument.size());
        if (length == 0) {
            name.append(QChar(char16_t(0xdc00 + bytes[i])));
            ++i;
        } else {
            name.append(QString::fromUtf8(argument.constData() + i, length));
            i += length;
        }
    }
    return name;
}

QByteArray OutputFile::nativeName(const QString& name)
{
    QByteArray bytes;
    qsizetype run = 0; // start of the plain text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (unit >= 0xdc80 && unit <= 0xdcff && !paired) {
            bytes.append(name.mid(run, i - run).toUtf8());
            bytes.append(char(unit - 0xdc00));
            run = i + 1;
        }
    }
    bytes.append(name.mid(run).toUtf8());
    return bytes;
}

} // namespace report
