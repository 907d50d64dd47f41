#include "session/LocaleFormats.h"

namespace session {

namespace {

// Function-local: set while the module loads, whatever the order of the
// module's static initialisers.
QString& modulePattern()
{
    static QString pattern = QStringLiteral("dd/mm/yyyy");
    return pattern;
}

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
        if (quoted || c.category() == QChar::Other_Format)
            continue; // invisible marks (U+200F in Arabic formats) separate nothing
        if (fieldLetters.contains(c)) {
            afterField = true;
            continue;
        }
        if (afterField && !c.isLetter() && !c.isSpace())
            return c;
        afterField = false;
    }
    return fallback;
}

QChar firstOf(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

} // namespace

QLocale LocaleFormats::moduleLocale(const QLocale& system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return system;
}

QChar LocaleFormats::dateSeparator(const QLocale& locale)
{
    return separatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"), u'/');
}

QChar LocaleFormats::timeSeparator(const QLocale& locale)
{
    return separatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHms"), u':');
}

QChar LocaleFormats::decimalSeparator(const QLocale& locale)
{
    return firstOf(locale.decimalPoint(), u'.');
}

QChar LocaleFormats::thousandsSeparator(const QLocale& locale)
{
    return firstOf(locale.groupSeparator(), u',');
}

void LocaleFormats::setShortDateFormat(const QString& pattern)
{
    modulePattern() = pattern;
}

QString LocaleFormats::shortDateFormat()
{
    return modulePattern();
}

QString LocaleFormats::formatDate(const QDate& date, const QLocale& locale)
{
    // The pattern in Qt's notation: letters other than d, m and y, and the
    // separator, are quoted so that they print as written.
    QString qtPattern;
    for (const QChar c : modulePattern()) {
        const QChar lower = c.toLower();
        if (lower == u'd' || lower == u'y')
            qtPattern += lower;
        else if (lower == u'm')
            qtPattern += u'M';
        else if (c == u'/')
            qtPattern += u'\'' + QString(dateSeparator(locale)) + u'\'';
        else
            qtPattern += u'\'' + QString(c) + u'\'';
    }
    return locale.toString(date, qtPattern);
}

report::TextFormats LocaleFormats::reportFormats(const QLocale& locale)
{
    return {locale, modulePattern(), dateSeparator(locale), timeSeparator(locale), decimalSeparator(locale)};
}

} // namespace session
