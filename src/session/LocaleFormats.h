#pragma once

#include "report_engine/TextFormats.h"

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

namespace session {

// The one place that knows a locale's date, time and number separators and
// the module's default short date format.
//
// The short date format serves every date-to-text conversion of the module
// that names no format of its own (the report engine's dates among them). Its
// patterns use d, m and y for day, month and year, and "/" for the locale's
// date separator. It is state of this module only: the host's locale and
// formats are never changed.
class LocaleFormats {
public:
    // The locale of the module's windows, reports and exports: the system's,
    // or Brazilian Portuguese when the system names none (C or POSIX).
    static QLocale moduleLocale(const QLocale& system = QLocale::system());

    // From the locale's short formats, marks that only set the writing
    // direction skipped; "/" and ":" when they show none.
    static QChar dateSeparator(const QLocale& locale);
    static QChar timeSeparator(const QLocale& locale);
    // "." and "," when the locale has none.
    static QChar decimalSeparator(const QLocale& locale);
    static QChar thousandsSeparator(const QLocale& locale);

    static void setShortDateFormat(const QString& pattern);
    static QString shortDateFormat(); // "dd/mm/yyyy" until set

    // A date in the short date format, with the locale's separator.
    static QString formatDate(const QDate& date, const QLocale& locale = QLocale());

    // What the module's reports print with in `locale`.
    static report::TextFormats reportFormats(const QLocale& locale);
};

} // namespace session
