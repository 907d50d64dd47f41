/*
 * Turns a value and a format string into text. format() chooses the way by the value's type: dates
 * and times are walked letter by letter, numbers are printed through a pattern, and other types
 * get their default text. For a number, formatNumber() picks a section, NumberPattern takes it
 * apart, Digits rounds the value to its decimals and applyPattern() joins the two. Rounding comes
 * before the final choice of section, because a value that rounds to zero can change it.
 */
#include "report_engine/DisplayFormat.h"


#include <QDate>
#include <QStringList>
#include <QTime>

namespace report {

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Splits a number format into its sections at ';' outside quoted text.
QStringList numberSections(const QString& format)
{
    // Starts with one empty section, so that at(0) exists for any format.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            // Only the same kind of quote closes the text, so an apostrophe can stand inside
            // double quotes.
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        // Quotes are kept in the section, since NumberPattern needs them to tell literal text from
        // digits.
        sections.last().append(c);
    }
    return sections;
}

// One section of a number format, taken apart.
struct NumberPattern {
    QString prefix;
    QString suffix;
    // The number of '0' before the point; '#' there adds nothing.
    int minIntegerDigits = 0;
    // The place of the last '0' after the point: "0.0#" gives 1 here and 2 in maxDecimals, and
    // "0.#0" gives 2 in both.
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasDigits = false;

    explicit NumberPattern(const QString& section)
    {
        bool afterPoint = false;
        QChar quote;
        for (QChar c : section) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    literal(c);
                continue;
            }
            if (isQuote(c)) {
                quote = c;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                hasDigits = true;
                // In "0-0 kg" the '-' is first taken as suffix and dropped at the second '0',
                // which leaves " kg".
                suffix.clear(); // text between digits is dropped, only the tail counts
                if (afterPoint) {
                    ++maxDecimals;
                    if (c == QLatin1Char('0'))
                        minDecimals = maxDecimals;
                } else if (c == QLatin1Char('0')) {
                    ++minIntegerDigits;
                }
            } else if (c == QLatin1Char('.') && !afterPoint) {
                // Only the first point divides the digits; a later one falls through to literal
                // text.
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                // A comma outside quotes turns grouping on wherever it stands; its position does
                // not matter.
                grouping = true;
            } else {
                literal(c);
            }
        }
    }

    void literal(QChar c) { (hasDigits ? suffix : prefix).append(c); }
};

// |value| as decimal digits, rounded half away from zero to `decimals`
// places. The double is first read to 15 significant digits, as a person
// would write it, so 1.005 rounds to 1.01.
struct Digits {
    QString integer;
    QString fraction;

    Digits(double value, int decimals)
    {
        // One digit before the point and 14 after it make the 15: 1.005 gives
        // 1.00500000000000e+00, so the digits start with 1005 and the point follows the first.
        const QString scientific = QString::number(qAbs(value), 'e', 14);
        const int e = scientific.indexOf(QLatin1Char('e'));
        QString digits = scientific.left(e).remove(QLatin1Char('.'));
        int pointPos = scientific.mid(e + 1).toInt() + 1; // digits before the point
        if (value == 0.0)
            pointPos = 1;
        // For 0.00123 the exponent -3 gives -2 here; two zeros go in front and the point moves to
        // the start of the digits.
        if (pointPos < 0) {
            digits.prepend(QString(-pointPos, QLatin1Char('0')));
            pointPos = 0;
        }
        // For 1.005 to 2 places this is 3: the digit at 3 is '5', so "100" becomes "101" and the
        // result is 1.01.
        const int keep = pointPos + decimals;
        if (keep < digits.size()) {
            const bool roundUp = digits.at(keep) >= QLatin1Char('5');
            digits.truncate(keep);
            if (roundUp) {
                // Carries through trailing nines. 9.99 to 1 place leaves "99", which turns into
                // "00"; the carry then runs off the front, a '1' is put there and the point moves,
                // giving 10.0. With nothing kept, as for 0.7 to 0 places, the same step gives 1.
                int i = keep - 1;
                for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
                    digits[i] = QLatin1Char('0');
                if (i >= 0) {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                } else {
                    digits.prepend(QLatin1Char('1'));
                    ++pointPos;
                }
            }
        }
        // Fills up with zeros when there are fewer digits than places, as with integers longer
        // than 15 digits.
        digits = digits.leftJustified(pointPos + decimals, QLatin1Char('0'));
        integer = digits.left(pointPos);
        fraction = digits.mid(pointPos, decimals);
    }

    // Looks at the rounded digits, not the value: 0.004 to 2 places is zero.
    bool isZero() const
    {
        for (QChar c : integer + fraction)
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
};

QString applyPattern(const NumberPattern& pattern, const Digits& digits, bool minus, const QLocale& locale)
{
    QString integer = digits.integer;
    // The pattern alone decides on leading zeros: 0.5 prints as ".50" with "#.00" and as "0.50"
    // with "0.00".
    while (integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer.size() < pattern.minIntegerDigits)
        integer = integer.rightJustified(pattern.minIntegerDigits, QLatin1Char('0'));
    // Works from the right, so an insertion does not shift the places still to come: 1234567 is
    // split at 4, then at 1. Padding zeros are already in and are grouped too.
    if (pattern.grouping)
        for (int i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, locale.groupSeparator());

    QString fraction = digits.fraction;
    // Drops the optional zeros: with "0.0#" 1.50 becomes 1.5. If no decimals remain, the point is
    // left out as well.
    while (fraction.size() > pattern.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    // The sign stands between prefix and digits: -5 with "$0" gives "$-5".
    QString text = pattern.prefix;
    if (minus)
        text += locale.negativeSign();
    text += integer;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return text + pattern.suffix;
}

} // namespace

DisplayFormat::DisplayFormat(TextFormats formats) : formats_(std::move(formats))
{
}

QString DisplayFormat::format(const QVariant& value, const QString& format) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format.isEmpty())
        return defaultText(value);
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format);
    case QMetaType::QDate:
        // Qt's startOfDay() gives the first moment of the day, which is valid even where a clock
        // change skips midnight.
        return formatDateTime(value.toDate().startOfDay(), format);
    case QMetaType::QTime:
        // A time needs some valid date to go with it, because formatDateTime() returns an empty
        // text for an invalid value.
        return formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()), format);
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return formatNumber(value.toDouble(), format);
    // Strings, booleans and other types ignore the format.
    default:
        return defaultText(value);
    }
}

QString DisplayFormat::formatNumber(double value, const QString& format) const
{
    if (format.isEmpty())
        return defaultText(value);
    const QStringList sections = numberSections(format);
    const bool negative = value < 0;
    // An empty second section, as in "0;;-", counts as absent: the first is used and the sign is
    // added.
    const bool ownNegativeSection = negative && sections.size() > 1 && !sections.at(1).isEmpty();

    NumberPattern pattern(ownNegativeSection ? sections.at(1) : sections.at(0));
    Digits digits(value, pattern.maxDecimals);
    // With "0.0;(0.0)" the value -0.04 rounds to zero under the second section and prints as "0.0"
    // through the first.
    if (digits.isZero()) {
        // A value that rounds to zero prints with the zero section, or as a
        // plain positive zero.
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            pattern = NumberPattern(sections.at(2));
        else if (ownNegativeSection)
            pattern = NumberPattern(sections.at(0));
        // The digits are made again because the new section can have another number of decimals. A
        // section without digits prints only its text.
        return applyPattern(pattern, Digits(0.0, pattern.maxDecimals), false, formats_.locale);
    }
    // A negative section supplies its own mark: -5 gives "(5)" with "0;(0)" but "-5" with "0".
    return applyPattern(pattern, digits, negative && !ownNegativeSection, formats_.locale);
}

QString DisplayFormat::formatDateTime(const QDateTime& value, const QString& format) const
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };

    QString text;
    // Decides whether 'm' means minutes. It is set by an hour and cleared by the next other
    // letter; quoted text leaves it alone, so the "mm" in "hh'h'mm" is still minutes.
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        int run = 1;
        // Upper and lower case count as the same letter. Where a branch lowers the run, the
        // remaining letters are read as a new run in the next round.
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        if (isQuote(c)) {
            const int end = format.indexOf(c, i + 1);
            // A quote that is not closed takes the rest of the format as literal text.
            const int stop = end < 0 ? format.size() : end;
            text += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        bool hour = false;
        if (lower == QLatin1Char('d')) {
            run = qMin(run, 5);
            if (run == 1)
                text += QString::number(date.day());
            else if (run == 2)
                text += two(date.day());
            else if (run == 3)
                text += formats_.locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                text += formats_.locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                text += formatDateTime(value, formats_.shortDateFormat);
        } else if (lower == QLatin1Char('m')) {
            run = qMin(run, 4);
            // So "hh:mm" prints minutes and "dd/mm" the month; three or more letters are a month
            // name even after an hour.
            if (lastWasHour && run <= 2)
                text += run == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (run == 1)
                text += QString::number(date.month());
            else if (run == 2)
                text += two(date.month());
            else
                text += formats_.locale.monthName(date.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (lower == QLatin1Char('y')) {
            // Up to two letters give the year's last two digits, 2007 as "07"; three or more give
            // the full year.
            text += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
        } else if (lower == QLatin1Char('h')) {
            run = qMin(run, 2);
            text += run == 1 ? QString::number(time.hour()) : two(time.hour());
            hour = true;
        } else if (lower == QLatin1Char('n')) {
            run = qMin(run, 2);
            text += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (lower == QLatin1Char('s')) {
            run = qMin(run, 2);
            text += run == 1 ? QString::number(time.second()) : two(time.second());
        } else if (lower == QLatin1Char('z')) {
            // Three letters pad with zeros, 7 ms as "007"; one prints "7".
            run = run >= 3 ? 3 : 1;
            text += run == 1 ? QString::number(time.msec())
                             : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('/')) {
            text.append(QString(run, formats_.dateSeparator));
        } else if (c == QLatin1Char(':')) {
            text.append(QString(run, formats_.timeSeparator));
        } else {
            text.append(format.mid(i, run));
        }
        // A space or separator between hours and "mm" keeps them minutes.
        if (hour)
            lastWasHour = true;
        else if (lower.isLetter())
            lastWasHour = false;
        i += run;
    }
    return text;
}

QString DisplayFormat::defaultText(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString& shortDate = formats_.shortDateFormat;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date with a time of exactly midnight prints as a date alone.
        return formatDateTime(dateTime,
                              dateTime.time() == QTime(0, 0) ? shortDate : shortDate + QStringLiteral(" hh:nn:ss"));
    }
    case QMetaType::QDate:
        return formatDateTime(value.toDate().startOfDay(), shortDate);
    case QMetaType::QTime:
        return formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()), QStringLiteral("hh:nn:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // Limiting the text to 15 significant digits hides binary residue: 0.1 + 0.2 prints as
        // 0.3.
        QString text = QString::number(value.toDouble(), 'g', 15);
        text.replace(QLatin1Char('.'), formats_.decimalSeparator);
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace report
