#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Turns Oracle's "(+)" outer joins into LEFT JOINs: in each query block the
// table whose columns carry the mark leaves the comma list and comes back as
// "LEFT JOIN table ON <the marked conditions>" after it, so the unmatched
// rows of the other tables keep a row of nulls, as on Oracle.
class OracleOuterJoinRewrite {
public:
    // Throws DbError for a mark it cannot place.
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
