#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Turns "ROWNUM <= n" / "ROWNUM < n" in a WHERE into a LIMIT that cuts the
// block's rows as Oracle numbers them: after the other conditions, before
// grouping, analytic functions and the block's ORDER BY. A block reading one
// source gets that source wrapped, "(SELECT * FROM source WHERE ... LIMIT n)
// alias", so the rest of the block sees the same names.
class OracleRownumRewrite {
public:
    // Throws DbError for any other use of ROWNUM it meets in a WHERE.
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
