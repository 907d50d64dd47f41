#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace test {

// A column of a select as the OCI driver describes it to Qt.
struct OracleColumn {
    enum class Type { Number, Varchar2, Char, Date, Blob };

    QString name;
    Type type = Type::Number;
    int precision = 0; // NUMBER: its digits, 0 when it has none; text: its length
    int scale = -127;  // NUMBER: digits after the point, -127 when it has none
    bool nullable = true;

    // NUMBER, NUMBER(p) or NUMBER(p,s).
    static OracleColumn number(const QString& name, int precision = 0, int scale = -127, bool nullable = true);
    static OracleColumn varchar2(const QString& name, int length, bool nullable = true);
    static OracleColumn character(const QString& name, int length, bool nullable = true);
    static OracleColumn date(const QString& name, bool nullable = true);
    static OracleColumn blob(const QString& name, bool nullable = true);
};

// A select's answer: its columns and rows, each value as the server holds it
// (a number as double, text as QString, DATE as QDateTime, BLOB as
// QByteArray, NULL as an invalid QVariant).
struct ScriptedRows {
    QList<OracleColumn> columns;
    QList<QVariantList> rows;
};

// A value bound to a placeholder, as the driver got it.
struct BoundValue {
    QString placeholder; // as written in the text, with its colon
    QVariant value;
};

// One call that reached the driver.
struct DriverEvent {
    enum class Kind { LogOn, LogOff, Prepare, Bind, Execute, BeginTransaction, Commit, Rollback };

    Kind kind = Kind::Execute;
    QString text;            // LogOn: the database; Prepare, Execute: the statement; Bind: the placeholder
    QString user;            // LogOn
    QVariant value;          // LogOn: the password; Bind: the value
    QList<BoundValue> binds; // Execute: the values bound at that moment, by position
    int session = 0;         // the log-on it belongs to: 1, 2, ... in order of log-on

    // Execute: the value bound to `placeholder` (with its colon); invalid when none.
    QVariant bound(const QString& placeholder) const;
};

// The stand-in for an Oracle server behind Qt's OCI driver: while one lives,
// the Oracle backend talks through a recording SQL driver registered under
// driverName(), which writes down every log-on, prepared text, bound value,
// execution and transaction call, answers selects from a script, with the
// column descriptions OCI gives (type, precision, scale, nullability), and
// fails a step with the server's own message when told to.
class RecordingServer {
public:
    static QString driverName() { return QStringLiteral("R101RECORDING"); }
    // "ORA-00942: table or view does not exist" and the other messages the
    // tests ask for, as the server words them.
    static QString oracleMessage(int code);

    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // A select is answered by the rows given for its exact text, else by the
    // responder; one that neither answers fails with ORA-00942.
    using Responder = std::function<std::optional<ScriptedRows>(const DriverEvent& execution)>;
    void answer(const QString& text, const ScriptedRows& rows);
    void answerWith(Responder responder);

    // The next log-on fails with ORA-`code`.
    void failLogOn(int code);
    // The `occurrence`-th execution from now of a statement whose text starts
    // with `textStart` fails with ORA-`code`. ORA-03113 also drops the line:
    // every later statement of that session fails with ORA-03114.
    void failStatement(const QString& textStart, int code, int occurrence = 1);

    const QList<DriverEvent>& events() const { return events_; }
    QList<DriverEvent> executions() const;
    QStringList executedTexts() const;
    int logOns() const { return sessions_; }
    void clearEvents() { events_.clear(); }

    // Used by the driver.
    static RecordingServer* current();
    std::optional<QSqlError> logOn(const QString& database, const QString& user, const QString& password, int* session);
    void record(DriverEvent event) { events_.append(std::move(event)); }
    // Records the execution; an error, or the rows of a select (nothing for other statements).
    struct Outcome {
        std::optional<QSqlError> error;
        std::optional<ScriptedRows> rows;
    };
    Outcome execute(DriverEvent execution);

private:
    struct PlannedFailure {
        QString textStart;
        int code;
        int remaining;
    };

    QList<DriverEvent> events_;
    QHash<QString, ScriptedRows> answers_;
    Responder responder_;
    std::optional<int> logOnFailure_;
    QList<PlannedFailure> failures_;
    QSet<int> droppedSessions_;
    int sessions_ = 0;
    RecordingServer* previousServer_ = nullptr;
    QString previousDriver_;
};

// The same select, with the same bound values, run on `embedded` (the
// embedded engine holding the test's data), its rows given as the server
// would give them, each column described by `describe` from its name. A
// statement the engine refuses fails the test and answers nothing.
std::optional<ScriptedRows> answerFrom(db::Connection& embedded, const DriverEvent& execution,
                                       const std::function<OracleColumn(const QString&)>& describe);

} // namespace test
