#pragma once

#include "db/dialect/OracleDialect.h"
#include "db/dialect/SqlToken.h"

#include <QString>
#include <QVector>
#include <optional>

namespace db {

// Recognises the session statements that the embedded engine carries out in
// memory: SET ROLE, and the two PL/SQL blocks of the session set-up. Any
// other PL/SQL block is refused. The role password never reaches a message.
class OracleSessionStatement {
public:
    // Nothing for a plain SQL statement; throws DbError for a block it does not know.
    static std::optional<TranslatedStatement> recognize(const QString& sql, const QVector<SqlToken>& tokens);
};

} // namespace db
