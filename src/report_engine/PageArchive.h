#pragma once

#include "report_engine/OutputFile.h"
#include "report_engine/PreparedPage.h"

#include <QString>
#include <stdexcept>

namespace report {

// What one archive may cost as a whole, checked before anything is decoded.
// A real R101 archive is far inside every figure (see the README: the demo's
// busiest day, measured).
struct ArchiveBudget {
    // Decoded pictures in memory (identical pictures are decoded once):
    // 64 Mpx, 256 MiB at four bytes a pixel.
    qint64 decodedPixels = qint64(64) << 20;
    // Pixels scaled onto pages, a repeated picture counted each time:
    // painting time grows with them (512 Mpx, some 20,000 logos).
    qint64 paintedPixels = qint64(512) << 20;
    // Items over all pages, each painted on every showing.
    qint64 items = 5000000;
    // Pages, each made, painted and written even when empty: 15 times the
    // 668 pages of a 20,000-lot day.
    qint64 pages = 10000;
};

// A report archive: the generated pages themselves (texts with their fonts,
// boxes, lines, pictures, paper size), so that a report reopens exactly as
// printed without its database. Layout, all numbers big-endian:
//   magic "R101RAF\x1a", format version (u16), flags (u16, 0), body length (u64),
//   body, SHA-256 of the body (32 bytes).
// The body holds the title and the pages; every count and size in it is
// bounded before anything is allocated.
class PageArchive {
public:
    static constexpr quint16 formatVersion = 1;
    static constexpr qint64 maxFileSize = qint64(512) << 20;

    struct Contents {
        QString title;
        PreparedPages pages;
    };

    // Errors of an archive that cannot be read, with the message for the user.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    static QByteArray encode(const PreparedPages& pages, const QString& title);
    // Throws Error for a foreign, newer, truncated or corrupt archive, for
    // one that would cost more memory or painting than any real report (its
    // pictures' decoded pixels, its items), and for a lack of memory.
    static Contents decode(const QByteArray& bytes, ArchiveBudget budget = {});

    // What an archive file starts with, for OutputFile.
    static OutputKind outputKind();
    // Writes the archive whole or not at all (OutputFile and its errors).
    static void writeFile(const QString& path, const PreparedPages& pages, const QString& title,
                          const QList<ProtectedFile>& protectedFiles = {});
    // Reads an archive file: a regular file of at most maxFileSize bytes,
    // its name taken byte for byte (report::FileName). Throws Error naming the file.
    static Contents readFile(const QString& path);

private:
    static Contents decodeWithin(const QByteArray& bytes, ArchiveBudget& budget);
};

} // namespace report
