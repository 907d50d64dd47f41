#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace test {

// Qt's real OCI driver (QOCI, built from the installed Qt's source with our
// patches) and the stand-in Oracle client library, for the test program's
// Oracle connections: while one lives, a QOCI connection to any Easy Connect
// name reaches the stand-in server, which answers from `database` (an
// embedded suite file, with its accounts) and logs every round trip.
// The client library is loaded once for the process, as a plant's would be
// found on the library path; the session's time zone is ORA_SDTZ's.
class OciStandin {
public:
    explicit OciStandin(const QString& database);
    ~OciStandin();
    OciStandin(const OciStandin&) = delete;
    OciStandin& operator=(const OciStandin&) = delete;

    static QString serverName() { return QStringLiteral("//localhost:1521/KALDO"); }

    // The session's time zone of the next log-on ("-03:00", "America/Sao_Paulo"); empty: the PC's.
    void setSessionZone(const QString& zone);
    // The next sessions fail CALL:CODE[:TEXT][#N] (see the server's PlannedFailure).
    void failStep(const QString& rule);

    // The log's lines since the last clear: "pid=N CALL bytes=N field...".
    QStringList logLines() const;
    void clearLog();
    // Of the lines since the last clear: how many crossed the line, with
    // `call` (empty: any), and the statement bytes sent.
    int roundTrips(const QString& call = {}) const;
    qint64 statementBytes() const;

private:
    QTemporaryDir dir_;
    QString logPath_;
    QByteArray previousDatabase_, previousLog_, previousZone_, previousFailure_;
};

} // namespace test
