// r101-report's progress line: rewritten in place on a terminal, wiped at the
// end, and nothing at all when its error output is not a terminal.
#include "TerminalProgress.h"
#include "report_engine/RequestProgress.h"
#include "support/DemoDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// What the program left on its error output and how it ended.
struct Finished {
    int exitCode = -1;
    QByteArray err;
};

// Reads `fd` until its writer is gone (a terminal's master reads EIO then).
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return bytes;
    }
}

// A pseudo-terminal in raw mode: the bytes as written, no line discipline in between.
struct Pty {
    Pty()
    {
        termios raw{};
        cfmakeraw(&raw);
        opened = openpty(&master, &slave, nullptr, &raw, nullptr) == 0;
    }
    ~Pty()
    {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    int master = -1;
    int slave = -1;
    bool opened = false;
};

const QByteArray wipe("\r\033[K");

QString lotText(int lot)
{
    return QStringLiteral("Calculando lote %1 de 250…").arg(lot);
}

QString pageText(int page)
{
    return QStringLiteral("Gerando página %1…").arg(page);
}

// The line as the program's sink writes it for one request, on a clock the
// test moves: which steps show follows from the clock alone, not from the
// machine's speed.
TEST(TerminalProgressLine, OneLineIsRewrittenInPlaceAtMostEveryIntervalAndWipedAtTheEnd)
{
    Pty pty;
    ASSERT_TRUE(pty.opened) << strerror(errno);
    std::FILE* out = fdopen(pty.slave, "w");
    ASSERT_NE(out, nullptr) << strerror(errno);
    pty.slave = -1; // the stream owns it now
    {
        TerminalProgress terminal(out);
        ASSERT_TRUE(terminal.onTerminal());
        qint64 now = 0;
        report::RequestProgress progress(&terminal, [&now] { return now; });
        report::RequestScope request(progress);
        for (int lot = 1; lot <= 250; ++lot) {
            now += 20;
            progress.countingLot(lot, 250);
        }
        for (int page = 1; page <= 9; ++page) {
            now += 40;
            progress.generatingPage(page);
        }
    }
    std::fclose(out); // the terminal's only writer is gone: its reader sees the end
    const QByteArray written = readAll(pty.master);

    // Quiet for the first 500 ms (lot 25), then at most one showing per 100 ms:
    // every fifth lot, every third page; no line ever ended, a bare wipe last.
    static_assert(report::RequestProgress::quietMs == 500 && report::RequestProgress::intervalMs == 100);
    QByteArray expected;
    for (int lot = 25; lot <= 250; lot += 5)
        expected += wipe + lotText(lot).toLocal8Bit();
    for (int page = 3; page <= 9; page += 3)
        expected += wipe + pageText(page).toLocal8Bit();
    expected += wipe;
    EXPECT_EQ(written, expected);
}

TEST(TerminalProgressLine, AShortRequestWritesNothing)
{
    Pty pty;
    ASSERT_TRUE(pty.opened) << strerror(errno);
    std::FILE* out = fdopen(pty.slave, "w");
    ASSERT_NE(out, nullptr) << strerror(errno);
    pty.slave = -1;
    {
        TerminalProgress terminal(out);
        qint64 now = 0;
        report::RequestProgress progress(&terminal, [&now] { return now; });
        report::RequestScope request(progress);
        for (int lot = 1; lot <= 24; ++lot) {
            now += 20;
            progress.countingLot(lot, 24);
        }
    }
    std::fclose(out);
    EXPECT_TRUE(readAll(pty.master).isEmpty());
}

#ifdef R101_DEMO_DB_PATH

class ReportProgressLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // 250 lots: the request lasts seconds, many times the half second a
        // request stays quiet for.
        day = new QTemporaryDir;
        test::generateDemoDatabase(day->path(),
                                   {QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--lots-per-day"),
                                    QStringLiteral("250"), QStringLiteral("--head-per-lot"), QStringLiteral("20")},
                                   busiest);
    }
    static void TearDownTestSuite()
    {
        delete day;
        day = nullptr;
    }

    void SetUp() override { ASSERT_EQ(busiest.lots, 250); }

    QString pdf() const { return out.filePath(QStringLiteral("r101.pdf")); }

    // r101-report writing the day's PDF, its error output on `errFd`.
    Finished runWithErrorOutputOn(int errFd, int readFd)
    {
        const QStringList arguments{QStringLiteral(R101_REPORT_PATH),
                                    QStringLiteral("--connection"),
                                    day->filePath(QStringLiteral("connection.txt")),
                                    QStringLiteral("--config"),
                                    day->filePath(QStringLiteral("r101.conf")),
                                    QStringLiteral("--pdf"),
                                    pdf(),
                                    QStringLiteral("--line"),
                                    busiest.line,
                                    QStringLiteral("--date"),
                                    busiest.date};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("suppressions=" R101_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0"));
        environment.remove(QStringLiteral("R101_CONFIG"));

        std::vector<QByteArray> storage;
        std::vector<char*> argv, envp;
        for (const QString& argument : arguments)
            storage.push_back(QFile::encodeName(argument));
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> variables;
        for (const QString& variable : environment.toStringList())
            variables.push_back(variable.toLocal8Bit());
        for (QByteArray& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
        posix_spawn_file_actions_addclose(&actions, errFd);
        posix_spawn_file_actions_addclose(&actions, readFd);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(errFd); // the child holds the only writer now
        Finished run;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start r101-report: " << strerror(spawned);
            close(readFd);
            return run;
        }
        run.err = readAll(readFd);
        close(readFd);
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        return run;
    }

    static inline QTemporaryDir* day = nullptr;
    static inline test::DemoDay busiest;
    QTemporaryDir out;
};

// The program's own run: how many steps show depends on the machine's speed
// (a fast run may show none), what any of them looks like does not.
TEST_F(ReportProgressLineTest, OnATerminalOnlyWipedInPlaceLinesAreWritten)
{
    Pty pty;
    ASSERT_TRUE(pty.opened) << strerror(errno);
    const Finished run = runWithErrorOutputOn(pty.slave, pty.master);
    pty.slave = -1;
    pty.master = -1; // both closed by the run
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf()));
    if (run.err.isEmpty())
        return;

    ASSERT_TRUE(run.err.startsWith(wipe)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains('\n'));
    EXPECT_TRUE(run.err.endsWith(wipe));
    const QStringList shown = QString::fromUtf8(run.err.mid(wipe.size())).split(QString::fromUtf8(wipe));
    EXPECT_TRUE(shown.last().isEmpty());
    static const QRegularExpression counting(QStringLiteral("^Calculando lote (\\d+) de 250…$"));
    static const QRegularExpression paging(QStringLiteral("^Gerando página (\\d+)…$"));
    int lastLot = 0;
    bool paged = false;
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        const QString& line = shown.at(i);
        if (const QRegularExpressionMatch lot = counting.match(line); lot.hasMatch()) {
            // Lots counted in order, never after the pages started.
            EXPECT_FALSE(paged) << line.toStdString();
            EXPECT_GT(lot.captured(1).toInt(), lastLot) << line.toStdString();
            EXPECT_LE(lot.captured(1).toInt(), 250) << line.toStdString();
            lastLot = lot.captured(1).toInt();
        } else {
            EXPECT_TRUE(paging.match(line).hasMatch()) << line.toStdString();
            paged = true;
        }
    }
}

TEST_F(ReportProgressLineTest, ThroughAPipeNothingIsWritten)
{
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0) << strerror(errno);
    const Finished run = runWithErrorOutputOn(pipeFds[1], pipeFds[0]);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf()));
}

#endif

} // namespace
