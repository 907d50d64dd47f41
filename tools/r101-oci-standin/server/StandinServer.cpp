/*
 * Answers the requests of one Oracle client session from an SQLite database. answer() reads a
 * request's tag, hands the rest to the matching handler through a WireReader and collects the
 * reply in a WireWriter; a failure thrown on the way becomes a reply with an ORA code, and both
 * outcomes end in one log line. logOn() must come before statements, since session() refuses them
 * without an open backend. execute() keeps a SELECT's whole result in a cursor under the client's
 * id and sends the first batch, and fetch() goes on from where that stopped. BLOB values stay in
 * lobs_ under ids the server hands out, for the LOB calls to read.
 */
#include "StandinServer.h"

#include "../StandinProtocol.h"

#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <unistd.h>

namespace standin {

// The wire's values, in the machine's own order (one machine, both ends).
class WireReader {
public:
    // Keeps a reference, not a copy, so the request must outlive the reader.
    explicit WireReader(const QByteArray& data) : data_(data) {}

    // A read past the end sets bad_, returns a zeroed value and leaves the position alone. bad_ is
    // never cleared, so a handler can read several fields in a row and leave the check to
    // answer().
    template <class T>
    T get()
    {
        T value{};
        if (data_.size() - position_ < qsizetype(sizeof value)) {
            bad_ = true;
            return value;
        }
        // Copied rather than cast, because a field can start at any offset and need not be aligned
        // for T.
        std::memcpy(&value, data_.constData() + position_, sizeof value);
        position_ += sizeof value;
        return value;
    }
    // A 32-bit byte count and then that many bytes. A count larger than what is left marks the
    // reader bad and gives an empty array.
    QByteArray block()
    {
        const quint32 size = get<quint32>();
        if (bad_ || data_.size() - position_ < qsizetype(size)) {
            bad_ = true;
            return {};
        }
        QByteArray bytes = data_.mid(position_, size);
        position_ += size;
        return bytes;
    }
    // The block's count is in bytes, so it is halved for the number of UTF-16 units: 8 bytes make
    // 4 units.
    QString utf16()
    {
        const QByteArray bytes = block();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    bool bad() const { return bad_; }

private:
    const QByteArray& data_;
    qsizetype position_ = 0;
    bool bad_ = false;
};

// Builds a reply in the layout WireReader takes apart. data() gives out the buffer itself, so that
// writeRows() can append finished rows without the length that block() would put before them.
class WireWriter {
public:
    template <class T>
    void put(T value)
    {
        data_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void block(const QByteArray& bytes)
    {
        put(quint32(bytes.size()));
        data_.append(bytes);
    }
    // Prefixed with the length in bytes, not characters: "DATE" goes out as a count of 8 and 8
    // bytes.
    void utf16(const QString& text) { block(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)); }
    QByteArray& data() { return data_; }

private:
    QByteArray data_;
};

namespace {

// An error with Oracle's code, for the answer.
struct OracleFailure {
    int code;
    QString message;
};

// The engine reports failures as text, so the code is taken from the first "ORA-" followed by five
// digits: "ORA-00942: ..." gives 942. A message without one counts as ORA-00600, Oracle's internal
// error.
int oracleCode(const QString& message)
{
    static const QRegularExpression ora(QStringLiteral("ORA-(\\d{5})"));
    const QRegularExpressionMatch match = ora.match(message);
    return match.hasMatch() ? match.captured(1).toInt() : 600;
}

// Texts for the codes thrown here and those a planned failure may ask for. Any other code gets a
// general text, padded to five digits: 60 becomes "ORA-00060".
QString oracleMessage(int code)
{
    switch (code) {
    case 28:
        return QStringLiteral("ORA-00028: your session has been killed");
    case 942:
        return QStringLiteral("ORA-00942: table or view does not exist");
    case 1017:
        return QStringLiteral("ORA-01017: invalid username/password; logon denied");
    case 1924:
        return QStringLiteral("ORA-01924: role 'KALDO_USER' not granted or does not exist");
    case 1979:
        return QStringLiteral("ORA-01979: missing or invalid password for role 'KALDO_USER'");
    case 1453:
        return QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction");
    case 3113:
        return QStringLiteral("ORA-03113: end-of-file on communication channel");
    case 3114:
        return QStringLiteral("ORA-03114: not connected to ORACLE");
    case 12541:
        return QStringLiteral("ORA-12541: TNS:no listener");
    case 22275:
        return QStringLiteral("ORA-22275: invalid LOB locator specified");
    default:
        return QStringLiteral("ORA-%1: stand-in failure asked for").arg(code, 5, 10, QLatin1Char('0'));
    }
}

// SQLT_* codes of OCI's reference, as the client names a bind's type.
enum Sqlt : quint16 {
    Chr = 1,
    Int = 3,
    Flt = 4,
    Str = 5,
    Vnu = 6,
    Lng = 8,
    Dat = 12,
    Bin = 23,
    Lbi = 24,
    Uin = 68,
    Afc = 96,
    TimestampTz = 188
};
constexpr quint8 nchar = 2; // SQLCS_NCHAR

// How Oracle receives a bound value of that type and form.
QString bindTypeName(quint16 sqlt, quint8 form)
{
    // The names go to the log, but boundValues() also compares the result with "NVARCHAR2", so a
    // change of that name has to be made there too.
    switch (sqlt) {
    case Str:
    case Chr:
    case Lng:
    case Afc:
        return form == nchar ? QStringLiteral("NVARCHAR2") : QStringLiteral("VARCHAR2");
    case Int:
    case Uin:
    case Flt:
    case Vnu:
        return QStringLiteral("NUMBER");
    case Dat:
        return QStringLiteral("DATE");
    case TimestampTz:
        return QStringLiteral("TIMESTAMP_TZ");
    case Bin:
    case Lbi:
        return QStringLiteral("RAW");
    default:
        return QStringLiteral("SQLT_%1").arg(sqlt);
    }
}

// Decides in boundValues() whether a name used several times takes one bind or one for each
// appearance.
bool isPlsql(quint32 statementType)
{
    return statementType == 8 || statementType == 9; // OCI_STMT_BEGIN, OCI_STMT_DECLARE
}

// The column a parameter is compared with in the text ("L.DATA = :DATA_ABATE",
// ":SIGLA <> H.PONTO_CONTROLE"), written as in the text; "" when none.
QString comparedColumn(const QString& text, const QString& written)
{
    // Escaped because the placeholder goes into a pattern and may hold characters such as "$" that
    // have a meaning there.
    const QString name = QRegularExpression::escape(written);
    const QString column = QStringLiteral("([A-Za-z_][A-Za-z0-9_$#]*(?:\\.[A-Za-z_][A-Za-z0-9_$#]*)?)");
    const QString op = QStringLiteral("\\s*(?:=|<>|!=|\\^=|<=|>=|<|>|\\bLIKE\\b)\\s*");
    // The lookahead keeps a short name from matching the start of a longer one: ":DATA" must not
    // match within ":DATA_ABATE". The pattern below needs none, as an operator has to follow the
    // name directly.
    const QRegularExpression before(column + op + name + QStringLiteral("(?![A-Za-z0-9_$#])"),
                                    QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = before.match(text); m.hasMatch())
        return m.captured(1);
    const QRegularExpression after(name + op + column, QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = after.match(text); m.hasMatch())
        return m.captured(1);
    return {};
}

// Drops the table or alias before the lookup, as declarations go by the bare column name: "L.DATA"
// is looked up as "DATA".
std::optional<OracleColumn> declaredTypeOf(const QString& written)
{
    if (written.isEmpty())
        return std::nullopt;
    return declaredColumn(written.section(u'.', -1));
}

} // namespace

std::optional<PlannedFailure> PlannedFailure::parse(const QString& rule)
{
    // The text is matched lazily so that a final "#N" is taken as the count and not as text:
    // "EXECUTE:942:SELECT#3" gives the call EXECUTE, code 942, text "SELECT" and 3 remaining. A
    // dot also matches line breaks, so the text may span lines of a statement.
    static const QRegularExpression form(QStringLiteral("^([A-Z_]+):(\\d+)(?::(.*?))?(?:#(\\d+))?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(rule);
    if (!match.hasMatch())
        return std::nullopt;
    PlannedFailure failure;
    failure.call = match.captured(1);
    failure.code = match.captured(2).toInt();
    failure.textStart = match.captured(3);
    // Without "#N" the first matching call fails. "#0" parses too, but such a rule never fires,
    // because checkPlannedFailure() ignores a count of zero.
    failure.remaining = match.captured(4).isEmpty() ? 1 : match.captured(4).toInt();
    return failure;
}

// One round trip's log line: the call, the statement text's bytes sent, the
// bind types and what the server made of them.
struct StandinServer::LogLine {
    QString call;
    // The text's size in UTF-8. It stays 0 when a statement is executed again without its text,
    // which makes such reuse visible in the log.
    qsizetype bytes = 0;
    QStringList fields;
};

// Opens nothing: the database file is only remembered until logOn() makes a backend for it.
StandinServer::StandinServer(QString databaseFile, int logFile, std::optional<PlannedFailure> failure)
    : databaseFile_(std::move(databaseFile))
    , logFile_(logFile)
    , failure_(std::move(failure))
{
}

// Defined here because the header only forward-declares SqliteBackend, and the unique_ptr needs
// the complete type to delete it.
StandinServer::~StandinServer() = default;

// The way for statements to reach the backend. isOpen() is tested as well as the pointer, because
// logOn() stores the backend before opening it, and a failed open() leaves it in place.
db::SqliteBackend& StandinServer::session()
{
    if (!backend_ || !backend_->isOpen())
        throw OracleFailure{1012, QStringLiteral("ORA-01012: not logged on")};
    return *backend_;
}

// Counts a call only if both its name and its text fit the rule. The text is the connect string
// for ATTACH, the user for LOGON and the statement for EXECUTE and FETCH; the LOB calls and COMMIT
// pass none, so a rule with a text never fits them.
void StandinServer::checkPlannedFailure(const QString& call, const QString& text)
{
    if (!failure_ || failure_->call != call || failure_->remaining <= 0)
        return;
    if (!failure_->textStart.isEmpty() && !text.startsWith(failure_->textStart))
        return;
    // With 3 remaining, two matching calls pass and the third fails. The count is then 0, so the
    // rule fires once in a session.
    if (--failure_->remaining > 0)
        return;
    // The error reply is still built and handed back; the flag only makes answer() return false,
    // so that the caller closes the line after sending it.
    if (failure_->code == 3113)
        dropLine_ = true;
    throw OracleFailure{failure_->code, oracleMessage(failure_->code)};
}

bool StandinServer::answer(const QByteArray& request, QByteArray& reply)
{
    WireReader in(request);
    WireWriter out;
    // The status comes first in every reply. A handler adds its results behind it, and the catch
    // blocks below start the reply afresh with the failure status.
    out.put(quint8(STANDIN_DONE));
    LogLine log;
    const quint8 tag = in.get<quint8>();
    try {
        switch (tag) {
        case STANDIN_ATTACH:
            log.call = QStringLiteral("ATTACH");
            attach(in, log);
            break;
        case STANDIN_LOGON:
            log.call = QStringLiteral("LOGON");
            logOn(in, log);
            break;
        case STANDIN_VERSION:
            log.call = QStringLiteral("VERSION");
            out.utf16(QStringLiteral("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production "
                                     "(r101 stand-in)"));
            break;
        case STANDIN_EXECUTE:
            log.call = QStringLiteral("EXECUTE");
            execute(in, out, log);
            break;
        case STANDIN_FETCH:
            log.call = QStringLiteral("FETCH");
            fetch(in, out, log);
            break;
        case STANDIN_LOB_LENGTH: {
            log.call = QStringLiteral("LOB_LENGTH");
            checkPlannedFailure(log.call, {});
            // An id stays valid only while lobs_ holds its bytes: closing its cursor, executing it
            // again or logging off makes the locator invalid.
            const auto lob = lobs_.constFind(in.get<quint32>());
            if (lob == lobs_.cend())
                throw OracleFailure{22275, oracleMessage(22275)};
            out.put(quint32(lob->size()));
            break;
        }
        case STANDIN_LOB_READ: {
            log.call = QStringLiteral("LOB_READ");
            checkPlannedFailure(log.call, {});
            const auto lob = lobs_.constFind(in.get<quint32>());
            const quint32 offset = in.get<quint32>();
            const quint32 amount = in.get<quint32>();
            if (lob == lobs_.cend() || offset < 1)
                throw OracleFailure{22275, oracleMessage(22275)};
            // Oracle counts LOB offsets from 1: offset 5 and amount 3 give the bytes at indexes 4
            // to 6. A read that reaches past the end returns fewer bytes, or an empty block, and
            // is no error.
            out.block(lob->mid(offset - 1, amount));
            log.fields << QStringLiteral("amount=%1").arg(amount);
            break;
        }
        case STANDIN_COMMIT:
            log.call = QStringLiteral("COMMIT");
            // Checked before the transaction ends, so a planned COMMIT failure leaves the
            // read-only transaction and its snapshot in force.
            checkPlannedFailure(log.call, {});
            endReadOnlyTransaction(log);
            break;
        case STANDIN_ROLLBACK:
            log.call = QStringLiteral("ROLLBACK");
            endReadOnlyTransaction(log);
            break;
        case STANDIN_LOGOFF:
            log.call = QStringLiteral("LOGOFF");
            // nextLob_ is not reset along with these, so ids given out after a new log-on do not
            // start over at those of the old one.
            cursors_.clear();
            lobs_.clear();
            // Only the flag is cleared, without endReadSnapshot(), because the backend goes away
            // just below.
            readOnlyTransaction_ = false;
            backend_.reset();
            break;
        default:
            throw OracleFailure{3115, QStringLiteral("ORA-03115: unsupported network datatype or representation")};
        }
        // One check serves all the handlers' reads, because bad() stays set from the first short
        // read on.
        if (in.bad())
            throw OracleFailure{3106, QStringLiteral("ORA-03106: fatal two-task communication protocol error")};
    } catch (const OracleFailure& failure) {
        // A handler may have written part of its answer before it threw; a new writer drops that,
        // so the client sees either a whole result or only the error.
        out = WireWriter();
        out.put(quint8(STANDIN_FAILED));
        out.put(qint32(failure.code));
        out.utf16(failure.message);
        log.fields << QStringLiteral("error=ORA-%1").arg(failure.code, 5, 10, QLatin1Char('0'));
    } catch (const db::DbError& error) {
        out = WireWriter();
        out.put(quint8(STANDIN_FAILED));
        out.put(qint32(oracleCode(error.message())));
        out.utf16(error.message());
        log.fields << QStringLiteral("error=ORA-%1").arg(oracleCode(error.message()), 5, 10, QLatin1Char('0'));
    }
    writeLog(log);
    reply = out.data();
    return !dropLine_;
}

// Accepts a host with an optional "//" before it and an optional port and service after it, as in
// "//db:1521/ORCL". A full "(DESCRIPTION=...)" text does not fit and fails with ORA-12154.
void StandinServer::attach(WireReader& in, LogLine& log)
{
    const QString connect = in.utf16();
    checkPlannedFailure(log.call, connect);
    // Any Easy Connect text reaches this server; a TNS alias would need a
    // tnsnames.ora, which the stand-in does not read.
    static const QRegularExpression easyConnect(QStringLiteral("^(//)?[A-Za-z0-9_.-]+(:\\d+)?(/[A-Za-z0-9_.$#-]+)?$"));
    if (!easyConnect.match(connect.trimmed()).hasMatch())
        throw OracleFailure{12154, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified")};
}

// Reads all the fields before judging any. The zone is set before the backend is replaced, so an
// unknown region fails the log-on while the earlier backend and cursors are still untouched.
void StandinServer::logOn(WireReader& in, LogLine& log)
{
    const QString user = in.utf16();
    QString password = in.utf16();
    const quint32 credentials = in.get<quint32>();
    const QByteArray zone = in.block();
    checkPlannedFailure(log.call, user);
    if (credentials != 1) // OCI_CRED_RDBMS: the operating system's log-on is not offered
        throw OracleFailure{1017, oracleMessage(1017)};
    setSessionZone(QString::fromUtf8(zone));
    log.fields << QStringLiteral("zone=%1").arg(sessionZoneText_);
    cursors_.clear();
    lobs_.clear();
    backend_ = std::make_unique<db::SqliteBackend>(databaseFile_, user, password);
    password.fill(u'\0');
    backend_->open();
}

// Takes an offset or a region name. "-03:00" becomes (3 * 60 + 0) * 60 = 10800 seconds, negated
// for the sign. An unknown region throws before anything is assigned, so the previous zone stays
// in force.
void StandinServer::setSessionZone(const QString& zone)
{
    const QString text = zone.trimmed();
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{1,2}):(\\d{2})$"));
    if (const QRegularExpressionMatch m = offset.match(text); m.hasMatch()) {
        const int seconds = (m.captured(2).toInt() * 60 + m.captured(3).toInt()) * 60;
        sessionZone_ = QTimeZone(m.captured(1) == QLatin1String("-") ? -seconds : seconds);
    } else {
        const QTimeZone region(text.toUtf8());
        if (!region.isValid())
            throw OracleFailure{1882, QStringLiteral("ORA-01882: timezone region not found")};
        sessionZone_ = region;
    }
    sessionZoneText_ = text;
}

// An unknown id is ignored. The LOBs go first, because the list of their ids is lost with the
// cursor.
void StandinServer::closeCursor(quint32 id)
{
    const auto cursor = cursors_.find(id);
    if (cursor == cursors_.end())
        return;
    for (quint32 lob : cursor->second.lobs)
        lobs_.remove(lob);
    cursors_.erase(cursor);
}

void StandinServer::execute(WireReader& in, WireWriter& out, LogLine& log)
{
    const quint32 closed = in.get<quint32>();
    // Closed cursors travel with the next execute and are handled before the cursor is looked up,
    // so an id closed and used again in one request starts empty. The bad() test ends the loop
    // when the count claims more ids than the request holds.
    for (quint32 i = 0; i < closed && !in.bad(); ++i)
        closeCursor(in.get<quint32>());
    const quint32 id = in.get<quint32>();
    // Creates the cursor at the first use of its id. Without a text in the request, the statement
    // stored by an earlier execute runs again with new binds; if there is none, the call fails
    // with ORA-01001.
    Cursor& cursor = cursors_[id];
    if (in.get<quint8>()) {
        const QString text = in.utf16();
        log.bytes = text.toUtf8().size();
        cursor = Cursor();
        cursor.statement = std::make_unique<db::Statement>(text);
    }
    cursor.type = in.get<quint32>();
    const bool commit = in.get<quint32>() != 0;
    const quint32 prefetchRows = in.get<quint32>();
    const quint32 prefetchMemory = in.get<quint32>();
    if (!cursor.statement)
        throw OracleFailure{1001, QStringLiteral("ORA-01001: invalid cursor")};
    log.fields << QStringLiteral("cursor=%1").arg(id);
    // Running the same statement again invalidates the locators of its last result, which the next
    // lines discard.
    for (quint32 lob : std::as_const(cursor.lobs))
        lobs_.remove(lob);
    cursor.lobs.clear();
    cursor.result = db::ResultSet();
    cursor.columns.clear();
    cursor.next = 0;

    db::Statement& statement = *cursor.statement;
    // Binds are read and logged before the planned failure is checked, so the log shows them for a
    // failed call too. The check still comes before the backend is touched, so a planned failure
    // changes nothing in the database.
    const db::ParamValues params = boundValues(in, cursor, log);
    checkPlannedFailure(log.call, statement.text());
    if (commit)
        log.fields << QStringLiteral("commit=on-success");

    static const QRegularExpression alterZone(
        QStringLiteral("^\\s*ALTER\\s+SESSION\\s+SET\\s+TIME_ZONE\\s*=\\s*'([^']*)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression readOnly(QStringLiteral("^\\s*SET\\s+TRANSACTION\\s+READ\\s+ONLY\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = alterZone.match(statement.text()); m.hasMatch()) {
        // Called only for its check: changing the zone needs a log-on, though the statement itself
        // never reaches the backend.
        session();
        setSessionZone(m.captured(1));
        log.fields << QStringLiteral("zone=%1").arg(sessionZoneText_);
    } else if (readOnly.match(statement.text()).hasMatch()) {
        // Oracle accepts it only as a transaction's first statement.
        if (readOnlyTransaction_)
            throw OracleFailure{1453, oracleMessage(1453)};
        session().beginReadSnapshot();
        // Set only after the snapshot has begun; if that throws, the session does not count as
        // being in a transaction.
        readOnlyTransaction_ = true;
        log.fields << QStringLiteral("transaction=read-only");
    } else if (cursor.type == 1) { // OCI_STMT_SELECT
        // The whole result is held in the cursor from here on. Later fetches only move cursor.next
        // and do not query the database again.
        cursor.result = session().select(statement, params);
        describe(cursor);
    } else {
        session().execute(statement, params);
    }

    out.put(quint32(cursor.type == 1 ? 0 : 1));
    out.put(quint32(cursor.columns.size()));
    for (const Column& column : std::as_const(cursor.columns)) {
        out.utf16(column.name);
        out.put(quint16(column.oracle.sqltType()));
        out.put(quint16(column.oracle.dataSize()));
        out.put(quint16(column.oracle.length));
        out.put(qint16(column.oracle.precision));
        // The -127 that stands for "no scale" just fits the signed byte.
        out.put(qint8(column.oracle.scale));
        out.put(quint8(column.oracle.nullable ? 1 : 0));
    }
    // The first batch rides on the execute reply, which can save a round trip. Other statements
    // send the same layout, a count of 0 and an end flag of 1.
    if (cursor.type == 1)
        writeRows(cursor, prefetchRows, prefetchMemory, out, log);
    else
        out.put(quint32(0)), out.put(quint8(1));
    // Commit-on-success ends the transaction, as a commit does.
    if (commit)
        endReadOnlyTransaction(log);
}

void StandinServer::endReadOnlyTransaction(LogLine& log)
{
    // Reads and clears the flag in one step, so a commit or rollback outside a read-only
    // transaction does nothing and adds nothing to the log.
    if (!std::exchange(readOnlyTransaction_, false))
        return;
    if (backend_)
        backend_->endReadSnapshot();
    log.fields << QStringLiteral("transaction=ended");
}

// Matches the sent values to placeholders by position. names and written run in parallel: the
// first keys the value for the engine, the second is what comparedColumn() looks for in the text.
db::ParamValues StandinServer::boundValues(WireReader& in, const Cursor& cursor, LogLine& log)
{
    const db::Statement& statement = *cursor.statement;
    // SQL binds every appearance of a placeholder by position; PL/SQL each name once.
    QStringList names, written;
    if (isPlsql(cursor.type)) {
        names = statement.parameterNames();
        for (const QString& name : std::as_const(names))
            written << u':' + name;
    } else {
        for (const db::Statement::ParameterMark& mark : statement.parameterMarks())
            names << mark.name, written << mark.written;
    }
    const quint32 count = in.get<quint32>();
    db::ParamValues params;
    QStringList types;
    for (quint32 position = 0; position < count && !in.bad(); ++position) {
        const quint16 sqlt = in.get<quint16>();
        const quint8 form = in.get<quint8>();
        // Also keeps the index within names and written below. Too few binds are caught after the
        // loop.
        if (qsizetype(position) >= names.size())
            throw OracleFailure{1036, QStringLiteral("ORA-01036: illegal variable name/number")};
        // The compared column affects only the log's note on implicit conversion; the value handed
        // to the engine does not depend on it.
        const QString column = comparedColumn(statement.text(), written[position]);
        const std::optional<OracleColumn> declared = declaredTypeOf(column);
        QString type = bindTypeName(sqlt, form);
        // Oracle's comparison rules: the column of the lower type is converted,
        // so the index on it cannot serve.
        if (declared && declared->type == OracleColumn::Type::Date && sqlt == TimestampTz)
            type += QStringLiteral("(converts %1 DATE to TIMESTAMP WITH TIME ZONE in the session's zone)").arg(column);
        else if (declared
                 && (declared->type == OracleColumn::Type::Varchar2 || declared->type == OracleColumn::Type::Char)
                 && bindTypeName(sqlt, form) == QLatin1String("NVARCHAR2"))
            type += QStringLiteral("(converts %1 %2 to the national character set)").arg(column, declared->typeName());
        types << type;
        params.insert(names[position], boundValue(in));
    }
    if (qsizetype(count) < names.size())
        throw OracleFailure{1008, QStringLiteral("ORA-01008: not all variables bound")};
    if (!types.isEmpty())
        log.fields << QStringLiteral("binds=%1").arg(types.join(u','));
    return params;
}

// Reads a kind byte and then the payload of that kind; NULL has no payload. An unknown kind
// throws, since its length is not known and the reader could not find the next bind.
QVariant StandinServer::boundValue(WireReader& in)
{
    switch (in.get<quint8>()) {
    case STANDIN_NULL:
        return {};
    case STANDIN_TEXT:
        return in.utf16();
    case STANDIN_DOUBLE:
        return in.get<double>();
    case STANDIN_INTEGER:
        return double(in.get<qint64>());
    case STANDIN_BYTES:
        return in.block();
    case STANDIN_DATETIME: {
        const qint16 year = in.get<qint16>();
        // Read into named variables, one after another, because the order in which function
        // arguments are evaluated is not fixed and the fields would get mixed up.
        const quint8 month = in.get<quint8>(), day = in.get<quint8>();
        const quint8 hour = in.get<quint8>(), minute = in.get<quint8>(), second = in.get<quint8>();
        const quint32 nanoseconds = in.get<quint32>();
        const bool zoned = in.get<quint8>() != 0;
        const qint16 zoneMinutes = in.get<qint16>();
        // UTC serves here as a plain calendar without clock changes, so the offset can be
        // subtracted further down. The fraction is cut to milliseconds, the finest QTime holds.
        const QDateTime wall(QDate(year, month, day), QTime(hour, minute, second, int(nanoseconds / 1000000)), Qt::UTC);
        if (!zoned)
            return QDateTime(wall.date(), wall.time());
        // A TIMESTAMP WITH TIME ZONE meets a DATE as Oracle makes them meet:
        // the DATE taken in the session's zone. The engine holds DATEs, so the
        // bound instant goes to it as the session's wall clock.
        const QDateTime instant = wall.addSecs(-qint64(zoneMinutes) * 60);
        // For 12:00 at +02:00 the instant is 10:00 UTC; in a session at -03:00 the engine gets
        // 07:00, without a zone.
        const QDateTime session = instant.toTimeZone(sessionZone_);
        return QDateTime(session.date(), session.time());
    }
    default:
        throw OracleFailure{3115, QStringLiteral("ORA-03115: unsupported network datatype or representation")};
    }
}

// Types each column once per execute, from its name and its first non-null value. If all the
// values are null, or there are no rows, describeColumn() gets an invalid value and has only the
// name to go by. writeRows() then encodes by this type.
void StandinServer::describe(Cursor& cursor)
{
    const db::ResultSet& result = cursor.result;
    for (qsizetype i = 0; i < result.columnNames.size(); ++i) {
        QVariant first;
        for (qsizetype row = 0; row < result.rows.size() && !first.isValid(); ++row) {
            const QVariant value = result.rows.value(int(row), int(i));
            if (value.isValid() && !value.isNull())
                first = value;
        }
        cursor.columns.append({result.columnNames[i], describeColumn(result.columnNames[i], first)});
    }
}

// Continues a SELECT's cursor. An id that was closed, never executed or belongs to another kind of
// statement fails with ORA-01002.
void StandinServer::fetch(WireReader& in, WireWriter& out, LogLine& log)
{
    const quint32 id = in.get<quint32>();
    const quint32 wanted = in.get<quint32>();
    const quint32 memory = in.get<quint32>();
    const auto cursor = cursors_.find(id);
    if (cursor == cursors_.end() || cursor->second.type != 1)
        throw OracleFailure{1002, QStringLiteral("ORA-01002: fetch out of sequence")};
    log.fields << QStringLiteral("cursor=%1").arg(id);
    checkPlannedFailure(log.call, cursor->second.statement->text());
    writeRows(cursor->second, wanted, memory, out, log);
}

// A batch: as many rows as asked (0: none) and as fit the prefetch memory
// (0: no bound), at least one; "end" once the cursor is spent.
void StandinServer::writeRows(Cursor& cursor, quint32 wanted, quint32 memory, WireWriter& out, LogLine& log)
{
    // Rows are gathered apart because their count and the end flag go before them in the reply and
    // are known only after the loop.
    WireWriter rows;
    quint32 count = 0;
    qsizetype used = 0;
    const qsizetype total = cursor.result.rows.size();
    while (cursor.next < total && (count < wanted || (wanted == 0 && memory > 0))) {
        const db::Record record = cursor.result.rows.record(int(cursor.next));
        WireWriter row;
        for (qsizetype i = 0; i < cursor.columns.size(); ++i) {
            const QVariant& value = record[i];
            const OracleColumn& column = cursor.columns[i].oracle;
            if (!value.isValid() || value.isNull()) {
                row.put(quint8(STANDIN_NULL));
                continue;
            }
            switch (column.type) {
            case OracleColumn::Type::Number: {
                const int type = value.metaType().id();
                // 17 significant digits are enough to read a double back exactly, so 0.1 goes out
                // as 0.10000000000000001 and 42 as 42. Other types keep their own text form.
                const QString digits = type == QMetaType::Double || type == QMetaType::Float
                                           ? QString::number(value.toDouble(), 'g', 17)
                                           : value.toString();
                row.put(quint8(STANDIN_NUMBER));
                row.block(digits.toLatin1());
                break;
            }
            case OracleColumn::Type::Varchar2:
            case OracleColumn::Type::Char:
                row.put(quint8(STANDIN_TEXT));
                row.utf16(value.toString());
                break;
            case OracleColumn::Type::Date: {
                const QDateTime local = value.toDateTime();
                // Built only to learn the zone's offset on that very date, which in a region with
                // summer time changes over the year. At -03:00 it is -10800 / 60 = -180 minutes.
                // The fields follow the order in which boundValue() reads them.
                const QDateTime inZone(local.date(), local.time(), sessionZone_);
                row.put(quint8(STANDIN_DATETIME));
                row.put(qint16(local.date().year()));
                row.put(quint8(local.date().month()));
                row.put(quint8(local.date().day()));
                row.put(quint8(local.time().hour()));
                row.put(quint8(local.time().minute()));
                row.put(quint8(local.time().second()));
                row.put(quint32(0));
                row.put(quint8(1));
                row.put(qint16(inZone.offsetFromUtc() / 60));
                break;
            }
            case OracleColumn::Type::Blob: {
                // The row carries only a locator and the size; the bytes wait in lobs_ for
                // LOB_LENGTH and LOB_READ. The cursor notes the id so that closeCursor() can
                // release them.
                const quint32 lob = nextLob_++;
                const QByteArray bytes = value.toByteArray();
                lobs_.insert(lob, bytes);
                cursor.lobs.append(lob);
                row.put(quint8(STANDIN_LOB));
                row.put(lob);
                row.put(quint32(bytes.size()));
                break;
            }
            }
        }
        // With 100 bytes of memory and rows of 40, two rows go out, as a third would make 120.
        // That row is dropped here and cursor.next stays on it, so the next batch builds it again.
        // A first row is sent whatever its size, or a large one would block the cursor for good.
        if (count > 0 && memory > 0 && used + row.data().size() > qsizetype(memory))
            break;
        used += row.data().size();
        rows.data().append(row.data());
        ++count;
        ++cursor.next;
    }
    // The end is known only when the batch ran out before what was asked.
    const bool end = cursor.next >= total && (count < wanted || wanted == 0);
    // With 10 rows left and 10 wanted, the flag stays 0 and the next fetch answers no rows with
    // the flag at 1; with 11 wanted it is 1 at once.
    out.put(count);
    out.put(quint8(end ? 1 : 0));
    out.data().append(rows.data());
    log.fields << QStringLiteral("rows=%1").arg(count);
    if (end)
        log.fields << QStringLiteral("end");
}

// Writes a line such as "pid=812 EXECUTE bytes=31 cursor=1 rows=10 end", with the fields in the
// order the handlers added them. A failed or short write turns logging off for the rest of the
// session, while requests are still answered.
void StandinServer::writeLog(const LogLine& log)
{
    if (logFile_ < 0)
        return;
    QString line = QStringLiteral("pid=%1 %2 bytes=%3").arg(getpid()).arg(log.call).arg(log.bytes);
    for (const QString& field : log.fields)
        line += u' ' + field;
    const QByteArray bytes = line.toUtf8() + '\n';
    // One write per line on an O_APPEND descriptor: sessions in parallel
    // never mix their lines.
    if (::write(logFile_, bytes.constData(), size_t(bytes.size())) != bytes.size())
        logFile_ = -1;
}

} // namespace standin
