#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Rebuilds expressions for Oracle's results:
//  - "||" chains become ORA_CONCAT calls, which treat NULL as empty text and
//    write numbers as Oracle does;
//  - binary "+" and "-" become ORA_ADD / ORA_SUB (date + days, date - date in
//    days, numbers) and "/" becomes ORA_DIV (exact division, a zero divisor
//    is an error);
//  - a comparison of two text literals (or of one and USER) is blank-padded:
//    trailing blanks of the literals do not count.
// Oracle ranks "||" with binary "+" and "-" (SQLite ranks it above "*"), so
// each additive expression is rebuilt left to right: a + b || c becomes
// ORA_CONCAT(ORA_ADD(a, b), c).
class OracleExpressionRewrite {
public:
    // Throws DbError when an operand of an operator cannot be told apart.
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
