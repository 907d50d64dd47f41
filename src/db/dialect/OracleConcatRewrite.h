#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Turns Oracle's "||" chains into ORA_CONCAT calls, which treat NULL as empty
// text and write numbers as Oracle does. Oracle ranks "||" with binary "+"
// and "-" (SQLite ranks it above "*"), so the whole additive expression is
// rebuilt left to right: a + b || c becomes ORA_CONCAT((a + b), c).
class OracleConcatRewrite {
public:
    // Throws DbError when an operand of "||" cannot be told apart.
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
