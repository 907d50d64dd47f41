#pragma once

#include "db/Connection.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace session {

// The module's shared, never-shown object: it holds the main connection every
// query of the module runs on, gives each new session its set-up (role,
// language settings, company) and offers the company, server clock, logo and
// notification-log services.
class TGlobal_Library : public QObject {
    Q_OBJECT
public:
    // The main connection is `mainConnection` when given (the caller keeps
    // it beyond this object: windows bound to it may outlive the module), or
    // else one of this object's own.
    explicit TGlobal_Library(QObject* owner = nullptr, db::Connection* mainConnection = nullptr);
    // Closes both connections and takes its set-up off the main connection.
    ~TGlobal_Library() override;

    // A main connection ("OracleConnection") for a caller that keeps it.
    static std::unique_ptr<db::Connection> createMainConnection();

private:
    std::unique_ptr<db::Connection> ownMainConnection_;

public:
    // Second connection: closed at creation, never opened.
    db::Connection SQLconectionThreads{QStringLiteral("SQLconectionThreads")};
    // Main connection "OracleConnection" (DriverID "Ora").
    db::Connection& DBXConnection;

    // Makes codigo_empresa the current company of the main session.
    void SetEmpresa(double codigo_empresa);
    // The server's current date and time (opens the connection when closed).
    QDateTime DataHoraServidor();
    // The current company's logo, or nothing; never raises.
    std::optional<QImage> LogotipoEmpresa();
    // Appends one notification to the daily log beside the executable.
    void SaveLog(const QString& msg, const QString& Nome);

    void FormCreate();
    void DBXConnectionAfterConnect(db::Connection& connection);

    // Where the role password comes from (default: the module's configuration
    // file); read at every opening, before the first statement.
    void setRolePasswordSource(std::function<QString()> source);
    // Locale whose decimal separator reads "DEFAULT COMPANY" (default: system).
    void setNumberLocale(const QLocale& locale);

private:
    std::function<QString()> rolePassword_;
    QLocale numberLocale_ = QLocale::system();
};

// The module-wide reference, set while the module is loaded and not torn down.
extern TGlobal_Library* Global_Library;

} // namespace session
