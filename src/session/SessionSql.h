#pragma once

#include <QString>
#include <QStringList>

// Statements of the main connection's session, exactly as the server gets them.
namespace session::sql {

// "SET ROLE KALDO_USER IDENTIFIED BY" + blank + the configured role password,
// in double quotes unless it is written quoted already: Oracle takes a
// password with other than letters, digits and _ $ # only quoted, and a
// quoted one passes Qt's placeholder rewriting (a "?" would become ":0")
// and our own (a ":name" would be a parameter) untouched.
QString setRole(const QString& rolePassword);
QString setNlsParameters();
QString setEmpresa(); // parameter :empresa
QStringList dataHoraServidor();
QStringList logotipoEmpresa();

} // namespace session::sql
