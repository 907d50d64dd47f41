/*
 * Reads and writes dates by Oracle format models, and does Oracle's month arithmetic, truncation
 * and rounding on them. A model is first split into a list of elements; format walks that list
 * adding text for each one, while parse walks it consuming input, collects the date's parts and
 * checks them together at the end. truncate and round share one table of units and one function
 * for the start of a unit. Dates are built in UTC, so no time of day is skipped or repeated by a
 * clock change. Bad models and bad input raise DbError, except in read, which returns nothing.
 */
#include "db/sqlite/OracleDateText.h"

#include "db/DbError.h"

#include <QStringList>
#include <QVector>
#include <algorithm>
#include <optional>

namespace db::OracleDateText {

namespace {

// Zero-padded from the year down to the second, so stored texts sort in date order. read checks
// the same layout position by position and must change together with this.
const QString storedForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One piece of a format model: an element with its width, or literal text.
struct Element {
    enum class Kind {
        Year,
        YearDigits, // YYY, YY, Y: the last `width` digits; YY read into the current century
        SignedYear, // SYYYY
        RoundYear,  // RR: read into the century nearest the current year
        RoundYear4, // RRRR
        Century,    // CC
        SignedCentury,
        IsoYear, // IYYY, IYY, IY, I: the ISO week-numbering year's last `width` digits
        Month,
        MonthName,  // MONTH, MON (`width` 3): in the session's language
        RomanMonth, // RM
        Day,
        DayOfYear,
        DayOfWeek, // D: 1 is Sunday (territory BRAZIL)
        DayName,   // DAY, DY (`width` 3)
        Julian,
        Quarter,
        IsoWeek,
        YearWeek,  // WW: weeks from 1 January
        MonthWeek, // W: weeks from the first of the month
        Hour24,
        Hour12,
        Minute,
        Second,
        DaySecond, // SSSSS
        Meridian,  // AM, PM, A.M., P.M. (`width` 4 with the points)
        Era,       // AD, BC, A.D., B.C.
        FillMode,  // FM: switches the padding of the elements after it off and on
        Text
    };
    enum class Letters { Upper, Capital, Lower };
    Kind kind = Kind::Text;
    // For a number, the padding when written and the most digits taken when read; for names and
    // marks it tells the short or dotted form from the other.
    int width = 0;
    QString text;                     // Text; the element as written otherwise
    Letters letters = Letters::Upper; // of names, spelled numbers and suffixes, as the element is written
    // With both flags set the number becomes an ordinal word: DDSPTH writes day 4 as FOURTH.
    bool ordinal = false;             // TH
    bool spelled = false;             // SP
    Letters suffixLetters = Letters::Upper;
};

// Never returns, which is why unitOf can end in a call to it without a return value.
[[noreturn]] void unknownElement(const QString& element)
{
    throw DbError(QStringLiteral("ORA-01821: date format not recognized (%1)").arg(element));
}

Element textElement(const QString& text)
{
    Element element;
    element.text = text;
    return element;
}

// Oracle writes a name in the letter case of the element: MONTH, Month, month.
Element::Letters lettersOf(QStringView written)
{
    if (written.isEmpty() || written[0].isLower())
        return Element::Letters::Lower;
    // The first two characters decide: "MON" is Upper, "Mon" is Capital, and "mON" has already
    // been taken as Lower. A single capital such as D, or one followed by a point, counts as
    // Upper.
    return written.size() > 1 && written[1].isLower() ? Element::Letters::Capital : Element::Letters::Upper;
}

QString inLetters(const QString& upper, Element::Letters letters)
{
    switch (letters) {
    case Element::Letters::Upper:
        return upper;
    case Element::Letters::Lower:
        return upper.toLower();
    case Element::Letters::Capital:
        break;
    }
    QString result = upper.toLower();
    // Each letter after a non-letter is raised, not just the first, so SEGUNDA-FEIRA becomes
    // Segunda-Feira and TWENTY-FOUR becomes Twenty-Four.
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || !result[i - 1].isLetter())
            result[i] = result[i].toUpper();
    }
    return result;
}

// The session's language is fixed as the suite's: BRAZILIAN PORTUGUESE.
const QStringList& monthNames()
{
    // The order is part of the meaning: format looks up month - 1, and parse adds 1 to the index
    // it finds.
    static const QStringList names = {
        QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
        QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    return names;
}

const QStringList& monthAbbreviations()
{
    static const QStringList names = {QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"),
                                      QStringLiteral("ABR"), QStringLiteral("MAI"), QStringLiteral("JUN"),
                                      QStringLiteral("JUL"), QStringLiteral("AGO"), QStringLiteral("SET"),
                                      QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ")};
    return names;
}

// Sunday first.
const QStringList& dayNames()
{
    // Indexed by dayOfWeek() - 1, so the list must start on the same day as that function does.
    static const QStringList names = {QStringLiteral("DOMINGO"),      QStringLiteral("SEGUNDA-FEIRA"),
                                      QStringLiteral("TERÇA-FEIRA"),  QStringLiteral("QUARTA-FEIRA"),
                                      QStringLiteral("QUINTA-FEIRA"), QStringLiteral("SEXTA-FEIRA"),
                                      QStringLiteral("SÁBADO")};
    return names;
}

const QStringList& dayAbbreviations()
{
    static const QStringList names = {QStringLiteral("DOM"), QStringLiteral("SEG"), QStringLiteral("TER"),
                                      QStringLiteral("QUA"), QStringLiteral("QUI"), QStringLiteral("SEX"),
                                      QStringLiteral("SÁB")};
    return names;
}

const QStringList& romanMonths()
{
    static const QStringList names = {QStringLiteral("I"),   QStringLiteral("II"),   QStringLiteral("III"),
                                      QStringLiteral("IV"),  QStringLiteral("V"),    QStringLiteral("VI"),
                                      QStringLiteral("VII"), QStringLiteral("VIII"), QStringLiteral("IX"),
                                      QStringLiteral("X"),   QStringLiteral("XI"),   QStringLiteral("XII")};
    return names;
}

// The longest name of a list: Oracle pads names to it unless FM.
qsizetype longest(const QStringList& names)
{
    // Gives 9 for the month names (FEVEREIRO) and 13 for the day names (SEGUNDA-FEIRA).
    qsizetype width = 0;
    for (const QString& name : names)
        width = std::max(width, name.size());
    return width;
}

// Splits a format model; longest element names first, case ignored.
QVector<Element> elements(const QString& format)
{
    using Kind = Element::Kind;
    struct Known {
        const char* name;
        Kind kind;
        int width;
    };
    // The first entry that the rest of the model starts with wins, so a name must stand before
    // every shorter name that begins it: MONTH before MON, DDD before DD before D. With that order
    // YYYYMMDD splits into YYYY, MM and DD without separators.
    static const Known known[] = {
        {"SYYYY", Kind::SignedYear, 4},  {"SSSSS", Kind::DaySecond, 5}, {"MONTH", Kind::MonthName, 0},
        {"YYYY", Kind::Year, 4},         {"IYYY", Kind::IsoYear, 4},    {"RRRR", Kind::RoundYear4, 4},
        {"HH24", Kind::Hour24, 2},       {"HH12", Kind::Hour12, 2},     {"A.M.", Kind::Meridian, 4},
        {"P.M.", Kind::Meridian, 4},     {"A.D.", Kind::Era, 4},        {"B.C.", Kind::Era, 4},
        {"SCC", Kind::SignedCentury, 2}, {"DDD", Kind::DayOfYear, 3},   {"DAY", Kind::DayName, 0},
        {"MON", Kind::MonthName, 3},     {"IYY", Kind::IsoYear, 3},     {"YYY", Kind::YearDigits, 3},
        {"YY", Kind::YearDigits, 2},     {"RR", Kind::RoundYear, 2},    {"IY", Kind::IsoYear, 2},
        {"CC", Kind::Century, 2},        {"MM", Kind::Month, 2},        {"DD", Kind::Day, 2},
        {"DY", Kind::DayName, 3},        {"HH", Kind::Hour12, 2},       {"MI", Kind::Minute, 2},
        {"SS", Kind::Second, 2},         {"IW", Kind::IsoWeek, 2},      {"WW", Kind::YearWeek, 2},
        {"RM", Kind::RomanMonth, 4},     {"FM", Kind::FillMode, 0},     {"AM", Kind::Meridian, 2},
        {"PM", Kind::Meridian, 2},       {"AD", Kind::Era, 2},          {"BC", Kind::Era, 2},
        {"Y", Kind::YearDigits, 1},      {"I", Kind::IsoYear, 1},       {"J", Kind::Julian, 7},
        {"Q", Kind::Quarter, 1},         {"W", Kind::MonthWeek, 1},     {"D", Kind::DayOfWeek, 1},
    };
    QVector<Element> result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        // Quoted text is copied without its quotes and never searched for elements, so the letters
        // of "de" stay literal. A quote that is never closed makes the whole model invalid.
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            if (end < 0)
                unknownElement(format.mid(i));
            result.append(textElement(format.mid(i + 1, end - i - 1)));
            i = end + 1;
            continue;
        }
        // Each separator becomes an element of its own, which lets parse match them one by one.
        if (!c.isLetterOrNumber()) {
            result.append(textElement(QString(c)));
            ++i;
            continue;
        }
        const QStringView rest = QStringView(format).mid(i);
        // Must run before the table is searched: YEAR would otherwise match as Y, and DL or DS as
        // D, and the error would name a meaningless remainder.
        for (const char* name : {"SYEAR", "YEAR", "TZH", "TZM", "TZR", "TZD", "FF", "DL", "DS", "TS", "EE", "E", "X"}) {
            if (rest.startsWith(QLatin1String(name), Qt::CaseInsensitive))
                throw DbError(QStringLiteral("Elemento de formato de data %1 não suportado no banco embutido: "
                                             "o ano por extenso, os fusos, as frações de segundo, as eras "
                                             "imperiais e os formatos longos da sessão ficam de fora")
                                  .arg(QLatin1String(name)));
        }
        bool matched = false;
        for (const auto& [name, kind, width] : known) {
            const qsizetype length = qstrlen(name);
            if (!rest.startsWith(QLatin1String(name), Qt::CaseInsensitive))
                continue;
            Element element;
            element.kind = kind;
            element.width = width;
            element.text = rest.left(length).toString();
            element.letters = lettersOf(element.text);
            i += length;
            matched = true;
            // The TH and SP suffixes of a number (always English).
            const bool number = element.kind != Kind::MonthName && element.kind != Kind::DayName
                                && element.kind != Kind::RomanMonth && element.kind != Kind::Meridian
                                && element.kind != Kind::Era && element.kind != Kind::FillMode;
            // The double suffixes come first. If SP were tried before SPTH, DDSPTH would stop
            // after SP and the remaining TH would fail as an unknown element.
            for (const char* suffix : {"SPTH", "THSP", "TH", "SP"}) {
                const QStringView after = QStringView(format).mid(i);
                if (!number || !after.startsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                    continue;
                const qsizetype size = qstrlen(suffix);
                element.suffixLetters = lettersOf(after.left(size));
                element.ordinal = QLatin1String(suffix).contains(QLatin1String("TH"));
                element.spelled = QLatin1String(suffix).contains(QLatin1String("SP"));
                i += size;
                break;
            }
            result.append(element);
            // `i` has already moved past the element, so the search must end here; the outer loop
            // then starts afresh at the new position.
            break;
        }
        if (matched)
            continue;
        // The error names the whole run up to the next separator: DDKK reads DD and then reports
        // KK.
        qsizetype end = i;
        while (end < format.size() && format[end].isLetterOrNumber())
            ++end;
        unknownElement(format.mid(i, end - i));
    }
    return result;
}

// English words of a whole number, as Oracle's SP suffix writes them.
QString spelled(qint64 number)
{
    static const char* const ones[] = {"ZERO",     "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
                                       "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
                                       "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* const tens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                       "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    // The number indexes the word table directly, so it must not be negative.
    if (number < 20)
        return QLatin1String(ones[number]);
    if (number < 100)
        return QLatin1String(tens[number / 10])
               + (number % 10 ? u'-' + QString(QLatin1String(ones[number % 10])) : QString());
    // Sizes run from large to small, and each one spells its count and its remainder by recursion.
    // 2024 is TWO, THOUSAND and then spelled(24), which gives TWO THOUSAND TWENTY-FOUR.
    for (const auto& [size, name] :
         {std::pair<qint64, const char*>{1000000, " MILLION"}, {1000, " THOUSAND"}, {100, " HUNDRED"}}) {
        if (number >= size)
            return spelled(number / size) + QLatin1String(name)
                   + (number % size ? u' ' + spelled(number % size) : QString());
    }
    return {};
}

// The ordinal of spelled English words: FOUR -> FOURTH, TWENTY -> TWENTIETH.
QString spelledOrdinal(const QString& words)
{
    static const std::pair<const char*, const char*> irregular[] = {
        {"ONE", "FIRST"},    {"TWO", "SECOND"}, {"THREE", "THIRD"},   {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    // Only the last word changes, so the cut falls after the last blank or hyphen: TWENTY-ONE
    // becomes TWENTY-FIRST. For a single word both searches give -1 and the cut is 0.
    const qsizetype cut = std::max(words.lastIndexOf(u' '), words.lastIndexOf(u'-')) + 1;
    const QString last = words.mid(cut);
    for (const auto& [word, ordinal] : irregular) {
        if (last == QLatin1String(word))
            return words.left(cut) + QLatin1String(ordinal);
    }
    if (last.endsWith(u'Y'))
        return words.left(words.size() - 1) + QStringLiteral("IETH");
    return words + QStringLiteral("TH");
}

// The English ordinal suffix of a number: 1ST, 2ND, 3RD, 11TH.
QString ordinalSuffix(qint64 number)
{
    // The last two digits are checked before the last one, so 112 gets TH although 122 gets ND.
    if (number % 100 >= 11 && number % 100 <= 13)
        return QStringLiteral("TH");
    switch (number % 10) {
    case 1:
        return QStringLiteral("ST");
    case 2:
        return QStringLiteral("ND");
    case 3:
        return QStringLiteral("RD");
    default:
        return QStringLiteral("TH");
    }
}

// The ISO week-numbering year of a date.
int isoYear(const QDate& date)
{
    // This can differ from the calendar year around New Year: 30 December 2024 is the Monday of
    // week 1 of 2025, so the result is 2025.
    int year = 0;
    date.weekNumber(&year);
    return year;
}

// Monday of the first ISO week of `year`.
QDate isoYearStart(int year)
{
    // 4 January is in the first ISO week of every year, so stepping back to its Monday finds the
    // start. For 2025 it is a Saturday, and 5 days back is 30 December 2024.
    const QDate fourth(year, 1, 4);
    return fourth.addDays(1 - fourth.dayOfWeek());
}

// 1 for Sunday (territory BRAZIL) to 7.
int dayOfWeek(const QDate& date)
{
    // Qt counts from Monday as 1 to Sunday as 7. The remainder turns Sunday into 0, so it becomes
    // 1, Monday 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

// The first year of the century of `year` (2001 for 2024).
int centuryStart(int year)
{
    // Subtracting 1 first keeps a round year in the century it closes: 2000 gives 1901, not 2001.
    return (year - 1) / 100 * 100 + 1;
}

QString padded(int value, int width)
{
    // The width is a minimum: a longer value is written in full and not cut.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QDateTime> read(QStringView text)
{
    if (text.size() != 19)
        return std::nullopt;
    // Checking each position first matters because toInt would also accept signs, so "+1" could
    // otherwise pass as a month.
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
    // A text of the right shape can still name no real day, such as 30 February, and is refused
    // like a malformed one.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString write(const QDateTime& value)
{
    return value.toString(storedForm);
}

// Each pass of the loop either adds its text directly and continues, or leaves a number or a name
// for the shared code after the switch, which applies padding, letter case and suffixes.
QString format(const QDateTime& value, const QString& format)
{
    using Kind = Element::Kind;
    const QDate date = value.date();
    const QTime time = value.time();
    QString text;
    bool fill = true;
    for (const Element& element : elements(format)) {
        int number = 0;
        QString name; // a name instead of a number
        qsizetype nameWidth = 0;
        switch (element.kind) {
        case Kind::Text:
            text += element.text;
            continue;
        case Kind::FillMode:
            // A toggle, not a switch to off: for 5 March, FMDD/FMMM writes 5/03, because the
            // second FM turns the padding on again.
            fill = !fill;
            continue;
        case Kind::Year:
        case Kind::RoundYear4:
            number = date.year();
            break;
        case Kind::SignedYear:
        case Kind::SignedCentury:
            // A date after Christ has a blank where the sign would be.
            text += fill ? QStringLiteral(" ") : QString();
            // A century ends with its hundredth year: 2000 gives 20 and 2001 gives 21.
            number = element.kind == Kind::SignedYear ? date.year() : (date.year() + 99) / 100;
            break;
        case Kind::YearDigits:
        case Kind::RoundYear:
            // Leading zeros lost in the remainder come back with the padding: 2005 under YY is 5,
            // written 05, or 5 after FM.
            number = date.year() % (element.width == 3 ? 1000 : element.width == 2 ? 100 : 10);
            break;
        case Kind::Century:
            number = (date.year() + 99) / 100;
            break;
        case Kind::IsoYear:
            // Goes with IW and not with the calendar year: 30 December 2024 is week 1 of 2025, so
            // pairing IW with YYYY would put it in week 1 of 2024.
            number = isoYear(date)
                     % (element.width == 4   ? 10000
                        : element.width == 3 ? 1000
                        : element.width == 2 ? 100
                                             : 10);
            break;
        case Kind::Month:
            number = date.month();
            break;
        case Kind::MonthName:
            name = (element.width == 3 ? monthAbbreviations() : monthNames()).at(date.month() - 1);
            // Only the full names are padded to a common width; the abbreviations all have 3
            // letters already.
            nameWidth = element.width == 3 ? 3 : longest(monthNames());
            break;
        case Kind::RomanMonth:
            name = romanMonths().at(date.month() - 1);
            nameWidth = 4;
            break;
        case Kind::Day:
            number = date.day();
            break;
        case Kind::DayOfYear:
            number = date.dayOfYear();
            break;
        case Kind::DayOfWeek:
            number = dayOfWeek(date);
            break;
        case Kind::DayName:
            name = (element.width == 3 ? dayAbbreviations() : dayNames()).at(dayOfWeek(date) - 1);
            nameWidth = element.width == 3 ? 3 : longest(dayNames());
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
        case Kind::YearWeek:
            // Days 1 to 7 are week 1 and day 8 starts week 2, whatever the weekday. Days 365 and
            // 366 fall in week 53.
            number = (date.dayOfYear() - 1) / 7 + 1;
            break;
        case Kind::MonthWeek:
            number = (date.day() - 1) / 7 + 1;
            break;
        case Kind::Hour24:
            number = time.hour();
            break;
        case Kind::Hour12:
            // Midnight and noon both become 12: 0 gives 11 % 12 + 1 = 12, 12 gives 23 % 12 + 1 =
            // 12, and 13 gives 1.
            number = (time.hour() + 11) % 12 + 1;
            break;
        case Kind::Minute:
            number = time.minute();
            break;
        case Kind::Second:
            number = time.second();
            break;
        case Kind::DaySecond:
            number = time.msecsSinceStartOfDay() / 1000;
            break;
        case Kind::Meridian: {
            const bool dots = element.width == 4;
            // The hour picks the mark, so AM and PM in a model mean the same; the element decides
            // only the points and the letter case.
            name = time.hour() < 12 ? (dots ? QStringLiteral("A.M.") : QStringLiteral("AM"))
                                    : (dots ? QStringLiteral("P.M.") : QStringLiteral("PM"));
            break;
        }
        case Kind::Era:
            name = element.width == 4 ? QStringLiteral("A.D.") : QStringLiteral("AD");
            break;
        }
        // A name that is still null means the switch left a number. Names never carry TH or SP,
        // since elements() reads those suffixes for number elements only.
        if (!name.isNull()) {
            name = inLetters(name, element.letters);
            // Blanks go on the right: MARÇO is filled up to 9 characters unless FM is on. AM and
            // AD have a width of 0 here and get none.
            text += fill && name.size() < nameWidth ? name.leftJustified(nameWidth) : name;
            continue;
        }
        // Words are never padded, and their case follows the element and not the suffix: Ddspth
        // writes Fourth for day 4.
        if (element.spelled) {
            const QString words = element.ordinal ? spelledOrdinal(spelled(number)) : spelled(number);
            text += inLetters(words, element.letters);
            continue;
        }
        // The suffix comes after the padded digits, so DDTH writes 04TH, and 4TH after FM.
        text += fill ? padded(number, element.width) : QString::number(number);
        if (element.ordinal)
            text += inLetters(ordinalSuffix(number), element.suffixLetters);
    }
    return text;
}

// Where a name of `names` starts `content` at `i` (case ignored): its index, or -1.
int nameAt(const QString& content, qsizetype i, const QStringList& names, qsizetype& length)
{
    // The first match in list order wins, so a name that begins another must come after it.
    // `length` is set only when a name is found.
    for (int n = 0; n < names.size(); ++n) {
        if (QStringView(content).mid(i).startsWith(names[n], Qt::CaseInsensitive)) {
            length = names[n].size();
            return n;
        }
    }
    return -1;
}

// The loop only moves `i` through the text and collects parts. The date is put together
// afterwards, because the day may come before the month and year that decide whether it exists.
QDateTime parse(const QString& text, const QString& format)
{
    using Kind = Element::Kind;
    const QDate today = QDate::currentDate();
    // Oracle's defaults: the current year and month, the first day, midnight.
    int year = today.year();
    int month = today.month();
    int day = 1;
    // Zero means that no day of the year was given; `julian` works the same way. Either one
    // replaces the month and day below.
    int dayOfYear = 0;
    qint64 julian = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Absence is -1 here because 0 is a real value, midnight.
    int daySecond = -1;
    // Kept until after the loop, as the mark may stand before the hour it changes.
    std::optional<bool> afternoon;
    qsizetype i = 0;
    const QString content = text.trimmed();
    const auto invalid = [&] {
        return DbError(
            QStringLiteral("ORA-01861: literal does not match format string ('%1' com '%2')").arg(text, format));
    };
    // RR: a year 0-49 in the century of a current year's 00-49, 50-99 in the century before; the other way round.
    const auto roundYear = [&](int value) {
        // With a current year of 2024, 49 gives 2049 and 50 gives 1950. With 2060, 49 gives 2149
        // and 50 gives 2050.
        const int century = today.year() / 100 * 100;
        if (today.year() % 100 < 50)
            return value < 50 ? century + value : century - 100 + value;
        return value < 50 ? century + 100 + value : century + value;
    };
    // With YYYY-MM-DD, "2024-05" gives 1 May 2024. Elements after the end of the text are not
    // checked at all, not even for being allowed in input.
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
            // A separator that does not match consumes nothing and raises no error, so "20240531"
            // is read by YYYY-MM-DD: each number takes its own digits and the hyphens are passed
            // over.
            continue;
        }
        // A model that format accepts can fail here: these elements do not tell which day is
        // meant, so they are refused and not ignored.
        switch (element.kind) {
        case Kind::Quarter:
        case Kind::IsoWeek:
        case Kind::IsoYear:
        case Kind::YearWeek:
        case Kind::MonthWeek:
        case Kind::Century:
        case Kind::SignedCentury:
            throw DbError(
                QStringLiteral("ORA-01820: format code cannot appear in date input format (%1)").arg(element.text));
        default:
            break;
        }
        // Only spelled numbers are refused; a TH suffix is allowed and handled after the digits.
        if (element.spelled)
            throw DbError(
                QStringLiteral("ORA-01820: format code cannot appear in date input format (%1SP)").arg(element.text));
        qsizetype length = 0;
        if (element.kind == Kind::MonthName || element.kind == Kind::RomanMonth) {
            // MONTH and MON both accept either form, and the full names must be tried first: MAI
            // would match the start of MAIO and leave an O that nothing reads.
            int found = element.kind == Kind::RomanMonth ? -1 : nameAt(content, i, monthNames(), length);
            if (found < 0 && element.kind != Kind::RomanMonth)
                found = nameAt(content, i, monthAbbreviations(), length);
            if (element.kind == Kind::RomanMonth) {
                // The longest numeral first: VIII before V.
                for (int n = 11; n >= 0 && found < 0; --n) {
                    if (QStringView(content).mid(i).startsWith(romanMonths()[n], Qt::CaseInsensitive)) {
                        found = n;
                        length = romanMonths()[n].size();
                    }
                }
            }
            if (found < 0)
                throw DbError(QStringLiteral("ORA-01843: not a valid month"));
            month = found + 1;
            i += length;
            continue;
        }
        if (element.kind == Kind::DayName) {
            // The day's name is read and checked for nothing else, as the date comes from the other elements.
            if (nameAt(content, i, dayNames(), length) < 0 && nameAt(content, i, dayAbbreviations(), length) < 0)
                throw DbError(QStringLiteral("ORA-01846: not a valid day of the week"));
            i += length;
            continue;
        }
        if (element.kind == Kind::Meridian || element.kind == Kind::Era) {
            const bool meridian = element.kind == Kind::Meridian;
            // The order carries meaning: morning marks have even positions and afternoon marks odd
            // ones, which the `found % 2` below relies on.
            const QStringList names = meridian ? QStringList{QStringLiteral("A.M."), QStringLiteral("P.M."),
                                                             QStringLiteral("AM"), QStringLiteral("PM")}
                                               : QStringList{QStringLiteral("A.D."), QStringLiteral("AD")};
            const int found = nameAt(content, i, names, length);
            if (found < 0)
                throw DbError(meridian ? QStringLiteral("ORA-01855: AM/A.M. or PM/P.M. required")
                                       : QStringLiteral("ORA-01856: BC/B.C. or AD/A.D. required"));
            if (meridian)
                afternoon = found % 2 == 1;
            i += length;
            continue;
        }
        qsizetype end = i;
        if (element.kind == Kind::SignedYear && end < content.size() && (content[end] == u'-' || content[end] == u'+'))
            ++end;
        // The width is an upper limit, so digits that run together split correctly, and fewer
        // digits are fine: "5/3/2024" is read by DD/MM/YYYY.
        while (end < content.size() && end - i < element.width && content[end].isDigit())
            ++end;
        if (end == i)
            throw invalid();
        // No element is wider than 7 digits, so the value fits an int.
        const int value = content.mid(i, end - i).toInt();
        const qsizetype digits = end - i;
        i = end;
        // The suffix is optional in the text but must suit the number: "4TH" and "4" both pass,
        // while the ND of "1ND" stays unread.
        if (element.ordinal) {
            if (QStringView(content).mid(i).startsWith(ordinalSuffix(value), Qt::CaseInsensitive))
                i += 2;
        }
        switch (element.kind) {
        case Kind::Year:
        case Kind::SignedYear:
            year = value;
            break;
        case Kind::YearDigits:
            // The missing leading digits come from today's year. In 2024, 999 gives 2999 under
            // YYY, 99 gives 2099 under YY, and 9 gives 2029 under Y.
            year = element.width == 3   ? today.year() / 1000 * 1000 + value
                   : element.width == 2 ? today.year() / 100 * 100 + value
                                        : today.year() / 10 * 10 + value;
            break;
        case Kind::RoundYear:
            year = roundYear(value);
            break;
        case Kind::RoundYear4:
            // The number of digits typed decides, not the value: in 2024, "24" gives 2024 while
            // "0024" stays the year 24.
            year = digits <= 2 ? roundYear(value) : value;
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
        case Kind::DayOfWeek:
            // Checked for its range only; it has no effect on the date and is not compared with
            // it.
            if (value < 1 || value > 7)
                throw DbError(QStringLiteral("ORA-01846: not a valid day of the week"));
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
            // 12 becomes 0, so that 12 AM is midnight and 12 PM, with 12 added after the loop, is
            // noon.
            hour = value % 12;
            break;
        case Kind::Minute:
            minute = value;
            break;
        case Kind::Second:
            second = value;
            break;
        case Kind::DaySecond:
            if (value > 86399)
                throw DbError(QStringLiteral("ORA-01853: seconds in day must be between 0 and 86399"));
            daySecond = value;
            break;
        default:
            break;
        }
    }
    // Input left over is an error, although input that ends early is accepted.
    if (i < content.size())
        throw invalid();
    // Comes before the dates below, which need a usable year, for instance to count its days.
    if (year < 1 || year > 9999)
        throw DbError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    // May be invalid at this point; that matters only when neither a Julian day nor a day of the
    // year replaces it.
    QDate date(year, month, day);
    if (julian > 0) {
        if (julian > 5373484)
            throw DbError(QStringLiteral("ORA-01854: julian date must be between 1 and 5373484"));
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        if (dayOfYear > QDate(year, 1, 1).daysInYear())
            throw DbError(QStringLiteral("ORA-01848: day of year must be between 1 and 365 (366 for leap year)"));
        // Day 1 is 1 January itself, hence the - 1: day 60 is 29 February in 2024 and 1 March in
        // 2023.
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else if (month < 1 || month > 12) {
        // Tested before the date's validity, so a month of 13 is reported as a bad month and not
        // as a bad day.
        throw DbError(QStringLiteral("ORA-01843: not a valid month"));
    } else if (!date.isValid()) {
        throw DbError(QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"));
    }
    // An hour of 12 or more is left alone, so HH24 input such as "14 PM" stays at 14.
    if (afternoon && *afternoon && hour < 12)
        hour += 12;
    // Seconds of the day override any hour, minute and second read, and AM or PM as well: 3661
    // gives 01:01:01.
    if (daySecond >= 0) {
        hour = daySecond / 3600;
        minute = daySecond / 60 % 60;
        second = daySecond % 60;
    }
    // Two digits can hold up to 99, so these checks are what keeps an invalid QTime out of the
    // result.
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
    // Counts months from January of year 0, which makes crossing a year plain arithmetic. January
    // 2024 less 1 is 2024 * 12 - 1 = 24287, which splits into year 2023 and month 12.
    const qint64 index = qint64(date.year()) * 12 + (date.month() - 1) + months;
    // Integer division cuts towards zero, so a negative index is moved down by 11 first: -1 gives
    // year -1 and month 12, not year 0 and month 0. Such years then fail the range check.
    const int year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    const int month = static_cast<int>(index - qint64(year) * 12) + 1;
    if (year < 1 || year > 9999)
        throw DbError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    // 30 January 2024 plus one month is cut to 29 February, but 28 February 2023 plus one month
    // goes to 31 March, since it was a last day.
    const int lastDay = QDate(year, month, 1).daysInMonth();
    // The last day of a month goes to the last day of the other month.
    const int day = date.day() == date.daysInMonth() ? lastDay : std::min(date.day(), lastDay);
    return QDateTime(QDate(year, month, day), value.time(), Qt::UTC);
}

QDateTime lastDay(const QDateTime& value)
{
    const QDate date = value.date();
    // Only the day moves; the time of day is kept.
    return QDateTime(QDate(date.year(), date.month(), date.daysInMonth()), value.time(), Qt::UTC);
}

double monthsBetween(const QDateTime& later, const QDateTime& earlier)
{
    const QDate a = later.date();
    const QDate b = earlier.date();
    // Negative when `later` is in fact the earlier month, so the sign of the result follows the
    // order of the arguments.
    const int months = (a.year() - b.year()) * 12 + (a.month() - b.month());
    // The same day of the month, or two last days, give whole months.
    if (a.day() == b.day() || (a.day() == a.daysInMonth() && b.day() == b.daysInMonth()))
        return months;
    // Days and time are counted as parts of a 31-day month, whatever the real length. From 20
    // January to 10 March, both at midnight, is 2 - 10 / 31, about 1.68.
    const double dayPart = (a.day() - b.day()) + (earlier.time().secsTo(later.time())) / 86400.0;
    return months + dayPart / 31.0;
}

namespace {

// The units of TRUNC and ROUND(date, format), grouped by what they cut to.
enum class Unit { Century, Year, IsoYear, Quarter, Month, YearWeek, IsoWeek, MonthWeek, Day, WeekStart, Hour, Minute };

Unit unitOf(const QString& format)
{
    static const std::pair<const char*, Unit> units[] = {
        {"CC", Unit::Century},    {"SCC", Unit::Century},  {"SYYYY", Unit::Year},  {"YYYY", Unit::Year},
        {"YEAR", Unit::Year},     {"SYEAR", Unit::Year},   {"YYY", Unit::Year},    {"YY", Unit::Year},
        {"Y", Unit::Year},        {"IYYY", Unit::IsoYear}, {"IYY", Unit::IsoYear}, {"IY", Unit::IsoYear},
        {"I", Unit::IsoYear},     {"Q", Unit::Quarter},    {"MONTH", Unit::Month}, {"MON", Unit::Month},
        {"MM", Unit::Month},      {"RM", Unit::Month},     {"WW", Unit::YearWeek}, {"IW", Unit::IsoWeek},
        {"W", Unit::MonthWeek},   {"DDD", Unit::Day},      {"DD", Unit::Day},      {"J", Unit::Day},
        {"DAY", Unit::WeekStart}, {"DY", Unit::WeekStart}, {"D", Unit::WeekStart}, {"HH", Unit::Hour},
        {"HH12", Unit::Hour},     {"HH24", Unit::Hour},    {"MI", Unit::Minute},
    };
    // The whole text must equal a unit's name, so unlike in elements() the order of the table
    // doesn't matter, and a model of several elements is refused.
    const QString unit = format.trimmed().toUpper();
    for (const auto& [name, kind] : units) {
        if (unit == QLatin1String(name))
            return kind;
    }
    unknownElement(format);
}

QDateTime midnight(const QDate& day)
{
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// The start of the unit holding `value`.
QDateTime unitStart(const QDateTime& value, Unit unit)
{
    const QDate date = value.date();
    switch (unit) {
    case Unit::Century:
        return midnight(QDate(centuryStart(date.year()), 1, 1));
    case Unit::Year:
        return midnight(QDate(date.year(), 1, 1));
    case Unit::IsoYear:
        // The start can lie in the calendar year before: for 1 January 2025 it is 30 December
        // 2024.
        return midnight(isoYearStart(isoYear(date)));
    case Unit::Quarter:
        // Rounds the month down to the first of its three: August gives 7 / 3 * 3 + 1 = 7, so
        // July.
        return midnight(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    case Unit::Month:
        return midnight(QDate(date.year(), date.month(), 1));
    case Unit::YearWeek: // the weekday of 1 January
        // Steps back to the last day that is a whole number of weeks after 1 January: day 10 goes
        // back 2 days, to 8 January.
        return midnight(date.addDays(-((date.dayOfYear() - 1) % 7)));
    case Unit::IsoWeek: // Monday
        return midnight(date.addDays(1 - date.dayOfWeek()));
    case Unit::MonthWeek: // the weekday of the first of the month
        return midnight(date.addDays(-((date.day() - 1) % 7)));
    case Unit::Day:
        return midnight(date);
    case Unit::WeekStart: // Sunday (territory BRAZIL)
        // Goes back 0 days from a Sunday and 6 from a Saturday, while IW above counts from Monday.
        return midnight(date.addDays(1 - dayOfWeek(date)));
    case Unit::Hour:
        return QDateTime(date, QTime(value.time().hour(), 0), Qt::UTC);
    case Unit::Minute:
        return QDateTime(date, QTime(value.time().hour(), value.time().minute()), Qt::UTC);
    }
    return value;
}

} // namespace

QDateTime truncate(const QDateTime& value, const QString& format)
{
    return unitStart(value, unitOf(format));
}

QDateTime round(const QDateTime& value, const QString& format)
{
    const Unit unit = unitOf(format);
    // Each threshold and next value below is worked out from this start, so rounding down is the
    // same as truncating.
    const QDateTime start = unitStart(value, unit);
    const QDate day = start.date();
    // Where the value rounds up, and what it rounds up to, per unit.
    QDateTime threshold;
    QDateTime next;
    switch (unit) {
    case Unit::Century: // up from the century's 51st year
        threshold = midnight(QDate(day.year() + 50, 1, 1));
        next = midnight(QDate(day.year() + 100, 1, 1));
        break;
    case Unit::Year:
        threshold = midnight(QDate(day.year(), 7, 1));
        next = midnight(QDate(day.year() + 1, 1, 1));
        break;
    case Unit::IsoYear:
        // Uses the ISO year's number and not the year of `day`: the start of ISO year 2025 lies in
        // December 2024, and its own year would put the threshold twelve months too early.
        threshold = midnight(QDate(isoYear(value.date()), 7, 1));
        next = midnight(isoYearStart(isoYear(value.date()) + 1));
        break;
    case Unit::Quarter:
        // The 16th of the quarter's second month: for the first quarter, 1 January becomes 1
        // February and then 16 February.
        threshold = midnight(day.addMonths(1).addDays(15));
        next = midnight(day.addMonths(3));
        break;
    case Unit::Month:
        // The 16th at midnight in every month, February included, and not the middle of the
        // month's real length.
        threshold = midnight(day.addDays(15));
        next = midnight(day.addMonths(1));
        break;
    case Unit::YearWeek:
    case Unit::IsoWeek:
    case Unit::MonthWeek:
    case Unit::WeekStart:
        // Three and a half days after the start, so noon on Thursday for IW and noon on Wednesday
        // for weeks that start on Sunday.
        threshold = start.addSecs(84 * 3600); // half a week
        next = start.addDays(7);
        break;
    case Unit::Hour:
        threshold = start.addSecs(30 * 60);
        // May carry into the next day: 23:45 rounds to midnight of the day after.
        next = start.addSecs(3600);
        break;
    case Unit::Minute:
        threshold = start.addSecs(30);
        next = start.addSecs(60);
        break;
    case Unit::Day:
        threshold = start.addSecs(12 * 3600);
        next = start.addDays(1);
        break;
    }
    // The threshold itself rounds up: by day, 12:00:00 goes to the next day and 11:59:59 stays.
    return value >= threshold ? next : start;
}

} // namespace db::OracleDateText
