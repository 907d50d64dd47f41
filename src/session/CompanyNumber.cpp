/*
 * Reads a company code as a double for one locale.
 */
#include "session/CompanyNumber.h"

#include <cmath>

namespace session {

double CompanyNumber::parse(const QString& text, const QLocale& locale)
{
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    // "inf" and "nan" parse successfully, so isfinite turns them into 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace session
