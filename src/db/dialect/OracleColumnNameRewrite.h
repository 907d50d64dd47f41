#pragma once

#include "db/dialect/SqlNode.h"

namespace db {

// Oracle names a result column without an alias after its expression as
// written, in upper case and without blanks ("NVL(X,0)", "USER"); SQLite
// would name it after the rewritten text ("ORA_NVL(X, 0)"). Each such item
// of the statement's first query block gets that name as a quoted alias
// before the other passes run. Plain column references keep their own name.
class OracleColumnNameRewrite {
public:
    static void apply(QVector<SqlNode>& tree);
};

} // namespace db
