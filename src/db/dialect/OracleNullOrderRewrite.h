#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Oracle sorts NULL after every value in an ascending ORDER BY and before
// them in a descending one; SQLite does the opposite. Each ORDER BY item
// without its own NULLS FIRST/LAST gets Oracle's placement written out, in
// query blocks and in analytic OVER (ORDER BY ...) alike.
class OracleNullOrderRewrite {
public:
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
