// The part of the output file's rules that every system shares: the kinds
// of file.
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

} // namespace

OutputKind OutputKind::workbook()
{
    return {QStringLiteral("arquivo XLSX"), QByteArrayLiteral("PK\x03\x04"), &isWorkbookFile};
}

} // namespace report
