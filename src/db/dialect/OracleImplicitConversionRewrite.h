#pragma once

#include "db/dialect/ColumnTypes.h"
#include "db/dialect/SqlNode.h"

namespace db {

// Oracle compares a text with a number as numbers: the text side is
// converted, and a text that is not a number is ORA-01722. SQLite instead
// compares a TEXT column with a number as text. Where both operands of a
// comparison (=, <>, !=, <, <=, >, >=, BETWEEN, IN lists) have a known type
// this pass writes the conversion out:
//  - a text literal beside a number becomes that number (a text literal that
//    is no number is converted at run time, to fail there as Oracle does);
//  - any other text operand beside a number is wrapped in ORA_TO_NUMBER;
//  - a unary sign before a text converts it the same way;
//  - NVL's and NVL2's last argument takes the type of the one before it.
// With the same types it refuses what Oracle refuses: CASE results, or a
// simple CASE's WHEN values, of text beside numbers (ORA-00932), and a
// column of text in one arm of a set operation and of numbers in another
// (ORA-01790).
// Known types: literals, columns of stored tables and views (through
// `columnTypes`, looked up by the FROM items of the query block and of the
// blocks around it), columns of derived tables (by their select lists), the
// results of the functions that return one type, a CASE's results and a
// subquery's one column. Parameters, WITH queries, a derived table's "*",
// names that cannot be told apart and expressions that may be dates
// (+, -, ROUND, TRUNC ...) stay unknown and are compared as before.
class OracleImplicitConversionRewrite {
public:
    static void apply(QVector<SqlNode>& tree, const ColumnTypeLookup& columnTypes);
};

} // namespace db
