#include "report_engine/OutputFile.h"

#include "db/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool sameFile(const struct stat& a, const QString& path)
{
    struct stat other {};
    return ::stat(encoded(path).constData(), &other) == 0 && a.st_dev == other.st_dev && a.st_ino == other.st_ino;
}

QByteArray leadingBytes(const QString& path, qsizetype count, int& error)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return {};
    }
    QByteArray bytes(count, '\0');
    ssize_t got;
    do
        got = ::read(fd, bytes.data(), size_t(count));
    while (got < 0 && errno == EINTR);
    error = got < 0 ? errno : 0;
    ::close(fd);
    bytes.truncate(got < 0 ? 0 : got);
    return bytes;
}

QString temporaryNameBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
}

} // namespace

OutputFileError::OutputFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message)
{
}

OutputFile::OutputFile(const QString& path, const OutputKind& kind, const QList<ProtectedFile>& protectedFiles)
    : path_(path)
{
    if (path.isEmpty())
        throw OutputFileError(QStringLiteral("Nenhum arquivo de saída indicado."));

    struct stat existing {};
    const bool exists = ::stat(encoded(path).constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        throwError(db::systemErrorText(errno));
    if (exists) {
        for (const ProtectedFile& file : protectedFiles) {
            if (!file.path.isEmpty() && sameFile(existing, file.path))
                throwError(QStringLiteral("é %1").arg(file.role));
        }
        if (S_ISDIR(existing.st_mode))
            throwError(db::systemErrorText(EISDIR));
        if (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)) {
            fd_ = ::open(encoded(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0)
                throwError(db::systemErrorText(errno));
            QIODevice::open(QIODevice::WriteOnly);
            return;
        }
        if (!S_ISREG(existing.st_mode))
            throwError(QStringLiteral("não é um arquivo comum"));
        if (existing.st_size > 0) {
            int error = 0;
            const QByteArray head = leadingBytes(path, kind.signature.size(), error);
            if (error != 0)
                throwError(db::systemErrorText(error));
            if (!head.startsWith(kind.signature))
                throwError(QStringLiteral("o arquivo existente não é um %1").arg(kind.name));
        }
        // A link is followed: the file it names is the one replaced.
        targetPath_ = QFileInfo(path).canonicalFilePath();
    } else {
        targetPath_ = QFileInfo(path).absoluteFilePath();
    }

    // A new name nobody else can have made: exclusive creation, no link followed.
    // 0666 lets the process's umask decide the mode, as for any new file.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        tempPath_ = temporaryNameBeside(targetPath_);
        fd_ = ::open(encoded(tempPath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 10)) {
            const int error = errno;
            tempPath_.clear();
            throwError(db::systemErrorText(error));
        }
    }
    if (exists) {
        // The replacement keeps the old file's mode (and owner, where allowed).
        if (::fchmod(fd_, existing.st_mode & 0777) != 0)
            throwError(db::systemErrorText(errno));
        // Only root may give the file back to another owner; otherwise it is ours.
        if (existing.st_uid != ::geteuid() && ::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
            errno = 0;
    }
    QIODevice::open(QIODevice::WriteOnly);
}

OutputFile::~OutputFile()
{
    if (!committed_)
        discard();
}

void OutputFile::fail(const QString& cause)
{
    throwError(errno_ != 0 ? db::systemErrorText(errno_) : cause);
}

void OutputFile::commit()
{
    if (committed_)
        return;
    if (errno_ != 0)
        throwError(db::systemErrorText(errno_));
    if (!tempPath_.isEmpty() && ::fsync(fd_) != 0)
        throwError(db::systemErrorText(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throwError(db::systemErrorText(errno));
    if (!tempPath_.isEmpty()) {
        if (::rename(encoded(tempPath_).constData(), encoded(targetPath_).constData()) != 0)
            throwError(db::systemErrorText(errno));
        tempPath_.clear();
        // The new name itself reaches the disk with the folder.
        const int folder =
            ::open(encoded(QFileInfo(targetPath_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    committed_ = true;
    QIODevice::close();
}

qint64 OutputFile::readData(char*, qint64)
{
    return -1;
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

void OutputFile::throwError(const QString& cause)
{
    discard();
    throw OutputFileError(QStringLiteral("Não foi possível gravar %1: %2").arg(path_, cause));
}

void OutputFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(encoded(tempPath_).constData());
        tempPath_.clear();
    }
    if (isOpen())
        QIODevice::close();
}

} // namespace report
