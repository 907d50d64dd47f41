#include "db/sqlite/SqliteOracleFunctions.h"

#include "db/DbError.h"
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

// DECODE's comparison: NULL matches NULL; a text compared with a number is read as a number.
bool decodeMatches(sqlite3_value* a, sqlite3_value* b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (isNumber(a) || isNumber(b)) {
        bool okA = true;
        bool okB = true;
        const double x = isNumber(a) ? sqlite3_value_double(a) : text(a).trimmed().toDouble(&okA);
        const double y = isNumber(b) ? sqlite3_value_double(b) : text(b).trimmed().toDouble(&okB);
        return okA && okB && x == y;
    }
    return text(a) == text(b);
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
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i])) {
            resultValue(context, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        resultValue(context, argv[i]);
    else
        sqlite3_result_null(context);
}

void oraLpad(sqlite3_context* context, int argc, sqlite3_value** argv)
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
    resultText(context, padding.left(*length - value.size()) + value);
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

void oraTrim(sqlite3_context* context, int, sqlite3_value** argv)
{
    QString value = text(argv[0]);
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value[begin] == u' ')
        ++begin;
    while (end > begin && value[end - 1] == u' ')
        --end;
    resultText(context, value.mid(begin, end - begin));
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
