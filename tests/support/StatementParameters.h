#pragma once

#include <QMetaType>
#include <QString>

namespace test {

// The type the suite's statements expect of a named parameter (without its
// colon, any letter case): keys, company codes and flags as floating-point
// numbers, the slaughter date as a date, siglas and group letters as text.
// UnknownType for a name none of the module's statements uses.
QMetaType::Type statementParameterType(const QString& name);

} // namespace test
