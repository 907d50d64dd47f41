#include "SampleReport.h"
#include "support/Artifacts.h"
#include "support/PdfReader.h"

#include "report_engine/PageArchive.h"
#include "report_engine/SuggestedFile.h"
#include "report_engine/PagePainter.h"
#include "report_engine/Viewer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QtEndian>
#include <gtest/gtest.h>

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
    const QByteArray archive = PageArchive::encode(live, QStringLiteral("R101 - Resumo"));

    QBuffer file;
    file.setData(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PageArchive::Contents back = PageArchive::read(file);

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

    Report archived;
    archived.setArchivedPages(PageArchive::decode(PageArchive::encode(live, QString())).pages);
    Viewer viewer;
    viewer.resize(900, 600);
    viewer.setReport(&archived);
    archived.PrintToDevices();
    EXPECT_EQ(sample.reportStarts, starts);
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    EXPECT_EQ(archived.orientation(), sample.report.orientation());
    EXPECT_NEAR(archived.paperSizeMm().width(), sample.report.paperSizeMm().width(), 0.01);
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

TEST(PrintDialogFile, OffersTheDefaultFileAndWritesPdfOrArchiveByItsName)
{
    SampleReport sample(75);
    sample.report.PrintToDevices();
    Viewer viewer;
    viewer.setReport(&sample.report);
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
