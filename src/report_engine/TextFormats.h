#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace report {

// How a report writes values as text, given by whoever sets the report up:
// the locale (day and month names, the digits of number formats), the short
// date pattern of dates without a format of their own ("/" standing for the
// date separator) and the separators.
struct TextFormats {
    QLocale locale;
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QChar decimalSeparator = u'.'; // of numbers printed without a format
};

} // namespace report
