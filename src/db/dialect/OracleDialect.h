#pragma once

#include "db/dialect/ColumnTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {

// What an Oracle statement text becomes on the embedded SQLite engine.
struct TranslatedStatement {
    enum class Kind {
        Sql,              // run `sql` with positional parameters
        SetRole,          // "SET ROLE <roleName> IDENTIFIED BY <rolePassword>"
        SetNlsParameters, // "BEGIN KALDO.SET_NLS_PARAMETERS; END;"
        SetEmpresa        // "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:x); END;"
    };
    Kind kind = Kind::Sql;
    QString sql;                 // SQLite text; every ":name" became "?"
    QStringList parameterOrder;  // upper-case parameter name of each "?", in order
    QSet<QString> quotedAliases; // quoted identifiers of the text ("Data"): reported as written
    QString roleName;            // SetRole
    QString rolePassword;        // SetRole (never logged)
    QString empresaParameter;    // SetEmpresa: upper-case name of its bound parameter
};

// Rewrites Oracle statement texts, on tokens, into SQLite texts that give
// Oracle's results with the functions of SqliteOracleFunctions. Nothing is
// kept here: the caller holds the result as long as it needs it. A construct
// it cannot translate throws DbError naming it; a half-rewritten statement is
// never returned. With `columnTypes`, a text compared with a number is read
// as a number where the operands' types are known, as Oracle converts it.
class OracleDialect {
public:
    static TranslatedStatement translate(const QString& oracleSql, const ColumnTypeLookup& columnTypes = {});
};

} // namespace db
