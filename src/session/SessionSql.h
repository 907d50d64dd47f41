#pragma once

#include <QString>
#include <QStringList>

// Statements of the main connection's session, exactly as the server gets them.
namespace session::sql {

// "SET ROLE KALDO_USER IDENTIFIED BY" + blank + the configured role password.
QString setRole(const QString& rolePassword);
QString setNlsParameters();
QString setEmpresa(); // parameter :empresa
QStringList dataHoraServidor();
QStringList logotipoEmpresa();

} // namespace session::sql
