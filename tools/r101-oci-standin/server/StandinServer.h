#pragma once

#include "OracleColumns.h"

#include "db/SqlBackend.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QHash>
#include <QTimeZone>
#include <map>
#include <memory>
#include <optional>

namespace db {
class SqliteBackend;
}

namespace standin {

class WireReader;
class WireWriter;

// A step the server fails on purpose (R101_OCI_STANDIN_FAIL=CALL:CODE[:TEXT][#N]):
// the N-th call CALL (ATTACH, LOGON, EXECUTE, FETCH, LOB_LENGTH, LOB_READ,
// COMMIT), for EXECUTE of a statement starting with TEXT, answers ORA-CODE.
// ORA-03113 also drops the line.
struct PlannedFailure {
    QString call;
    int code = 0;
    QString textStart;
    int remaining = 1;

    static std::optional<PlannedFailure> parse(const QString& rule);
};

// One session of the stand-in Oracle server: the embedded suite database
// behind the accounts of the embedded engine, answering the stand-in client's
// calls (tools/r101-oci-standin/StandinProtocol.h) with Oracle's types and
// Oracle's comparison rules for what the client bound, and writing one log
// line per round trip when asked.
class StandinServer {
public:
    StandinServer(QString databaseFile, int logFile, std::optional<PlannedFailure> failure);
    ~StandinServer();

    // Answers one request; false when the line is to be dropped after the answer.
    bool answer(const QByteArray& request, QByteArray& reply);

private:
    struct Column {
        QString name;
        OracleColumn oracle;
    };
    struct Cursor {
        std::unique_ptr<db::Statement> statement;
        quint32 type = 0;
        QList<Column> columns;
        db::ResultSet result;
        qsizetype next = 0;
        QList<quint32> lobs;
    };
    struct LogLine;

    void attach(WireReader& in, LogLine& log);
    void logOn(WireReader& in, LogLine& log);
    void execute(WireReader& in, WireWriter& out, LogLine& log);
    void fetch(WireReader& in, WireWriter& out, LogLine& log);
    void writeRows(Cursor& cursor, quint32 wanted, quint32 memory, WireWriter& out, LogLine& log);
    db::ParamValues boundValues(WireReader& in, const Cursor& cursor, LogLine& log);
    QVariant boundValue(WireReader& in);
    void describe(Cursor& cursor);
    void setSessionZone(const QString& zone);
    void closeCursor(quint32 id);
    void checkPlannedFailure(const QString& call, const QString& text);
    // SET TRANSACTION READ ONLY holds one read snapshot of the database until
    // a commit (asked for, or on success of a statement) or a rollback.
    void endReadOnlyTransaction(LogLine& log);
    void writeLog(const LogLine& log);
    db::SqliteBackend& session();

    QString databaseFile_;
    int logFile_ = -1;
    std::optional<PlannedFailure> failure_;
    std::unique_ptr<db::SqliteBackend> backend_;
    QTimeZone sessionZone_;
    QString sessionZoneText_;
    std::map<quint32, Cursor> cursors_;
    QHash<quint32, QByteArray> lobs_;
    quint32 nextLob_ = 1;
    bool dropLine_ = false;
    bool readOnlyTransaction_ = false;
};

} // namespace standin
