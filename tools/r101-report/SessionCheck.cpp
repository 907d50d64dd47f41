/*
 * Asks the session's database for its time, user and company in one query and formats the answer
 * as a single line.
 */
#include "SessionCheck.h"

#include "db/Query.h"
#include "session/TGlobal_Library.h"

QString SessionCheck::describe(session::TGlobal_Library& library)
{
    db::Query query(&library.DBXConnection);
    query.setSqlText(QStringLiteral("SELECT SYSDATE, USER, KALDO.PKG_KALDO.GET_EMPRESA FROM DUAL"));
    query.open();
    // Fields are read by position, so they must follow the select list's order.
    return QStringLiteral("Servidor: %1  Usuário: %2  Empresa: %3")
        .arg(query.field(0).asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), query.field(1).asString(),
             QString::number(query.field(2).asFloat()));
}
