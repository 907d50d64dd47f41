#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// A subquery used as a value that finds more than one row is Oracle's
// ORA-01427 at run time, where SQLite takes its first row: the value becomes
// "CASE WHEN COUNT(*) OVER () > 1 THEN <error> ELSE value END". Subqueries
// that cannot find two rows (an aggregate without GROUP BY) or that cut
// their rows with ROWNUM stay as they are.
class OracleScalarSubqueryRewrite {
public:
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
