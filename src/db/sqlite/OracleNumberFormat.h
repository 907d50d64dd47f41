#pragma once

#include <QString>
#include <optional>

namespace db {

// TO_CHAR(number, format) for the format elements that mean the same in
// every session: digits 9 and 0, the period as decimal point, the comma as
// group separator, and the FM modifier. D, G, L and the other elements
// depend on the session's territory or are not read here, and are refused
// by name (DbError).
namespace OracleNumberFormat {

QString format(double number, const QString& format);

// Oracle's reading of a text as a number (implicit conversion, TO_NUMBER
// without a format): digits with an optional sign, point and exponent,
// blanks around them; nothing for anything else ("inf", "0x1A", "1,5").
std::optional<double> read(const QString& text);

} // namespace OracleNumberFormat

} // namespace db
