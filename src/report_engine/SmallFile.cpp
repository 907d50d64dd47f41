/*
 * Opens the path once and makes every check on that open descriptor, so the file examined is the
 * file that is read. The size reported by fstat turns large files away early and sizes the buffer;
 * the read loop then holds the bytes that really arrive to the same limit. Failures to open,
 * examine or read leave as a UserError, and the descriptor closes itself on every way out.
 */
#include "report_engine/SmallFile.h"

#include "report_engine/FileName.h"
#include "report_engine/SystemErrorText.h"
#include "report_engine/UserError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

namespace report {

namespace {

// Sole owner of an open descriptor. Copies are forbidden because two owners would close the same
// number twice; a negative value means the open failed and is not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

#ifdef _WIN32
int openForReading(const QString& path)
{
    // The wide name: the ANSI code page cannot spell every path.
    return ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
#else
int openForReading(const QString& path)
{
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    return ::open(FileName::toNative(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
#endif

} // namespace

QByteArray SmallFile::read(const QString& path, const QString& what, qint64 limit)
{
    const auto fail = [&](const QString& cause) {
        return UserError(QStringLiteral("Não foi possível ler %1 %2: %3").arg(what, path, cause));
    };
    if (path.isEmpty())
        throw UserError(QStringLiteral("Não foi possível ler %1: nenhum arquivo indicado").arg(what));

    const Descriptor file(openForReading(path));
    if (file.get() < 0)
        throw fail(systemErrorText(errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw fail(systemErrorText(errno));
    // On POSIX systems a directory opens read-only without an error, so it has to be caught here.
    if (S_ISDIR(status.st_mode))
        throw fail(systemErrorText(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw fail(QStringLiteral("não é um arquivo comum"));
    const QString tooBig = QStringLiteral("maior que %1 KiB").arg(limit / 1024);
    if (status.st_size > limit)
        throw fail(tooBig);

    // Room for the size seen and one byte more, grown only should the file
    // grow meanwhile, and never past one byte over the limit.
    QByteArray bytes(status.st_size + 1, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        // A file of 100 bytes starts with room for 101, so the spare byte lets the next read
        // report the end without growing. Had it grown to fill them, the room would become
        // min(65537, 101 + 65536) = 65537 under the default limit. A buffer filled to limit + 1
        // proves the file too big and ends the loop.
        if (size == bytes.size()) {
            if (size > limit)
                break;
            bytes.resize(std::min<qint64>(limit + 1, size + std::max<qint64>(size, 64 * 1024)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + size, size_t(bytes.size() - size));
        // A signal interrupted the read before any byte came; nothing is lost by asking again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw fail(systemErrorText(errno));
        if (got == 0)
            break;
        size += got;
    }
    if (size > limit)
        throw fail(tooBig);
    bytes.truncate(size);
    return bytes;
}

} // namespace report
