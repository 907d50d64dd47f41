// The report archive reader and the page painter. Input: one byte choosing
// how the rest is read, then the bytes. With an even first byte the rest is
// an archive's body, given the right header and SHA-256 so the reader gets
// past the checksum into the body; with an odd one it is a whole file.
// What reads is painted, small, as the viewer and the PDF would.
#include "report_engine/PageArchive.h"
#include "report_engine/PagePainter.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Text needs the font database of a GUI application; no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

namespace {

QByteArray sealed(const QByteArray& body)
{
    QByteArray header(12, '\0');
    qToBigEndian<quint16>(report::PageArchive::formatVersion, header.data());
    qToBigEndian<quint64>(quint64(body.size()), header.data() + 4);
    return QByteArray("R101RAF\x1a", 8) + header + body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    report::PageArchive::Contents contents;
    try {
        contents = report::PageArchive::decode(data[0] % 2 == 0 ? sealed(rest) : rest);
    } catch (const report::PageArchive::Error&) {
        return 0;
    }
    // A few pages at half a dot per millimetre: an A4 page is 105 x 149 pixels.
    QImage canvas(120, 160, QImage::Format_RGB32);
    for (qsizetype i = 0; i < contents.pages.size() && i < 3; ++i) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        report::PagePainter::paint(painter, contents.pages.at(i), 0.5);
    }
    return 0;
}
