#include "db/OracleBackend.h"

#include "db/DbError.h"
#include "db/SecretWipe.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <memory>
#include <utility>

namespace db {

namespace {

QString& currentDriverName()
{
    static QString name = QStringLiteral("QOCI");
    return name;
}

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("r101.oracle.%1").arg(counter.fetchAndAddRelaxed(1));
}

// The server's own message ("ORA-00942: table or view does not exist"); the
// OCI driver ends it with a line break.
QString errorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

int oracleCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok)
        return code;
    static const QRegularExpression ora(QStringLiteral("ORA-(\\d{5})"));
    const QRegularExpressionMatch match = ora.match(error.databaseText());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Errors after which the session is gone: killed (ORA-00028), logged off
// (ORA-01012), idle too long (ORA-02396), the line dropped (ORA-03113,
// ORA-03114, ORA-03135) or the network layer lost (TNS ORA-125xx).
bool endsSession(const QSqlError& error)
{
    static const int codes[] = {28, 1012, 2396, 3113, 3114, 3135, 12537, 12547, 12570, 12571};
    const int code = oracleCode(error);
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// The typing rule of the main connection, on what the OCI driver reports of a
// NUMBER column: its precision (QSqlField::length, 38 when the column has
// none) and its scale (QSqlField::precision; -127 for a number without one,
// such as an expression). The driver hands every NUMBER over as a double.
//  - scale 1 or more, or no scale at all: double;
//  - scale 0, precision 1-2: the rule's 8-bit integer, held as 16-bit:
//    QVariant turns a signed char into a character wherever it becomes text;
//  - scale 0, precision 3-4: 16-bit; 5-8: 32-bit;
//  - scale 0, precision 9-18: 64-bit, the exact type nearest to the decimal
//    the rule keeps; wider than 18 digits: double, nothing wider is exact.
// A value that is not whole or does not fit its declared precision stays a
// double rather than being cut. Dates arrive from the driver as date-times.
QVariant typed(const QVariant& value, const QSqlField& field)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    // A DATE has no zone: the driver reads it as a timestamp in the session's
    // zone, whose offset is no part of the value.
    if (type == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        return QDateTime(dateTime.date(), dateTime.time());
    }
    const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
    if (!number)
        return value;
    const double amount = value.toDouble();
    const int precision = field.length();
    const int scale = field.precision();
    if (scale != 0 || precision < 1 || precision > 18 || amount != std::trunc(amount)
        || !(std::fabs(amount) < std::pow(10.0, precision)))
        return amount;
    if (precision <= 4)
        return QVariant::fromValue(qint16(amount));
    if (precision <= 8)
        return QVariant::fromValue(qint32(amount));
    return QVariant::fromValue(qint64(amount));
}

// Oracle's client fetches one row with each execution unless told more, so a
// one-row select cost a second round trip to learn that no row follows; the
// module's selects are bounded (a day's lots), so a batch of rows per trip.
const QString prefetchOptions = QStringLiteral("OCI_ATTR_PREFETCH_ROWS=1000;OCI_ATTR_PREFETCH_MEMORY=4194304");

// The client library that Qt's OCI driver loads with it.
QString oracleClientLibrary()
{
#ifdef Q_OS_WIN
    return QStringLiteral("oci.dll");
#else
    return QStringLiteral("libclntsh.so");
#endif
}

} // namespace

struct OracleBackend::Prepared : Statement::EngineForm {
    explicit Prepared(OracleBackend& backend) : owner(&backend), query(backend.connection_)
    {
        owner->prepared_.push_back(this);
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() override
    {
        if (owner)
            std::erase(owner->prepared_, this);
    }
    // The connection is going: the query lets go of the driver's statement.
    void release()
    {
        query = QSqlQuery();
        owner = nullptr;
    }

    OracleBackend* owner;
    QSqlQuery query;
};

QString OracleBackend::driverName()
{
    return currentDriverName();
}

void OracleBackend::setDriverName(const QString& name)
{
    currentDriverName() = name;
}

OracleBackend::OracleBackend(QString database, QString user, QString password)
    : database_(std::move(database))
    , user_(std::move(user))
    , password_(std::move(password))
{
}

OracleBackend::~OracleBackend()
{
    close();
}

void OracleBackend::open()
{
    if (isOpen())
        return;
    const QString driver = driverName();
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(QStringLiteral("Servidor Oracle %1: o driver %2 do Qt não está instalado (um banco embutido "
                                     "SQLite se indica pelo caminho do arquivo)")
                          .arg(database_, driver));
    // Qt's OCI driver logs on with the operating system's account when both
    // are empty; the module logs on only as the plant user it was given.
    if (user_.isEmpty() || password_.isEmpty())
        throw DbError(QStringLiteral("Servidor Oracle %1: usuário ou senha vazios nos dados de conexão; o módulo não "
                                     "entra sem eles.")
                          .arg(database_));
    connectionName_ = uniqueConnectionName();
    connection_ = QSqlDatabase::addDatabase(driver, connectionName_);
    if (!connection_.isValid()) {
        // The plug-in is there but could not be loaded: Oracle's client library is missing.
        close();
        throw DbError(QStringLiteral("Servidor Oracle %1: o driver %2 do Qt não carregou; a biblioteca do cliente "
                                     "Oracle (%3, do Oracle Instant Client) não foi encontrada.")
                          .arg(database_, driver, oracleClientLibrary()));
    }
    connection_.setDatabaseName(database_);
    connection_.setConnectOptions(prefetchOptions);
    connection_.setUserName(user_);
    // Qt keeps the password it is given until told another: ours is wiped
    // once Qt has let its copy go.
    QString password = std::exchange(password_, QString());
    const WipedAtExit wiped(password);
    connection_.setPassword(password);
    connection_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const bool opened = connection_.open();
    connection_.setPassword(QString());
    if (!opened) {
        const QString message = errorText(connection_.lastError());
        close();
        throw DbError(message);
    }
    opening_ = Statement::newOpeningId();
}

void OracleBackend::beginReadSnapshot()
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    // QOCI runs each statement with OCI_COMMIT_ON_SUCCESS unless a transaction
    // was begun through it; our patch to it reads that state at every
    // execution, so a statement prepared before commits nothing inside.
    if (!connection_.transaction())
        throw DbError(errorText(connection_.lastError()));
    snapshot_ = true;
    try {
        Statement readOnly(QStringLiteral("SET TRANSACTION READ ONLY"));
        run(readOnly, {}, false);
    } catch (...) {
        endReadSnapshot();
        throw;
    }
}

void OracleBackend::endReadSnapshot() noexcept
{
    if (!std::exchange(snapshot_, false) || !isOpen())
        return;
    connection_.rollback();
}

void OracleBackend::close()
{
    opening_ = 0;
    snapshot_ = false;
    // The statements stay with their callers, prepared again on the next opening.
    for (Prepared* prepared : std::exchange(prepared_, {}))
        prepared->release();
    if (connectionName_.isEmpty())
        return;
    if (connection_.isValid())
        connection_.close();
    connection_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(std::exchange(connectionName_, QString()));
}

bool OracleBackend::isOpen() const
{
    return connection_.isValid() && connection_.isOpen();
}

ResultSet OracleBackend::select(Statement& statement, const ParamValues& params)
{
    QSqlQuery& query = run(statement, params, true);
    ResultSet result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.columnNames.append(record.fieldName(i));
    while (query.next()) {
        Record row(record.count());
        for (int i = 0; i < record.count(); ++i)
            row[i] = typed(query.value(i), record.field(i));
        result.rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        fail(query);
    query.finish();
    return result;
}

void OracleBackend::execute(Statement& statement, const ParamValues& params)
{
    run(statement, params, false);
}

QSqlQuery& OracleBackend::run(Statement& statement, const ParamValues& params, bool forRows)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    auto* prepared = static_cast<Prepared*>(statement.formOf(opening_));
    if (!prepared) {
        auto made = std::make_unique<Prepared>(*this);
        made->query.setForwardOnly(forRows);
        made->query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!made->query.prepare(statement.text()))
            fail(made->query);
        prepared = static_cast<Prepared*>(&statement.setForm(opening_, std::move(made)));
    }
    QSqlQuery& query = prepared->query;
    for (const Statement::ParameterMark& mark : statement.parameterMarks()) {
        const auto value = params.constFind(mark.name);
        if (value == params.cend())
            throw DbError(QStringLiteral("ORA-01008: not all variables bound (parameter '%1' has no value)")
                              .arg(mark.written.mid(1)));
        query.bindValue(mark.written, *value);
    }
    if (!query.exec())
        fail(query);
    return query;
}

void OracleBackend::fail(QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    if (!endsSession(error))
        throw DbError(errorText(error));
    query = QSqlQuery(); // the connection is removed only once no query holds it
    close();
    throw DbError(errorText(error)
                  + QStringLiteral("\nA conexão com o servidor foi perdida; a próxima consulta conecta de novo."));
}

} // namespace db
