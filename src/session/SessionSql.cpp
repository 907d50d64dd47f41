#include "session/SessionSql.h"

namespace session::sql {

QString setRole(const QString& rolePassword)
{
    const bool quoted = rolePassword.size() >= 2 && rolePassword.startsWith(u'"') && rolePassword.endsWith(u'"');
    const QString password =
        quoted ? rolePassword : u'"' + QString(rolePassword).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY") + u' ' + password;
}

QString setNlsParameters()
{
    return QStringLiteral("BEGIN KALDO.SET_NLS_PARAMETERS; END;");
}

QString setEmpresa()
{
    return QStringLiteral("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;");
}

QStringList dataHoraServidor()
{
    return {QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")};
}

QStringList logotipoEmpresa()
{
    return {QStringLiteral("SELECT LOGOTIPO FROM KALDO_FIS.EMPRESA"),
            QStringLiteral("WHERE CODIGO_EMPRESA = KALDO.PKG_KALDO.GET_EMPRESA")};
}

} // namespace session::sql
