#include "db/OracleBackend.h"

#include "db/DbError.h"
#include "db/dialect/SqlTokenizer.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

namespace db {

namespace {

const QString driverName = QStringLiteral("QOCI");

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("r101.oracle.%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// The typing rule: whole NUMBER columns of up to eight digits as 32-bit
// integers, other numbers as double; dates come from the driver as date-times.
QVariant typed(const QVariant& value, const QSqlField& field)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
    if (!number)
        return value;
    if (field.precision() == 0 && field.length() > 0 && field.length() <= 8)
        return value.toInt();
    return value.toDouble();
}

} // namespace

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
    if (!QSqlDatabase::isDriverAvailable(driverName))
        throw DbError(QStringLiteral("Servidor Oracle %1: o driver %2 do Qt não está instalado (um banco embutido "
                                     "SQLite se indica pelo caminho do arquivo)")
                          .arg(database_, driverName));
    connectionName_ = uniqueConnectionName();
    connection_ = QSqlDatabase::addDatabase(driverName, connectionName_);
    connection_.setDatabaseName(database_);
    connection_.setUserName(user_);
    connection_.setPassword(std::exchange(password_, QString()));
    connection_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const bool opened = connection_.open();
    connection_.setPassword(QString());
    if (!opened) {
        const QString message = errorText(connection_.lastError());
        close();
        throw DbError(message);
    }
}

void OracleBackend::close()
{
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

ResultSet OracleBackend::select(const QString& oracleSql, const ParamValues& params)
{
    QSqlQuery query = run(oracleSql, params, true);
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
        throw DbError(errorText(query.lastError()));
    return result;
}

void OracleBackend::execute(const QString& oracleSql, const ParamValues& params)
{
    run(oracleSql, params, false);
}

QSqlQuery OracleBackend::run(const QString& oracleSql, const ParamValues& params, bool forRows)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Connection is not open"));
    QSqlQuery query(connection_);
    query.setForwardOnly(forRows);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(oracleSql))
        throw DbError(errorText(query.lastError()));
    for (const SqlToken& token : SqlTokenizer::tokenize(oracleSql)) {
        if (token.kind != SqlToken::Kind::Parameter)
            continue;
        const QString key = token.text.mid(1).toUpper();
        if (!params.contains(key))
            throw DbError(QStringLiteral("ORA-01008: not all variables bound (parameter '%1' has no value)")
                              .arg(token.text.mid(1)));
        query.bindValue(token.text, params.value(key));
    }
    if (!query.exec())
        throw DbError(errorText(query.lastError()));
    return query;
}

} // namespace db
