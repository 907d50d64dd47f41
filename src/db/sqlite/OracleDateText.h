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

// TO_CHAR(date, format) and TO_DATE(text, format) for the numeric format
// elements (YYYY YY MM DD DDD J Q IW HH24 HH12 HH MI SS, the FM modifier,
// separators and "quoted text"); TO_DATE takes the current year and month and
// the first day for what the format leaves out, and midnight for time fields
// the text ends before. TRUNC and ROUND(date, format) for the year, quarter,
// month, day, hour and minute elements. Throws DbError naming an element it
// does not know; month and day names depend on the session's language and are
// refused by name.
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
