#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace db {

// Oracle DATE values on the embedded engine: text 'YYYY-MM-DD HH:MM:SS'
// (the form the suite's files store and bound dates travel in), read as a
// calendar date and wall-clock time with no time zone.
namespace OracleDateText {

// The date a text holds, or nothing when the text is not in the stored form.
std::optional<QDateTime> read(QStringView text);
QString write(const QDateTime& value);

// TO_CHAR(date, format) and TO_DATE(text, format) for Oracle's datetime
// format elements of a DATE (years, ISO years, centuries, RR, months and
// their names, weeks, days and their names, hours, minutes, seconds, SSSSS,
// AM/PM, AD, the FM modifier, the TH and SP suffixes, separators and "quoted
// text"), with the session's language and territory fixed as the suite's:
// BRAZILIAN PORTUGUESE (JANEIRO, JAN, DOMINGO, DOM) and BRAZIL (Sunday is
// day 1). TO_DATE takes the current year and month and the first day for
// what the format leaves out, and midnight for time fields the text ends
// before. TRUNC and ROUND(date, format) for every unit Oracle lists. An
// element Oracle does not know is ORA-01821; the spelled-out year, time
// zones, fractions of a second and the session's long formats are refused
// by name.
QString format(const QDateTime& value, const QString& format);
QDateTime parse(const QString& text, const QString& format);
QDateTime truncate(const QDateTime& value, const QString& format);
QDateTime round(const QDateTime& value, const QString& format);

// ADD_MONTHS, LAST_DAY and MONTHS_BETWEEN as Oracle defines them (a month's
// last day stays the last day; a month's fraction is in 31ths).
QDateTime addMonths(const QDateTime& value, qint64 months);
QDateTime lastDay(const QDateTime& value);
double monthsBetween(const QDateTime& later, const QDateTime& earlier);

} // namespace OracleDateText

} // namespace db
