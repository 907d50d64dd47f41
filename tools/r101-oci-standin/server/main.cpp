// r101-oci-standin-server: the server side of the stand-in Oracle client
// library. The library starts it at server attach, one process per
// connection, with its end of a socket pair (--fd N); it answers from the
// embedded suite database named by R101_OCI_STANDIN_DATABASE until the line
// closes. R101_OCI_STANDIN_LOG=FILE appends one line per round trip;
// R101_OCI_STANDIN_FAIL plans a failure (see StandinServer.h).
#include "StandinServer.h"

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool readAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool ok = false;
    const int fd = arguments.size() == 3 && arguments[1] == QLatin1String("--fd") ? arguments[2].toInt(&ok) : -1;
    if (!ok || fd < 0) {
        std::fputs("r101-oci-standin-server: started by the stand-in Oracle client library only (--fd N)\n", stderr);
        return 2;
    }
    // The caller's Ctrl+C is the caller's: a connection ends when its line closes.
    std::signal(SIGINT, SIG_IGN);
    const QString database = qEnvironmentVariable("R101_OCI_STANDIN_DATABASE");
    const QByteArray logPath = qgetenv("R101_OCI_STANDIN_LOG");
    const int log =
        logPath.isEmpty() ? -1 : ::open(logPath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    std::optional<standin::PlannedFailure> failure;
    if (const QString rule = qEnvironmentVariable("R101_OCI_STANDIN_FAIL"); !rule.isEmpty()) {
        failure = standin::PlannedFailure::parse(rule);
        if (!failure) {
            std::fprintf(stderr, "r101-oci-standin-server: R101_OCI_STANDIN_FAIL is not CALL:CODE[:TEXT][#N]: %s\n",
                         qPrintable(rule));
            return 2;
        }
    }

    standin::StandinServer server(database, log, failure);
    for (;;) {
        quint32 length = 0;
        if (!readAll(fd, &length, sizeof length) || length > (1u << 30))
            break;
        QByteArray request(qsizetype(length), Qt::Uninitialized);
        if (!readAll(fd, request.data(), length))
            break;
        QByteArray reply;
        const bool keep = server.answer(request, reply);
        const quint32 replyLength = quint32(reply.size());
        if (!writeAll(fd, &replyLength, sizeof replyLength) || !writeAll(fd, reply.constData(), reply.size()) || !keep)
            break;
    }
    if (log >= 0)
        ::close(log);
    return 0;
}
