#include "db/OracleBackend.h"

#include "db/DbError.h"
#include "db/SecretWipe.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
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

} // namespace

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
    connectionName_ = uniqueConnectionName();
    connection_ = QSqlDatabase::addDatabase(driver, connectionName_);
    connection_.setDatabaseName(database_);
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
}

void OracleBackend::beginReadSnapshot()
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    // QOCI runs each statement with OCI_COMMIT_ON_SUCCESS unless a transaction
    // was begun through it, and a query takes that mode when it is made: the
    // statements below and every query of the request come after this.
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
    snapshot_ = false;
    if (!connection_.isValid())
        return;
    connection_.close();
    connection_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool OracleBackend::isOpen() const
{
    return connection_.isValid() && connection_.isOpen();
}

ResultSet OracleBackend::select(Statement& statement, const ParamValues& params)
{
    QSqlQuery query = run(statement, params, true);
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
    return result;
}

void OracleBackend::execute(Statement& statement, const ParamValues& params)
{
    run(statement, params, false);
}

QSqlQuery OracleBackend::run(const Statement& statement, const ParamValues& params, bool forRows)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    QSqlQuery query(connection_);
    query.setForwardOnly(forRows);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(statement.text()))
        fail(query);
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
