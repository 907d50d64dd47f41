#include "db/sqlite/SqliteOracleFunctions.h"

#include "db/DbError.h"
#include "db/sqlite/OracleDateText.h"
#include "db/sqlite/OracleDecimal.h"
#include "db/sqlite/OracleNumberFormat.h"
#include "db/sqlite/SessionState.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>

namespace db {

namespace {

// Oracle has no empty text: '' is NULL wherever it turns up.
bool isNull(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

bool isNumber(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A number as Oracle writes it in text: no trailing zeros, no leading zero (.5).
QString numberText(double number)
{
    QString text = QString::number(number, 'f', QLocale::FloatingPointShortest);
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("-0.")))
        text.remove(1, 1);
    return text;
}

QString text(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(value));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    }
}

// A result longer than the engine's length limit: refused before it is built
// where the length is known beforehand, always before it is handed over.
struct TooLong {
    QString what;
};

qint64 lengthLimit(sqlite3_context* context)
{
    return sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
}

void checkLength(sqlite3_context* context, qint64 length, const char* function)
{
    if (length > lengthLimit(context))
        throw TooLong{QStringLiteral("%1 pediria %2 caracteres").arg(QLatin1String(function)).arg(length)};
}

void resultText(sqlite3_context* context, const QString& value)
{
    if (value.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    if (utf8.size() > lengthLimit(context))
        throw TooLong{QStringLiteral("o resultado teria %1 bytes").arg(utf8.size())};
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultValue(sqlite3_context* context, sqlite3_value* value)
{
    if (isNull(value))
        sqlite3_result_null(context);
    else
        sqlite3_result_value(context, value);
}

void resultNumber(sqlite3_context* context, double number)
{
    if (std::trunc(number) == number && std::fabs(number) < 9e15)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(number));
    else
        sqlite3_result_double(context, number);
}

// Oracle truncates a fractional position or length.
std::optional<qint64> wholeNumber(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(sqlite3_value_double(value)));
}

SessionState& session(sqlite3_context* context)
{
    return *static_cast<SessionState*>(sqlite3_user_data(context));
}

void resultError(sqlite3_context* context, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), static_cast<int>(utf8.size()));
}

// A number in Oracle's implicit conversion of text; nothing is ORA-01722.
std::optional<double> numberOf(sqlite3_value* value)
{
    if (isNumber(value))
        return sqlite3_value_double(value);
    return OracleNumberFormat::read(text(value));
}

const QString invalidNumber = QStringLiteral("ORA-01722: invalid number");

// An operand of + - /: null, a number, or a date in the stored form. A
// number read from text keeps its digits (`exact`): a whole number past 64
// bits travels between the functions as text.
struct Operand {
    enum class Kind { Null, Integer, Real, Date } kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    std::optional<OracleDecimal> exact;
    QDateTime date;
};

Operand operandOf(sqlite3_value* value)
{
    Operand operand;
    if (isNull(value))
        return operand;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        operand.kind = Operand::Kind::Integer;
        operand.integer = sqlite3_value_int64(value);
        operand.real = static_cast<double>(operand.integer);
        return operand;
    case SQLITE_FLOAT:
        operand.kind = Operand::Kind::Real;
        operand.real = sqlite3_value_double(value);
        return operand;
    default:
        break;
    }
    const QString content = text(value);
    if (const std::optional<QDateTime> date = OracleDateText::read(content)) {
        operand.kind = Operand::Kind::Date;
        operand.date = *date;
        return operand;
    }
    operand.exact = OracleDecimal::fromText(content);
    if (!operand.exact)
        throw DbError(invalidNumber);
    operand.kind = Operand::Kind::Real;
    operand.real = operand.exact->real();
    return operand;
}

// A number operand in decimal: integers and numbers read from text exactly,
// a REAL as the shortest decimal that gives it back.
OracleDecimal decimalOf(const Operand& operand)
{
    if (operand.exact)
        return *operand.exact;
    return operand.kind == Operand::Kind::Integer ? OracleDecimal::fromInteger(operand.integer)
                                                  : OracleDecimal::fromReal(operand.real);
}

// A decimal result: an INTEGER when whole and within 64 bits, the text of its
// digits when whole and past them (a REAL would lose digits), otherwise the
// nearest REAL. Oracle's NUMBER ends below 1E126.
void resultDecimal(sqlite3_context* context, const OracleDecimal& number)
{
    if (const std::optional<qint64> whole = number.integer()) {
        sqlite3_result_int64(context, *whole);
        return;
    }
    const double real = number.real();
    if (!std::isfinite(real) || std::fabs(real) >= 1e126)
        throw DbError(QStringLiteral("ORA-01426: numeric overflow"));
    if (number.isWhole())
        resultText(context, number.text());
    else
        sqlite3_result_double(context, real);
}

// A required number argument in decimal: ORA-01722 when it is not one.
OracleDecimal requiredDecimal(sqlite3_value* value)
{
    const Operand operand = operandOf(value);
    if (operand.kind != Operand::Kind::Integer && operand.kind != Operand::Kind::Real)
        throw DbError(invalidNumber);
    return decimalOf(operand);
}

void resultDate(sqlite3_context* context, const QDateTime& date)
{
    resultText(context, OracleDateText::write(date));
}

QDateTime plusDays(const QDateTime& date, double days)
{
    return date.addSecs(static_cast<qint64>(std::llround(days * 86400)));
}

// Oracle's "+" and "-": a date and a number of days, the days between two
// dates, or numbers; text is read as a number or a date.
void arithmetic(sqlite3_context* context, sqlite3_value** argv, bool subtract)
{
    using Kind = Operand::Kind;
    const Operand a = operandOf(argv[0]);
    const Operand b = operandOf(argv[1]);
    if (a.kind == Kind::Null || b.kind == Kind::Null) {
        sqlite3_result_null(context);
    } else if (a.kind == Kind::Date && b.kind == Kind::Date) {
        if (!subtract)
            throw DbError(QStringLiteral("ORA-00975: date + date not allowed"));
        resultNumber(context, static_cast<double>(b.date.secsTo(a.date)) / 86400);
    } else if (a.kind == Kind::Date) {
        resultDate(context, plusDays(a.date, subtract ? -b.real : b.real));
    } else if (b.kind == Kind::Date) {
        if (subtract)
            throw DbError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
        resultDate(context, plusDays(b.date, a.real));
    } else {
        qint64 result = 0;
        if (a.kind == Kind::Integer && b.kind == Kind::Integer
            && !(subtract ? __builtin_sub_overflow(a.integer, b.integer, &result)
                          : __builtin_add_overflow(a.integer, b.integer, &result)))
            sqlite3_result_int64(context, result);
        else
            resultDecimal(context, subtract ? decimalOf(a).minus(decimalOf(b)) : decimalOf(a).plus(decimalOf(b)));
    }
}

void oraAdd(sqlite3_context* context, int, sqlite3_value** argv)
{
    arithmetic(context, argv, false);
}

void oraSub(sqlite3_context* context, int, sqlite3_value** argv)
{
    arithmetic(context, argv, true);
}

// The operands of "*" and "/": numbers only, a date is the wrong type.
std::optional<std::pair<Operand, Operand>> numberOperands(sqlite3_value** argv)
{
    const Operand a = operandOf(argv[0]);
    const Operand b = operandOf(argv[1]);
    if (a.kind == Operand::Kind::Null || b.kind == Operand::Kind::Null)
        return std::nullopt;
    if (a.kind == Operand::Kind::Date || b.kind == Operand::Kind::Date)
        throw DbError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
    return std::pair{a, b};
}

void oraMul(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto operands = numberOperands(argv);
    if (!operands) {
        sqlite3_result_null(context);
        return;
    }
    const auto& [a, b] = *operands;
    qint64 result = 0;
    if (a.kind == Operand::Kind::Integer && b.kind == Operand::Kind::Integer
        && !__builtin_mul_overflow(a.integer, b.integer, &result))
        sqlite3_result_int64(context, result);
    else
        resultDecimal(context, decimalOf(a).times(decimalOf(b)));
}

// Oracle divides numbers exactly (SQLite divides integers as integers) and
// refuses a zero divisor.
void oraDiv(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto operands = numberOperands(argv);
    if (!operands) {
        sqlite3_result_null(context);
        return;
    }
    const auto& [a, b] = *operands;
    const OracleDecimal divisor = decimalOf(b);
    if (divisor.isZero())
        throw DbError(QStringLiteral("ORA-01476: divisor is equal to zero"));
    // Whole quotients of integers stay on the integers (-1 would overflow the smallest).
    if (a.kind == Operand::Kind::Integer && b.kind == Operand::Kind::Integer && b.integer != -1
        && a.integer % b.integer == 0)
        sqlite3_result_int64(context, a.integer / b.integer);
    else
        resultDecimal(context, decimalOf(a).dividedBy(divisor));
}

// DECODE compares in the type of the first search value and answers in the
// type of the first result (text when that result is null); NULL matches NULL.
bool decodeMatches(sqlite3_value* expression, sqlite3_value* search, bool numeric)
{
    if (isNull(expression) || isNull(search))
        return isNull(expression) && isNull(search);
    if (!numeric)
        return text(expression) == text(search);
    const std::optional<double> x = numberOf(expression);
    const std::optional<double> y = numberOf(search);
    if (!x || !y)
        throw DbError(invalidNumber);
    return *x == *y;
}

void decodeResult(sqlite3_context* context, sqlite3_value* value, bool numeric)
{
    if (isNull(value)) {
        sqlite3_result_null(context);
    } else if (!numeric) {
        resultText(context, text(value));
    } else {
        const std::optional<double> number = numberOf(value);
        if (!number)
            throw DbError(invalidNumber);
        resultNumber(context, *number);
    }
}

void oraNvl(sqlite3_context* context, int, sqlite3_value** argv)
{
    resultValue(context, isNull(argv[0]) ? argv[1] : argv[0]);
}

void oraDecode(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 3) {
        sqlite3_result_error(context, "DECODE: número de argumentos inválido", -1);
        return;
    }
    const bool numericSearch = isNumber(argv[1]);
    const bool numericResult = isNumber(argv[2]);
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i], numericSearch)) {
            decodeResult(context, argv[i + 1], numericResult);
            return;
        }
    }
    if (i < argc)
        decodeResult(context, argv[i], numericResult);
    else
        sqlite3_result_null(context);
}

void pad(sqlite3_context* context, int argc, sqlite3_value** argv, bool left)
{
    const std::optional<qint64> length = wholeNumber(argv[1]);
    const QString pad = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
    if (isNull(argv[0]) || !length || *length < 1 || pad.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    checkLength(context, *length, left ? "LPAD" : "RPAD");
    const QString value = text(argv[0]);
    if (value.size() >= *length) {
        resultText(context, value.left(*length));
        return;
    }
    QString padding;
    while (padding.size() < *length - value.size())
        padding += pad;
    padding.truncate(*length - value.size());
    resultText(context, left ? padding + value : value + padding);
}

void oraLpad(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    pad(context, argc, argv, true);
}

void oraRpad(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    pad(context, argc, argv, false);
}

void oraSubstr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    std::optional<qint64> start = wholeNumber(argv[1]);
    const std::optional<qint64> count = argc > 2 ? wholeNumber(argv[2]) : std::optional<qint64>(-1);
    if (isNull(argv[0]) || !start || !count || (argc > 2 && *count < 1)) {
        sqlite3_result_null(context);
        return;
    }
    const QString value = text(argv[0]);
    if (*start == 0)
        *start = 1;
    else if (*start < 0)
        *start += value.size() + 1;
    if (*start < 1 || *start > value.size()) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, value.mid(*start - 1, argc > 2 ? *count : -1));
}

// Removes the characters of `set` from one or both ends; null when nothing is left.
void trimSet(sqlite3_context* context, sqlite3_value* value, const QString& set, bool leading, bool trailing)
{
    const QString content = text(value);
    qsizetype begin = 0;
    qsizetype end = content.size();
    while (leading && begin < end && set.contains(content[begin]))
        ++begin;
    while (trailing && end > begin && set.contains(content[end - 1]))
        --end;
    resultText(context, content.mid(begin, end - begin));
}

void oraTrim(sqlite3_context* context, int, sqlite3_value** argv)
{
    trimSet(context, argv[0], QStringLiteral(" "), true, true);
}

// LTRIM/RTRIM(text [, set]): a null set gives null, as on Oracle.
void oraLtrim(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc > 1 && isNull(argv[1]))
        sqlite3_result_null(context);
    else
        trimSet(context, argv[0], argc > 1 ? text(argv[1]) : QStringLiteral(" "), true, false);
}

void oraRtrim(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc > 1 && isNull(argv[1]))
        sqlite3_result_null(context);
    else
        trimSet(context, argv[0], argc > 1 ? text(argv[1]) : QStringLiteral(" "), false, true);
}

// TRIM([LEADING|TRAILING|BOTH] char FROM text), written ORA_TRIM_FROM('L'|'T'|'B', char, text).
void oraTrimFrom(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const QString character = text(argv[1]);
    if (character.size() != 1) {
        resultError(context, QStringLiteral("ORA-30001: trim set should have only one character"));
        return;
    }
    const QString mode = text(argv[0]);
    trimSet(context, argv[2], character, mode != u"T", mode != u"L");
}

// REPLACE(text, search [, replacement]): a null search leaves the text, a
// null or absent replacement removes every occurrence.
void oraReplace(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        resultValue(context, argv[0]);
        return;
    }
    const QString replacement = argc > 2 ? text(argv[2]) : QString();
    const QString content = text(argv[0]);
    const QString search = text(argv[1]);
    checkLength(context, content.size() + content.count(search) * (replacement.size() - search.size()), "REPLACE");
    resultText(context, QString(content).replace(search, replacement));
}

// A date argument, or nothing when the value is not one.
std::optional<QDateTime> dateOf(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_TEXT ? OracleDateText::read(text(value)) : std::nullopt;
}

// A required number argument: ORA-01722 when it is not one.
double requiredNumber(sqlite3_value* value)
{
    const std::optional<double> number = numberOf(value);
    if (!number)
        throw DbError(invalidNumber);
    return *number;
}

// A required date argument: a number is the wrong type, a text that is not a date does not match.
QDateTime requiredDate(sqlite3_value* value)
{
    if (const std::optional<QDateTime> date = dateOf(value))
        return *date;
    if (isNumber(value))
        throw DbError(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER"));
    throw DbError(QStringLiteral("ORA-01861: literal does not match format string"));
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

// ROUND(number [, places]) (halves away from zero) and TRUNC(number [, places])
// in decimal; an integer kept to places >= 0 is itself.
void roundNumber(sqlite3_context* context, int argc, sqlite3_value** argv, bool away)
{
    const double places = argc > 1 ? std::trunc(requiredNumber(argv[1])) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const OracleDecimal number = requiredDecimal(argv[0]);
    const int at = static_cast<int>(std::clamp(places, -1000.0, 1000.0));
    resultDecimal(context, away ? number.rounded(at) : number.truncated(at));
}

// TRUNC(date [, format]) and TRUNC(number [, places]).
void oraTrunc(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (const std::optional<QDateTime> date = dateOf(argv[0])) {
        resultDate(context, OracleDateText::truncate(*date, argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
        return;
    }
    roundNumber(context, argc, argv, false);
}

// ROUND(date [, format]) and ROUND(number [, places]): halves away from zero,
// as Oracle rounds.
void oraRound(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (const std::optional<QDateTime> date = dateOf(argv[0])) {
        resultDate(context, OracleDateText::round(*date, argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
        return;
    }
    roundNumber(context, argc, argv, true);
}

// TO_CHAR(date, format), TO_CHAR(number [, format]), TO_CHAR(text).
void oraToChar(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (const std::optional<QDateTime> date = dateOf(argv[0])) {
        if (argc < 2)
            throw DbError(QStringLiteral("TO_CHAR de data sem formato não suportado no banco embutido: "
                                         "o resultado depende do formato de data da sessão"));
        resultText(context, OracleDateText::format(*date, text(argv[1])));
        return;
    }
    if (argc > 1) {
        resultText(context, OracleNumberFormat::format(requiredDecimal(argv[0]), text(argv[1])));
        return;
    }
    resultText(context, text(argv[0]));
}

// TO_DATE(text, format).
void oraToDate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (argc < 2)
        throw DbError(QStringLiteral("TO_DATE sem formato não suportado no banco embutido: "
                                     "a leitura depende do formato de data da sessão"));
    resultDate(context, OracleDateText::parse(text(argv[0]), text(argv[1])));
}

void oraConcat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    QString result;
    for (int i = 0; i < argc; ++i)
        result += text(argv[i]);
    resultText(context, result);
}

void oraUpper(sqlite3_context* context, int, sqlite3_value** argv)
{
    resultText(context, text(argv[0]).toUpper());
}

void oraLower(sqlite3_context* context, int, sqlite3_value** argv)
{
    resultText(context, text(argv[0]).toLower());
}

// NVL2(expr, if not null, if null).
void oraNvl2(sqlite3_context* context, int, sqlite3_value** argv)
{
    resultValue(context, isNull(argv[0]) ? argv[2] : argv[1]);
}

// LENGTH counts the characters of the text Oracle writes (LENGTH(0.5) is 2).
void oraLength(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, text(argv[0]).size());
}

// ABS: of a number, or of a text read as one (ORA-01722 when it is not).
void oraAbs(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER
        && sqlite3_value_int64(argv[0]) != std::numeric_limits<sqlite3_int64>::min()) {
        sqlite3_result_int64(context, std::llabs(sqlite3_value_int64(argv[0])));
        return;
    }
    const OracleDecimal number = requiredDecimal(argv[0]);
    resultDecimal(context, number.isNegative() ? number.negated() : number);
}

// CEIL, FLOOR and SIGN of a number (or a text read as one).
void oraCeil(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        sqlite3_result_value(context, argv[0]);
    else
        resultDecimal(context, requiredDecimal(argv[0]).ceiling());
}

void oraFloor(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        sqlite3_result_value(context, argv[0]);
    else
        resultDecimal(context, requiredDecimal(argv[0]).floor());
}

void oraSign(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const OracleDecimal number = requiredDecimal(argv[0]);
    sqlite3_result_int(context, number.isZero() ? 0 : number.isNegative() ? -1 : 1);
}

[[noreturn]] void outOfRange(sqlite3_value* value)
{
    throw DbError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(text(value)));
}

// POWER(m, n): a negative m only to a whole n; 0 to a negative n is out of range too.
void oraPower(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const OracleDecimal base = requiredDecimal(argv[0]);
    const OracleDecimal exponent = requiredDecimal(argv[1]);
    if ((base.isNegative() && !exponent.isWhole()) || (base.isZero() && exponent.isNegative()))
        outOfRange(argv[1]);
    resultDecimal(context, base.power(exponent));
}

void oraSqrt(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const OracleDecimal number = requiredDecimal(argv[0]);
    if (number.isNegative())
        outOfRange(argv[0]);
    resultDecimal(context, number.squareRoot());
}

// REMAINDER(m, n): m - n * N, N the whole number nearest m / n (even at a half); n = 0 is an error on NUMBER.
void oraRemainder(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const OracleDecimal divisor = requiredDecimal(argv[1]);
    if (divisor.isZero())
        throw DbError(QStringLiteral("ORA-01476: divisor is equal to zero"));
    resultDecimal(context, requiredDecimal(argv[0]).remainder(divisor));
}

// MOD(m, n): the sign of m, and m itself when n is zero.
void oraMod(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 m = sqlite3_value_int64(argv[0]);
        const qint64 n = sqlite3_value_int64(argv[1]);
        // n == -1 would overflow for the smallest m; the remainder is 0 anyway.
        sqlite3_result_int64(context, n == 0 ? m : n == -1 ? 0 : m % n);
        return;
    }
    resultDecimal(context, requiredDecimal(argv[0]).modulo(requiredDecimal(argv[1])));
}

// INSTR(text, search [, position [, occurrence]]): a negative position
// searches backwards from that many characters before the end.
void oraInstr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString content = text(argv[0]);
    const QString search = text(argv[1]);
    const double position = argc > 2 ? std::trunc(requiredNumber(argv[2])) : 1;
    const double occurrence = argc > 3 ? std::trunc(requiredNumber(argv[3])) : 1;
    if (occurrence < 1)
        throw DbError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occurrence));
    qint64 found = 0;
    qint64 seen = 0;
    if (position > 0 && position <= content.size()) {
        for (qsizetype at = content.indexOf(search, static_cast<qsizetype>(position) - 1); at >= 0;
             at = content.indexOf(search, at + 1)) {
            if (++seen == occurrence) {
                found = at + 1;
                break;
            }
        }
    } else if (position < 0 && -position <= content.size()) {
        for (qsizetype at = content.lastIndexOf(search, content.size() + static_cast<qsizetype>(position)); at >= 0;
             at = at > 0 ? content.lastIndexOf(search, at - 1) : -1) {
            if (++seen == occurrence) {
                found = at + 1;
                break;
            }
        }
    }
    sqlite3_result_int64(context, found);
}

// GREATEST and LEAST compare in the type of the first argument: numbers as
// numbers (a text that is not one is ORA-01722), anything else as text.
void extreme(sqlite3_context* context, int argc, sqlite3_value** argv, bool greatest)
{
    if (argc < 1)
        throw DbError(QStringLiteral("ORA-00938: not enough arguments for function"));
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    if (isNumber(argv[0])) {
        double best = requiredNumber(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const double value = requiredNumber(argv[i]);
            if (greatest ? value > best : value < best)
                best = value;
        }
        resultNumber(context, best);
        return;
    }
    QString best = text(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QString value = text(argv[i]);
        if (greatest ? value > best : value < best)
            best = value;
    }
    resultText(context, best);
}

void oraGreatest(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    extreme(context, argc, argv, true);
}

void oraLeast(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    extreme(context, argc, argv, false);
}

// INITCAP: the first letter of each word upper case, the others lower; words
// are runs of letters and digits.
void oraInitcap(sqlite3_context* context, int, sqlite3_value** argv)
{
    QString content = text(argv[0]);
    bool wordStart = true;
    for (QChar& c : content) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetterOrNumber();
    }
    resultText(context, content);
}

// TRANSLATE(text, from, to): each character of `from` becomes the one at the
// same place in `to`, or goes when `to` is shorter.
void oraTranslate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString from = text(argv[1]);
    const QString to = text(argv[2]);
    QString result;
    for (const QChar c : text(argv[0])) {
        const qsizetype at = from.indexOf(c);
        if (at < 0)
            result += c;
        else if (at < to.size())
            result += to[at];
    }
    resultText(context, result);
}

// TO_NUMBER(text [, format]): Oracle's reading of a number, exact to 34 digits.
void oraToNumber(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        sqlite3_result_null(context);
    else if (argc > 1)
        resultDecimal(context, OracleNumberFormat::read(text(argv[0]), text(argv[1])));
    else if (isNumber(argv[0]))
        sqlite3_result_value(context, argv[0]);
    else
        resultDecimal(context, requiredDecimal(argv[0]));
}

void oraAddMonths(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QDateTime date = requiredDate(argv[0]);
    const double months = std::trunc(requiredNumber(argv[1]));
    // Beyond 10000 years either way no result is a valid date.
    if (std::fabs(months) > 120000)
        throw DbError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    resultDate(context, OracleDateText::addMonths(date, static_cast<qint64>(months)));
}

void oraLastDay(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        resultDate(context, OracleDateText::lastDay(requiredDate(argv[0])));
}

void oraMonthsBetween(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        sqlite3_result_null(context);
    else
        resultNumber(context, OracleDateText::monthsBetween(requiredDate(argv[0]), requiredDate(argv[1])));
}

// EXTRACT(field FROM date), written ORA_EXTRACT('field', date): a DATE has a
// year, a month and a day; Oracle refuses its time fields.
void oraExtract(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const QDate date = requiredDate(argv[1]).date();
    const QString field = text(argv[0]);
    if (field == u"YEAR")
        sqlite3_result_int(context, date.year());
    else if (field == u"MONTH")
        sqlite3_result_int(context, date.month());
    else if (field == u"DAY")
        sqlite3_result_int(context, date.day());
    else
        throw DbError(QStringLiteral("ORA-30076: invalid extract field for extract source (%1)").arg(field));
}

// A scalar subquery that found more than one row.
void oraTooManyRows(sqlite3_context*, int, sqlite3_value**)
{
    throw DbError(QStringLiteral("ORA-01427: single-row subquery returns more than one row"));
}

void oraSysdate(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void oraUser(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, session(context).user.toUpper());
}

void oraGetEmpresa(sqlite3_context* context, int, sqlite3_value**)
{
    resultNumber(context, session(context).empresa);
}

void oraPermissaoEmpresa(sqlite3_context* context, int, sqlite3_value** argv)
{
    bool ok = !isNull(argv[0]);
    const double company = isNumber(argv[0]) ? sqlite3_value_double(argv[0]) : text(argv[0]).trimmed().toDouble(&ok);
    const bool permitted = ok && std::trunc(company) == company
                           && session(context).permittedCompanies.contains(static_cast<qint64>(company));
    sqlite3_result_int(context, permitted ? 1 : 0);
}

// SUM and AVG as Oracle adds: whole numbers on 64-bit integers while they
// fit, in decimal from the first fraction or overflow on. Also the window
// forms (SUM(...) OVER (...)): a row leaving the frame is taken off again.
struct SumState {
    qint64 count;
    qint64 integerSum;
    bool inDecimal;
    OracleDecimal decimalSum; // SQLite hands the state over zeroed: a decimal zero
};

SumState& sumState(sqlite3_context* context)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, sizeof(SumState)));
    if (!state)
        throw std::bad_alloc();
    return *state;
}

void accumulate(sqlite3_context* context, sqlite3_value* value, bool remove)
{
    if (isNull(value))
        return;
    SumState& state = sumState(context);
    const Operand operand = operandOf(value);
    if (operand.kind == Operand::Kind::Date)
        throw DbError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
    state.count += remove ? -1 : 1;
    // The builtins write the wrapped sum on overflow: the state keeps the sum before it.
    qint64 sum = 0;
    if (!state.inDecimal && operand.kind == Operand::Kind::Integer
        && !(remove ? __builtin_sub_overflow(state.integerSum, operand.integer, &sum)
                    : __builtin_add_overflow(state.integerSum, operand.integer, &sum))) {
        state.integerSum = sum;
        return;
    }
    if (!state.inDecimal) {
        state.decimalSum = OracleDecimal::fromInteger(state.integerSum);
        state.inDecimal = true;
    }
    state.decimalSum =
        remove ? state.decimalSum.minus(decimalOf(operand)) : state.decimalSum.plus(decimalOf(operand));
}

void sumStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    accumulate(context, argv[0], false);
}

void sumInverse(sqlite3_context* context, int, sqlite3_value** argv)
{
    accumulate(context, argv[0], true);
}

void resultSum(sqlite3_context* context, bool average)
{
    const SumState& state = sumState(context);
    if (state.count == 0)
        sqlite3_result_null(context);
    else if (!state.inDecimal && !average)
        sqlite3_result_int64(context, state.integerSum);
    else {
        const OracleDecimal sum = state.inDecimal ? state.decimalSum : OracleDecimal::fromInteger(state.integerSum);
        resultDecimal(context, average ? sum.dividedBy(OracleDecimal::fromInteger(state.count)) : sum);
    }
}

void sumValue(sqlite3_context* context)
{
    resultSum(context, false);
}

void averageValue(sqlite3_context* context)
{
    resultSum(context, true);
}

// LISTAGG(measure, delimiter) WITHIN GROUP (ORDER BY keys), written
// ORA_LISTAGG(measure, delimiter, 'order', key ...) (see the dialect): the
// values kept with their keys and sorted at the end. Nulls are left out; a
// list over Oracle's 4000 bytes of VARCHAR2 is ORA-01489, found as it grows,
// so a group never holds more than that of values.
constexpr qint64 varchar2Bytes = 4000;

struct ListaggRow {
    using Key = std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)>;
    QByteArray value;
    std::vector<Key> keys;
};

struct ListaggState {
    QByteArray delimiter;
    QByteArray order; // two letters a key: A or D, then F or L (nulls first or last)
    std::deque<ListaggRow> rows;
    qint64 bytes = 0;    // of the values and the delimiters between them
    qint64 keyBytes = 0; // of the keys kept
};

// SQLite keeps a pointer to the state; the state itself is ours.
ListaggState*& listaggHolder(sqlite3_context* context)
{
    auto* holder = static_cast<ListaggState**>(sqlite3_aggregate_context(context, sizeof(ListaggState*)));
    if (!holder)
        throw std::bad_alloc();
    return *holder;
}

void listaggStep(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 3 || text(argv[2]).size() != 2 * (argc - 3))
        throw DbError(QStringLiteral("ORA_LISTAGG: argumentos fora da forma escrita pelo dialeto"));
    ListaggState*& state = listaggHolder(context);
    if (!state) {
        state = new ListaggState;
        state->delimiter = text(argv[1]).toUtf8();
        state->order = text(argv[2]).toLatin1();
    }
    if (isNull(argv[0]))
        return;
    ListaggRow row{text(argv[0]).toUtf8(), {}};
    const qint64 bytes = state->bytes + (state->rows.empty() ? 0 : state->delimiter.size()) + row.value.size();
    if (bytes > varchar2Bytes)
        throw DbError(QStringLiteral("ORA-01489: result of string concatenation is too long"));
    qint64 keyBytes = state->keyBytes;
    for (int i = 3; i < argc; ++i) {
        keyBytes += sqlite3_value_bytes(argv[i]);
        checkLength(context, keyBytes, "LISTAGG ... ORDER BY");
        ListaggRow::Key key(sqlite3_value_dup(argv[i]), &sqlite3_value_free);
        if (!key)
            throw std::bad_alloc();
        row.keys.push_back(std::move(key));
    }
    state->rows.push_back(std::move(row));
    state->bytes = bytes;
    state->keyBytes = keyBytes;
}

// A row leaving a window frame: always the oldest one kept.
void listaggInverse(sqlite3_context* context, int, sqlite3_value** argv)
{
    ListaggState* state = listaggHolder(context);
    if (!state || isNull(argv[0]) || state->rows.empty())
        return;
    const ListaggRow& first = state->rows.front();
    state->bytes -= first.value.size() + (state->rows.size() > 1 ? state->delimiter.size() : 0);
    for (const ListaggRow::Key& key : first.keys)
        state->keyBytes -= sqlite3_value_bytes(key.get());
    state->rows.pop_front();
}

// SQLite's order of two non-null values: numbers, then text, then blobs;
// text and blobs byte by byte.
int compareValues(sqlite3_value* a, sqlite3_value* b)
{
    const auto rank = [](sqlite3_value* value) {
        return isNumber(value) ? 0 : sqlite3_value_type(value) == SQLITE_TEXT ? 1 : 2;
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (rank(a) == 0) {
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
            const sqlite3_int64 x = sqlite3_value_int64(a);
            const sqlite3_int64 y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = sqlite3_value_double(a);
        const double y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const void* x = rank(a) == 1 ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
    const void* y = rank(b) == 1 ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
    const int xBytes = sqlite3_value_bytes(a);
    const int yBytes = sqlite3_value_bytes(b);
    const int common = std::min(xBytes, yBytes);
    const int bytes = common > 0 ? std::memcmp(x, y, static_cast<size_t>(common)) : 0;
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    return xBytes < yBytes ? -1 : xBytes > yBytes ? 1 : 0;
}

bool listaggBefore(const QByteArray& order, const ListaggRow& a, const ListaggRow& b)
{
    for (size_t k = 0; k < a.keys.size(); ++k) {
        sqlite3_value* x = a.keys[k].get();
        sqlite3_value* y = b.keys[k].get();
        const bool descending = order.at(qsizetype(2 * k)) == 'D';
        const bool nullsFirst = order.at(qsizetype(2 * k + 1)) == 'F';
        if (isNull(x) || isNull(y)) {
            if (isNull(x) == isNull(y))
                continue;
            return isNull(x) == nullsFirst;
        }
        const int compared = compareValues(x, y);
        if (compared != 0)
            return descending ? compared > 0 : compared < 0;
    }
    return false;
}

void resultListagg(sqlite3_context* context, const ListaggState* state)
{
    if (!state || state->rows.empty()) {
        sqlite3_result_null(context);
        return;
    }
    std::vector<const ListaggRow*> rows;
    for (const ListaggRow& row : state->rows)
        rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ListaggRow* a, const ListaggRow* b) { return listaggBefore(state->order, *a, *b); });
    QByteArray list;
    list.reserve(state->bytes);
    for (const ListaggRow* row : rows) {
        if (!list.isEmpty())
            list += state->delimiter;
        list += row->value;
    }
    resultText(context, QString::fromUtf8(list));
}

void listaggValue(sqlite3_context* context)
{
    resultListagg(context, listaggHolder(context));
}

void listaggFinal(sqlite3_context* context)
{
    // No row at all: SQLite hands over no state.
    auto* holder = static_cast<ListaggState**>(sqlite3_aggregate_context(context, 0));
    const std::unique_ptr<ListaggState> state(holder ? std::exchange(*holder, nullptr) : nullptr);
    resultListagg(context, state.get());
}

// The one place a failure inside a function becomes the statement's error:
// called from a catch handler, it rethrows the exception to sort it.
void reportFailure(sqlite3_context* context) noexcept
{
    try {
        throw;
    } catch (const DbError& error) {
        try {
            resultError(context, error.message());
        } catch (...) {
            sqlite3_result_error_nomem(context);
        }
    } catch (const TooLong& tooLong) {
        try {
            resultError(context, QStringLiteral("Texto longo demais para o banco embutido: %1 (limite de %2 bytes)")
                                     .arg(tooLong.what)
                                     .arg(lengthLimit(context)));
            sqlite3_result_error_code(context, SQLITE_TOOBIG);
        } catch (...) {
            sqlite3_result_error_toobig(context);
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (...) {
        sqlite3_result_error(context, "Erro interno numa função do banco embutido", -1);
    }
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
using Result = void (*)(sqlite3_context*);

// Every function runs inside this guard: no C++ exception may cross SQLite's
// C frames. A refusal becomes the statement's error, a failed allocation
// SQLite's own out-of-memory result.
template <Function function>
void guarded(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept
{
    try {
        function(context, argc, argv);
    } catch (...) {
        reportFailure(context);
    }
}

template <Result function>
void guardedResult(sqlite3_context* context) noexcept
{
    try {
        function(context);
    } catch (...) {
        reportFailure(context);
    }
}

struct Registration {
    const char* name;
    int arguments; // -1: any number
    bool deterministic;
    Function function;
};

const Registration registrations[] = {
    {"ORA_NVL", 2, true, guarded<oraNvl>},
    {"ORA_NVL2", 3, true, guarded<oraNvl2>},
    {"ORA_DECODE", -1, true, guarded<oraDecode>},
    {"ORA_LPAD", 2, true, guarded<oraLpad>},
    {"ORA_LPAD", 3, true, guarded<oraLpad>},
    {"ORA_SUBSTR", 2, true, guarded<oraSubstr>},
    {"ORA_SUBSTR", 3, true, guarded<oraSubstr>},
    {"ORA_TRIM", 1, true, guarded<oraTrim>},
    {"ORA_RPAD", 2, true, guarded<oraRpad>},
    {"ORA_RPAD", 3, true, guarded<oraRpad>},
    {"ORA_LTRIM", 1, true, guarded<oraLtrim>},
    {"ORA_LTRIM", 2, true, guarded<oraLtrim>},
    {"ORA_RTRIM", 1, true, guarded<oraRtrim>},
    {"ORA_RTRIM", 2, true, guarded<oraRtrim>},
    {"ORA_TRIM_FROM", 3, true, guarded<oraTrimFrom>},
    {"ORA_REPLACE", 2, true, guarded<oraReplace>},
    {"ORA_REPLACE", 3, true, guarded<oraReplace>},
    {"ORA_TRANSLATE", 3, true, guarded<oraTranslate>},
    {"ORA_INSTR", 2, true, guarded<oraInstr>},
    {"ORA_INSTR", 3, true, guarded<oraInstr>},
    {"ORA_INSTR", 4, true, guarded<oraInstr>},
    {"ORA_INITCAP", 1, true, guarded<oraInitcap>},
    {"ORA_LENGTH", 1, true, guarded<oraLength>},
    {"ORA_GREATEST", -1, true, guarded<oraGreatest>},
    {"ORA_LEAST", -1, true, guarded<oraLeast>},
    {"ORA_ADD", 2, true, guarded<oraAdd>},
    {"ORA_SUB", 2, true, guarded<oraSub>},
    {"ORA_MUL", 2, true, guarded<oraMul>},
    {"ORA_DIV", 2, true, guarded<oraDiv>},
    {"ORA_MOD", 2, true, guarded<oraMod>},
    {"ORA_ABS", 1, true, guarded<oraAbs>},
    {"ORA_CEIL", 1, true, guarded<oraCeil>},
    {"ORA_FLOOR", 1, true, guarded<oraFloor>},
    {"ORA_SIGN", 1, true, guarded<oraSign>},
    {"ORA_POWER", 2, true, guarded<oraPower>},
    {"ORA_SQRT", 1, true, guarded<oraSqrt>},
    {"ORA_REMAINDER", 2, true, guarded<oraRemainder>},
    {"ORA_ROUND", 1, true, guarded<oraRound>},
    {"ORA_ROUND", 2, true, guarded<oraRound>},
    {"ORA_TRUNC", 1, true, guarded<oraTrunc>},
    {"ORA_TRUNC", 2, true, guarded<oraTrunc>},
    {"ORA_TO_CHAR", 1, true, guarded<oraToChar>},
    {"ORA_TO_CHAR", 2, true, guarded<oraToChar>},
    {"ORA_TO_DATE", 2, true, guarded<oraToDate>},
    {"ORA_TO_DATE", 1, true, guarded<oraToDate>},
    {"ORA_TO_NUMBER", 1, true, guarded<oraToNumber>},
    {"ORA_TO_NUMBER", 2, true, guarded<oraToNumber>},
    {"ORA_ADD_MONTHS", 2, true, guarded<oraAddMonths>},
    {"ORA_LAST_DAY", 1, true, guarded<oraLastDay>},
    {"ORA_MONTHS_BETWEEN", 2, true, guarded<oraMonthsBetween>},
    {"ORA_EXTRACT", 2, true, guarded<oraExtract>},
    {"ORA_CONCAT", -1, true, guarded<oraConcat>},
    {"ORA_UPPER", 1, true, guarded<oraUpper>},
    {"ORA_LOWER", 1, true, guarded<oraLower>},
    // Raises its error only when called: never folded into a constant.
    {"ORA_TOO_MANY_ROWS", 0, false, guarded<oraTooManyRows>},
    // The session's values change between statements: never deterministic.
    {"ORA_SYSDATE", 0, false, guarded<oraSysdate>},
    {"ORA_USER", 0, false, guarded<oraUser>},
    {"ORA_GET_EMPRESA", 0, false, guarded<oraGetEmpresa>},
    {"ORA_PERMISSAO_EMPRESA", 1, false, guarded<oraPermissaoEmpresa>},
};

struct Aggregate {
    const char* name;
    Result result;
};

const Aggregate aggregates[] = {
    {"ORA_SUM", guardedResult<sumValue>},
    {"ORA_AVG", guardedResult<averageValue>},
};

} // namespace

void registerOracleFunctions(sqlite3* handle, SessionState* session)
{
    for (const Registration& r : registrations) {
        const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(handle, r.name, r.arguments, flags, session, r.function, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Falha ao registrar a função %1: %2")
                              .arg(QString::fromLatin1(r.name), QString::fromUtf8(sqlite3_errstr(rc))));
    }
    const int listagg = sqlite3_create_window_function(handle, "ORA_LISTAGG", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                       nullptr, guarded<listaggStep>, guardedResult<listaggFinal>,
                                                       guardedResult<listaggValue>, guarded<listaggInverse>, nullptr);
    if (listagg != SQLITE_OK)
        throw DbError(QStringLiteral("Falha ao registrar a função ORA_LISTAGG: %1")
                          .arg(QString::fromUtf8(sqlite3_errstr(listagg))));
    for (const Aggregate& a : aggregates) {
        const int rc = sqlite3_create_window_function(handle, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                      guarded<sumStep>, a.result, a.result, guarded<sumInverse>,
                                                      nullptr);
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Falha ao registrar a função %1: %2")
                              .arg(QString::fromLatin1(a.name), QString::fromUtf8(sqlite3_errstr(rc))));
    }
}

} // namespace db
