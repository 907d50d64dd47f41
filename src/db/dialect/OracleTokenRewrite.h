#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Rewrites, node by node, what Oracle names differently from the embedded
// engine: schema prefixes, the suite's package functions, SYSDATE, USER,
// functions whose results differ (they become ORA_*), '' (which Oracle reads
// as NULL), q'[...]' texts and MINUS.
class OracleTokenRewrite {
public:
    // Throws DbError naming an Oracle construct the embedded engine lacks.
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
