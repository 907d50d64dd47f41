#include "report_engine/PageArchive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QImageReader>
#include <cmath>
#include <limits>
#include <new>

namespace report {

namespace {

const QByteArray magic("R101RAF\x1a", 8);
constexpr int hashSize = 32;
constexpr int headerSize = 8 + 2 + 2 + 8;

// Bounds of what a report page can hold; anything beyond is a damaged file.
constexpr quint32 maxPages = 100000;
constexpr quint32 maxItemsPerPage = 200000;
constexpr quint32 maxTextBytes = 1 << 20;
constexpr quint32 maxPictureBytes = 64u << 20;
constexpr double maxPaperMm = 10000.0;
constexpr int maxPicturePixels = 20000;

// What one archive may cost as a whole, checked before anything is decoded.
// A real R101 page holds a few hundred items and one 240x96 logo, the same
// picture on every page: an 8,000-lot day is far inside every figure here.
struct Budget {
    // Decoded pictures in memory (identical pictures are decoded once):
    // 64 Mpx, 256 MiB at four bytes a pixel.
    qint64 decodedPixels = qint64(64) << 20;
    // Pixels scaled onto pages, a repeated picture counted each time:
    // painting time grows with them (512 Mpx, some 20,000 logos).
    qint64 paintedPixels = qint64(512) << 20;
    // Items over all pages, each painted on every showing.
    qint64 items = 5000000;
};

enum class ItemKind : quint8 { Box = 1, Image = 2, Line = 3, Text = 4 };

enum FontFlag : quint8 { Bold = 1, Italic = 2, Underline = 4 };

QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

[[noreturn]] void corrupt()
{
    throw PageArchive::Error(tr("O arquivo de relatório está danificado."));
}

[[noreturn]] void overBudget()
{
    throw PageArchive::Error(tr("O arquivo de relatório pede mais memória ou trabalho do que um relatório real "
                                "(figuras ou itens demais)."));
}

[[noreturn]] void outOfMemory()
{
    throw PageArchive::Error(tr("Memória insuficiente para abrir o arquivo de relatório."));
}

[[noreturn]] void truncated()
{
    throw PageArchive::Error(tr("O arquivo de relatório está incompleto (gravação interrompida ou cópia parcial)."));
}

// Writing side.
class Writer {
public:
    explicit Writer(QByteArray& out) : buffer_(&out), stream_(&buffer_)
    {
        buffer_.open(QIODevice::WriteOnly);
        stream_.setByteOrder(QDataStream::BigEndian);
        stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    void number(double value) { stream_ << value; }
    void rect(const QRectF& r) { stream_ << r.x() << r.y() << r.width() << r.height(); }
    void bytes(const QByteArray& data)
    {
        stream_ << quint32(data.size());
        stream_.writeRawData(data.constData(), int(data.size()));
    }
    void text(const QString& value) { bytes(value.toUtf8()); }
    template <typename T>
    void raw(T value)
    {
        stream_ << value;
    }

private:
    QBuffer buffer_;
    QDataStream stream_;
};

void writeItem(Writer& out, const BoxItem& box)
{
    out.raw(quint8(ItemKind::Box));
    out.rect(box.rect);
    out.raw(quint8(box.outline ? 1 : 0));
    out.raw(quint8(box.fill ? 1 : 0));
    out.raw(quint32(box.fill ? box.fill->rgba() : 0));
    out.number(box.penWidthMm);
}

void writeItem(Writer& out, const ImageItem& image)
{
    out.raw(quint8(ItemKind::Image));
    out.rect(image.rect);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.image.isNull() && !image.image.save(&buffer, "PNG"))
        throw PageArchive::Error(tr("Não foi possível gravar uma figura do relatório no arquivo."));
    out.bytes(png);
}

void writeItem(Writer& out, const LineItem& line)
{
    out.raw(quint8(ItemKind::Line));
    out.number(line.line.x1());
    out.number(line.line.y1());
    out.number(line.line.x2());
    out.number(line.line.y2());
    out.number(line.weightPt);
}

void writeItem(Writer& out, const TextItem& text)
{
    out.raw(quint8(ItemKind::Text));
    out.rect(text.rect);
    out.text(text.text);
    out.text(text.font.family);
    out.number(text.font.pointSize);
    out.raw(
        quint8((text.font.bold ? Bold : 0) | (text.font.italic ? Italic : 0) | (text.font.underline ? Underline : 0)));
    out.raw(quint8(text.alignment));
}

// Reading side: every value is checked before it is used.
class Reader {
public:
    explicit Reader(const QByteArray& body) : body_(body), buffer_(&body_), stream_(&buffer_)
    {
        buffer_.open(QIODevice::ReadOnly);
        stream_.setByteOrder(QDataStream::BigEndian);
        stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    template <typename T>
    T raw()
    {
        T value{};
        stream_ >> value;
        check();
        return value;
    }
    double number(double low, double high)
    {
        const double value = raw<double>();
        if (!std::isfinite(value) || value < low || value > high)
            corrupt();
        return value;
    }
    double coordinate() { return number(-maxPaperMm, maxPaperMm); }
    QRectF rect()
    {
        const double x = coordinate();
        const double y = coordinate();
        const double w = coordinate();
        const double h = coordinate();
        return QRectF(x, y, w, h);
    }
    quint32 count(quint32 limit)
    {
        const quint32 value = raw<quint32>();
        if (value > limit)
            corrupt();
        return value;
    }
    QByteArray bytes(quint32 limit)
    {
        const quint32 size = count(limit);
        if (qint64(size) > buffer_.bytesAvailable())
            corrupt();
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (stream_.readRawData(data.data(), int(size)) != int(size))
            corrupt();
        return data;
    }
    QString text() { return QString::fromUtf8(bytes(maxTextBytes)); }
    bool atEnd() const { return buffer_.atEnd(); }

private:
    void check()
    {
        if (stream_.status() != QDataStream::Ok)
            corrupt();
    }

    QByteArray body_;
    QBuffer buffer_;
    QDataStream stream_;
};

// Pictures decoded once however often they recur, within the budget.
class PictureReader {
public:
    explicit PictureReader(Budget& budget) : budget_(budget) {}

    QImage read(const QByteArray& png)
    {
        if (png.isEmpty())
            return QImage();
        const auto known = decoded_.constFind(png);
        if (known != decoded_.cend()) {
            spend(budget_.paintedPixels, pixels(known->size()));
            return *known;
        }
        QBuffer buffer;
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > maxPicturePixels || size.height() > maxPicturePixels)
            corrupt();
        spend(budget_.decodedPixels, pixels(size));
        spend(budget_.paintedPixels, pixels(size));
        // The image is made here, so a lack of memory is told from damage.
        QImage image(size,
                     reader.imageFormat() == QImage::Format_Invalid ? QImage::Format_ARGB32 : reader.imageFormat());
        if (image.isNull())
            outOfMemory();
        reader.setAllocationLimit(0); // our budget bounds it
        if (!reader.read(&image) || image.isNull() || image.size() != size)
            corrupt();
        decoded_.insert(png, image);
        return image;
    }

private:
    static qint64 pixels(QSize size) { return qint64(size.width()) * size.height(); }
    static void spend(qint64& left, qint64 amount)
    {
        if (amount > left)
            overBudget();
        left -= amount;
    }

    Budget& budget_;
    QHash<QByteArray, QImage> decoded_;
};

PageItem readItem(Reader& in, PictureReader& pictures)
{
    switch (ItemKind(in.raw<quint8>())) {
    case ItemKind::Box: {
        BoxItem box;
        box.rect = in.rect();
        box.outline = in.raw<quint8>() != 0;
        const bool filled = in.raw<quint8>() != 0;
        const quint32 rgba = in.raw<quint32>();
        if (filled)
            box.fill = QColor::fromRgba(rgba);
        box.penWidthMm = in.number(0, maxPaperMm);
        return box;
    }
    case ItemKind::Image: {
        ImageItem image;
        image.rect = in.rect();
        image.image = pictures.read(in.bytes(maxPictureBytes));
        return image;
    }
    case ItemKind::Line: {
        LineItem line;
        const double x1 = in.coordinate();
        const double y1 = in.coordinate();
        const double x2 = in.coordinate();
        const double y2 = in.coordinate();
        line.line = QLineF(x1, y1, x2, y2);
        line.weightPt = in.number(0, 1000);
        return line;
    }
    case ItemKind::Text: {
        TextItem text;
        text.rect = in.rect();
        text.text = in.text();
        text.font.family = in.text();
        text.font.pointSize = in.number(0.1, 1000);
        const quint8 flags = in.raw<quint8>();
        if (flags & ~(Bold | Italic | Underline))
            corrupt();
        text.font.bold = flags & Bold;
        text.font.italic = flags & Italic;
        text.font.underline = flags & Underline;
        const quint8 alignment = in.raw<quint8>();
        if (alignment > quint8(TextAlignment::Right))
            corrupt();
        text.alignment = TextAlignment(alignment);
        return text;
    }
    }
    corrupt();
}

} // namespace

QByteArray PageArchive::encode(const PreparedPages& pages, const QString& title)
{
    QByteArray body;
    {
        Writer out(body);
        out.text(title);
        out.raw(quint32(pages.size()));
        for (const PreparedPage& page : pages) {
            out.number(page.paperMm.width());
            out.number(page.paperMm.height());
            out.raw(qint32(page.pageNo));
            out.raw(quint32(page.items.size()));
            for (const PageItem& item : page.items)
                std::visit([&](const auto& it) { writeItem(out, it); }, item);
        }
    }
    QByteArray header;
    {
        Writer out(header);
        out.raw(formatVersion);
        out.raw(quint16(0));
        out.raw(quint64(body.size()));
    }
    QByteArray file;
    file.reserve(headerSize + body.size() + hashSize);
    file.append(magic);
    file.append(header);
    file.append(body);
    file.append(QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    return file;
}

PageArchive::Contents PageArchive::decode(const QByteArray& bytes)
{
    try {
        return decodeWithin(bytes);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

PageArchive::Contents PageArchive::decodeWithin(const QByteArray& bytes)
{
    if (bytes.size() < magic.size() || !bytes.startsWith(magic))
        throw Error(tr("O arquivo não é um arquivo de relatório."));
    if (bytes.size() < headerSize)
        truncated();
    Reader header(bytes.mid(magic.size(), headerSize - magic.size()));
    const auto version = header.raw<quint16>();
    const auto flags = header.raw<quint16>();
    const auto bodySize = header.raw<quint64>();
    if (version > formatVersion)
        throw Error(tr("O arquivo de relatório foi gravado por uma versão mais nova do programa (formato %1; "
                       "esta versão lê até o formato %2).")
                        .arg(version)
                        .arg(formatVersion));
    if (version == 0 || flags != 0)
        corrupt();
    const quint64 stored = quint64(bytes.size() - headerSize);
    if (bodySize > stored || stored - bodySize < hashSize)
        truncated();
    if (stored - bodySize > hashSize)
        corrupt();
    const QByteArray body = bytes.mid(headerSize, qsizetype(bodySize));
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.right(hashSize))
        corrupt();

    Budget budget;
    PictureReader pictures(budget);
    Reader in(body);
    Contents contents;
    contents.title = in.text();
    const quint32 pageCount = in.count(maxPages);
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        const double width = in.number(1, maxPaperMm);
        const double height = in.number(1, maxPaperMm);
        page.paperMm = QSizeF(width, height);
        page.pageNo = in.raw<qint32>();
        const quint32 itemCount = in.count(maxItemsPerPage);
        if (itemCount > budget.items)
            overBudget();
        budget.items -= itemCount;
        for (quint32 i = 0; i < itemCount; ++i)
            page.items.append(readItem(in, pictures));
        contents.pages.append(std::move(page));
    }
    if (!in.atEnd())
        corrupt();
    return contents;
}

PageArchive::Contents PageArchive::read(QIODevice& device)
{
    // One byte past the limit tells a too-large file from one at the limit.
    QByteArray bytes;
    try {
        bytes = device.read(maxFileSize + 1);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    if (bytes.size() > maxFileSize)
        throw Error(tr("O arquivo é grande demais."));
    return decode(bytes);
}

OutputKind PageArchive::outputKind()
{
    return {QStringLiteral("arquivo de relatório"), magic};
}

void PageArchive::writeFile(const QString& path, const PreparedPages& pages, const QString& title,
                            const QList<ProtectedFile>& protectedFiles)
{
    const QByteArray bytes = encode(pages, title);
    OutputFile file(path, outputKind(), protectedFiles);
    file.write(bytes);
    file.commit();
}

PageArchive::Contents PageArchive::readFile(const QString& path)
{
    const QFileInfo info(path);
    const auto failure = [&](const QString& cause) {
        return Error(QStringLiteral("Não foi possível abrir %1. %2").arg(path, cause));
    };
    if (!info.exists())
        throw failure(tr("O arquivo não existe."));
    if (!info.isFile())
        throw failure(tr("Não é um arquivo comum."));
    if (info.size() > maxFileSize)
        throw failure(tr("O arquivo é grande demais."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(file.errorString());
    try {
        return read(file);
    } catch (const Error& error) {
        throw failure(QString::fromStdString(error.what()));
    }
}

} // namespace report
