// OutputFile on Windows: the same rules as on POSIX systems (OutputFile.cpp),
// with Windows's own means: wide names, file identity by volume and index,
// and a replacing rename that goes through to the disk.
#include "report_engine/OutputFile.h"

#include "report_engine/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace report {

namespace {

const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// The cause of the last failed Windows call, in the words used everywhere else.
QString lastErrorText()
{
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return report::systemErrorText(ENOSPC);
    case ERROR_ACCESS_DENIED:
        return report::systemErrorText(EACCES);
    case ERROR_WRITE_PROTECT:
        return report::systemErrorText(EROFS);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return report::systemErrorText(ENOENT);
    case ERROR_FILENAME_EXCED_RANGE:
        return report::systemErrorText(ENAMETOOLONG);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return report::systemErrorText(EBUSY);
    default:
        return report::systemErrorText(EIO);
    }
}

// Volume and file index: the same file under any of its names.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity&) const = default;
};

bool identityOf(const QString& path, FileIdentity& identity)
{
    const HANDLE file = CreateFileW(wide(QDir::toNativeSeparators(path)), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return known;
}

// Whether the existing file is of the kind: its leading bytes, then the
// kind's closer look (a zip that is a workbook, a CSV of ours).
bool isOfKind(const QString& path, const OutputKind& kind, QString& failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = report::systemErrorText(EACCES);
        return false;
    }
    return kind.matches(file);
}

QString temporaryNameBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
}

} // namespace

OutputFile::OutputFile(const QString& path, const OutputKind& kind, const QList<ProtectedFile>& protectedFiles)
    : path_(path)
{
    if (path.isEmpty())
        throw OutputFileError(QStringLiteral("Nenhum arquivo de saída indicado."));

    const QFileInfo existing(path);
    if (existing.exists()) {
        FileIdentity target;
        if (!identityOf(path, target))
            throwError(lastErrorText());
        for (const ProtectedFile& file : protectedFiles) {
            FileIdentity other;
            if (!file.path.isEmpty() && identityOf(file.path, other) && other == target)
                throwError(QStringLiteral("é %1").arg(file.role));
        }
        if (existing.isDir())
            throwError(report::systemErrorText(EISDIR));
        if (!existing.isFile())
            throwError(QStringLiteral("não é um arquivo comum"));
        if (existing.size() > 0) {
            QString failure;
            if (!isOfKind(path, kind, failure))
                throwError(failure.isEmpty() ? QStringLiteral("o arquivo existente não é um %1").arg(kind.name) : failure);
        }
        targetPath_ = existing.canonicalFilePath();
    } else {
        targetPath_ = existing.absoluteFilePath();
    }

    // A new name nobody else can have made: exclusive creation.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        tempPath_ = temporaryNameBeside(targetPath_);
        fd_ = ::_wopen(wide(QDir::toNativeSeparators(tempPath_)),
                       _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && (errno != EEXIST || attempt == 10)) {
            const int error = errno;
            tempPath_.clear();
            throwError(report::systemErrorText(error));
        }
    }
    // Like the dot-files of POSIX systems, the temporary file stays out of sight.
    SetFileAttributesW(wide(QDir::toNativeSeparators(tempPath_)), FILE_ATTRIBUTE_HIDDEN);
    QIODevice::open(QIODevice::WriteOnly);
}

void OutputFile::reserve(qint64 bytes)
{
    if (tempPath_.isEmpty() || bytes <= 0)
        return;
    // Extending a file writes its zeros: the room is taken or refused now.
    const errno_t error = ::_chsize_s(fd_, bytes);
    if (error != 0)
        throwError(report::systemErrorText(error));
    // The writer recreates it by name, which Windows refuses for a hidden file.
    SetFileAttributesW(wide(QDir::toNativeSeparators(tempPath_)), FILE_ATTRIBUTE_NORMAL);
}

void OutputFile::commit()
{
    if (committed_)
        return;
    if (errno_ != 0)
        throwError(report::systemErrorText(errno_));
    if (::_commit(fd_) != 0)
        throwError(report::systemErrorText(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0)
        throwError(report::systemErrorText(errno));
    const QString from = QDir::toNativeSeparators(tempPath_);
    SetFileAttributesW(wide(from), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(wide(from), wide(QDir::toNativeSeparators(targetPath_)),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throwError(lastErrorText());
    tempPath_.clear();
    committed_ = true;
    QIODevice::close();
}

qint64 OutputFile::writeData(const char* data, qint64 size)
{
    if (errno_ != 0 || fd_ < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const int chunk = int(qMin<qint64>(size - done, 1 << 30));
        const int written = ::_write(fd_, data + done, unsigned(chunk));
        if (written < 0) {
            errno_ = errno;
            return -1;
        }
        done += written;
    }
    return done;
}

void OutputFile::discard()
{
    if (fd_ >= 0) {
        ::_close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        const QString native = QDir::toNativeSeparators(tempPath_);
        SetFileAttributesW(wide(native), FILE_ATTRIBUTE_NORMAL);
        ::_wunlink(wide(native));
        tempPath_.clear();
    }
    if (isOpen())
        QIODevice::close();
}

} // namespace report
