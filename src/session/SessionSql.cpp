#include "session/SessionSql.h"

namespace session::sql {

QString setRole(const QString& rolePassword)
{
    // Oracle takes a password with special characters only in double quotes;
    // one written so already is sent as it is. The text is made in one buffer
    // of its final size, so no copy of the password is freed unwiped.
    const bool quoted = rolePassword.size() >= 2 && rolePassword.startsWith(u'"') && rolePassword.endsWith(u'"');
    QString text = QStringLiteral("SET ROLE KALDO_USER IDENTIFIED BY ");
    text.reserve(text.size() + 2 * rolePassword.size() + 2);
    if (quoted) {
        text += rolePassword;
        return text;
    }
    text += u'"';
    for (const QChar character : rolePassword) {
        if (character == u'"')
            text += u'"';
        text += character;
    }
    text += u'"';
    return text;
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
