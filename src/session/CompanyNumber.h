#pragma once

#include <QLocale>
#include <QString>

namespace session {

// A company code given as text ("DEFAULT COMPANY"): a decimal number with the
// locale's decimal separator and no group separators; 0 when empty or not a
// number.
class CompanyNumber {
public:
    static double parse(const QString& text, const QLocale& locale = QLocale::system());
};

} // namespace session
