/*
 * Sets up the main database session and offers services on top of it. The constructor hangs a
 * handler on the main connection, so every opening while this object lives reads the role
 * password, enables the role, sets the language parameters and selects the company. The other
 * methods run short-lived queries on that same connection, except SaveLog(), which needs no
 * database.
 */
#include "session/TGlobal_Library.h"

#include "db/Query.h"
#include "db/SecretWipe.h"
#include "db/SqlBackend.h"
#include "db/Statement.h"
#include "session/CompanyNumber.h"
#include "session/NotificationLog.h"
#include "session/RolePasswordConfig.h"
#include "session/SessionSql.h"

#include <QScopeGuard>

namespace session {

TGlobal_Library* Global_Library = nullptr;

namespace {

const QString defaultCompany = QStringLiteral("DEFAULT COMPANY");

} // namespace

// Members are initialised in the order the class declares them: ownMainConnection_ stands before
// DBXConnection, so the reference can bind to the connection just made. Moving either declaration
// would bind it to an object that does not exist yet.
TGlobal_Library::TGlobal_Library(QObject* owner, db::Connection* mainConnection)
    : QObject(owner)
    , ownMainConnection_(mainConnection ? nullptr : createMainConnection())
    , DBXConnection(mainConnection ? *mainConnection : *ownMainConnection_)
    , rolePassword_([] { return session::RolePasswordConfig::read(); })
{
    setObjectName(QStringLiteral("Global_Library"));
    DBXConnection.setParam(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    SQLconectionThreads.setParam(QStringLiteral("DriverID"), QStringLiteral("Ora"));
    DBXConnection.afterConnect = [this](db::Connection& connection) { DBXConnectionAfterConnect(connection); };
    FormCreate();
}

TGlobal_Library::~TGlobal_Library()
{
    DBXConnection.close();
    DBXConnection.afterConnect = nullptr; // it runs on this object
    SQLconectionThreads.close();
}

std::unique_ptr<db::Connection> TGlobal_Library::createMainConnection()
{
    return std::make_unique<db::Connection>(QStringLiteral("OracleConnection"));
}

void TGlobal_Library::FormCreate()
{
    SQLconectionThreads.close();
}

// Runs on every opening, as a new session starts without role or company. An error in any step
// leaves through the caller.
void TGlobal_Library::DBXConnectionAfterConnect(db::Connection& connection)
{
    {
        QString rolePassword = rolePassword_();
        const db::WipedAtExit wipedPassword(rolePassword);
        // A statement of its own, wiped whole once run: a query would keep
        // copies of the text (its lines) that outlive it.
        db::Statement setRole(session::sql::setRole(rolePassword));
        // Declared after the password's guard, so it runs before it: on leaving the block, by an
        // exception too, the statement is wiped first and the password next.
        const auto wipedStatement = qScopeGuard([&setRole] { setRole.wipe(); });
        connection.backend().execute(setRole, {});
    }
    db::Query query(&connection);
    query.setSqlText(session::sql::setNlsParameters());
    query.execute();
    query.setSqlText(session::sql::setEmpresa());
    // The company comes from the connection's parameter, which SetEmpresa() does not change: a
    // company chosen there lasts until the session ends, and the next opening selects the
    // parameter's again.
    query.setParamFloat(QStringLiteral("empresa"),
                        session::CompanyNumber::parse(connection.param(defaultCompany), numberLocale_));
    query.execute();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query(&DBXConnection);
    query.setSqlText(session::sql::setEmpresa());
    query.setParamFloat(QStringLiteral("empresa"), codigo_empresa);
    query.execute();
}

QDateTime TGlobal_Library::DataHoraServidor()
{
    db::Query query(&DBXConnection);
    query.setSql(session::sql::dataHoraServidor());
    query.open();
    const QDateTime value = query.fieldByName(QStringLiteral("Data")).asDateTime();
    query.close();
    return value;
}

std::optional<QImage> TGlobal_Library::LogotipoEmpresa()
{
    try {
        db::Query query(&DBXConnection);
        query.setSql(session::sql::logotipoEmpresa());
        query.open();
        if (query.isEmpty())
            return std::nullopt;
        const db::Field& logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return std::nullopt;
        QImage image = logo.loadImage();
        // The third way to end with no logo, after no row and a null column: the stored bytes gave
        // no picture.
        if (image.isNull())
            return std::nullopt;
        return image;
    } catch (const std::exception&) {
        return std::nullopt; // a missing logo never stops a report
    }
}

void TGlobal_Library::SaveLog(const QString& msg, const QString& Nome)
{
    session::NotificationLog(session::NotificationLog::executableFolder(), &QDateTime::currentDateTime).save(msg, Nome);
}

void TGlobal_Library::setRolePasswordSource(std::function<QString()> source)
{
    rolePassword_ = std::move(source);
}

void TGlobal_Library::setNumberLocale(const QLocale& locale)
{
    numberLocale_ = locale;
}

} // namespace session
