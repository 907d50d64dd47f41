#include "db/sqlite/SessionState.h"
#include "db/sqlite/SqliteOracleFunctions.h"

#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// An in-memory engine with the functions registered over `session`.
class OracleFunctionsTest : public ::testing::Test {
public:
    OracleFunctionsTest()
    {
        session.user = QStringLiteral("OPERADOR");
        session.empresa = 12;
        session.permittedCompanies = {1, 12};
        EXPECT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
        db::registerOracleFunctions(handle, &session);
    }
    ~OracleFunctionsTest() override { sqlite3_close(handle); }

    // The single value of "SELECT <expression>".
    QVariant evaluate(const QString& expression)
    {
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql = QStringLiteral("SELECT %1").arg(expression).toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << expression.toStdString() << ": " << sqlite3_errmsg(handle);
            return QStringLiteral("<error>");
        }
        QVariant value = QStringLiteral("<no row>");
        if (sqlite3_step(statement) == SQLITE_ROW) {
            switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_NULL:
                value = QVariant();
                break;
            case SQLITE_INTEGER:
                value = qint64(sqlite3_column_int64(statement, 0));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(statement, 0);
                break;
            default:
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
        } else {
            value = QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(handle));
        }
        sqlite3_finalize(statement);
        return value;
    }

    db::SessionState session;
    sqlite3* handle = nullptr;
};

struct Case {
    const char* expression;
    QVariant expected; // null QVariant: SQL NULL
};

void expectAll(OracleFunctionsTest& test, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        const QVariant actual = test.evaluate(QString::fromUtf8(c.expression));
        EXPECT_EQ(actual.isNull(), c.expected.isNull()) << c.expression << " gave " << actual.toString().toStdString();
        if (!c.expected.isNull()) {
            EXPECT_EQ(actual.toString(), c.expected.toString()) << c.expression;
        }
    }
}

} // namespace

#define EXPECT_CASES(...) expectAll(*this, {__VA_ARGS__})

TEST_F(OracleFunctionsTest, NvlAndDecodeTreatNullAndEmptyTextAlike)
{
    EXPECT_CASES(
        {"ORA_NVL(NULL, 'b')", "b"}, {"ORA_NVL('', 'b')", "b"}, {"ORA_NVL('a', 'b')", "a"}, {"ORA_NVL(0, 7)", 0},
        {"ORA_NVL(NULL, NULL)", {}}, {"ORA_NVL(NULL, '')", {}}, {"ORA_NVL(ORA_NVL(NULL, NULL), 0)", 0},
        // DECODE: NULL matches NULL, first match wins, default or NULL.
        {"ORA_DECODE(NULL, NULL, 'n', 'd')", "n"}, {"ORA_DECODE('', NULL, 'n', 'd')", "n"},
        {"ORA_DECODE(NULL, 1, 'a', 'd')", "d"}, {"ORA_DECODE(2, 1, 'a', 2, 'b', 2, 'c')", "b"},
        {"ORA_DECODE(3, 1, 'a', 2, 'b')", {}}, {"ORA_DECODE(3, 1, 'a', 2, 'b', 'z')", "z"},
        {"ORA_DECODE(12, 12.0, 1, 2)", 1}, {"ORA_DECODE('12', 12, 1, 2)", 1}, {"ORA_DECODE('P', 'P', 1, 0)", 1},
        {"ORA_DECODE('p', 'P', 1, 0)", 0}, {"ORA_DECODE('TOTAL', 'TOTAL', 'x', 'y')", "x"},
        {"ORA_DECODE(1, 1)", "<error> DECODE: número de argumentos inválido"});
}

TEST_F(OracleFunctionsTest, LpadWritesNumbersAsTextAndCutsLongValues)
{
    EXPECT_CASES({"ORA_LPAD(5, 2, '0')", "05"}, {"ORA_LPAD(12, 2, '0')", "12"}, {"ORA_LPAD(123, 2, '0')", "12"},
                 {"ORA_LPAD('abc', 6, 'xy')", "xyxabc"}, {"ORA_LPAD('ab', 4)", "  ab"}, {"ORA_LPAD(7, 2.9, '0')", "07"},
                 {"ORA_LPAD(7, 0, '0')", {}}, {"ORA_LPAD(NULL, 2, '0')", {}}, {"ORA_LPAD(7, NULL, '0')", {}},
                 {"ORA_LPAD(7, 3, NULL)", {}}, {"ORA_LPAD(2.5, 4, '0')", "02.5"});
}

TEST_F(OracleFunctionsTest, SubstrCountsFromOneAndFromTheEnd)
{
    EXPECT_CASES({"ORA_SUBSTR('abcdef', 1, 3)", "abc"}, {"ORA_SUBSTR('abcdef', 0, 3)", "abc"},
                 {"ORA_SUBSTR('abcdef', 3)", "cdef"}, {"ORA_SUBSTR('abcdef', -2)", "ef"},
                 {"ORA_SUBSTR('abcdef', -3, 2)", "de"}, {"ORA_SUBSTR('abcdef', -7, 2)", {}},
                 {"ORA_SUBSTR('abcdef', 7)", {}}, {"ORA_SUBSTR('abcdef', 2, 0)", {}},
                 {"ORA_SUBSTR('abcdef', 2, -1)", {}}, {"ORA_SUBSTR('abc', 2, 10)", "bc"},
                 {"ORA_SUBSTR(NULL, 1, 2)", {}}, {"ORA_SUBSTR('abc', NULL)", {}}, {"ORA_SUBSTR(12345, 2, 2)", "23"},
                 {"ORA_SUBSTR('Condenações e outras condenações', 1, 20)", "Condenações e outras"});
}

TEST_F(OracleFunctionsTest, TrimUpperLowerAndConcatFollowOracle)
{
    EXPECT_CASES({"ORA_TRIM('  a b  ')", "a b"}, {"ORA_TRIM('   ')", {}}, {"ORA_TRIM(NULL)", {}},
                 {"ORA_TRIM(char(9) || 'a')", "\ta"}, {"ORA_TRIM(42)", "42"}, {"ORA_UPPER('são')", "SÃO"},
                 {"ORA_LOWER('ÇÃO')", "ção"}, {"ORA_UPPER(NULL)", {}}, {"ORA_CONCAT('a', NULL, 'b')", "ab"},
                 {"ORA_CONCAT(NULL, NULL)", {}}, {"ORA_CONCAT('', '')", {}}, {"ORA_CONCAT(10, '-', 0.5)", "10-.5"},
                 {"ORA_CONCAT(5.0, 'x')", "5x"}, {"ORA_CONCAT(-0.25, 'x')", "-.25x"}, {"ORA_CONCAT(1.5)", "1.5"},
                 {"ORA_CONCAT(0.00001)", ".00001"}, {"ORA_CONCAT(1e20)", "100000000000000000000"},
                 {"ORA_CONCAT(-3.0)", "-3"});
}

TEST_F(OracleFunctionsTest, SessionFunctionsReadTheCurrentSession)
{
    EXPECT_CASES({"ORA_USER()", "OPERADOR"}, {"ORA_GET_EMPRESA()", 12}, {"typeof(ORA_GET_EMPRESA())", "integer"},
                 {"ORA_PERMISSAO_EMPRESA(12)", 1}, {"ORA_PERMISSAO_EMPRESA(12.0)", 1}, {"ORA_PERMISSAO_EMPRESA(2)", 0},
                 {"ORA_PERMISSAO_EMPRESA(12.5)", 0}, {"ORA_PERMISSAO_EMPRESA(NULL)", 0});

    // A prepared statement run again sees the session's new values.
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT ORA_GET_EMPRESA(), ORA_USER()", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 12);
    sqlite3_reset(statement);
    session.empresa = 1.5;
    session.user = QStringLiteral("outro");
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(statement, 0), 1.5);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), "OUTRO");
    sqlite3_finalize(statement);
}

TEST_F(OracleFunctionsTest, SysdateIsTheLocalTimeToTheSecond)
{
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const QString text = evaluate(QStringLiteral("ORA_SYSDATE()")).toString();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(value.isValid()) << text.toStdString();
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
}

// Every function honours the engine's length limit: a result that would pass
// it fails at once with a message that says so, before it is built where its
// length is known beforehand (LPAD and RPAD to two thousand million).
TEST_F(OracleFunctionsTest, ResultsLongerThanTheEnginesLimitFailAtOnce)
{
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 1000);
    const char* tooLong[] = {
        "ORA_LPAD('x', 2000000000)",
        "ORA_RPAD('x', 2000000000, 'ab')",
        "ORA_LPAD('x', 1001)",
        "ORA_REPLACE(ORA_RPAD('a', 900, 'a'), 'a', 'bb')",
        "ORA_CONCAT(ORA_RPAD('a', 600, 'a'), ORA_RPAD('b', 600, 'b'))",
        "ORA_RPAD('ç', 600, 'ç')", // 600 characters, 1200 bytes
    };
    for (const char* expression : tooLong) {
        const QString result = evaluate(QString::fromUtf8(expression)).toString();
        EXPECT_TRUE(result.startsWith(QStringLiteral("<error> Texto longo demais para o banco embutido")))
            << expression << " gave " << result.left(80).toStdString();
    }
    EXPECT_CASES({"length(ORA_LPAD('x', 1000))", 1000},
                 {"length(ORA_REPLACE(ORA_RPAD('a', 500, 'a'), 'a', 'bb'))", 1000});
}

// The functions added for report SQL, on the values SQLite hands them: NULL
// and '' alike, numbers as Oracle reads them.
TEST_F(OracleFunctionsTest, EverydayFunctionsTreatNullAndTextAsOracle)
{
    EXPECT_CASES({"ORA_NVL2('', 'a', 'b')", "b"}, {"ORA_NVL2(0, 'a', 'b')", "a"}, {"ORA_INSTR('abcabc', 'c', 4)", 6},
                 {"ORA_INSTR('abc', '')", {}}, {"ORA_INSTR('abcabc', 'bc', -1)", 5}, {"ORA_INSTR('abc', 'c', -9)", 0},
                 {"ORA_GREATEST('10', 9)", "9"}, {"ORA_GREATEST(10, '9')", 10}, {"ORA_LEAST(2, 1.5)", 1.5},
                 {"ORA_TRANSLATE('abc', 'abc', '')", {}}, {"ORA_TRANSLATE('a-b', '-', NULL)", {}},
                 {"ORA_TO_NUMBER('')", {}}, {"ORA_TO_NUMBER(' 0x1A')", "<error> ORA-01722: invalid number"},
                 {"ORA_MOD(-9223372036854775807 - 1, -1)", 0}, {"ORA_MOD(NULL, 2)", {}}, {"ORA_LENGTH('')", {}},
                 {"ORA_INITCAP('o''neil mc-DONALD 2nd')", "O'Neil Mc-Donald 2nd"},
                 {"ORA_ADD_MONTHS('2024-01-31 10:00:00', 1.9)", "2024-02-29 10:00:00"},
                 {"ORA_ADD_MONTHS('2024-01-31', 1)", "<error> ORA-01861: literal does not match format string"},
                 {"ORA_ADD_MONTHS(5, 1)", "<error> ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
                 {"ORA_ADD_MONTHS('9999-12-01 00:00:00', 1)",
                  "<error> ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
                 {"ORA_EXTRACT('YEAR', NULL)", {}},
                 {"ORA_GREATEST()", "<error> ORA-00938: not enough arguments for function"});
}

// The values of the first column of `sql`, one per row, as SQLite hands them.
QVariantList column(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    QVariantList values;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
        return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
            values.append(qint64(sqlite3_column_int64(statement, 0)));
        else
            values.append(sqlite3_column_double(statement, 0));
    }
    sqlite3_finalize(statement);
    return values;
}

// Oracle's NUMBER adds in decimal: the running sum of n tenths is n/10 as the
// literal writes it (binary addition is already off at the third), a sliding
// window of ten tenths is exactly 1 once it is full (rows leave the window
// through the aggregate's inverse), and whole sums come back as integers.
TEST_F(OracleFunctionsTest, SumsOfManyTenthsAreExact)
{
    constexpr int rows = 2000;
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TABLE T(N INTEGER PRIMARY KEY, X REAL);"
                           "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < 2000) "
                           "INSERT INTO T SELECT N, 0.1 FROM R",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QVariantList running = column(handle, "SELECT ORA_SUM(X) OVER (ORDER BY N) FROM T");
    ASSERT_EQ(running.size(), rows);
    for (int n = 1; n <= rows; ++n) {
        const QVariant expected = n % 10 == 0 ? QVariant(qint64(n / 10))
                                              : QVariant(QStringLiteral("%1.%2").arg(n / 10).arg(n % 10).toDouble());
        ASSERT_EQ(running[n - 1], expected) << "after " << n << " tenths";
    }
    const QVariantList window =
        column(handle, "SELECT ORA_SUM(X) OVER (ORDER BY N ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T");
    ASSERT_EQ(window.size(), rows);
    for (int n = 10; n <= rows; ++n)
        ASSERT_EQ(window[n - 1], QVariant(qint64(1))) << "window ending at row " << n;
    EXPECT_EQ(column(handle, "SELECT ORA_AVG(X) FROM T"), QVariantList{0.1});
    EXPECT_EQ(column(handle, "SELECT ORA_SUM(X * 10) FROM T"), QVariantList{qint64(rows)});
}

// Conversions both ways and arithmetic that undoes itself: a decimal of up
// to 15 significant digits written as Oracle writes it reads back as the same
// number, and (x + y) - y and (x * 8) / 8 give x back exactly.
TEST_F(OracleFunctionsTest, DecimalsSurviveConversionAndArithmeticBothWays)
{
    const char* decimals[] = {"0.1",     "0.7",          "1.005",           "-2.675",          "123456.789",
                              "0.000832", "99999999.99", "-0.3",            "4.35",            "1234567890.12345",
                              "3.3",     "0.29",         "12345678901234.5", "-987654.3210001", "0.000000000000001"};
    for (const char* x : decimals) {
        for (const char* y : decimals) {
            const QString sum = QStringLiteral("ORA_ADD(%1, %2)").arg(QLatin1String(x), QLatin1String(y));
            const QString back = QStringLiteral("ORA_SUB(%1, %2) = %3").arg(sum, QLatin1String(y), QLatin1String(x));
            // Pairs whose sum has at most 15 digits: a REAL holds those exactly.
            if (QString::fromLatin1(x).remove(u'-').size() + QString::fromLatin1(y).remove(u'-').size() <= 15) {
                EXPECT_EQ(evaluate(back), QVariant(qint64(1))) << back.toStdString();
            }
        }
        // Oracle writes no zero before the point: 0.1 is .1, -0.3 is -.3.
        QString oracleText = QString::fromLatin1(x);
        const qsizetype leadingZero = oracleText.startsWith(u'-') ? 1 : 0;
        if (oracleText.mid(leadingZero, 2) == u"0.")
            oracleText.remove(leadingZero, 1);
        EXPECT_EQ(evaluate(QStringLiteral("ORA_TO_CHAR(%1)").arg(QLatin1String(x))), QVariant(oracleText));
        EXPECT_EQ(evaluate(QStringLiteral("ORA_TO_NUMBER(ORA_TO_CHAR(%1)) = %1").arg(QLatin1String(x))),
                  QVariant(qint64(1)))
            << x;
        EXPECT_EQ(evaluate(QStringLiteral("ORA_DIV(ORA_MUL(%1, 8), 8) = %1").arg(QLatin1String(x))), QVariant(qint64(1)))
            << x;
    }
}

// MOD, ROUND and TRUNC on decimal operands, the integer path and its edges.
TEST_F(OracleFunctionsTest, DecimalRoundingAndRemainders)
{
    EXPECT_CASES({"ORA_ROUND(1.005, 2)", 1.01}, {"ORA_ROUND(-0.5)", -1}, {"ORA_TRUNC(-0.5)", 0},
                 {"ORA_ROUND(123, -1)", 120}, {"ORA_ROUND(125, -1)", 130}, {"ORA_TRUNC(129, -1)", 120},
                 {"ORA_ROUND(7, 2)", 7}, {"ORA_ROUND(1e300, 2)", "<error> ORA-01426: numeric overflow"}, {"ORA_ROUND(2.5, 1000000)", 2.5},
                 {"ORA_MOD(0.3, 0.1)", 0}, {"ORA_MOD(-0.3, 0.2)", -0.1}, {"ORA_MOD(5.5, -2)", 1.5},
                 {"ORA_MUL(9223372036854775807, 2)", "18446744073709551614"}, {"ORA_MUL(3037000500, -3037000500)", "-9223372037000250000"},
                 {"ORA_DIV(-9223372036854775807 - 1, -1)", "9223372036854775808"}, {"ORA_DIV(6, 3)", 2},
                 {"ORA_DIV(1, 0.0)", "<error> ORA-01476: divisor is equal to zero"},
                 {"ORA_MUL('2024-01-01 00:00:00', 2)", "<error> ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
                 {"ORA_MUL(1e300, 1e300)", "<error> ORA-01426: numeric overflow"},
                 {"ORA_ADD('0.1', '0.2') = 0.3", 1}, {"ORA_MUL(NULL, 2)", {}});
}

// LISTAGG as the dialect writes it: ORA_LISTAGG(measure, delimiter, order,
// key ...), two letters of order a key (A/D, then nulls F/L). Keys sort as
// SQLite orders values (numbers, then text, then blobs); a window frame that
// slides lets its oldest row go; nulls of the measure are never kept.
TEST_F(OracleFunctionsTest, ListaggSortsByItsKeysAndFollowsItsFrame)
{
    const char* values = "(VALUES ('t', 'abc', 1), ('n2', 2.5, 1), ('n1', 2, 1), ('b', x'00', 1), ('z', NULL, 1), "
                         "('t0', 'ab', 0), (NULL, 1, 0))";
    const auto listagg = [&](const char* arguments) {
        return QStringLiteral("(SELECT ORA_LISTAGG(%1) FROM %2)").arg(QLatin1String(arguments), QLatin1String(values));
    };
    const QByteArray ascending = listagg("column1, ' ', 'AL', column2").toUtf8();
    const QByteArray descending = listagg("column1, ' ', 'DF', column2").toUtf8();
    const QByteArray twoKeys = listagg("column1, '', 'DLAF', column3, column2").toUtf8();
    const QByteArray noKey = listagg("column3, '+', ''").toUtf8();
    EXPECT_CASES({ascending.constData(), "n1 n2 t0 t b z"}, {descending.constData(), "z b t t0 n2 n1"},
                 {twoKeys.constData(), "zn1n2tbt0"}, {noKey.constData(), "1+1+1+1+1+0+0"},
                 {"(SELECT ORA_LISTAGG(NULL, ',', '') FROM (VALUES (1), (2)))", {}},
                 {"(SELECT ORA_LISTAGG(1, ',', 'A', 2))", "<error> ORA_LISTAGG: argumentos fora da forma escrita "
                                                          "pelo dialeto"});

    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TABLE L(N INTEGER, V TEXT);"
                           "INSERT INTO L VALUES (1, 'a'), (2, 'b'), (3, NULL), (4, 'd'), (5, 'e')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_CASES({"(SELECT group_concat(x, ';') FROM (SELECT ORA_LISTAGG(V, ',', 'DL', N) OVER (ORDER BY N ROWS "
                  "BETWEEN 1 PRECEDING AND CURRENT ROW) x FROM L ORDER BY N))",
                  "a;b,a;b;d;e,d"},
                 {"(SELECT group_concat(x, ';') FROM (SELECT ORA_LISTAGG(V, '', 'AL', N) OVER (PARTITION BY N % 2) x "
                  "FROM L ORDER BY N))",
                  "ae;bd;ae;bd;ae"});
}

// Oracle's VARCHAR2 holds 4000 bytes: a longer list is ORA-01489, counted in
// bytes of the values and the delimiters between them; the engine's own length
// limit holds for the result and for the keys kept.
TEST_F(OracleFunctionsTest, ListaggStopsAtOraclesLimitAndTheEngines)
{
    EXPECT_CASES({"(SELECT length(ORA_LISTAGG(column1, 'ç', '')) FROM (VALUES (ORA_RPAD('a', 1999, 'a')), "
                  "(ORA_RPAD('b', 1999, 'b'))))",
                  3999},
                 {"(SELECT length(ORA_LISTAGG(column1, 'ç', '')) FROM (VALUES (ORA_RPAD('a', 1999, 'a')), "
                  "(ORA_RPAD('b', 2000, 'b'))))",
                  "<error> ORA-01489: result of string concatenation is too long"},
                 {"(SELECT length(ORA_LISTAGG(ORA_RPAD('ç', 2000, 'ç'), ',', '')))", 2000},
                 {"(SELECT ORA_LISTAGG(column1, ',', '') FROM (VALUES (ORA_RPAD('ç', 2000, 'ç')), ('x')))",
                  "<error> ORA-01489: result of string concatenation is too long"});

    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 1000);
    for (const char* tooLong : {"(SELECT ORA_LISTAGG(column1, ',', '') FROM (VALUES (ORA_RPAD('a', 400, 'a')), ('b'), "
                                "(ORA_RPAD('c', 600, 'c'))))",
                                "(SELECT ORA_LISTAGG('v', ',', 'ALAL', column1, column1) FROM (VALUES (ORA_RPAD('a', "
                                "400, 'a')), (ORA_RPAD('b', 400, 'b'))))"}) {
        const QString result = evaluate(QString::fromUtf8(tooLong)).toString();
        EXPECT_TRUE(result.startsWith(QStringLiteral("<error> Texto longo demais para o banco embutido")))
            << tooLong << " gave " << result.left(80).toStdString();
    }
}
