/*
 * Finds the character a locale puts between day, month and year, or between hour, minute and
 * second, by scanning its short Qt pattern.
 */
#include "session/LocaleSeparators.h"

namespace session {

namespace {

// First character between two numeric fields of a Qt date/time pattern.
QChar separatorIn(const QString& pattern, const QString& fieldLetters, QChar fallback)
{
    bool afterField = false;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            afterField = false;
            continue;
        }
        if (quoted)
            continue;
        if (fieldLetters.contains(c)) {
            afterField = true;
            continue;
        }
        // In "dd/MM/yyyy" the "/" after the second d is returned. A letter or blank clears the
        // flag instead, so "d MMM" ends in the fallback.
        if (afterField && !c.isLetter() && !c.isSpace())
            return c;
        afterField = false;
    }
    return fallback;
}

} // namespace

QChar LocaleSeparators::date(const QLocale& locale)
{
    return separatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"), u'/');
}

QChar LocaleSeparators::time(const QLocale& locale)
{
    return separatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHms"), u':');
}

} // namespace session
