#include "db/sqlite/SqliteOracleFunctions.h"

#include "db/DbError.h"
#include "db/sqlite/OracleDateText.h"
#include "db/sqlite/SessionState.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cmath>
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

void resultText(sqlite3_context* context, const QString& value)
{
    if (value.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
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

// A number in Oracle's implicit conversion of text: the whole text, blanks
// around it allowed; anything else is ORA-01722.
std::optional<double> numberOf(sqlite3_value* value)
{
    if (isNumber(value))
        return sqlite3_value_double(value);
    bool ok = false;
    const double number = text(value).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

const QString invalidNumber = QStringLiteral("ORA-01722: invalid number");

// An operand of + - /: null, a number, or a date in the stored form.
struct Operand {
    enum class Kind { Null, Integer, Real, Date } kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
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
    const std::optional<double> number = numberOf(value);
    if (!number)
        throw DbError(invalidNumber);
    operand.kind = Operand::Kind::Real;
    operand.real = *number;
    return operand;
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
    try {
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
        } else if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
            qint64 result = 0;
            const bool overflow = subtract ? __builtin_sub_overflow(a.integer, b.integer, &result)
                                           : __builtin_add_overflow(a.integer, b.integer, &result);
            if (overflow)
                sqlite3_result_double(context, subtract ? a.real - b.real : a.real + b.real);
            else
                sqlite3_result_int64(context, result);
        } else {
            sqlite3_result_double(context, subtract ? a.real - b.real : a.real + b.real);
        }
    } catch (const DbError& error) {
        resultError(context, error.message());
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

// Oracle divides numbers exactly (SQLite divides integers as integers) and
// refuses a zero divisor.
void oraDiv(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<double> dividend = numberOf(argv[0]);
    const std::optional<double> divisor = numberOf(argv[1]);
    if (!dividend || !divisor)
        resultError(context, invalidNumber);
    else if (*divisor == 0)
        resultError(context, QStringLiteral("ORA-01476: divisor is equal to zero"));
    else
        resultNumber(context, *dividend / *divisor);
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
    try {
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
    } catch (const DbError& error) {
        resultError(context, error.message());
    }
}

void pad(sqlite3_context* context, int argc, sqlite3_value** argv, bool left)
{
    const std::optional<qint64> length = wholeNumber(argv[1]);
    const QString pad = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
    if (isNull(argv[0]) || !length || *length < 1 || pad.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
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
    resultText(context, text(argv[0]).replace(text(argv[1]), replacement));
}

// A date argument, or nothing when the value is not one.
std::optional<QDateTime> dateOf(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_TEXT ? OracleDateText::read(text(value)) : std::nullopt;
}

// TRUNC(date [, format]) and TRUNC(number [, places]).
void oraTrunc(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    try {
        if (const std::optional<QDateTime> date = dateOf(argv[0])) {
            resultDate(context, OracleDateText::truncate(*date, argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
            return;
        }
        const std::optional<double> number = numberOf(argv[0]);
        const std::optional<double> places = argc > 1 ? numberOf(argv[1]) : std::optional<double>(0);
        if (!number || !places)
            throw DbError(invalidNumber);
        const double scale = std::pow(10.0, std::trunc(*places));
        resultNumber(context, std::trunc(*number * scale) / scale);
    } catch (const DbError& error) {
        resultError(context, error.message());
    }
}

// ROUND(number [, places]): halves away from zero, as Oracle rounds. ROUND of
// a date is refused by name rather than read as a number.
void oraRound(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (dateOf(argv[0])) {
        resultError(context, QStringLiteral("ROUND de data não suportado no banco embutido"));
        return;
    }
    const std::optional<double> number = numberOf(argv[0]);
    const std::optional<double> places = argc > 1 ? numberOf(argv[1]) : std::optional<double>(0);
    if (!number || !places) {
        resultError(context, invalidNumber);
        return;
    }
    const double scale = std::pow(10.0, std::trunc(*places));
    resultNumber(context, std::round(*number * scale) / scale);
}

// TO_CHAR(date, format), TO_CHAR(number), TO_CHAR(text).
void oraToChar(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    try {
        if (const std::optional<QDateTime> date = dateOf(argv[0])) {
            if (argc < 2)
                throw DbError(QStringLiteral("TO_CHAR de data sem formato não suportado no banco embutido: "
                                             "o resultado depende do formato de data da sessão"));
            resultText(context, OracleDateText::format(*date, text(argv[1])));
            return;
        }
        if (argc > 1 && isNumber(argv[0]))
            throw DbError(QStringLiteral("TO_CHAR com formato numérico não suportado no banco embutido"));
        resultText(context, text(argv[0]));
    } catch (const DbError& error) {
        resultError(context, error.message());
    }
}

// TO_DATE(text, format).
void oraToDate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    try {
        if (argc < 2)
            throw DbError(QStringLiteral("TO_DATE sem formato não suportado no banco embutido: "
                                         "a leitura depende do formato de data da sessão"));
        resultDate(context, OracleDateText::parse(text(argv[0]), text(argv[1])));
    } catch (const DbError& error) {
        resultError(context, error.message());
    }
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

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Registration {
    const char* name;
    int arguments; // -1: any number
    bool deterministic;
    Function function;
};

const Registration registrations[] = {
    {"ORA_NVL", 2, true, oraNvl},
    {"ORA_DECODE", -1, true, oraDecode},
    {"ORA_LPAD", 2, true, oraLpad},
    {"ORA_LPAD", 3, true, oraLpad},
    {"ORA_SUBSTR", 2, true, oraSubstr},
    {"ORA_SUBSTR", 3, true, oraSubstr},
    {"ORA_TRIM", 1, true, oraTrim},
    {"ORA_RPAD", 2, true, oraRpad},
    {"ORA_RPAD", 3, true, oraRpad},
    {"ORA_LTRIM", 1, true, oraLtrim},
    {"ORA_LTRIM", 2, true, oraLtrim},
    {"ORA_RTRIM", 1, true, oraRtrim},
    {"ORA_RTRIM", 2, true, oraRtrim},
    {"ORA_TRIM_FROM", 3, true, oraTrimFrom},
    {"ORA_REPLACE", 2, true, oraReplace},
    {"ORA_REPLACE", 3, true, oraReplace},
    {"ORA_ADD", 2, true, oraAdd},
    {"ORA_SUB", 2, true, oraSub},
    {"ORA_DIV", 2, true, oraDiv},
    {"ORA_ROUND", 1, true, oraRound},
    {"ORA_ROUND", 2, true, oraRound},
    {"ORA_TRUNC", 1, true, oraTrunc},
    {"ORA_TRUNC", 2, true, oraTrunc},
    {"ORA_TO_CHAR", 1, true, oraToChar},
    {"ORA_TO_CHAR", 2, true, oraToChar},
    {"ORA_TO_DATE", 2, true, oraToDate},
    {"ORA_TO_DATE", 1, true, oraToDate},
    {"ORA_CONCAT", -1, true, oraConcat},
    {"ORA_UPPER", 1, true, oraUpper},
    {"ORA_LOWER", 1, true, oraLower},
    // The session's values change between statements: never deterministic.
    {"ORA_SYSDATE", 0, false, oraSysdate},
    {"ORA_USER", 0, false, oraUser},
    {"ORA_GET_EMPRESA", 0, false, oraGetEmpresa},
    {"ORA_PERMISSAO_EMPRESA", 1, false, oraPermissaoEmpresa},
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
}

} // namespace db
