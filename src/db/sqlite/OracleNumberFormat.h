#pragma once

#include "db/sqlite/OracleDecimal.h"

#include <QString>
#include <optional>

namespace db {

// TO_CHAR(number, format) and TO_NUMBER(text, format) for the number format
// elements that mean the same in every session: digits 9 and 0, the period
// as decimal point, the comma as group separator, the signs S, MI and PR, B
// (blanks for a zero integer part), V (times ten to the number of 9s after
// it) and the FM modifier. D, G, L, C and U depend on the session's
// territory, and EEEE, RN, X and TM are not read here: each is refused by
// name (DbError).
namespace OracleNumberFormat {

QString format(const OracleDecimal& number, const QString& format);

// TO_NUMBER(text, format): the text as the format writes numbers; ORA-01722
// when it does not fit.
OracleDecimal read(const QString& text, const QString& format);

// Oracle's reading of a text as a number (implicit conversion, TO_NUMBER
// without a format): digits with an optional sign, point and exponent,
// blanks around them; nothing for anything else ("inf", "0x1A", "1,5").
std::optional<double> read(const QString& text);

} // namespace OracleNumberFormat

} // namespace db
