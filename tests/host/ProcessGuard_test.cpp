#include "ProcessGuard.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a child so this test process keeps its own limits and
// handlers; returns the child's wait status.
int inChild(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
}

TEST(ProcessGuard, OurProgramsLeaveNoCoreFile)
{
    const int status = inChild([] {
        disableCoreDumps();
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        _exit(limit.rlim_cur == 0 && limit.rlim_max == 0 ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

char leftBehind[4096];
void removeLeftBehind()
{
    ::unlink(leftBehind);
}

// A stop signal runs the program's clean-up, then still ends the process as
// that signal does (its exit status says so to the shell).
TEST(ProcessGuard, StopSignalsCleanUpAndStillEndTheProcess)
{
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral(".r101.pdf.0123456789abcdef.tmp")));
        std::strcpy(leftBehind, path.constData());
        ::close(::open(leftBehind, O_WRONLY | O_CREAT, 0600));
        const int status = inChild([stop] {
            cleanUpOnStop(&removeLeftBehind);
            std::raise(stop);
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), stop);
        struct stat seen {};
        EXPECT_NE(::stat(leftBehind, &seen), 0) << "the temporary file is still there";
    }
}

// Under ulimit -f the write past the limit fails with EFBIG, for a message,
// instead of SIGXFSZ ending the program without a word.
TEST(ProcessGuard, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("big.pdf")));
    const int status = inChild([&path] {
        cleanUpOnStop(nullptr);
        const rlimit limit{1024, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
        const char block[4096] = {};
        const ssize_t first = ::write(fd, block, sizeof block);
        const ssize_t second = ::write(fd, block, sizeof block);
        _exit(first == 1024 && second < 0 && errno == EFBIG ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// r101-sql: the first Ctrl+C only asks the statement to stop; a second one
// ends the program as usual.
TEST(ProcessGuard, TheFirstCtrlCOnlyAsksToStop)
{
    const int status = inChild([] {
        catchInterrupt();
        if (interruptRequested())
            _exit(1);
        std::raise(SIGINT);
        if (!interruptRequested())
            _exit(2);
        std::raise(SIGINT);
        _exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

} // namespace
