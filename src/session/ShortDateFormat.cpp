/*
 * Keeps one date pattern for the whole module and formats dates with it. While the pattern is
 * empty, format() uses the locale's short format; otherwise it translates the pattern through
 * qtPattern() on each call, so a new pattern or locale takes effect at once.
 */
#include "session/ShortDateFormat.h"

#include "session/LocaleSeparators.h"

namespace session {

namespace {
// Function-local: set while the module loads, whatever the order of the
// module's static initialisers.
QString& modulePattern()
{
    static QString pattern;
    return pattern;
}
} // namespace

void ShortDateFormat::set(const QString& pattern)
{
    modulePattern() = pattern;
}

QString ShortDateFormat::pattern()
{
    return modulePattern();
}

QString ShortDateFormat::format(const QDate& date, const QLocale& locale)
{
    if (modulePattern().isEmpty())
        return locale.toString(date, QLocale::ShortFormat);
    return locale.toString(date, qtPattern(modulePattern(), locale));
}

QString ShortDateFormat::qtPattern(const QString& pattern, const QLocale& locale)
{
    QString result;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        // Case is ignored, but Qt reads only a capital M as month: "DD/mm/YYYY" becomes
        // dd'/'MM'/'yyyy.
        if (lower == u'd' || lower == u'y')
            result += lower;
        else if (lower == u'm')
            result += u'M';
        else if (c == u'/')
            result += u'\'' + QString(LocaleSeparators::date(locale)) + u'\'';
        else
            result += u'\'' + QString(c) + u'\'';
    }
    return result;
}

} // namespace session
