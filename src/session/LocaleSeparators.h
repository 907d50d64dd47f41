#pragma once

#include <QChar>
#include <QLocale>

namespace session {

// The date and time separators of a locale, as the module's own date and
// time texts use them ("/" and ":" when the locale shows none).
class LocaleSeparators {
public:
    static QChar date(const QLocale& locale);
    static QChar time(const QLocale& locale);
};

} // namespace session
