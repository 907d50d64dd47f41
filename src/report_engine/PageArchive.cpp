/*
 * Turns prepared report pages into one self-contained byte string and back, and writes or reads
 * that string as a file. Encoding lays out a fixed header, a big-endian body and a SHA-256 of the
 * body; decoding checks these in that order before it interprets any page. Writer and Reader
 * mirror each other field by field, so a change in the order or width of a field on one side must
 * be made on the other, with a new format version. While decoding, one ArchiveBudget is drawn down
 * by items and pictures across the whole archive, so the cost is limited in total as well as per
 * page.
 */
#include "report_engine/PageArchive.h"

#include "report_engine/SmallFile.h"
#include "report_engine/UserError.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <cmath>
#include <limits>
#include <new>
#ifdef _WIN32
#include <QImageReader>
#else
#include <png.h>
#endif

namespace report {

namespace {

const QByteArray magic("R101RAF\x1a", 8);
constexpr int hashSize = 32;
// Magic, version, flags and body length: 20 bytes, of which the 12 after the magic go through
// Writer and Reader.
constexpr int headerSize = 8 + 2 + 2 + 8;

// Bounds of what a report page can hold; anything beyond is a damaged file.
constexpr quint32 maxPages = 100000;
constexpr quint32 maxItemsPerPage = 200000;
constexpr quint32 maxTextBytes = 1 << 20;
// 64 MiB, which also keeps the int casts around the raw data calls within range.
constexpr quint32 maxPictureBytes = 64u << 20;
constexpr double maxPaperMm = 10000.0;
// Limit for the width and for the height, not for their product; the product is charged to the
// budget.
constexpr int maxPicturePixels = 20000;

// These numbers are stored in the file: renumbering them would make existing archives unreadable.
// Zero belongs to no kind and is refused by readItem.
enum class ItemKind : quint8 { Box = 1, Image = 2, Line = 3, Text = 4 };

// Bits combined into one stored byte: bold and underlined text gives 1 | 4 = 5.
enum FontFlag : quint8 { Bold = 1, Italic = 2, Underline = 4 };

[[noreturn]] void corrupt()
{
    throw PageArchive::Error(QStringLiteral("O arquivo de relatório está danificado."));
}

[[noreturn]] void overBudget()
{
    throw PageArchive::Error(
        QStringLiteral("O arquivo de relatório pede mais memória ou trabalho do que um relatório real "
                       "(figuras ou itens demais)."));
}

// Reached from std::bad_alloc and from a QImage that came back null, since QImage reports a failed
// allocation that way rather than by throwing.
[[noreturn]] void outOfMemory()
{
    throw PageArchive::Error(QStringLiteral("Memória insuficiente para abrir o arquivo de relatório."));
}

[[noreturn]] void truncated()
{
    throw PageArchive::Error(
        QStringLiteral("O arquivo de relatório está incompleto (gravação interrompida ou cópia parcial)."));
}

// Writing side.
class Writer {
public:
    // The stream points at the buffer and the buffer at the caller's array, so `out` must outlive
    // the writer, and buffer_ must stay declared before stream_.
    explicit Writer(QByteArray& out) : buffer_(&out), stream_(&buffer_)
    {
        buffer_.open(QIODevice::WriteOnly);
        stream_.setByteOrder(QDataStream::BigEndian);
        stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    void number(double value) { stream_ << value; }
    void rect(const QRectF& r) { stream_ << r.x() << r.y() << r.width() << r.height(); }
    // A 32-bit length, then the data without padding: "abc" becomes 00 00 00 03 61 62 63. Null and
    // empty arrays both become a zero length.
    void bytes(const QByteArray& data)
    {
        stream_ << quint32(data.size());
        stream_.writeRawData(data.constData(), int(data.size()));
    }
    void text(const QString& value) { bytes(value.toUtf8()); }
    // The argument's type decides how many bytes are written, hence the explicit casts at the
    // callers.
    template <typename T>
    void raw(T value)
    {
        stream_ << value;
    }

private:
    QBuffer buffer_;
    QDataStream stream_;
};

// The colour is written even without a fill, so a box record has a fixed size: 1 + 32 + 1 + 1 + 4
// + 8 = 47 bytes.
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
    // A null image skips the PNG step and is stored as zero bytes, which PictureReader turns back
    // into a null image.
    if (!image.image.isNull() && !image.image.save(&buffer, "PNG"))
        throw PageArchive::Error(QStringLiteral("Não foi possível gravar uma figura do relatório no arquivo."));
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
    // Keeps its own QByteArray, so a temporary may be passed in, as is done for the header. The
    // members are declared in the order body, buffer, stream because each later one points at the
    // one before.
    explicit Reader(const QByteArray& body) : body_(body), buffer_(&body_), stream_(&buffer_)
    {
        buffer_.open(QIODevice::ReadOnly);
        stream_.setByteOrder(QDataStream::BigEndian);
        stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    // A read past the end sets the stream's status, and check() turns that into an exception, so
    // no caller sees a half-read value.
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
        // The finite test is needed beside the bounds: NaN compares false with both and would pass
        // them.
        if (!std::isfinite(value) || value < low || value > high)
            corrupt();
        return value;
    }
    double coordinate() { return number(-maxPaperMm, maxPaperMm); }
    QRectF rect()
    {
        // Read in separate statements because C++ leaves the evaluation order of constructor
        // arguments open; reading inside the call could swap the fields.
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
        // Compared with what is left before allocating: a length of 60 MiB in a body of 1 KiB
        // fails here without taking the memory.
        if (qint64(size) > buffer_.bytesAvailable())
            corrupt();
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (stream_.readRawData(data.data(), int(size)) != int(size))
            corrupt();
        return data;
    }
    // The limit counts UTF-8 bytes, not characters. Malformed sequences become replacement
    // characters rather than an error.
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

// A PNG picture's size, then its pixels in an image made by us, so that a
// lack of memory is told from damage. libpng's simplified interface keeps
// its complaints in the image record: a damaged picture prints nothing of
// the library's own (Qt's reader lets libpng write to stderr). Windows'
// Qt carries its libpng inside, so there Qt's reader stays: a desktop
// program there has no console to print on.
class PngPicture {
public:
    explicit PngPicture(const QByteArray& png)
    {
#ifdef _WIN32
        buffer_.setData(png);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat("PNG");
        size_ = reader_.size();
#else
        // libpng reads from `png` until the pixels are read: the caller keeps it.
        image_.version = PNG_IMAGE_VERSION;
        // Takes in the header without the pixels, so the size can be judged before memory is spent
        // on it. On failure size_ keeps QSize's default, which is invalid.
        if (png_image_begin_read_from_memory(&image_, png.constData(), size_t(png.size())))
            size_ = QSize(int(image_.width), int(image_.height));
#endif
    }
    ~PngPicture()
    {
#ifndef _WIN32
        // Releases libpng's read state when decode() was never reached, for instance after a
        // refused size; after a finished read there is nothing left to free.
        png_image_free(&image_);
#endif
    }
    // A copy would share libpng's state pointer and free it a second time.
    PngPicture(const PngPicture&) = delete;
    PngPicture& operator=(const PngPicture&) = delete;

    // Invalid for a file that is not a PNG picture.
    QSize size() const
    {
        return size_;
    }

    // Null when the image could not be made; throws for damage.
    QImage decode()
    {
#ifdef _WIN32
        QImage image(size_,
                     reader_.imageFormat() == QImage::Format_Invalid ? QImage::Format_ARGB32 : reader_.imageFormat());
        if (image.isNull())
            return image;
        reader_.setAllocationLimit(0); // the archive's budget bounds it
        if (!reader_.read(&image) || image.size() != size_)
            corrupt();
#else
        // Grey, colour or with transparency, at 8 bits a channel.
        QImage::Format format = QImage::Format_Grayscale8;
        // Alpha is tested first, so grey with transparency becomes ARGB32 too. That format is a
        // native 32-bit word, which in memory reads B, G, R, A on little-endian machines, hence
        // the choice of libpng layout.
        if (image_.format & PNG_FORMAT_FLAG_ALPHA) {
            format = QImage::Format_ARGB32;
            image_.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
        } else if (image_.format & PNG_FORMAT_FLAG_COLOR) {
            format = QImage::Format_RGB888;
            image_.format = PNG_FORMAT_RGB;
        } else {
            image_.format = PNG_FORMAT_GRAY;
        }
        QImage image(size_, format);
        if (image.isNull())
            return image;
        // QImage pads its rows to four bytes, so the stride must be passed: an RGB row 5 pixels
        // wide holds 15 bytes but takes 16. No background colour is needed, as pictures with alpha
        // keep it.
        if (!png_image_finish_read(&image_, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr))
            corrupt();
#endif
        return image;
    }

private:
    QSize size_;
#ifdef _WIN32
    QBuffer buffer_;
    QImageReader reader_;
#else
    png_image image_{};
#endif
};

// Pictures decoded once however often they recur, within the budget.
class PictureReader {
public:
    explicit PictureReader(ArchiveBudget& budget) : budget_(budget) {}

    // The cache key is the whole PNG data, so identical pictures are found wherever they occur and
    // share their pixels. A picture of 1000 x 1000 used 50 times costs 1,000,000 decoded pixels
    // but 50,000,000 painted ones.
    QImage read(const QByteArray& png)
    {
        if (png.isEmpty())
            return QImage();
        const auto known = decoded_.constFind(png);
        if (known != decoded_.cend()) {
            spend(budget_.paintedPixels, pixels(known->size()));
            return *known;
        }
        PngPicture picture(png);
        const QSize size = picture.size();
        if (!size.isValid() || size.width() > maxPicturePixels || size.height() > maxPicturePixels)
            corrupt();
        // Charged before decode(), so a picture beyond the budget is refused before its pixels are
        // allocated.
        spend(budget_.decodedPixels, pixels(size));
        spend(budget_.paintedPixels, pixels(size));
        const QImage image = picture.decode();
        if (image.isNull())
            outOfMemory();
        decoded_.insert(png, image);
        return image;
    }

private:
    static qint64 pixels(QSize size) { return qint64(size.width()) * size.height(); }
    static void spend(qint64& left, qint64 amount)
    {
        // Compared before subtracting, so the remainder never goes negative; an amount equal to it
        // is still accepted.
        if (amount > left)
            overBudget();
        left -= amount;
    }

    ArchiveBudget& budget_;
    QHash<QByteArray, QImage> decoded_;
};

// Reads the fields in the order writeItem wrote them. A kind outside the enum matches no case and
// ends in the corrupt() after the switch.
PageItem readItem(Reader& in, PictureReader& pictures)
{
    switch (ItemKind(in.raw<quint8>())) {
    case ItemKind::Box: {
        BoxItem box;
        box.rect = in.rect();
        box.outline = in.raw<quint8>() != 0;
        const bool filled = in.raw<quint8>() != 0;
        // Read whether or not the box is filled, to stay in step with the writer.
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
        // A bit above the three known ones means damage; 8, for example, is refused.
        if (flags & ~(Bold | Italic | Underline))
            corrupt();
        text.font.bold = flags & Bold;
        text.font.italic = flags & Italic;
        text.font.underline = flags & Underline;
        const quint8 alignment = in.raw<quint8>();
        // Checked before the cast; an alignment numbered above Right would need this bound raised.
        if (alignment > quint8(TextAlignment::Right))
            corrupt();
        text.alignment = TextAlignment(alignment);
        return text;
    }
    }
    corrupt();
}

} // namespace

// The body is built first because the header carries its length. A body of 100 bytes gives a file
// of 20 + 100 + 32 = 152.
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
            // The visit picks the writeItem overload by the item's type, so a new kind of item
            // needs one to compile, and a case in readItem to be read back.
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
    // The hash covers the body alone; the header is checked field by field when decoding.
    file.append(QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    return file;
}

// The budget is taken by value: decoding draws down this copy and leaves the caller's untouched.
PageArchive::Contents PageArchive::decode(const QByteArray& bytes, ArchiveBudget budget)
{
    try {
        return decodeWithin(bytes, budget);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

PageArchive::Contents PageArchive::decodeWithin(const QByteArray& bytes, ArchiveBudget& budget)
{
    if (bytes.size() < magic.size() || !bytes.startsWith(magic))
        throw Error(QStringLiteral("O arquivo não é um arquivo de relatório."));
    if (bytes.size() < headerSize)
        truncated();
    Reader header(bytes.mid(magic.size(), headerSize - magic.size()));
    const auto version = header.raw<quint16>();
    const auto flags = header.raw<quint16>();
    const auto bodySize = header.raw<quint64>();
    // Judged before the flags and the length, so a newer format is reported as such even if it
    // uses those fields differently.
    if (version > formatVersion)
        throw Error(
            QStringLiteral("O arquivo de relatório foi gravado por uma versão mais nova do programa (formato %1; "
                           "esta versão lê até o formato %2).")
                .arg(version)
                .arg(formatVersion));
    if (version == 0 || flags != 0)
        corrupt();
    const quint64 stored = quint64(bytes.size() - headerSize);
    // The first test guards the unsigned subtraction in the second from wrapping. With a body
    // length of 100, a file of 152 bytes leaves exactly the 32 of the hash; one of 140 leaves 20
    // and counts as truncated.
    if (bodySize > stored || stored - bodySize < hashSize)
        truncated();
    if (stored - bodySize > hashSize)
        corrupt();
    const QByteArray body = bytes.mid(headerSize, qsizetype(bodySize));
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.right(hashSize))
        corrupt();

    PictureReader pictures(budget);
    Reader in(body);
    Contents contents;
    contents.title = in.text();
    const quint32 pageCount = in.count(maxPages);
    if (pageCount > budget.pages)
        overBudget();
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        const double width = in.number(1, maxPaperMm);
        const double height = in.number(1, maxPaperMm);
        page.paperMm = QSizeF(width, height);
        page.pageNo = in.raw<qint32>();
        const quint32 itemCount = in.count(maxItemsPerPage);
        if (itemCount > budget.items)
            overBudget();
        // Taken off across pages, so many pages that each keep to maxItemsPerPage can still
        // exhaust the budget together.
        budget.items -= itemCount;
        for (quint32 i = 0; i < itemCount; ++i)
            page.items.append(readItem(in, pictures));
        contents.pages.append(std::move(page));
    }
    // Bytes left after the last page mean that the counts and the content disagree.
    if (!in.atEnd())
        corrupt();
    return contents;
}

OutputKind PageArchive::outputKind()
{
    // No closer look is given, so the eight leading bytes alone decide whether an existing file
    // may be replaced.
    return {QStringLiteral("arquivo de relatório"), magic};
}

void PageArchive::writeFile(const QString& path, const PreparedPages& pages, const QString& title,
                            const QList<ProtectedFile>& protectedFiles)
{
    // Encoded before the output is opened, so a picture that cannot be saved fails without a
    // temporary file being made.
    const QByteArray bytes = encode(pages, title);
    OutputFile file(path, outputKind(), protectedFiles);
    // The result needs no test here: OutputFile remembers a failed write and commit() throws its
    // cause.
    file.write(bytes);
    file.commit();
}

PageArchive::Contents PageArchive::readFile(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = SmallFile::read(path, QStringLiteral("o arquivo de relatório"), maxFileSize);
    } catch (const UserError& error) {
        // Rethrown outside the second try block, so this message does not get the path prefix
        // added below.
        throw Error(error.message());
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    try {
        return decode(bytes);
    } catch (const Error& error) {
        throw Error(QStringLiteral("Não foi possível abrir %1. %2").arg(path, QString::fromUtf8(error.what())));
    }
}

} // namespace report
