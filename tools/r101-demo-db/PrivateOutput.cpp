/*
 * Builds output files in a locked staging folder and renames each to its final name. The
 * constructor makes the output folder, checks for names already taken, clears abandoned staging
 * folders, then makes and locks its own. Callers fill a file through write() or at stagingPath(),
 * then call place(); the destructor removes what is left. The paths for the signal handler sit in
 * one file-wide table, so only one object at a time can rely on it.
 */
#include "PrivateOutput.h"

#include "report_engine/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void fail(const QString& path, int error)
{
    throw std::runtime_error(
        QStringLiteral("não foi possível gravar %1: %2").arg(path, report::systemErrorText(error)).toStdString());
}

// Every missing folder on the way is made 0700; mkdir's mode can only lose
// bits to the umask, never gain them.
void makeFolder(const QString& folder)
{
    // A relative "out/a" under /home/u becomes /home/u/out/a, and mkdir is tried on /home, /home/u
    // and so on down; EEXIST just means that level is there.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QString path;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
            fail(path, errno);
    }
    // EEXIST also comes back for a plain file, so the last level is checked to be a folder; stat
    // follows a link to one.
    struct stat status {};
    if (::stat(encoded(absolute).constData(), &status) != 0)
        fail(absolute, errno);
    if (!S_ISDIR(status.st_mode))
        fail(absolute, ENOTDIR);
}

// lstat does not follow links, so a dangling link at the name counts as present too.
bool present(const QString& path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

const QString stagingPrefix = QStringLiteral(".r101-demo-db.");

// A staging folder of ours that no running generator holds locked is what a
// killed run left behind.
void removeAbandonedStaging(const QString& folder)
{
    // The prefix starts with a dot, hence QDir::Hidden; the six question marks match the six X
    // that mkdtemp fills in.
    const QStringList candidates = QDir(folder).entryList({stagingPrefix + QStringLiteral("??????")},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : candidates) {
        const QString path = folder + u'/' + name;
        struct stat seen {};
        if (::lstat(encoded(path).constData(), &seen) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != ::geteuid())
            continue;
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The kernel drops a flock when its holder dies, so getting the lock at once means no run
        // is using the folder. A live run's folder fails here and is skipped.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

// What a stop-signal handler removes: the staging files by full path, the
// folder last. Filled before the handler is armed (count set last).
constexpr int maxCleanUpPaths = 32;
char cleanUpPaths[maxCleanUpPaths][PATH_MAX];
std::atomic<int> cleanUpCount{0};

} // namespace

PrivateOutput::PrivateOutput(const QString& folder, const QStringList& names, bool replace)
    : folder_(QDir::cleanPath(QDir::current().absoluteFilePath(folder)))
    , replace_(replace)
{
    makeFolder(folder_);
    if (!replace_) {
        for (const QString& name : names) {
            if (present(finalPath(name)))
                throw std::runtime_error(
                    QStringLiteral("%1 já existe; --force substitui").arg(finalPath(name)).toStdString());
        }
    }
    removeAbandonedStaging(folder_);
    // mkdtemp writes the chosen name into this buffer, so it must be a modifiable copy; the folder
    // is made with mode 0700.
    QByteArray pattern = encoded(folder_ + u'/' + stagingPrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        fail(folder_, errno);
    staging_ = QFile::decodeName(pattern);
    // Another run's clean-up could only take it in the instant before the
    // lock; then the lock still holds and the files fail to be made there.
    lock_ = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close and the removal may change errno. The destructor does not run
        // when a constructor throws, so both are undone here.
        const int error = errno;
        if (lock_ >= 0)
            ::close(lock_);
        QDir(staging_).removeRecursively();
        fail(staging_, error);
    }
    armSignalCleanUp(names);
}

PrivateOutput::~PrivateOutput()
{
    // Disarmed before the removal, so a handler starting later finds no paths to delete.
    cleanUpCount.store(0);
    // What was not placed goes with the staging folder.
    QDir(staging_).removeRecursively();
    ::close(lock_);
}

void PrivateOutput::armSignalCleanUp(const QStringList& names)
{
    QList<QByteArray> paths;
    for (const QString& name : names) {
        // SQLite may leave these companions beside a database; for other files the names simply do
        // not exist and unlink fails harmlessly.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            paths.append(encoded(stagingPath(name)) + suffix);
    }
    paths.append(encoded(staging_));
    int count = 0;
    for (const QByteArray& path : std::as_const(paths)) {
        // Returning here leaves the count at 0, so the handler does nothing rather than half the
        // work. Three names need 3 * 4 + 1 = 13 entries; seven need 29 and still fit, eight would
        // need 33.
        if (count == maxCleanUpPaths || path.size() >= PATH_MAX)
            return; // left to the next run's clean-up
        std::memcpy(cleanUpPaths[count++], path.constData(), size_t(path.size()) + 1);
    }
    cleanUpCount.store(count);
}

void PrivateOutput::removeStagingOnSignal()
{
    const int count = cleanUpCount.load();
    // With 13 entries, 0 to 11 are unlinked and 12, the folder, goes last because rmdir needs it
    // empty.
    for (int i = 0; i + 1 < count; ++i)
        ::unlink(cleanUpPaths[i]);
    if (count > 0)
        ::rmdir(cleanUpPaths[count - 1]);
}

QString PrivateOutput::finalPath(const QString& name) const
{
    return folder_ + u'/' + name;
}

QString PrivateOutput::stagingPath(const QString& name) const
{
    return staging_ + u'/' + name;
}

void PrivateOutput::write(const QString& name, const QByteArray& contents)
{
    const QString path = stagingPath(name);
    // O_EXCL makes the call fail if anything, even a link, already has this name, so each name can
    // be written once per run.
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(path, errno);
    qsizetype done = 0;
    while (done < contents.size()) {
        // A write may take only part: if 600 of 1000 bytes go through, the next round starts at
        // 600 with 400 left.
        const ssize_t written = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            fail(finalPath(name), error);
        }
        done += written;
    }
    // The contents reach the disk before place() can give the file its final name.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(finalPath(name), error);
    }
    if (::close(fd) != 0 && errno != EINTR)
        fail(finalPath(name), errno);
}

void PrivateOutput::place(const QString& name)
{
    const QByteArray from = encoded(stagingPath(name));
    const QByteArray to = encoded(finalPath(name));
    // A file built by another tool at stagingPath() may have a wider mode, so it is narrowed
    // before it becomes visible under its final name.
    if (::chmod(from.constData(), 0600) != 0)
        fail(finalPath(name), errno);
    // Without --force a file that appeared since the check is still kept.
    const unsigned flags = replace_ ? 0 : RENAME_NOREPLACE;
    // RENAME_NOREPLACE makes the check and the move one atomic step: an existing target gives
    // EEXIST and stays as it was.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) != 0) {
        if (errno == EEXIST)
            throw std::runtime_error(
                QStringLiteral("%1 já existe; --force substitui").arg(finalPath(name)).toStdString());
        fail(finalPath(name), errno);
    }
}
