/*
 * Sorts an Oracle function name into one of four kinds by looking it up in a fixed table. The
 * table pairs a name with Rewritten, Native or Unsupported; Unknown has no rows of its own and is
 * the answer for a name the table lacks. The first lookup copies the table into a hash and later
 * lookups read that hash, so a name changes its kind by a change to its row.
 */
#include "db/dialect/OracleFunctions.h"

#include <QHash>
#include <QString>

// The function table is laid out by hand, several to a line.
// clang-format off

namespace db {

namespace {

using F = OracleFunction;

// Names must be written in upper case: the lookup raises its argument to upper case and then
// compares exactly, so a row spelled "Nvl" would not be found. A name listed twice would take the
// kind of its later row, because inserting into the hash replaces the earlier value.
const std::pair<const char*, OracleFunction> functionTable[] = {
    {"NVL", F::Rewritten}, {"NVL2", F::Rewritten}, {"DECODE", F::Rewritten}, {"LPAD", F::Rewritten},
    {"RPAD", F::Rewritten}, {"SUBSTR", F::Rewritten}, {"TRIM", F::Rewritten}, {"LTRIM", F::Rewritten},
    {"RTRIM", F::Rewritten}, {"UPPER", F::Rewritten}, {"LOWER", F::Rewritten}, {"INITCAP", F::Rewritten},
    {"REPLACE", F::Rewritten}, {"TRANSLATE", F::Rewritten}, {"CONCAT", F::Rewritten}, {"INSTR", F::Rewritten},
    {"LENGTH", F::Rewritten}, {"TO_CHAR", F::Rewritten}, {"TO_DATE", F::Rewritten}, {"TO_NUMBER", F::Rewritten},
    {"TRUNC", F::Rewritten}, {"ROUND", F::Rewritten}, {"MOD", F::Rewritten}, {"GREATEST", F::Rewritten},
    {"LEAST", F::Rewritten}, {"ADD_MONTHS", F::Rewritten}, {"LAST_DAY", F::Rewritten},
    {"MONTHS_BETWEEN", F::Rewritten}, {"EXTRACT", F::Rewritten}, {"LISTAGG", F::Rewritten},
    {"ABS", F::Rewritten}, {"CEIL", F::Rewritten}, {"FLOOR", F::Rewritten}, {"SIGN", F::Rewritten},
    {"POWER", F::Rewritten}, {"SQRT", F::Rewritten}, {"REMAINDER", F::Rewritten},
    {"COUNT", F::Native}, {"SUM", F::Native}, {"AVG", F::Native}, {"MIN", F::Native}, {"MAX", F::Native},
    {"COALESCE", F::Native}, {"NULLIF", F::Native}, {"ROW_NUMBER", F::Native},
    {"RANK", F::Native}, {"DENSE_RANK", F::Native}, {"LAG", F::Native}, {"LEAD", F::Native},
    {"FIRST_VALUE", F::Native}, {"LAST_VALUE", F::Native},
    {"TO_TIMESTAMP", F::Unsupported}, {"NEXT_DAY", F::Unsupported},
    {"REGEXP_LIKE", F::Unsupported}, {"REGEXP_SUBSTR", F::Unsupported}, {"REGEXP_REPLACE", F::Unsupported},
    {"REGEXP_INSTR", F::Unsupported}, {"REGEXP_COUNT", F::Unsupported}, {"CHR", F::Unsupported},
    {"ASCII", F::Unsupported}, {"CAST", F::Unsupported}, {"EXP", F::Unsupported},
    {"LN", F::Unsupported}, {"LOG", F::Unsupported}, {"TABLE", F::Unsupported}, {"SYS_CONTEXT", F::Unsupported},
    {"USERENV", F::Unsupported}, {"STDDEV", F::Unsupported}, {"VARIANCE", F::Unsupported},
    {"MEDIAN", F::Unsupported}, {"NTILE", F::Unsupported},
    {"RATIO_TO_REPORT", F::Unsupported}, {"SOUNDEX", F::Unsupported}, {"LENGTHB", F::Unsupported},
    {"SUBSTRB", F::Unsupported}, {"INSTRB", F::Unsupported}, {"NLS_UPPER", F::Unsupported},
    {"NLS_LOWER", F::Unsupported}, {"NLSSORT", F::Unsupported}, {"ROUND_TIES_TO_EVEN", F::Unsupported},
    {"TO_CLOB", F::Unsupported}, {"RAWTOHEX", F::Unsupported}, {"HEXTORAW", F::Unsupported},
    {"SYS_GUID", F::Unsupported}, {"DUMP", F::Unsupported}, {"VSIZE", F::Unsupported},
    {"BITAND", F::Unsupported}, {"NANVL", F::Unsupported},
    {"WIDTH_BUCKET", F::Unsupported}, {"NUMTODSINTERVAL", F::Unsupported}, {"NUMTOYMINTERVAL", F::Unsupported},
    {"TO_YMINTERVAL", F::Unsupported}, {"TO_DSINTERVAL", F::Unsupported}, {"CURRENT_DATE", F::Unsupported},
    {"SYS_EXTRACT_UTC", F::Unsupported}, {"NEW_TIME", F::Unsupported}, {"XMLAGG", F::Unsupported},
    {"PERCENTILE_CONT", F::Unsupported}, {"PERCENTILE_DISC", F::Unsupported}, {"CUME_DIST", F::Unsupported},
    {"PERCENT_RANK", F::Unsupported}, {"CORR", F::Unsupported}, {"COVAR_POP", F::Unsupported},
    {"REGR_SLOPE", F::Unsupported}, {"STATS_MODE", F::Unsupported}, {"COLLECT", F::Unsupported},
    {"GROUPING", F::Unsupported}, {"ROLLUP", F::Unsupported}, {"CUBE", F::Unsupported},
    {"COMPOSE", F::Unsupported}, {"CONVERT", F::Unsupported},
    {"UNISTR", F::Unsupported}, {"ASCIISTR", F::Unsupported}, {"TZ_OFFSET", F::Unsupported},
    {"FROM_TZ", F::Unsupported}, {"ORA_HASH", F::Unsupported}, {"STANDARD_HASH", F::Unsupported},
    {"EMPTY_BLOB", F::Unsupported}, {"EMPTY_CLOB", F::Unsupported}, {"UID", F::Unsupported},
    {"SESSIONTIMEZONE", F::Unsupported}, {"DBTIMEZONE", F::Unsupported}, {"LNNVL", F::Unsupported},
    {"COSH", F::Unsupported}, {"COS", F::Unsupported}, {"SIN", F::Unsupported}, {"TAN", F::Unsupported},
    {"ACOS", F::Unsupported}, {"ASIN", F::Unsupported}, {"ATAN", F::Unsupported}, {"ATAN2", F::Unsupported},
    {"KEEP", F::Unsupported}, {"PIVOT", F::Unsupported}, {"UNPIVOT", F::Unsupported}, {"SAMPLE", F::Unsupported},
};

} // namespace

// The case of the argument does not matter: nvl, Nvl and NVL give Rewritten, while IFNULL has no
// row and gives Unknown. Only the name counts here, so a user's own function that is not in the
// table is Unknown as well.
OracleFunction oracleFunction(QStringView name)
{
    // Filled on the first call and constant from then on. C++ guards the initialisation of a local
    // static, so threads that arrive together wait for one finished hash.
    static const QHash<QString, OracleFunction> byName = [] {
        QHash<QString, OracleFunction> names;
        for (const auto& [functionName, kind] : functionTable)
            names.insert(QString::fromLatin1(functionName), kind);
        return names;
    }();
    // The second argument is what an absent name yields, so there is a kind for any input, an
    // empty name included.
    return byName.value(name.toString().toUpper(), OracleFunction::Unknown);
}

} // namespace db
