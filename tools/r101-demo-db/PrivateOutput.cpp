#include "PrivateOutput.h"

#include "db/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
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
        QStringLiteral("não foi possível gravar %1: %2").arg(path, db::systemErrorText(error)).toStdString());
}

// Every missing folder on the way is made 0700; mkdir's mode can only lose
// bits to the umask, never gain them.
void makeFolder(const QString& folder)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QString path;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
            fail(path, errno);
    }
    struct stat status {};
    if (::stat(encoded(absolute).constData(), &status) != 0)
        fail(absolute, errno);
    if (!S_ISDIR(status.st_mode))
        fail(absolute, ENOTDIR);
}

bool present(const QString& path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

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
    QByteArray pattern = encoded(folder_ + QStringLiteral("/.r101-demo-db.XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        fail(folder_, errno);
    staging_ = QFile::decodeName(pattern);
}

PrivateOutput::~PrivateOutput()
{
    // What was not placed goes with the staging folder.
    QDir(staging_).removeRecursively();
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
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(path, errno);
    qsizetype done = 0;
    while (done < contents.size()) {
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
    if (::chmod(from.constData(), 0600) != 0)
        fail(finalPath(name), errno);
    // Without --force a file that appeared since the check is still kept.
    const unsigned flags = replace_ ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) != 0) {
        if (errno == EEXIST)
            throw std::runtime_error(
                QStringLiteral("%1 já existe; --force substitui").arg(finalPath(name)).toStdString());
        fail(finalPath(name), errno);
    }
}
