#include "report_engine/OutputFile.h"

#include "report_engine/FileName.h"
#include "report_engine/SystemErrorText.h"

#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

// ".NAME." + 16 hex digits + ".tmp" beside the target.
constexpr int temporaryExtraBytes = 1 + 1 + 16 + 4;
constexpr long commonNameMax = 255;

bool sameFile(const struct stat& a, const QString& path)
{
    struct stat other {};
    return ::stat(report::FileName::toNative(path).constData(), &other) == 0 && a.st_dev == other.st_dev
           && a.st_ino == other.st_ino;
}

// Whether the open existing file is of the kind: its leading bytes, then
// the kind's closer look. Takes the descriptor.
bool isOfKind(int fd, const OutputKind& kind)
{
    QFile file;
    const bool ofKind = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) && kind.matches(file);
    if (!file.isOpen())
        ::close(fd);
    return ofKind;
}

// The temporaries being written, for a stop-signal handler: a fixed table,
// since a handler may neither allocate nor lock. A slot is taken (1), then
// filled and armed (2), and freed (0) once its file is renamed or removed.
struct TemporarySlot {
    std::atomic<int> state;
    char path[PATH_MAX];
};
constexpr int maxTemporaries = 8;
TemporarySlot temporaries[maxTemporaries];

int armTemporary(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return -1; // left to the next write's clean-up
    for (int i = 0; i < maxTemporaries; ++i) {
        int free = 0;
        if (temporaries[i].state.compare_exchange_strong(free, 1)) {
            std::memcpy(temporaries[i].path, path.constData(), size_t(path.size()) + 1);
            temporaries[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void disarmTemporary(int& slot)
{
    if (slot >= 0)
        temporaries[slot].state.store(0);
    slot = -1;
}

// The folder and the file name of a native path.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// The target's name as far as it fits in the temporary's name, cut at a
// character boundary: a name that fits the folder always has a temporary.
QByteArray temporaryStem(const QByteArray& folder, const QByteArray& fileName)
{
    long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = commonNameMax;
    const qsizetype room = qsizetype(nameMax) - temporaryExtraBytes;
    if (fileName.size() <= room)
        return fileName;
    qsizetype cut = std::max<qsizetype>(room, 0);
    while (cut > 0 && (quint8(fileName.at(cut)) & 0xc0) == 0x80)
        --cut;
    return fileName.left(cut);
}

bool isTemporaryName(const char* name, const QByteArray& stem)
{
    const QByteArray entry(name);
    const QByteArray prefix = '.' + stem + '.';
    if (entry.size() != prefix.size() + 16 + 4 || !entry.startsWith(prefix) || !entry.endsWith(".tmp"))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + 16; ++i) {
        const char c = entry.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A temporary of ours that no process holds locked is what a killed run
// left: removed. Its writer, while alive, holds the lock.
void removeIfAbandoned(const QByteArray& path)
{
    struct stat seen {};
    if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_nlink > 0
        && held.st_dev == seen.st_dev && held.st_ino == seen.st_ino)
        ::unlink(path.constData());
    ::close(fd);
}

// Another target whose long name shares the cut stem has temporaries of the
// same form; they are abandoned outputs of ours all the same.
void removeAbandonedTemporaries(const QByteArray& folder, const QByteArray& stem)
{
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryName(entry->d_name, stem))
            removeIfAbandoned(folder + '/' + entry->d_name);
    }
    ::closedir(listing);
}

} // namespace

void OutputFile::removeTemporariesOnSignal()
{
    for (TemporarySlot& slot : temporaries) {
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    }
}

OutputFile::OutputFile(const QString& path, const OutputKind& kind, const QList<ProtectedFile>& protectedFiles)
    : path_(path)
{
    if (path.isEmpty())
        throw OutputFileError(QStringLiteral("Nenhum arquivo de saída indicado."));
    const QByteArray native = report::FileName::toNative(path);

    struct stat existing {};
    const bool exists = ::stat(native.constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        throwError(report::systemErrorText(errno));
    if (exists) {
        for (const ProtectedFile& file : protectedFiles) {
            if (!file.path.isEmpty() && sameFile(existing, file.path))
                throwError(QStringLiteral("é %1").arg(file.role));
        }
        if (S_ISDIR(existing.st_mode))
            throwError(report::systemErrorText(EISDIR));
        if (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)) {
            openThrough(path, S_ISFIFO(existing.st_mode));
            return;
        }
        if (!S_ISREG(existing.st_mode))
            throwError(QStringLiteral("não é um arquivo comum"));
        if (existing.st_size > 0) {
            // Without blocking, should a FIFO have been swapped in.
            const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                throwError(report::systemErrorText(errno));
            if (!isOfKind(fd, kind))
                throwError(QStringLiteral("o arquivo existente não é um %1").arg(kind.name));
        }
        // A link is followed: the file it names is the one replaced.
        char* resolved = ::realpath(native.constData(), nullptr);
        if (!resolved)
            throwError(report::systemErrorText(errno));
        targetPath_ = report::FileName::fromNative(resolved);
        std::free(resolved);
    } else {
        targetPath_ = path;
    }
    createTemporary();
    if (exists) {
        // The replacement keeps the old file's mode (and owner, where allowed).
        if (::fchmod(fd_, existing.st_mode & 0777) != 0)
            throwError(report::systemErrorText(errno));
        // Only root may give the file back to another owner; otherwise it is ours.
        if (existing.st_uid != ::geteuid() && ::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
            errno = 0;
    }
    QIODevice::open(QIODevice::WriteOnly);
}

void OutputFile::openThrough(const QString& path, bool isFifo)
{
    // Without a reader a FIFO would hold the program forever: refused at once.
    fd_ = ::open(report::FileName::toNative(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0 && isFifo && errno == ENXIO)
        throwError(QStringLiteral("é um FIFO sem nenhum programa lendo dele"));
    if (fd_ < 0)
        throwError(report::systemErrorText(errno));
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throwError(report::systemErrorText(errno));
    QIODevice::open(QIODevice::WriteOnly);
}

void OutputFile::createTemporary()
{
    const QByteArray target = report::FileName::toNative(targetPath_);
    const auto [folder, fileName] = splitPath(target);
    if (fileName.isEmpty())
        throwError(report::systemErrorText(EISDIR));
    const QByteArray stem = temporaryStem(folder, fileName);
    removeAbandonedTemporaries(folder, stem);
    const QByteArray prefix = (target.contains('/') ? folder + '/' : QByteArray()) + '.' + stem + '.';
    QByteArray temporary;

    // A new name nobody else can have made: exclusive creation, no link
    // followed, locked while we write it so no other run takes it for
    // abandoned. 0666 lets the process's umask decide the mode. The name is
    // armed for the stop-signal clean-up before the file exists, so no stop
    // can come between its creation and its arming; a name that turns out to
    // be taken (another run's, a 64-bit chance) is disarmed at once.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary =
            prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0') + ".tmp";
        tempPath_ = report::FileName::fromNative(temporary);
        slot_ = armTemporary(temporary);
        fd_ = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int error = errno;
            disarmTemporary(slot_);
            if (error != EEXIST || attempt == 10) {
                tempPath_.clear();
                throwError(report::systemErrorText(error));
            }
            continue;
        }
        // Another run's clean-up may have taken the new file in the instant
        // before the lock: it removes it, we take another name. A file
        // system without locks still writes, unguarded.
        struct stat created {};
        const bool taken = ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (taken || (::fstat(fd_, &created) == 0 && created.st_nlink == 0)) {
            ::close(fd_);
            fd_ = -1;
            disarmTemporary(slot_);
            if (attempt == 10) {
                tempPath_.clear();
                throwError(report::systemErrorText(EEXIST));
            }
        }
    }
}

void OutputFile::reserve(qint64 bytes)
{
    if (tempPath_.isEmpty() || bytes <= 0)
        return;
    const int error = ::posix_fallocate(fd_, 0, off_t(bytes));
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL)
        throwError(report::systemErrorText(error));
}

void OutputFile::commit()
{
    if (committed_)
        return;
    if (errno_ != 0)
        throwError(report::systemErrorText(errno_));
    if (!tempPath_.isEmpty() && ::fsync(fd_) != 0)
        throwError(report::systemErrorText(errno));
    if (!tempPath_.isEmpty()) {
        // Renamed while still open and locked: no clean-up takes it meanwhile.
        if (::rename(report::FileName::toNative(tempPath_).constData(), report::FileName::toNative(targetPath_).constData())
            != 0)
            throwError(report::systemErrorText(errno));
        disarmTemporary(slot_);
        tempPath_.clear();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throwError(report::systemErrorText(errno));
    if (!targetPath_.isEmpty()) {
        // The new name itself reaches the disk with the folder.
        const int folder = ::open(splitPath(report::FileName::toNative(targetPath_)).first.constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    committed_ = true;
    QIODevice::close();
}

qint64 OutputFile::writeData(const char* data, qint64 size)
{
    if (errno_ != 0 || fd_ < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd_, data + done, size_t(size - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            errno_ = errno;
            return -1;
        }
        done += written;
    }
    return done;
}

void OutputFile::discard()
{
    if (!tempPath_.isEmpty()) {
        ::unlink(report::FileName::toNative(tempPath_).constData());
        tempPath_.clear();
    }
    disarmTemporary(slot_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (isOpen())
        QIODevice::close();
}

} // namespace report
