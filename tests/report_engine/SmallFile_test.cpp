/*
 * Runs one parameterised test over a table of inputs, checking that small regular files are read
 * whole and that anything else is refused with a message naming the cause. Each table entry
 * creates its input in a fresh temporary folder and hands back the path to read. The test then
 * compares either the bytes or the full error text.
 */
#include "report_engine/SmallFile.h"
#include "report_engine/UserError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using report::SmallFile;

// An empty cause selects the success check, and size matters only then; refused inputs leave it at
// 0.
struct InputCase {
    const char* name;
    // Makes the input in the folder and returns its path.
    std::function<QString(const QString& folder)> prepare;
    QString cause;      // "" when the read succeeds
    qsizetype size = 0; // bytes read when it succeeds
};

// Fills the file with 'x', the same byte the test expects back. The file is closed on return,
// which flushes the data before anyone reads the path.
QString fileOf(const QString& folder, qsizetype size)
{
    const QString path = folder + QStringLiteral("/connection.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    return path;
}

// The two limit entries pin the boundary: a file of exactly defaultLimit bytes is read, and one
// byte more is refused. Names become part of the test names, so they must be unique and hold no
// spaces.
const InputCase inputCases[] = {
    {"SmallRegularFile", [](const QString& f) { return fileOf(f, 120); }, {}, 120},
    {"EmptyFile", [](const QString& f) { return fileOf(f, 0); }, {}, 0},
    {"ExactlyTheLimit",
     [](const QString& f) { return fileOf(f, SmallFile::defaultLimit); },
     {},
     SmallFile::defaultLimit},
    {"OneBytePastTheLimit", [](const QString& f) { return fileOf(f, SmallFile::defaultLimit + 1); },
     QStringLiteral("maior que 64 KiB")},
    {"EndlessDevice", [](const QString&) { return QStringLiteral("/dev/zero"); },
     QStringLiteral("não é um arquivo comum")},
    {"LinkToAnEndlessDevice",
     [](const QString& f) {
         // The path looks like an ordinary name in the folder, so the refusal has to come from
         // what the link points to.
         QFile::link(QStringLiteral("/dev/zero"), f + QStringLiteral("/connection.txt"));
         return f + QStringLiteral("/connection.txt");
     },
     QStringLiteral("não é um arquivo comum")},
    // Without a writer a FIFO would block a plain open forever.
    {"FifoWithoutWriter",
     [](const QString& f) {
         const QString path = f + QStringLiteral("/connection.txt");
         // Mode 0600 lets the owner read it, so the refusal is about the kind of file and not
         // about permissions.
         EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     QStringLiteral("não é um arquivo comum")},
    {"Folder", [](const QString& f) { return f; }, QStringLiteral("é uma pasta")},
    {"Missing", [](const QString& f) { return f + QStringLiteral("/absent.txt"); },
     QStringLiteral("pasta ou arquivo não existe")},
};

class SmallFileRead : public ::testing::TestWithParam<InputCase> {};

TEST_P(SmallFileRead, ReadsOnlySmallRegularFilesAndNamesTheCauseOtherwise)
{
    const InputCase& input = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = input.prepare(folder.path());

    // Stays empty when nothing is thrown, which is how the success branch recognises a clean read.
    QString message;
    QByteArray read;
    try {
        read = SmallFile::read(path, QStringLiteral("o texto de conexão"));
    } catch (const report::UserError& error) {
        message = error.message();
    }
    if (input.cause.isEmpty()) {
        EXPECT_EQ(message, QString());
        EXPECT_EQ(read, QByteArray(input.size, 'x'));
    } else {
        // Passing both values to one arg call fills the places in a single pass, so a percent sign
        // in the path is not taken for a placeholder.
        EXPECT_EQ(message, QStringLiteral("Não foi possível ler o texto de conexão %1: %2").arg(path, input.cause));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SmallFileRead, ::testing::ValuesIn(inputCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
