#include "db/sqlite/OracleDateText.h"

#include "db/DbError.h"

#include <QVector>

namespace db::OracleDateText {

namespace {

const QString storedForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One piece of a format model: a numeric element with its width, or literal text.
struct Element {
    enum class Kind { Year, Month, Day, Hour24, Hour12, Minute, Second, Text };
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
        {"YYYY", {Kind::Year, 4, {}}}, {"HH24", {Kind::Hour24, 2, {}}}, {"HH12", {Kind::Hour12, 2, {}}},
        {"MM", {Kind::Month, 2, {}}},  {"DD", {Kind::Day, 2, {}}},      {"HH", {Kind::Hour12, 2, {}}},
        {"MI", {Kind::Minute, 2, {}}}, {"SS", {Kind::Second, 2, {}}},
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
    QString text;
    for (const Element& element : elements(format)) {
        switch (element.kind) {
        case Kind::Year:
            text += padded(value.date().year(), 4);
            break;
        case Kind::Month:
            text += padded(value.date().month(), 2);
            break;
        case Kind::Day:
            text += padded(value.date().day(), 2);
            break;
        case Kind::Hour24:
            text += padded(value.time().hour(), 2);
            break;
        case Kind::Hour12:
            text += padded((value.time().hour() + 11) % 12 + 1, 2);
            break;
        case Kind::Minute:
            text += padded(value.time().minute(), 2);
            break;
        case Kind::Second:
            text += padded(value.time().second(), 2);
            break;
        case Kind::Text:
            text += element.text;
            break;
        }
    }
    return text;
}

QDateTime parse(const QString& text, const QString& format)
{
    using Kind = Element::Kind;
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool hasYear = false;
    qsizetype i = 0;
    const auto invalid = [&] {
        return DbError(
            QStringLiteral("ORA-01861: literal does not match format string ('%1' com '%2')").arg(text, format));
    };
    for (const Element& element : elements(format)) {
        if (element.kind == Kind::Text) {
            // Oracle's parsing is lenient about separators: any punctuation matches any.
            if (i < text.size()
                && (text[i] == element.text[0] || (!text[i].isLetterOrNumber() && !element.text[0].isLetterOrNumber())))
                i += element.text.size();
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && end - i < element.width && text[end].isDigit())
            ++end;
        if (end == i)
            throw invalid();
        const int value = text.mid(i, end - i).toInt();
        i = end;
        switch (element.kind) {
        case Kind::Year:
            year = value;
            hasYear = true;
            break;
        case Kind::Month:
            month = value;
            break;
        case Kind::Day:
            day = value;
            break;
        case Kind::Hour24:
            hour = value;
            break;
        case Kind::Hour12:
            hour = value % 12;
            break;
        case Kind::Minute:
            minute = value;
            break;
        case Kind::Second:
            second = value;
            break;
        case Kind::Text:
            break;
        }
    }
    if (i < text.trimmed().size())
        throw invalid();
    if (!hasYear) // Oracle takes the current year
        year = QDate::currentDate().year();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (month < 1 || month > 12)
        throw DbError(QStringLiteral("ORA-01843: not a valid month"));
    if (!date.isValid())
        throw DbError(QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"));
    if (!time.isValid())
        throw DbError(QStringLiteral("ORA-01850: hour must be between 0 and 23"));
    return QDateTime(date, time, Qt::UTC);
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
    if (unit == u"YYYY" || unit == u"YYY" || unit == u"YY" || unit == u"Y" || unit == u"YEAR" || unit == u"SYYYY"
        || unit == u"SYEAR")
        return at(QDate(date.year(), 1, 1));
    if (unit == u"Q")
        return at(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    if (unit == u"HH" || unit == u"HH12" || unit == u"HH24")
        return at(date, QTime(value.time().hour(), 0));
    if (unit == u"MI")
        return at(date, QTime(value.time().hour(), value.time().minute()));
    unknownElement(format);
}

} // namespace db::OracleDateText
