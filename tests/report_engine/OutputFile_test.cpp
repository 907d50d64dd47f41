#include "SampleReport.h"
#include "support/Artifacts.h"
#include "support/PdfReader.h"

#include "report_engine/OutputFile.h"
#include "report_engine/PdfDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace report;

namespace {

const QByteArray oldPdf = QByteArrayLiteral("%PDF-1.4\nthe plant's earlier report\n%%EOF\n");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Files bigger than this fail with EFBIG while it holds; SIGXFSZ is ignored
// meanwhile so the write fails instead of the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

struct Target {
    Target(
        QString path, QList<ProtectedFile> protectedFiles = {}, std::function<void()> restore = [] {})
        : path(std::move(path))
        , protectedFiles(std::move(protectedFiles))
        , restore(std::move(restore))
    {
    }

    QString path;
    QList<ProtectedFile> protectedFiles;
    std::function<void()> restore;
};

struct FailureCase {
    const char* name;
    // Prepares the target inside the folder; an old file it puts at the
    // target must come out byte-identical.
    std::function<Target(const QString& folder)> prepare;
    QString cause;
    bool limitFileSize = false;
};

QString databaseIn(const QString& folder)
{
    const QString database = folder + QStringLiteral("/kaldo.db");
    put(database, QByteArrayLiteral("SQLite format 3\0the suite's data"));
    return database;
}

const FailureCase failureCases[] = {
    {"MissingFolder", [](const QString& folder) { return Target{folder + QStringLiteral("/nao-existe/r101.pdf")}; },
     QStringLiteral("pasta ou arquivo não existe")},
    {"FolderNobodyMayWrite",
     [](const QString& folder) {
         // Root ignores permission bits, but not a read-only pseudo file system.
         if (geteuid() == 0)
             return Target{QStringLiteral("/sys/r101-saida.pdf")};
         put(folder + QStringLiteral("/r101.pdf"), oldPdf);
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
         return Target{database, {{database, QStringLiteral("o banco de dados")}}};
     },
     QStringLiteral("é o banco de dados")},
    {"LinkToTheDatabase",
     [](const QString& folder) {
         const QString database = databaseIn(folder);
         QFile::link(database, folder + QStringLiteral("/r101.pdf"));
         return Target{folder + QStringLiteral("/r101.pdf"), {{database, QStringLiteral("o banco de dados")}}};
     },
     QStringLiteral("é o banco de dados")},
    {"HardLinkToTheConnectionText",
     [](const QString& folder) {
         const QString text = folder + QStringLiteral("/connection.txt");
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
         QDir(folder).mkdir(QStringLiteral("r101.pdf"));
         return Target{folder + QStringLiteral("/r101.pdf")};
     },
     QStringLiteral("é uma pasta")},
};

class OutputFileFailure : public ::testing::TestWithParam<FailureCase> {
protected:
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
    const bool hadOldFile = QFileInfo(target.path).isFile() && target.path.startsWith(folder.path());
    const QByteArray before = hadOldFile ? contents(target.path) : QByteArray();
    const QStringList entriesBefore = entries(folder.path());

    QString message;
    try {
        std::optional<FileSizeLimit> limit;
        if (failure.limitFileSize)
            limit.emplace(4096);
        PdfDevice::write(sample->report.pages(), target.path, 1, 0, QStringLiteral("R101"), target.protectedFiles);
    } catch (const OutputFileError& error) {
        message = error.message();
    }
    target.restore();

    EXPECT_EQ(message, QStringLiteral("Não foi possível gravar %1: %2").arg(target.path, failure.cause));
    EXPECT_FALSE(message.contains(u'\n'));
    if (hadOldFile) {
        EXPECT_EQ(contents(target.path), before);
    }
    EXPECT_EQ(entries(folder.path()), entriesBefore) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, ReplacesAnOldPdfWholeKeepingItsMode)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("r101.pdf"));
    put(path, oldPdf);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    SampleReport sample(40);
    sample.report.generate();
    PdfDevice::write(sample.report.pages(), path);

    EXPECT_TRUE(contents(path).startsWith("%PDF-"));
    EXPECT_NE(contents(path), oldPdf);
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
        OutputFile file(path, OutputKind::pdf());
        ASSERT_EQ(file.write("%PDF-1.7 new"), 12);
        EXPECT_EQ(contents(path), oldPdf);
        EXPECT_EQ(entries(folder.path()).size(), 2);
    }
    EXPECT_EQ(contents(path), oldPdf);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("r101.pdf")});

    OutputFile file(path, OutputKind::pdf());
    file.write("%PDF-1.7 new");
    file.commit();
    EXPECT_EQ(contents(path), QByteArrayLiteral("%PDF-1.7 new"));
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("r101.pdf")});
}

} // namespace
