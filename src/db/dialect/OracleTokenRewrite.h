#pragma once

#include <QString>

namespace db {

// Rewrites, token by token, what Oracle names differently from the embedded
// engine: schema prefixes, the suite's package functions, SYSDATE, USER,
// functions whose results differ (NVL, DECODE, LPAD, SUBSTR, TRIM, UPPER,
// LOWER become ORA_*), '' (which Oracle reads as NULL) and MINUS.
class OracleTokenRewrite {
public:
    // Throws DbError naming an Oracle construct the embedded engine lacks.
    static QString apply(const QString& sql);
};

} // namespace db
