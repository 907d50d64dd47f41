#pragma once

#include <QString>
#include <functional>

namespace db {

// What a stored column's declared type tells the dialect.
enum class ColumnType {
    Missing, // no table of that name, or the table has no such column
    Other,   // a column (or, asked without a column, a table) of another or no declared type
    Text,    // VARCHAR2, CHAR, CLOB ...
    Number   // NUMBER, INTEGER ...
};

// The declared type of `column` of the stored table `table` (names as Oracle
// compares them); with an empty `column`, Other when the table exists.
using ColumnTypeLookup = std::function<ColumnType(const QString& table, const QString& column)>;

} // namespace db
