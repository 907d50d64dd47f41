#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Refuses, before any rewrite, a statement Oracle would refuse and the
// embedded engine would run: SQLite's own words, operators and functions
// (one list of the functions it may call), quoted names in another letter
// case than any name the statement defines, plain columns beside aggregates
// outside GROUP BY, and literals of different types where Oracle wants one
// (CASE results, the columns of set operations, NVL). Throws DbError with
// Oracle's error code and the construct named.
class OracleStatementCheck {
public:
    static void apply(const QVector<SqlNode>& tree);
};

} // namespace db
