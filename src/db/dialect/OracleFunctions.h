#pragma once

#include <QStringView>

namespace db {

// The one list of function names a statement may call on the embedded engine.
enum class OracleFunction {
    Rewritten,   // Oracle's, run as ORA_<name> with Oracle's results
    Native,      // Oracle's, and SQLite's own gives the same results
    Unsupported, // Oracle's, refused by name
    Unknown      // not Oracle's (IFNULL, GROUP_CONCAT ...): Oracle's ORA-00904
};

OracleFunction oracleFunction(QStringView name);

} // namespace db
