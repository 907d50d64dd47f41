#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace session {

// The module's default short date format, used by every date-to-text
// conversion of the module that names no format of its own. Patterns use d, m
// and y for day, month and year; "/" stands for the locale's date separator.
// Module-wide state of this module only: the host's formats are untouched.
class ShortDateFormat {
public:
    static void set(const QString& pattern);
    static QString pattern(); // empty until set: the locale's own short format

    static QString format(const QDate& date, const QLocale& locale = QLocale::system());
    // The pattern in Qt's notation for the given locale.
    static QString qtPattern(const QString& pattern, const QLocale& locale);
};

} // namespace session
