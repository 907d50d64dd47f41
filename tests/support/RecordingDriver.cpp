/*
 * Provides a Qt SQL driver that talks to no database: prepares, binds, executions, log-ons and
 * transaction calls go to the current RecordingServer, which records them. RecordingDriver::open
 * gets a session number from logOn, and the results it creates carry that number into execute.
 * There a statement meets, in this order, dropped sessions, planned failures, scripted rows and
 * the responder. A server makes itself and its driver name current on construction and puts the
 * earlier ones back on destruction, so nested servers must end in reverse order.
 */
#include "RecordingDriver.h"

#include "db/DbError.h"
#include "db/OracleBackend.h"
#include "db/Query.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <gtest/gtest.h>

namespace test {

namespace {

// The server that drivers and results report to; not owned, and null while no RecordingServer
// lives.
RecordingServer* currentServer = nullptr;

// OCI's type codes, as Qt's OCI driver leaves them in QSqlField::typeID.
constexpr int ociVarchar2 = 1;
constexpr int ociNumber = 2;
constexpr int ociDate = 12;
constexpr int ociChar = 96;
constexpr int ociBlob = 113;

// The native code is given as bare digits, such as "942", while the message pads it to ORA-00942.
QSqlError serverError(const QString& driverText, int code, QSqlError::ErrorType type)
{
    // The OCI client ends its messages with a line break.
    return QSqlError(driverText, RecordingServer::oracleMessage(code) + u'\n', type, QString::number(code));
}

DriverEvent driverEvent(DriverEvent::Kind kind, const QString& text = {})
{
    DriverEvent made;
    made.kind = kind;
    made.text = text;
    return made;
}

// A select or a WITH query, after any blanks and comments.
bool isQuery(const QString& text)
{
    // Skips blanks and both kinds of comment in any order. A comment that is never closed runs to
    // the end, which leaves no text and so no query.
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = text.indexOf(u'\n', i);
            i = end < 0 ? text.size() : end + 1;
        } else {
            break;
        }
    }
    const QString rest = text.mid(i);
    for (const char* keyword : {"SELECT", "WITH"}) {
        const QLatin1String word(keyword);
        // The character after the keyword must not continue it: "WITH x" and "select(1)" are
        // queries, "SELECTED" is not.
        if (rest.startsWith(word, Qt::CaseInsensitive)
            && (rest.size() == word.size() || !rest.at(word.size()).isLetterOrNumber()))
            return true;
    }
    return false;
}

// The statement side of the driver. Prepares and binds are just logged; an execution gets its
// outcome from the server, and the rows it brings are held whole in rows_, from which fetch, data
// and record are answered.
class RecordingResult : public QSqlResult {
public:
    RecordingResult(const QSqlDriver* driver, int session) : QSqlResult(driver), session_(session) {}

protected:
    // Accepts any text: a planned failure strikes at execution, not here.
    bool prepare(const QString& query) override
    {
        QSqlResult::prepare(query);
        setQuery(query);
        log(driverEvent(DriverEvent::Kind::Prepare, query));
        return true;
    }

    void bindValue(const QString& placeholder, const QVariant& value, QSql::ParamType type) override
    {
        DriverEvent bind = driverEvent(DriverEvent::Kind::Bind, placeholder);
        bind.value = value;
        // Logged as its own event, then stored by the base class, from which exec reads the values
        // back.
        log(std::move(bind));
        QSqlResult::bindValue(placeholder, value, type);
    }

    void bindValue(int position, const QVariant& value, QSql::ParamType type) override
    {
        // A positional bind is logged under its index as text; Qt counts from 0, so the first is
        // "0".
        DriverEvent bind = driverEvent(DriverEvent::Kind::Bind, QString::number(position));
        bind.value = value;
        log(std::move(bind));
        QSqlResult::bindValue(position, value, type);
    }

    bool exec() override
    {
        DriverEvent execution = driverEvent(DriverEvent::Kind::Execute, lastQuery());
        execution.session = session_;
        // The bound values are copied into the event, so binding again for a later execution
        // leaves the recorded one unchanged.
        for (int i = 0; i < boundValueCount(); ++i)
            execution.binds.append({boundValueName(i), boundValue(i)});
        return run(std::move(execution));
    }

    // A statement run without a prepare.
    bool reset(const QString& query) override
    {
        setQuery(query);
        // Logged as a prepare followed by an execution, the same pair a prepared statement leaves,
        // but with no binds.
        log(driverEvent(DriverEvent::Kind::Prepare, query));
        DriverEvent execution = driverEvent(DriverEvent::Kind::Execute, query);
        execution.session = session_;
        return run(std::move(execution));
    }

    QVariant data(int column) override
    {
        const QVariant& value = rows_.rows.at(at()).at(column);
        // A null keeps the column's type, so the value's type agrees with the field described by
        // record().
        if (!value.isValid() || value.isNull())
            return QVariant(fieldType(rows_.columns.at(column)));
        switch (rows_.columns.at(column).type) {
        case OracleColumn::Type::Number:
            return number(value.toDouble());
        case OracleColumn::Type::Char:
            // A CHAR comes padded with blanks to its length: "AB" in a CHAR(5) column gets three.
            // Longer text is not cut.
            return value.toString().leftJustified(rows_.columns.at(column).precision, u' ');
        case OracleColumn::Type::Varchar2:
            return value.toString();
        case OracleColumn::Type::Date:
            return value.toDateTime();
        case OracleColumn::Type::Blob:
            return value.toByteArray();
        }
        return value;
    }

    bool isNull(int column) override
    {
        const QVariant& value = rows_.rows.at(at()).at(column);
        return !value.isValid() || value.isNull();
    }

    bool fetch(int row) override
    {
        // The base class steps through the rows by calling this with the position before or after
        // the current one; a refused row leaves the position as it is.
        if (row < 0 || row >= rows_.rows.size())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for row -1, which fetch refuses.
    bool fetchLast() override { return fetch(int(rows_.rows.size()) - 1); }
    int size() override { return -1; } // OCI does not tell a select's size
    int numRowsAffected() override { return 0; }

    QSqlRecord record() const override
    {
        QSqlRecord description;
        for (const OracleColumn& column : rows_.columns) {
            // What Qt's OCI driver makes of a column: the precision in the
            // length (38 for a NUMBER without one), the scale in the precision.
            QSqlField field(column.name, fieldType(column));
            const bool number = column.type == OracleColumn::Type::Number;
            // NUMBER(10,2) gives length 10 and precision 2, a NUMBER declared with precision 0
            // gives length 38, and VARCHAR2(30) gives length 30 and precision 0.
            field.setLength(number && column.precision == 0 ? 38 : column.precision);
            field.setPrecision(number ? column.scale : 0);
            field.setRequiredStatus(column.nullable ? QSqlField::Optional : QSqlField::Required);
            field.setSqlType(typeCode(column.type));
            description.append(field);
        }
        return description;
    }

private:
    void log(DriverEvent made) const
    {
        made.session = session_;
        // With no server current the event is dropped.
        if (RecordingServer* server = RecordingServer::current())
            server->record(std::move(made));
    }

    bool run(DriverEvent execution)
    {
        // Cleared first, so a failed run leaves no rows of the one before.
        rows_ = {};
        RecordingServer* server = RecordingServer::current();
        // A connection may outlive its server; its statements then fail as not connected.
        if (!server) {
            setLastError(serverError(QStringLiteral("Unable to execute statement"), 3114, QSqlError::StatementError));
            return false;
        }
        // Worked out here because the event is moved into execute on the next line.
        const bool query = isQuery(execution.text);
        RecordingServer::Outcome outcome = server->execute(std::move(execution));
        if (outcome.error) {
            setLastError(*outcome.error);
            return false;
        }
        if (query) {
            // A query that neither a scripted answer nor the responder covers fails as an unknown
            // table, so a statement the test did not foresee shows up as an error and not as an
            // empty result.
            if (!outcome.rows) {
                setLastError(
                    serverError(QStringLiteral("Unable to execute statement"), 942, QSqlError::StatementError));
                return false;
            }
            rows_ = *outcome.rows;
        }
        // QSqlQuery fetches rows only from a result that is both active and marked as a select.
        setSelect(query);
        setActive(true);
        return true;
    }

    // The type of a NUMBER follows the precision policy of the query, not the column's own
    // precision or scale: under LowPrecisionInt32 even a NUMBER(10,2) is an int.
    QMetaType fieldType(const OracleColumn& column) const
    {
        switch (column.type) {
        case OracleColumn::Type::Number:
            switch (numericalPrecisionPolicy()) {
            case QSql::LowPrecisionInt32:
                return QMetaType(QMetaType::Int);
            case QSql::LowPrecisionInt64:
                return QMetaType(QMetaType::LongLong);
            case QSql::LowPrecisionDouble:
                return QMetaType(QMetaType::Double);
            case QSql::HighPrecision:
                return QMetaType(QMetaType::QString);
            }
            break;
        case OracleColumn::Type::Varchar2:
        case OracleColumn::Type::Char:
            return QMetaType(QMetaType::QString);
        case OracleColumn::Type::Date:
            return QMetaType(QMetaType::QDateTime);
        case OracleColumn::Type::Blob:
            return QMetaType(QMetaType::QByteArray);
        }
        return QMetaType();
    }

    // Gives the value the type that fieldType names for the same policy. The integer policies cut
    // the fraction, so 2.75 becomes 2.
    QVariant number(double value) const
    {
        switch (numericalPrecisionPolicy()) {
        case QSql::LowPrecisionInt32:
            return int(value);
        case QSql::LowPrecisionInt64:
            return qlonglong(value);
        case QSql::LowPrecisionDouble:
            return value;
        case QSql::HighPrecision:
            break;
        }
        // 17 significant digits tell any two doubles apart, at the price of texts such as
        // 0.10000000000000001 for 0.1.
        return QString::number(value, 'g', 17);
    }

    static int typeCode(OracleColumn::Type type)
    {
        switch (type) {
        case OracleColumn::Type::Number:
            return ociNumber;
        case OracleColumn::Type::Varchar2:
            return ociVarchar2;
        case OracleColumn::Type::Char:
            return ociChar;
        case OracleColumn::Type::Date:
            return ociDate;
        case OracleColumn::Type::Blob:
            return ociBlob;
        }
        return 0;
    }

    int session_;
    ScriptedRows rows_;
};

// One connection. Results copy session_ when they are created, so a result made before a new
// log-on keeps reporting under the old session.
class RecordingDriver : public QSqlDriver {
public:
    // What Qt's OCI driver offers.
    bool hasFeature(DriverFeature feature) const override
    {
        // With PreparedQueries and NamedPlaceholders on, Qt hands statements over with their named
        // placeholders in place, so the recorded texts and scripted answers can use them as
        // written.
        switch (feature) {
        case Transactions:
        case BLOB:
        case Unicode:
        case PreparedQueries:
        case NamedPlaceholders:
        case BatchOperations:
        case LowPrecisionNumbers:
            return true;
        default:
            return false;
        }
    }

    bool open(const QString& database, const QString& user, const QString& password, const QString&, int,
              const QString&) override
    {
        RecordingServer* server = RecordingServer::current();
        // With no server current the log-on fails as if no listener had answered. session_ changes
        // only when logOn succeeds.
        const std::optional<QSqlError> error =
            server ? server->logOn(database, user, password, &session_)
                   : QSqlError(QStringLiteral("Unable to logon"), RecordingServer::oracleMessage(12541) + u'\n',
                               QSqlError::ConnectionError, QStringLiteral("12541"));
        if (error) {
            setLastError(*error);
            setOpenError(true);
            return false;
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }

    void close() override
    {
        // Closing a connection that is not open records no log-off.
        if (!isOpen())
            return;
        log(DriverEvent::Kind::LogOff);
        setOpen(false);
        setOpenError(false);
    }

    QSqlResult* createResult() const override { return new RecordingResult(this, session_); }

    // Transactions are recorded and succeed; they do not change what later statements are
    // answered.
    bool beginTransaction() override { return log(DriverEvent::Kind::BeginTransaction); }
    bool commitTransaction() override { return log(DriverEvent::Kind::Commit); }
    bool rollbackTransaction() override { return log(DriverEvent::Kind::Rollback); }

private:
    bool log(DriverEvent::Kind kind) const
    {
        if (RecordingServer* server = RecordingServer::current()) {
            DriverEvent made = driverEvent(kind);
            made.session = session_;
            server->record(std::move(made));
        }
        return true;
    }

    int session_ = 0;
};

} // namespace

OracleColumn OracleColumn::number(const QString& name, int precision, int scale, bool nullable)
{
    return {name, Type::Number, precision, scale, nullable};
}

OracleColumn OracleColumn::varchar2(const QString& name, int length, bool nullable)
{
    // The text length travels in the precision member, which record() passes on as the field's
    // length.
    return {name, Type::Varchar2, length, 0, nullable};
}

OracleColumn OracleColumn::character(const QString& name, int length, bool nullable)
{
    return {name, Type::Char, length, 0, nullable};
}

OracleColumn OracleColumn::date(const QString& name, bool nullable)
{
    return {name, Type::Date, 7, 0, nullable};
}

OracleColumn OracleColumn::blob(const QString& name, bool nullable)
{
    return {name, Type::Blob, 4000, 0, nullable};
}

// Compares the placeholder as it was recorded, leading mark included. A name that was not bound
// gives an invalid QVariant.
QVariant DriverEvent::bound(const QString& placeholder) const
{
    for (const BoundValue& bind : binds) {
        if (bind.placeholder == placeholder)
            return bind.value;
    }
    return {};
}

// Pads the code to five digits: 942 gives "ORA-00942: table or view does not exist". A code that
// is not in the table gets its number and an empty text.
QString RecordingServer::oracleMessage(int code)
{
    static const QHash<int, QString> messages = {
        {942, QStringLiteral("table or view does not exist")},
        {1017, QStringLiteral("invalid username/password; logon denied")},
        {1924, QStringLiteral("role 'KALDO_USER' not granted or does not exist")},
        {3113, QStringLiteral("end-of-file on communication channel")},
        {3114, QStringLiteral("not connected to ORACLE")},
        {6550, QStringLiteral("line 1, column 7:\nPLS-00201: identifier must be declared")},
        {12541, QStringLiteral("TNS:no listener")},
    };
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(messages.value(code));
}

RecordingServer::RecordingServer()
{
    // The static local registers the driver once per process, however many servers follow; Qt
    // takes ownership of the creator.
    static const bool registered = [] {
        QSqlDatabase::registerSqlDriver(driverName(), new QSqlDriverCreator<RecordingDriver>);
        return true;
    }();
    (void)registered;
    // The earlier server and driver name are kept for the destructor, so a server made inside
    // another's lifetime takes over only while it lives.
    previousServer_ = std::exchange(currentServer, this);
    previousDriver_ = db::OracleBackend::driverName();
    db::OracleBackend::setDriverName(driverName());
}

RecordingServer::~RecordingServer()
{
    db::OracleBackend::setDriverName(previousDriver_);
    currentServer = previousServer_;
}

RecordingServer* RecordingServer::current()
{
    return currentServer;
}

// execute looks up the whole statement text as it stands, so blanks and case must agree with what
// the code under test sends.
void RecordingServer::answer(const QString& text, const ScriptedRows& rows)
{
    answers_.insert(text, rows);
}

void RecordingServer::answerWith(Responder responder)
{
    responder_ = std::move(responder);
}

// Holds for one log-on: logOn takes the code out when it uses it.
void RecordingServer::failLogOn(int code)
{
    logOnFailure_ = code;
}

// occurrence counts the executions that begin with textStart: 1 fails the first, 3 lets two
// through and fails the third. Each planned failure strikes once.
void RecordingServer::failStatement(const QString& textStart, int code, int occurrence)
{
    failures_.append({textStart, code, occurrence});
}

// In the order they were recorded, with failed executions among them.
QList<DriverEvent> RecordingServer::executions() const
{
    QList<DriverEvent> result;
    for (const DriverEvent& event : events_) {
        if (event.kind == DriverEvent::Kind::Execute)
            result.append(event);
    }
    return result;
}

QStringList RecordingServer::executedTexts() const
{
    QStringList texts;
    for (const DriverEvent& event : executions())
        texts.append(event.text);
    return texts;
}

std::optional<QSqlError> RecordingServer::logOn(const QString& database, const QString& user, const QString& password,
                                                int* session)
{
    // exchange uses the planned failure up, so the next log-on can succeed. A refused log-on gets
    // no session number and is not recorded.
    if (const std::optional<int> code = std::exchange(logOnFailure_, std::nullopt))
        return serverError(QStringLiteral("Unable to logon"), *code, QSqlError::ConnectionError);
    *session = ++sessions_;
    DriverEvent logOn = driverEvent(DriverEvent::Kind::LogOn, database);
    logOn.user = user;
    // The password is kept as the event's value, where a test can compare it.
    logOn.value = password;
    logOn.session = *session;
    record(std::move(logOn));
    return std::nullopt;
}

RecordingServer::Outcome RecordingServer::execute(DriverEvent execution)
{
    // Recorded before the outcome is decided, so a statement that is about to fail is in the list
    // too.
    record(execution);
    // A session lost through 3113 stays lost: its later statements get 3114 and use up no planned
    // failure. Only a new log-on, with a new number, gets answers again.
    if (droppedSessions_.contains(execution.session))
        return {serverError(QStringLiteral("Unable to execute statement"), 3114, QSqlError::StatementError), {}};
    for (qsizetype i = 0; i < failures_.size(); ++i) {
        PlannedFailure& failure = failures_[i];
        // The count goes down only when the text matches, as || skips its right side otherwise.
        // With 2 remaining, the first match leaves 1 and goes on, the second leaves 0 and fails.
        // Failures further down the list do not count the statement that fails here.
        if (!execution.text.startsWith(failure.textStart) || --failure.remaining > 0)
            continue;
        // Copied out because removeAt ends the life of what the reference points to.
        const int code = failure.code;
        failures_.removeAt(i);
        if (code == 3113)
            droppedSessions_.insert(execution.session);
        return {serverError(QStringLiteral("Unable to execute statement"), code, QSqlError::StatementError), {}};
    }
    // Statements other than queries succeed without rows, so neither scripted answers nor the
    // responder see them.
    if (!isQuery(execution.text))
        return {};
    // A scripted answer for the exact text goes before the responder.
    if (const auto found = answers_.constFind(execution.text); found != answers_.cend())
        return {{}, *found};
    if (responder_)
        return {{}, responder_(execution)};
    return {};
}

// Runs the recorded statement with its binds on an embedded database and turns the result into
// scripted rows; describe supplies the Oracle column for each field name. If the engine refuses,
// the test fails and nullopt comes back, which a responder can pass on to make the query fail with
// 942.
std::optional<ScriptedRows> answerFrom(db::Connection& embedded, const DriverEvent& execution,
                                       const std::function<OracleColumn(const QString&)>& describe)
{
    try {
        db::Query query(&embedded);
        query.setSqlText(execution.text);
        for (const BoundValue& bind : execution.binds) {
            // Drops the placeholder's leading mark: ":NAME" is set as the parameter NAME.
            const QString name = bind.placeholder.mid(1);
            // Values that are neither double nor date go in as text, so an integer 42 is passed as
            // "42" and a null as an empty string.
            if (bind.value.typeId() == QMetaType::Double)
                query.setParamFloat(name, bind.value.toDouble());
            else if (bind.value.typeId() == QMetaType::QDate)
                query.setParamDate(name, bind.value.toDate());
            else
                query.setParamString(name, bind.value.toString());
        }
        query.open();
        ScriptedRows rows;
        for (const QString& name : query.fieldNames())
            rows.columns.append(describe(name));
        for (int row = 0; row < query.recordCount(); ++row) {
            QVariantList values;
            for (int i = 0; i < rows.columns.size(); ++i) {
                const QVariant value = query.recordAt(row).value(i);
                const bool number = rows.columns.at(i).type == OracleColumn::Type::Number;
                // Numbers are stored as doubles, the form data() reads them in; an invalid value
                // is kept as it is, so data() and isNull() still see a null.
                values.append(number && value.isValid() ? QVariant(value.toDouble()) : value);
            }
            rows.rows.append(values);
        }
        return rows;
    } catch (const db::DbError& error) {
        ADD_FAILURE() << "the embedded engine refused " << execution.text.left(80).toStdString() << ": "
                      << error.message().toStdString();
        return std::nullopt;
    }
}

} // namespace test
