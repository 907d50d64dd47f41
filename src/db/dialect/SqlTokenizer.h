#pragma once

#include "db/dialect/SqlToken.h"

#include <QString>
#include <QVector>

namespace db {

// Splits an SQL text into tokens; never fails: an unterminated string,
// quoted name or comment runs to the end of the text.
class SqlTokenizer {
public:
    static QVector<SqlToken> tokenize(const QString& text);
    static QString join(const QVector<SqlToken>& tokens);
};

} // namespace db
