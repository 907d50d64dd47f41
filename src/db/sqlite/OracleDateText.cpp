#include "db/sqlite/OracleDateText.h"

#include "db/DbError.h"

#include <QVector>
#include <algorithm>

namespace db::OracleDateText {

namespace {

const QString storedForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One piece of a format model: a numeric element with its width, or literal text.
struct Element {
    enum class Kind {
        Year,
        Year2, // YY: the last two digits; read into the current century
        Month,
        Day,
        DayOfYear,
        Julian,
        Quarter,
        IsoWeek,
        Hour24,
        Hour12,
        Minute,
        Second,
        FillMode, // FM: switches the padding of the elements after it off and on
        Text
    };
    Kind kind = Kind::Text;
    int width = 0;
    QString text; // Text
};

[[noreturn]] void unknownElement(const QString& element)
{
    throw DbError(QStringLiteral("ORA-01821: date format not recognized (%1)").arg(element));
}

// Splits a format model; longest element names first, case ignored.
QVector<Element> elements(const QString& format)
{
    using Kind = Element::Kind;
    static const std::pair<const char*, Element> known[] = {
        {"YYYY", {Kind::Year, 4, {}}},     {"HH24", {Kind::Hour24, 2, {}}}, {"HH12", {Kind::Hour12, 2, {}}},
        {"DDD", {Kind::DayOfYear, 3, {}}}, {"YY", {Kind::Year2, 2, {}}},    {"MM", {Kind::Month, 2, {}}},
        {"DD", {Kind::Day, 2, {}}},        {"HH", {Kind::Hour12, 2, {}}},   {"MI", {Kind::Minute, 2, {}}},
        {"SS", {Kind::Second, 2, {}}},     {"IW", {Kind::IsoWeek, 2, {}}},  {"FM", {Kind::FillMode, 0, {}}},
        {"J", {Kind::Julian, 7, {}}},      {"Q", {Kind::Quarter, 1, {}}},
    };
    static const char* const languageDependent[] = {"MONTH", "MON", "DAY", "DY", "AM", "PM", "A.M.", "P.M."};
    QVector<Element> result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            if (end < 0)
                unknownElement(format.mid(i));
            result.append({Kind::Text, 0, format.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            result.append({Kind::Text, 0, QString(c)});
            ++i;
            continue;
        }
        const QStringView rest = QStringView(format).mid(i);
        bool matched = false;
        for (const auto& [name, element] : known) {
            if (rest.startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
                result.append(element);
                i += qstrlen(name);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        for (const char* name : languageDependent) {
            if (rest.startsWith(QLatin1String(name), Qt::CaseInsensitive))
                throw DbError(QStringLiteral("Elemento de formato de data %1 não suportado no banco embutido: "
                                             "depende do idioma da sessão")
                                  .arg(QLatin1String(name)));
        }
        qsizetype end = i;
        while (end < format.size() && format[end].isLetterOrNumber())
            ++end;
        unknownElement(format.mid(i, end - i));
    }
    return result;
}

bool isYearUnit(const QString& unit)
{
    return unit == u"YYYY" || unit == u"YYY" || unit == u"YY" || unit == u"Y" || unit == u"YEAR" || unit == u"SYYYY"
           || unit == u"SYEAR";
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QDateTime> read(QStringView text)
{
    if (text.size() != 19)
        return std::nullopt;
    for (int i = 0; i < 19; ++i) {
        const QChar c = text[i];
        const bool ok = (i == 4 || i == 7)     ? c == u'-'
                        : i == 10              ? c == u' '
                        : (i == 13 || i == 16) ? c == u':'
                                               : c.isDigit();
        if (!ok)
            return std::nullopt;
    }
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString write(const QDateTime& value)
{
    return value.toString(storedForm);
}

QString format(const QDateTime& value, const QString& format)
{
    using Kind = Element::Kind;
    const QDate date = value.date();
    const QTime time = value.time();
    QString text;
    bool fill = true;
    for (const Element& element : elements(format)) {
        int number = 0;
        switch (element.kind) {
        case Kind::Text:
            text += element.text;
            continue;
        case Kind::FillMode:
            fill = !fill;
            continue;
        case Kind::Year:
            number = date.year();
            break;
        case Kind::Year2:
            number = date.year() % 100;
            break;
        case Kind::Month:
            number = date.month();
            break;
        case Kind::Day:
            number = date.day();
            break;
        case Kind::DayOfYear:
            number = date.dayOfYear();
            break;
        case Kind::Julian:
            number = static_cast<int>(date.toJulianDay());
            break;
        case Kind::Quarter:
            number = (date.month() - 1) / 3 + 1;
            break;
        case Kind::IsoWeek:
            number = date.weekNumber();
            break;
        case Kind::Hour24:
            number = time.hour();
            break;
        case Kind::Hour12:
            number = (time.hour() + 11) % 12 + 1;
            break;
        case Kind::Minute:
            number = time.minute();
            break;
        case Kind::Second:
            number = time.second();
            break;
        }
        text += fill ? padded(number, element.width) : QString::number(number);
    }
    return text;
}

QDateTime parse(const QString& text, const QString& format)
{
    using Kind = Element::Kind;
    const QDate today = QDate::currentDate();
    // Oracle's defaults: the current year and month, the first day, midnight.
    int year = today.year();
    int month = today.month();
    int day = 1;
    int dayOfYear = 0;
    qint64 julian = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qsizetype i = 0;
    const QString content = text.trimmed();
    const auto invalid = [&] {
        return DbError(
            QStringLiteral("ORA-01861: literal does not match format string ('%1' com '%2')").arg(text, format));
    };
    for (const Element& element : elements(format)) {
        // A text that ends early leaves the remaining elements at their defaults.
        if (i >= content.size())
            break;
        if (element.kind == Kind::FillMode)
            continue;
        if (element.kind == Kind::Text) {
            // Oracle's parsing is lenient about separators: any punctuation matches any.
            if (content[i] == element.text[0]
                || (!content[i].isLetterOrNumber() && !element.text[0].isLetterOrNumber()))
                i += element.text.size();
            continue;
        }
        if (element.kind == Kind::Quarter || element.kind == Kind::IsoWeek)
            throw DbError(QStringLiteral("ORA-01820: format code cannot appear in date input format (%1)")
                              .arg(element.kind == Kind::Quarter ? QStringLiteral("Q") : QStringLiteral("IW")));
        qsizetype end = i;
        while (end < content.size() && end - i < element.width && content[end].isDigit())
            ++end;
        if (end == i)
            throw invalid();
        const int value = content.mid(i, end - i).toInt();
        i = end;
        switch (element.kind) {
        case Kind::Year:
            year = value;
            break;
        case Kind::Year2:
            year = today.year() / 100 * 100 + value;
            break;
        case Kind::Month:
            month = value;
            break;
        case Kind::Day:
            day = value;
            break;
        case Kind::DayOfYear:
            dayOfYear = value;
            break;
        case Kind::Julian:
            julian = value;
            break;
        case Kind::Hour24:
            hour = value;
            break;
        case Kind::Hour12:
            if (value < 1 || value > 12)
                throw DbError(QStringLiteral("ORA-01849: hour must be between 1 and 12"));
            hour = value % 12;
            break;
        case Kind::Minute:
            minute = value;
            break;
        case Kind::Second:
            second = value;
            break;
        default:
            break;
        }
    }
    if (i < content.size())
        throw invalid();
    QDate date(year, month, day);
    if (julian > 0) {
        if (julian > 5373484)
            throw DbError(QStringLiteral("ORA-01854: julian date must be between 1 and 5373484"));
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        if (dayOfYear > QDate(year, 1, 1).daysInYear())
            throw DbError(QStringLiteral("ORA-01848: day of year must be between 1 and 365 (366 for leap year)"));
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else if (month < 1 || month > 12) {
        throw DbError(QStringLiteral("ORA-01843: not a valid month"));
    } else if (!date.isValid()) {
        throw DbError(QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"));
    }
    if (hour > 23)
        throw DbError(QStringLiteral("ORA-01850: hour must be between 0 and 23"));
    if (minute > 59)
        throw DbError(QStringLiteral("ORA-01851: minutes must be between 0 and 59"));
    if (second > 59)
        throw DbError(QStringLiteral("ORA-01852: seconds must be between 0 and 59"));
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

QDateTime addMonths(const QDateTime& value, qint64 months)
{
    const QDate date = value.date();
    const qint64 index = qint64(date.year()) * 12 + (date.month() - 1) + months;
    const int year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    const int month = static_cast<int>(index - qint64(year) * 12) + 1;
    if (year < 1 || year > 9999)
        throw DbError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    const int lastDay = QDate(year, month, 1).daysInMonth();
    // The last day of a month goes to the last day of the other month.
    const int day = date.day() == date.daysInMonth() ? lastDay : std::min(date.day(), lastDay);
    return QDateTime(QDate(year, month, day), value.time(), Qt::UTC);
}

QDateTime lastDay(const QDateTime& value)
{
    const QDate date = value.date();
    return QDateTime(QDate(date.year(), date.month(), date.daysInMonth()), value.time(), Qt::UTC);
}

double monthsBetween(const QDateTime& later, const QDateTime& earlier)
{
    const QDate a = later.date();
    const QDate b = earlier.date();
    const int months = (a.year() - b.year()) * 12 + (a.month() - b.month());
    // The same day of the month, or two last days, give whole months.
    if (a.day() == b.day() || (a.day() == a.daysInMonth() && b.day() == b.daysInMonth()))
        return months;
    const double dayPart = (a.day() - b.day()) + (earlier.time().secsTo(later.time())) / 86400.0;
    return months + dayPart / 31.0;
}

QDateTime truncate(const QDateTime& value, const QString& format)
{
    const QString unit = format.trimmed().toUpper();
    const QDate date = value.date();
    const auto at = [](QDate day, QTime time = QTime(0, 0)) { return QDateTime(day, time, Qt::UTC); };
    if (unit == u"DD" || unit == u"DDD" || unit == u"J")
        return at(date);
    if (unit == u"MM" || unit == u"MON" || unit == u"MONTH" || unit == u"RM")
        return at(QDate(date.year(), date.month(), 1));
    if (isYearUnit(unit))
        return at(QDate(date.year(), 1, 1));
    if (unit == u"Q")
        return at(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    if (unit == u"HH" || unit == u"HH12" || unit == u"HH24")
        return at(date, QTime(value.time().hour(), 0));
    if (unit == u"MI")
        return at(date, QTime(value.time().hour(), value.time().minute()));
    unknownElement(format);
}

QDateTime round(const QDateTime& value, const QString& format)
{
    const QString unit = format.trimmed().toUpper();
    const QDateTime start = truncate(value, format);
    const QDate day = start.date();
    // Where the value rounds up, and what it rounds up to, per unit.
    QDateTime threshold;
    QDateTime next;
    if (isYearUnit(unit)) {
        threshold = QDateTime(QDate(day.year(), 7, 1), QTime(0, 0), Qt::UTC);
        next = QDateTime(QDate(day.year() + 1, 1, 1), QTime(0, 0), Qt::UTC);
    } else if (unit == u"Q") {
        threshold = QDateTime(day.addMonths(1).addDays(15), QTime(0, 0), Qt::UTC);
        next = QDateTime(day.addMonths(3), QTime(0, 0), Qt::UTC);
    } else if (unit == u"MM" || unit == u"MON" || unit == u"MONTH" || unit == u"RM") {
        threshold = QDateTime(day.addDays(15), QTime(0, 0), Qt::UTC);
        next = QDateTime(day.addMonths(1), QTime(0, 0), Qt::UTC);
    } else if (unit == u"HH" || unit == u"HH12" || unit == u"HH24") {
        threshold = start.addSecs(30 * 60);
        next = start.addSecs(3600);
    } else if (unit == u"MI") {
        threshold = start.addSecs(30);
        next = start.addSecs(60);
    } else { // DD, DDD, J
        threshold = start.addSecs(12 * 3600);
        next = start.addDays(1);
    }
    return value >= threshold ? next : start;
}

} // namespace db::OracleDateText
