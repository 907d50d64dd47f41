#include "SampleReport.h"
#include "support/Artifacts.h"
#include "support/PdfReader.h"

#include "report_engine/ArchivedPages.h"
#include "report_engine/FileName.h"
#include "report_engine/PageArchive.h"
#include "report_engine/PagePainter.h"
#include "report_engine/SuggestedFile.h"
#include "report_engine/Viewer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace report;

namespace {

// A page drawn at 4 pixels per millimetre: what a printer would receive.
QImage render(const PreparedPage& page)
{
    constexpr double dotsPerMm = 4.0;
    QImage image(qRound(page.paperMm.width() * dotsPerMm), qRound(page.paperMm.height() * dotsPerMm),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter::paint(painter, page, dotsPerMm);
    return image;
}

// The sample report's pages plus a picture and a filled box on the first, so
// every kind of item travels through the archive.
PreparedPages samplePages()
{
    SampleReport sample(75);
    PreparedPages pages = sample.report.generate();
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30, 255));
    for (int x = 0; x < 40; ++x)
        logo.setPixelColor(x, x / 2, Qt::blue);
    pages[0].items.append(ImageItem{QRectF(5, 5, 20, 10), logo});
    pages[0].items.append(BoxItem{QRectF(30, 5, 15, 8), true, QColor(220, 220, 220), 0.3});
    return pages;
}

// A copy of an archive with the body's checksum made right again, so the
// reader gets past it to the damage inside.
QByteArray resealed(QByteArray archive)
{
    constexpr int header = 20;
    const QByteArray body = archive.mid(header, archive.size() - header - 32);
    archive.replace(archive.size() - 32, 32, QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    return archive;
}

QByteArray withBigEndian32(QByteArray archive, qsizetype at, quint32 value)
{
    qToBigEndian(value, archive.data() + at);
    return resealed(archive);
}

} // namespace

TEST(PageArchive, ReadBackPaintsTheSamePagesAsTheLiveReport)
{
    const PreparedPages live = samplePages();
    ASSERT_EQ(live.size(), 3);
    // Through a file whose name is not UTF-8 (Latin-1's á), byte for byte.
    QTemporaryDir folder;
    const QString path = report::FileName::fromNative(QFile::encodeName(folder.path()) + "/lat\xe1n1.raf");
    PageArchive::writeFile(path, live, QStringLiteral("R101 - Resumo"));
    ASSERT_EQ(::access((QFile::encodeName(folder.path()) + "/lat\xe1n1.raf").constData(), R_OK), 0);
    const PageArchive::Contents back = PageArchive::readFile(path);

    EXPECT_EQ(back.title, QStringLiteral("R101 - Resumo"));
    ASSERT_EQ(back.pages.size(), live.size());
    for (int i = 0; i < live.size(); ++i) {
        EXPECT_EQ(back.pages[i].paperMm, live[i].paperMm);
        EXPECT_EQ(back.pages[i].pageNo, live[i].pageNo);
        EXPECT_EQ(back.pages[i].items.size(), live[i].items.size());
        EXPECT_TRUE(render(back.pages[i]) == render(live[i])) << "page " << i + 1;
    }
    // The comparison sees a difference when there is one.
    PreparedPage changed = live[0];
    changed.items.removeLast();
    EXPECT_FALSE(render(changed) == render(live[0]));
}

TEST(PageArchive, ArchivedReportIsShownWithoutRunningItsBands)
{
    SampleReport sample(75);
    const PreparedPages live = sample.report.generate();
    const int starts = sample.reportStarts;

    ArchivedPages archived(PageArchive::decode(PageArchive::encode(live, QString())));
    Viewer viewer;
    viewer.resize(900, 600);
    viewer.setPageSet(&archived);
    archived.PrintToDevices();
    EXPECT_EQ(sample.reportStarts, starts);
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    EXPECT_NEAR(archived.paperSizeMm().width(), sample.report.paperSizeMm().width(), 0.01);
    EXPECT_NEAR(archived.paperSizeMm().height(), sample.report.paperSizeMm().height(), 0.01);
}

TEST(PageArchive, BadFilesGiveOneClearError)
{
    const QByteArray good = PageArchive::encode(samplePages(), QStringLiteral("R101"));
    QByteArray newer = good;
    newer[9] = char(PageArchive::formatVersion + 1);
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x20);
    QByteArray flagged = good;
    flagged[11] = 1;
    constexpr qsizetype titleLength = 20;
    const qsizetype pageCount = titleLength + 4 + 4; // "R101" as the title
    const qsizetype itemCount = pageCount + 4 + 8 + 8 + 4;

    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty", QByteArray(), "não é um arquivo de relatório"},
        {"a PDF", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj"), "não é um arquivo de relatório"},
        {"magic only", good.left(8), "incompleto"},
        {"newer format", newer, "versão mais nova"},
        {"unknown flags", flagged, "danificado"},
        {"cut in the header", good.left(15), "incompleto"},
        {"cut in the body", good.left(good.size() / 2), "incompleto"},
        {"last byte missing", good.chopped(1), "incompleto"},
        {"bytes appended", good + QByteArray("xx"), "danificado"},
        {"a flipped bit", flipped, "danificado"},
        {"absurd page count", withBigEndian32(good, pageCount, 0xFFFFFFFFu), "danificado"},
        {"more pages than stored", withBigEndian32(good, pageCount, 4), "danificado"},
        {"absurd item count", withBigEndian32(good, itemCount, 0x7FFFFFFFu), "danificado"},
        {"absurd title length", withBigEndian32(good, titleLength, 0xFFFFFF00u), "danificado"},
    };
    for (const auto& c : cases) {
        try {
            PageArchive::decode(c.bytes);
            ADD_FAILURE() << c.name << ": read without error";
        } catch (const PageArchive::Error& error) {
            EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QString::fromUtf8(c.says)), -1)
                << c.name << ": " << error.what();
        }
    }
    // The table's damage is real: the untouched archive reads.
    EXPECT_EQ(PageArchive::decode(good).pages.size(), 3);
}

namespace {

// An archive of one A4 page holding these PNG files as pictures, written
// field by field so any bytes can be a picture; the checksum is right.
QByteArray archiveOfPictures(const QList<QByteArray>& pictures)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << quint32(0) << quint32(1) << 210.0 << 297.0 << qint32(1) << quint32(pictures.size());
    for (const QByteArray& png : pictures) {
        out << quint8(2) << 10.0 << 10.0 << 50.0 << 20.0 << quint32(png.size());
        out.writeRawData(png.constData(), int(png.size()));
    }
    QByteArray header;
    QDataStream head(&header, QIODevice::WriteOnly);
    head.setByteOrder(QDataStream::BigEndian);
    head << quint16(1) << quint16(0) << quint64(body.size());
    return QByteArray("R101RAF\x1a", 8) + header + body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

// A one-bit picture of side x side pixels, `mark` making it unlike the others.
QByteArray bigPicture(int side, int mark)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    image.setPixel(mark, 0, 1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A PNG whose compressed pixels are damaged: libpng fails inside its data.
QByteArray damagedPicture()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const qsizetype data = png.indexOf("IDAT") + 4;
    for (qsizetype i = data + 2; i < data + 40; ++i)
        png[i] = char(png[i] ^ 0x5a);
    return png;
}

} // namespace

// The whole file is bounded before anything is decoded: pictures' pixels in
// memory (an identical picture decoded once) and pixels painted.
TEST(PageArchive, PicturesAreBoundedForTheWholeFile)
{
    constexpr int side = 4800; // 23 Mpx: a third of the memory budget, 1/23 of the painting one
    const QByteArray one = bigPicture(side, 1);
    const struct {
        const char* name;
        QList<QByteArray> pictures;
        const char* says; // empty: read
    } cases[] = {
        {"two big pictures", {one, bigPicture(side, 2)}, ""},
        {"three big pictures: over the memory", {one, bigPicture(side, 2), bigPicture(side, 3)}, "mais memória"},
        {"one big picture 23 times", QList<QByteArray>(23, one), ""},
        {"one big picture 24 times: over the painting", QList<QByteArray>(24, one), "mais memória ou trabalho"},
        {"a damaged picture", {damagedPicture()}, "danificado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        PageArchive::Contents contents;
        // Whatever the picture, the reader itself prints nothing: the image
        // library's own lines ("libpng error: ...") would reach the user.
        std::fflush(stderr);
        const int savedStderr = ::dup(2);
        std::FILE* printed = std::tmpfile();
        ::dup2(::fileno(printed), 2);
        try {
            contents = PageArchive::decode(archiveOfPictures(c.pictures));
        } catch (const PageArchive::Error& failure) {
            error = QString::fromUtf8(failure.what());
        }
        std::fflush(stderr);
        ::dup2(savedStderr, 2);
        ::close(savedStderr);
        struct stat written {};
        ::fstat(::fileno(printed), &written);
        EXPECT_EQ(written.st_size, 0);
        std::fclose(printed);
        if (*c.says == 0) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            ASSERT_EQ(contents.pages.size(), 1);
            // A repeated picture is one image in memory.
            const QVector<PageItem>& items = contents.pages[0].items;
            ASSERT_EQ(items.size(), c.pictures.size());
            const bool shared = std::get<ImageItem>(items.first()).image.constBits()
                                == std::get<ImageItem>(items.last()).image.constBits();
            EXPECT_EQ(shared, c.pictures.first() == c.pictures.last());
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        }
    }
}

namespace {

// An archive of A4 pages of thin lines, sealed.
QByteArray archiveOfLines(int pages, int linesPerPage)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << quint32(0) << quint32(pages);
    for (int p = 0; p < pages; ++p) {
        out << 210.0 << 297.0 << qint32(p + 1) << quint32(linesPerPage);
        for (int i = 0; i < linesPerPage; ++i)
            out << quint8(3) << 10.0 << 10.0 + i * 0.1 << 200.0 << 10.0 + i * 0.1 << 0.5;
    }
    QByteArray header;
    QDataStream head(&header, QIODevice::WriteOnly);
    head.setByteOrder(QDataStream::BigEndian);
    head << quint16(1) << quint16(0) << quint64(body.size());
    return QByteArray("R101RAF\x1a", 8) + header + body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

} // namespace

// Items are counted over the whole file, not page by page: the pages'
// sum is what is painted on every showing.
TEST(PageArchive, ItemsAreBoundedForTheWholeFile)
{
    ArchiveBudget budget;
    budget.items = 1200;
    const struct {
        const char* name;
        int pages;
        int linesPerPage;
        bool reads;
    } cases[] = {
        {"three pages making the budget", 3, 400, true},
        {"four pages past it, each page far inside", 4, 400, false},
        {"one page past it", 1, 1201, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = archiveOfLines(c.pages, c.linesPerPage);
        try {
            const PageArchive::Contents contents = PageArchive::decode(archive, budget);
            EXPECT_TRUE(c.reads);
            EXPECT_EQ(contents.pages.size(), c.pages);
        } catch (const PageArchive::Error& error) {
            EXPECT_FALSE(c.reads) << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("itens demais"))) << error.what();
        }
        // Within the default budget every one of them reads.
        EXPECT_EQ(PageArchive::decode(archive).pages.size(), c.pages);
    }
}

TEST(PrintDialogFile, OffersTheDefaultFileAndWritesPdfOrArchiveByItsName)
{
    SampleReport sample(75);
    sample.report.PrintToDevices();
    Viewer viewer;
    viewer.setPageSet(&sample.report);
    const QString folder =
        QFileInfo(test::artifactPath(QStringLiteral("report_engine"), QStringLiteral("dialog-file.pdf"))).path();
    const struct {
        const char* name;
        bool archive;
    } cases[] = {{"dialog-file.pdf", false}, {"dialog-file.RAF", true}};
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        QFile::remove(path);
        QString offered;
        sample.report.setPrintDialogRunner([&](QPrinter& printer, int) {
            offered = printer.outputFileName();
            printer.setOutputFileName(path);
            return true;
        });
        ASSERT_TRUE(viewer.Print()) << c.name;
        // A machine without a documents folder is offered the home folder.
        EXPECT_EQ(offered, SuggestedFile::inExistingFolder(sample.report.outputFileName()));
        if (c.archive) {
            const PageArchive::Contents back = PageArchive::readFile(path);
            ASSERT_EQ(back.pages.size(), 3);
            EXPECT_TRUE(render(back.pages[2]) == render(sample.report.pages()[2]));
        } else {
            EXPECT_EQ(int(test::readPdf(path).size()), 3);
            EXPECT_EQ(test::findWords(test::readPdfWords(path), QStringLiteral("TOTAL")).size(), 1);
        }
    }
    EXPECT_TRUE(sample.report.outputFileName().endsWith(QStringLiteral("/Report.pdf")));

    // A file that is not the kind written is never replaced.
    const QString foreign = folder + QStringLiteral("/dialog-foreign.raf");
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("planilha de outra pessoa");
    }
    sample.report.setPrintDialogRunner([&](QPrinter& printer, int) {
        printer.setOutputFileName(foreign);
        return true;
    });
    EXPECT_THROW(viewer.Print(), OutputFileError);
    QFile kept(foreign);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("planilha de outra pessoa"));
}

// Every page is made, painted and written even when it holds nothing, so the
// page count has a budget of its own, checked before the first page is read.
TEST(PageArchive, PagesAreBoundedBeforeAnyPageIsRead)
{
    const int budgetPages = int(ArchiveBudget().pages);
    EXPECT_GE(budgetPages, 10 * 668); // far above the 668 pages of a 20,000-lot day
    const struct {
        const char* name;
        int pages;
        bool reads;
    } cases[] = {
        {"the budget's pages, each empty", budgetPages, true},
        {"one page more", budgetPages + 1, false},
        {"100,000 empty pages", 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = archiveOfLines(c.pages, 0);
        try {
            EXPECT_EQ(PageArchive::decode(archive).pages.size(), c.pages);
            EXPECT_TRUE(c.reads);
        } catch (const PageArchive::Error& error) {
            EXPECT_FALSE(c.reads);
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("mais memória ou trabalho")))
                << error.what();
        }
    }
    // A count past the budget over a body with no pages at all: refused by
    // its count, before the missing pages could be found.
    const QByteArray counted = withBigEndian32(archiveOfLines(0, 0), 20 + 4, 100000);
    try {
        PageArchive::decode(counted);
        ADD_FAILURE() << "read an archive of 100,000 pages";
    } catch (const PageArchive::Error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("mais memória ou trabalho")))
            << error.what();
    }
}
