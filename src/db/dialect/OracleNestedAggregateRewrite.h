#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// An aggregate of aggregates (SELECT MAX(COUNT(*)) FROM t GROUP BY g) is one
// row over the groups, which SQLite cannot write in one query: the inner
// aggregates go into the grouped query as a derived table and the outer ones
// run over its rows, SELECT MAX(ORA_NESTED_1) FROM (SELECT COUNT(*)
// ORA_NESTED_1 FROM t GROUP BY g). The statement check has refused the forms
// Oracle refuses (no GROUP BY, a column outside the aggregates).
class OracleNestedAggregateRewrite {
public:
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
