/*
 * Checks how report files reach the disk: a target is replaced whole or left as it was, and a
 * failure is told in one line. A table of targets that must be refused runs through
 * PdfDevice::write, and later tests use OutputFile directly for commit and abandonment, file
 * names, kinds of existing files and left-over temporaries. OutputFile writes to a temporary
 * beside the target, which takes the target's place at commit(). Many tests therefore compare the
 * folder's listing as well as the contents. Each test works in its own QTemporaryDir, except for
 * device and system paths.
 */
#include "SampleReport.h"
#include "support/Artifacts.h"
#include "support/PdfReader.h"

#include "report_engine/FileName.h"
#include "report_engine/OutputFile.h"
#include "report_engine/PdfDevice.h"
#include "report_engine/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace report;

namespace {

// Starts with the PDF signature, so a PDF may replace it, and differs from what the tests write,
// so a replacement can be noticed.
const QByteArray oldPdf = QByteArrayLiteral("%PDF-1.4\nthe plant's earlier report\n%%EOF\n");

// A file that cannot be opened reads as empty, so a target that has disappeared also differs from
// any non-empty earlier content.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this function; the calling test is marked as failed but goes on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    // Hidden entries must be included because the temporaries start with a dot, and System entries
    // so that FIFOs and broken links are listed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Files bigger than this fail with EFBIG while it holds; SIGXFSZ is ignored
// meanwhile so the write fails instead of the process.
class FileSizeLimit {
public:
    // Applies to the whole process, so an instance should live only as long as the write being
    // tested.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Comes before the limit is lowered, so that no write can meet the limit while the signal
        // would still end the process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is changed. The hard limit stays, because an unprivileged process
        // could not raise it again in the destructor.
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first and the handler after it, the reverse of the constructor, so
        // the signal stays ignored as long as the low limit holds.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

struct Target {
    // The defaults let a case give just a path; restore is then a function that does nothing, so
    // the test can call it without checking.
    Target(
        QString path, QList<ProtectedFile> protectedFiles = {}, std::function<void()> restore = [] {})
        : path(std::move(path))
        , protectedFiles(std::move(protectedFiles))
        , restore(std::move(restore))
    {
    }

    QString path;
    // Files the write must refuse to replace, each with the words that name it in the message.
    QList<ProtectedFile> protectedFiles;
    // Undoes what the preparation did to the folder, so that it can be read and deleted
    // afterwards.
    std::function<void()> restore;
};

struct FailureCase {
    const char* name;
    // Prepares the target inside the folder; an old file it puts at the
    // target must come out byte-identical.
    std::function<Target(const QString& folder)> prepare;
    // The end of the expected message, after the path and the colon.
    QString cause;
    bool limitFileSize = false;
};

QString databaseIn(const QString& folder)
{
    const QString database = folder + QStringLiteral("/kaldo.db");
    // The literal contains a zero byte. QByteArrayLiteral takes the length from the literal
    // itself, so the text after that byte is written too.
    put(database, QByteArrayLiteral("SQLite format 3\0the suite's data"));
    return database;
}

// Each entry prepares a target and names the cause the user must be told. Some fail while the
// temporary is being made or written, others are refused for what the target already is. The cases
// run against the real file system, so /dev/full and /sys must exist.
const FailureCase failureCases[] = {
    {"MissingFolder", [](const QString& folder) { return Target{folder + QStringLiteral("/nao-existe/r101.pdf")}; },
     QStringLiteral("pasta ou arquivo não existe")},
    {"FolderNobodyMayWrite",
     [](const QString& folder) {
         // Root ignores permission bits, but not a read-only pseudo file system.
         if (geteuid() == 0)
             return Target{QStringLiteral("/sys/r101-saida.pdf")};
         put(folder + QStringLiteral("/r101.pdf"), oldPdf);
         // Without write permission on the folder no temporary can be created in it, although the
         // old PDF itself may be writable. Reading and entering stay allowed, so the test can
         // still list and compare.
         QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         return Target{folder + QStringLiteral("/r101.pdf"), {}, [folder] {
                           QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ExeOwner);
                       }};
     },
     QStringLiteral("permissão negada")},
    {"DiskFull", [](const QString&) { return Target{QStringLiteral("/dev/full")}; }, QStringLiteral("disco cheio")},
    {"FileSizeLimitReachedMidWrite",
     [](const QString& folder) {
         put(folder + QStringLiteral("/r101.pdf"), oldPdf);
         return Target{folder + QStringLiteral("/r101.pdf")};
     },
     QStringLiteral("arquivo maior que o limite permitido"), true},
    {"TheDatabaseItself",
     [](const QString& folder) {
         const QString database = databaseIn(folder);
         // The target and the protected file have the same path, the simplest of the three cases
         // of protection.
         return Target{database, {{database, QStringLiteral("o banco de dados")}}};
     },
     QStringLiteral("é o banco de dados")},
    {"LinkToTheDatabase",
     [](const QString& folder) {
         const QString database = databaseIn(folder);
         // A symbolic link: the two paths differ, so comparing them as text would not recognise
         // the database. The link must be followed to find out what it leads to.
         QFile::link(database, folder + QStringLiteral("/r101.pdf"));
         return Target{folder + QStringLiteral("/r101.pdf"), {{database, QStringLiteral("o banco de dados")}}};
     },
     QStringLiteral("é o banco de dados")},
    {"HardLinkToTheConnectionText",
     [](const QString& folder) {
         const QString text = folder + QStringLiteral("/connection.txt");
         // A hard link is a second name for the same file, with no link to follow. Only the
         // identity of the file shows that the two names belong together.
         put(text, QByteArrayLiteral("PASSWORD=segredo\n"));
         ::link(QFile::encodeName(text).constData(),
                QFile::encodeName(folder + QStringLiteral("/r101.pdf")).constData());
         return Target{folder + QStringLiteral("/r101.pdf"), {{text, QStringLiteral("o texto de conexão")}}};
     },
     QStringLiteral("é o texto de conexão")},
    {"ExistingFileThatIsNoPdf",
     [](const QString& folder) {
         put(folder + QStringLiteral("/planilha.xlsx"), QByteArrayLiteral("PK\3\4 a spreadsheet"));
         return Target{folder + QStringLiteral("/planilha.xlsx")};
     },
     QStringLiteral("o arquivo existente não é um PDF")},
    {"AFolder",
     [](const QString& folder) {
         // A folder is no regular file, so the test compares only the listing for this case, not
         // any contents.
         QDir(folder).mkdir(QStringLiteral("r101.pdf"));
         return Target{folder + QStringLiteral("/r101.pdf")};
     },
     QStringLiteral("é uma pasta")},
    {"FifoNobodyReads",
     [](const QString& folder) {
         // Refused at once: a wait here would hang the test.
         ::mkfifo(QFile::encodeName(folder + QStringLiteral("/r101.pdf")).constData(), 0600);
         return Target{folder + QStringLiteral("/r101.pdf")};
     },
     QStringLiteral("é um FIFO sem nenhum programa lendo dele")},
};

class OutputFileFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    // The report is generated once for all cases, as each of them only reads its pages. 40 lots
    // give two pages.
    static void SetUpTestSuite()
    {
        sample = new SampleReport(40);
        sample->report.generate();
    }
    static void TearDownTestSuite()
    {
        delete sample;
        sample = nullptr;
    }
    static inline SampleReport* sample = nullptr;
};

TEST_P(OutputFileFailure, FailsWithOneLineAndLeavesTheOldFileAsItWas)
{
    const FailureCase& failure = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Target target = failure.prepare(folder.path());
    // Looks at the target before the write and follows links. Targets outside the folder, such as
    // the one in /sys, and devices, FIFOs and folders do not count as old files.
    const bool hadOldFile = QFileInfo(target.path).isFile() && target.path.startsWith(folder.path());
    const QByteArray before = hadOldFile ? contents(target.path) : QByteArray();
    const QStringList entriesBefore = entries(folder.path());

    // Stays empty if nothing is thrown, so a write that wrongly succeeds fails the comparison
    // below.
    QString message;
    try {
        // Lives inside the try block, so the old limit is back before the catch block or any later
        // step runs.
        std::optional<FileSizeLimit> limit;
        if (failure.limitFileSize)
            limit.emplace(4096);
        // The pages need more than 4096 bytes as a PDF, so under the limit the write breaks off
        // when part of the file is already there.
        PdfDevice::write(sample->report.pages(), target.path, 1, 0, QStringLiteral("R101"), target.protectedFiles);
    } catch (const OutputFileError& error) {
        message = error.message();
    }
    // Must come before the test ends, since QTemporaryDir could not delete a folder that may not
    // be written.
    target.restore();

    EXPECT_EQ(message, QStringLiteral("Não foi possível gravar %1: %2").arg(target.path, failure.cause));
    EXPECT_FALSE(message.contains(u'\n'));
    if (hadOldFile) {
        EXPECT_EQ(contents(target.path), before);
    }
    // Compares the whole listing, so a lost target shows here as well as a temporary that stayed.
    EXPECT_EQ(entries(folder.path()), entriesBefore) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, ReplacesAnOldPdfWholeKeepingItsMode)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("r101.pdf"));
    put(path, oldPdf);
    // Owner read and write plus group read is mode 0640, checked again below. The new file is a
    // different one put in the place of the old, so the mode has to be carried over.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    SampleReport sample(40);
    sample.report.generate();
    PdfDevice::write(sample.report.pages(), path);

    EXPECT_TRUE(contents(path).startsWith("%PDF-"));
    EXPECT_NE(contents(path), oldPdf);
    // Reading the PDF back shows it is complete: 30 lots on the first page and 10 on the second.
    EXPECT_EQ(int(test::readPdf(path).size()), 2);
    struct stat written {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("r101.pdf")});
}

TEST(OutputFile, NothingChangesUntilCommitAndAbandonedOutputLeavesNoTrace)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("r101.pdf"));
    put(path, oldPdf);
    {
        // Leaves this block without commit(), and the destructor then has to remove the temporary.
        OutputFile file(path, OutputKind::pdf());
        ASSERT_EQ(file.write("%PDF-1.7 new"), 12);
        EXPECT_EQ(contents(path), oldPdf);
        // The old PDF and the temporary, which is in the same folder as its target.
        EXPECT_EQ(entries(folder.path()).size(), 2);
    }
    EXPECT_EQ(contents(path), oldPdf);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("r101.pdf")});

    OutputFile file(path, OutputKind::pdf());
    file.write("%PDF-1.7 new");
    // After this the temporary has become the target, so one entry is left while the object still
    // exists.
    file.commit();
    EXPECT_EQ(contents(path), QByteArrayLiteral("%PDF-1.7 new"));
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("r101.pdf")});
}

// The names in a folder as the file system holds them, bytes and all.
QList<QByteArray> rawEntries(const QString& folder)
{
    // Uses readdir because QDir would decode the names, and names that are not valid UTF-8 could
    // then no longer be compared byte by byte.
    QList<QByteArray> names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    if (listing)
        ::closedir(listing);
    // readdir gives no particular order; sorting makes the list comparable with an expected one.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray rawContents(const QByteArray& path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Opens through a descriptor so that the path is not converted to a QString. AutoCloseHandle
    // gives the descriptor to the QFile, which closes it on return.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}

void writePdf(const QString& path, const QByteArray& bytes)
{
    OutputFile file(path, OutputKind::pdf());
    file.write(bytes);
    file.commit();
}

// A name is written under exactly its bytes, and its temporary fits
// wherever the name itself fits (255 bytes on the common file systems).
TEST(OutputFileNames, WrittenByteForByteWhateverTheirLengthOrEncoding)
{
    // A temporary's name adds 22 bytes to its stem, so at most 233 bytes of the target's name fit
    // within 255. The name of 234 bytes is one too long for that, and in the one made of two-byte
    // characters the cut at 233 falls in the middle of the 117th.
    const struct {
        const char* name;
        QByteArray fileName;
    } cases[] = {
        {"plain", "r101.pdf"},
        {"234 bytes", QByteArray(230, 'n') + ".pdf"},
        {"255 bytes, the most a folder takes", QByteArray(251, 'n') + ".pdf"},
        {"long, cut for the temporary inside two-byte characters", QByteArray("\xc3\xa7").repeated(125) + ".pdf"},
        {"not UTF-8", "lat\xe1n1.pdf"},
        {"stray bytes", "\x80\xff\xc3.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QByteArray native = QFile::encodeName(folder.path()) + '/' + c.fileName;
        const QString path = report::FileName::fromNative(native);
        // Decoding and encoding must give back the same bytes, even where they are not valid
        // UTF-8; otherwise the file would be written under another name.
        ASSERT_EQ(report::FileName::toNative(path), native);
        writePdf(path, "%PDF-1.7 first");
        writePdf(path, "%PDF-1.7 second"); // and replaced, through an existing name
        EXPECT_EQ(rawEntries(folder.path()), QList<QByteArray>{c.fileName});
        EXPECT_EQ(rawContents(native), QByteArray("%PDF-1.7 second"));
    }
    // UTF-8 names read as their characters.
    EXPECT_EQ(report::FileName::fromNative("Relat\xc3\xb3rio \xf0\x9f\x90\x82.pdf"), QStringLiteral("Relatório 🐂.pdf"));
}

// A zip with one stored entry, as a word processor's document is at heart.
QByteArray zipWith(const QByteArray& entry)
{
    const auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // The helpers above copy integers as they lie in memory, and zip stores its numbers with the
    // low byte first.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const QByteArray data("<document/>");
    // The entry is stored uncompressed, so both size fields hold the same 11 bytes.
    const QByteArray local = "PK\x03\x04" + u16(20) + u16(0) + u16(0) + u32(0) + u32(0) + u32(quint32(data.size()))
                             + u32(quint32(data.size())) + u16(quint16(entry.size())) + u16(0) + entry + data;
    const QByteArray central = "PK\x01\x02" + u16(20) + u16(20) + u16(0) + u16(0) + u32(0) + u32(0)
                               + u32(quint32(data.size())) + u32(quint32(data.size())) + u16(quint16(entry.size()))
                               + u16(0) + u16(0) + u16(0) + u16(0) + u32(0) + u32(0) + entry;
    // The directory's offset is the size of the part before it. For word/document.xml that is 30 +
    // 17 + 11 = 58.
    const QByteArray end = "PK\x05\x06" + u16(0) + u16(0) + u16(1) + u16(1) + u32(quint32(central.size()))
                           + u32(quint32(local.size())) + u16(0);
    return local + central + end;
}

// The lot table with `lot` in its row: another lot gives other bytes.
SpreadsheetSheet lotSheet(const QString& lot = QStringLiteral("01"))
{
    SpreadsheetSheet sheet;
    sheet.name = QStringLiteral("R101");
    sheet.header = {QStringLiteral("Lote"), QStringLiteral("Recebidos")};
    sheet.rows = {{SpreadsheetCell::ofText(lot), SpreadsheetCell::ofNumber(20, QStringLiteral("0"))}};
    return sheet;
}

// An existing file is replaced only when it is the kind the command writes.
TEST(OutputFileKinds, ReplacesOnlyAFileOfTheKindWritten)
{
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
    // and the A of "Ata" is one.
    const QByteArray foreignText("\xEF\xBB\xBF"
                                 "Ata da reuni\xc3\xa3o\r\n");
    // The old workbook and CSV hold lot 02 and the new ones lot 01, so a replacement changes the
    // bytes. Cutting 30 bytes off the zip removes the closing record of 22 bytes and the last 8 of
    // the directory; the name xl/workbook.xml is still in the first part, yet the file must be
    // refused.
    const struct {
        const char* name;
        QByteArray existing;
        std::function<void(const QString&)> write;
        bool replaced;
    } cases[] = {
        {"a workbook over a workbook", Spreadsheet::xlsx({lotSheet(QStringLiteral("02"))}),
         [](const QString& path) { Spreadsheet::writeXlsx(path, {lotSheet()}); }, true},
        {"a workbook over a word processor's document", zipWith("word/document.xml"),
         [](const QString& path) { Spreadsheet::writeXlsx(path, {lotSheet()}); }, false},
        {"a workbook over a zip cut short", zipWith("xl/workbook.xml").chopped(30),
         [](const QString& path) { Spreadsheet::writeXlsx(path, {lotSheet()}); }, false},
        {"a CSV over a CSV of ours", Spreadsheet::csv(lotSheet(QStringLiteral("02"))),
         [](const QString& path) { Spreadsheet::writeCsv(path, lotSheet()); }, true},
        {"a CSV over another text with a byte-order mark", foreignText,
         [](const QString& path) { Spreadsheet::writeCsv(path, lotSheet()); }, false},
        {"a PDF over a PDF", oldPdf, [](const QString& path) { writePdf(path, "%PDF-1.7 new"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // A name without an extension, so that only the contents can tell what kind of file is
        // there.
        const QString path = folder.filePath(QStringLiteral("saida"));
        put(path, c.existing);
        QString message;
        try {
            c.write(path);
        } catch (const OutputFileError& error) {
            message = error.message();
        }
        EXPECT_EQ(contents(path) != c.existing, c.replaced) << message.toStdString();
        // Ties the refusal to its reason: the message must appear exactly when the file was kept.
        EXPECT_EQ(message.contains(QStringLiteral("o arquivo existente não é um")), !c.replaced);
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("saida")});
    }
}

// A temporary that a killed run left is removed by the next write to the
// same target; one that a live writer holds locked stays.
TEST(OutputFileTemporaries, AnAbandonedOneIsRemovedAndALiveOneKept)
{
    // For the name of 255 bytes the stem is cut to 233: with the leading dot, the dot and 16
    // digits, and .tmp it comes to 255 again.
    const struct {
        const char* name;
        QByteArray fileName;
        QByteArray stem; // of its temporaries
    } cases[] = {
        {"plain", "r101.pdf", "r101.pdf"},
        {"255 bytes", QByteArray(251, 'n') + ".pdf", QByteArray(233, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QByteArray base = QFile::encodeName(folder.path()) + '/';
        const QString target = report::FileName::fromNative(base + c.fileName);
        writePdf(target, oldPdf);
        const QByteArray abandoned = '.' + c.stem + ".0123456789abcdef.tmp";
        const QByteArray live = '.' + c.stem + ".fedcba9876543210.tmp";
        // Has the stem and the ending of a temporary but no 16 hex digits between them, so it must
        // survive both writes.
        const QByteArray notOurs = '.' + c.stem + ".notatemporary.tmp";
        for (const QByteArray& name : {abandoned, live, notOurs})
            put(report::FileName::fromNative(base + name), "%PDF-1.7 half");
        // Plays the live writer. A flock belongs to the opened file and not to the process, so it
        // also holds against the write made by this same test.
        const int held = ::open((base + live).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

        writePdf(target, "%PDF-1.7 new");
        QList<QByteArray> expected{c.fileName, live, notOurs};
        std::sort(expected.begin(), expected.end());
        // The new write leaves no temporary of its own, and of the three others only the abandoned
        // one is gone.
        EXPECT_EQ(rawEntries(folder.path()), expected);

        ::close(held); // its writer is gone
        writePdf(target, "%PDF-1.7 newer");
        // Closing the descriptor released the lock, so the next write treats this one as abandoned
        // too.
        expected.removeOne(live);
        EXPECT_EQ(rawEntries(folder.path()), expected);
        EXPECT_EQ(rawContents(base + c.fileName), QByteArray("%PDF-1.7 newer"));
    }
}

// What a program's stop-signal handler calls: every temporary being written
// goes, the old file stays.
TEST(OutputFileTemporaries, TheSignalCleanUpRemovesEveryTemporaryBeingWritten)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("r101.pdf"));
    const QString csv = folder.filePath(QStringLiteral("r101.csv"));
    put(pdf, oldPdf);
    // Declared after the folder, so both objects are destroyed before the folder is deleted.
    OutputFile first(pdf, OutputKind::pdf());
    OutputFile second(csv, {QStringLiteral("CSV"), QByteArray("\xEF\xBB\xBF")});
    first.write("%PDF-1.7 half");
    // The old PDF and two temporaries: the second exists although nothing was written to it, and
    // r101.csv itself appears only with a commit.
    ASSERT_EQ(entries(folder.path()).size(), 3);

    // A static call without arguments, so a handler that knows none of the objects can use it; it
    // reaches the temporaries of both.
    OutputFile::removeTemporariesOnSignal();
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("r101.pdf")});
    EXPECT_EQ(contents(pdf), oldPdf);
}

} // namespace
