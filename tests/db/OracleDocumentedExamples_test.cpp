#include "SessionFixture.h"
#include "db/SqlBackend.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Examples and rules from Oracle's SQL Language Reference, run through the
// module's own connection on the embedded engine. `expected` is the result as
// text: the rows joined by ";", columns by ",", NULL as \N; with a "|" in it
// the column names come first ("ID,NAME|1,a;2,b"). A row with `refusal` must
// fail with an error naming that construct.
struct Example {
    const char* sql;
    const char* expected;
    const char* refusal = nullptr;
};

const Example examples[] = {
    // https://docs.oracle.com/database/122/SQLRF/REPLACE.htm: omitted or null
    // replacement removes, a null search leaves the text.
    {"SELECT REPLACE('JACK and JUE','J','BL') FROM DUAL", "BLACK and BLUE"},
    {"SELECT REPLACE('JACK and JUE','J') FROM DUAL", "ACK and UE"},
    {"SELECT REPLACE('JACK and JUE','J',NULL) FROM DUAL", "ACK and UE"},
    {"SELECT REPLACE('JACK and JUE',NULL,'BL') FROM DUAL", "JACK and JUE"},
    {"SELECT REPLACE('J','J') FROM DUAL", "\\N"},
    // https://docs.oracle.com/database/122/SQLRF/TRIM.htm
    {"SELECT TRIM(0 FROM 0009872348900) FROM DUAL", "98723489"},
    {"SELECT TRIM(LEADING '0' FROM '0012300') FROM DUAL", "12300"},
    {"SELECT TRIM(TRAILING '0' FROM '0012300') FROM DUAL", "00123"},
    {"SELECT TRIM(BOTH FROM '  x  ') || '#' FROM DUAL", "x#"},
    {"SELECT TRIM(NULL FROM 'x') FROM DUAL", "\\N"},
    {"SELECT TRIM('ab' FROM 'abc') FROM DUAL", nullptr, "ORA-30001"},
    // https://docs.oracle.com/cd/B10500_01/server.920/a96540/functions77a.htm (LTRIM)
    // https://docs.oracle.com/cd/B10500_01/server.920/a96540/functions118a.htm (RTRIM)
    {"SELECT LTRIM('xyxXxyLAST WORD','xy') FROM DUAL", "XxyLAST WORD"},
    {"SELECT RTRIM('BROWNINGyxXxy','xy') FROM DUAL", "BROWNINGyxX"},
    {"SELECT LTRIM('  a') || RTRIM('b  ') FROM DUAL", "ab"},
    {"SELECT LTRIM('xx','x') FROM DUAL", "\\N"},
    // https://docs.oracle.com/cd/B10500_01/server.920/a96540/functions117a.htm (RPAD)
    // https://docs.oracle.com/cd/B10500_01/server.920/a96540/functions76a.htm (LPAD)
    {"SELECT RPAD('MORRISON',12,'ab') FROM DUAL", "MORRISONabab"},
    {"SELECT LPAD('Page 1',15,'*.') FROM DUAL", "*.*.*.*.*Page 1"},
    {"SELECT RPAD('MORRISON',3) FROM DUAL", "MOR"},
    // https://docs.oracle.com/database/122/SQLRF/SUBSTR.htm
    {"SELECT SUBSTR('ABCDEFG',3,4) FROM DUAL", "CDEF"},
    {"SELECT SUBSTR('ABCDEFG',-5,4) FROM DUAL", "CDEF"},
    // https://docs.oracle.com/database/122/SQLRF/CONCAT.htm and the
    // concatenation operator: a null operand adds nothing.
    {"SELECT CONCAT('Rastreabilidade', NULL) FROM DUAL", "Rastreabilidade"},
    {"SELECT CONCAT(CONCAT('a', 'b'), 'c') FROM DUAL", "abc"},
    {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    // https://docs.oracle.com/database/122/SQLRF/TRUNC-number.htm
    {"SELECT TRUNC(15.79,1) FROM DUAL", "15.7"},
    {"SELECT TRUNC(15.79,-1) FROM DUAL", "10"},
    // https://docs.oracle.com/database/122/SQLRF/ROUND-number.htm
    {"SELECT ROUND(15.193,1) FROM DUAL", "15.2"},
    {"SELECT ROUND(15.193,-1) FROM DUAL", "20"},
    {"SELECT ROUND(-2.5), ROUND(2.5) FROM DUAL", "-3,3"},
    {"SELECT ROUND(DATE '1992-10-27', 'YEAR') FROM DUAL", nullptr, "ROUND"},
    // https://docs.oracle.com/database/122/SQLRF/TRUNC-date.htm (TRUNC of
    // 27-OCT-92 to YEAR is 01-JAN-92; dates print here in the stored form)
    {"SELECT TRUNC(DATE '1992-10-27', 'YEAR') FROM DUAL", "1992-01-01 00:00:00"},
    {"SELECT TRUNC(TO_DATE('1992-10-27 13:45', 'YYYY-MM-DD HH24:MI')) FROM DUAL", "1992-10-27 00:00:00"},
    {"SELECT TRUNC(DATE '1992-10-27', 'MM') FROM DUAL", "1992-10-01 00:00:00"},
    {"SELECT TRUNC(TO_DATE('27-OCT-92','DD-MON-YY'), 'YEAR') FROM DUAL", nullptr, "MON"},
    // https://docs.oracle.com/database/122/SQLRF/TO_CHAR-datetime.htm and
    // https://docs.oracle.com/database/122/SQLRF/TO_DATE.htm with numeric format elements
    {"SELECT TO_CHAR(DATE '2024-03-05', 'DD/MM/YYYY') FROM DUAL", "05/03/2024"},
    {"SELECT TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'HH12\"h\"MI') FROM DUAL", "02h07"},
    {"SELECT TO_DATE('2024-02-30', 'YYYY-MM-DD') FROM DUAL", nullptr, "ORA-01847"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'Month') FROM DUAL", nullptr, "MON"},
    {"SELECT TO_CHAR(1234, '9G999') FROM DUAL", nullptr, "TO_CHAR"},
    // https://docs.oracle.com/database/122/SQLRF/Text-Literals.htm
    {"SELECT q'!name LIKE '%DBMS_%%'!' FROM DUAL", "name LIKE '%DBMS_%%'"},
    {"SELECT q'<'So,' she said, 'It's finished.'>' FROM DUAL", "'So,' she said, 'It's finished.'"},
    {"SELECT q'\"name like '['\"' FROM DUAL", "name like '['"},
    {"SELECT Q'{a}' || q'[]' FROM DUAL", "a"},
    {"SELECT q'[ab' FROM DUAL", nullptr, "aspas"},
    // https://docs.oracle.com/database/122/SQLRF/Data-Type-Comparison-Rules.htm:
    // text literals and USER compare blank-padded.
    {"SELECT CASE WHEN 'a  ' = 'a' THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT CASE WHEN 'ab' > 'a  ' THEN 'maior' ELSE 'não' END FROM DUAL", "maior"},
    {"SELECT CASE WHEN USER = 'TESTE  ' THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT CASE WHEN ' ' = '  ' THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    // https://docs.oracle.com/database/122/SQLRF/DECODE.htm: expr and every
    // search in the type of the first search, the result in the type of the first result.
    {"SELECT DECODE('01', 1, 'um', 'outro') FROM DUAL", "um"},
    {"SELECT DECODE(1, '01', 'um', 'outro') FROM DUAL", "outro"},
    {"SELECT DECODE(3, 1, 'a', 99) || '' FROM DUAL", "99"},
    {"SELECT DECODE(2, 1, 5, 'z') FROM DUAL", nullptr, "ORA-01722"},
    {"SELECT DECODE(NULL, NULL, 'nulo', 'valor') FROM DUAL", "nulo"},
    // https://docs.oracle.com/database/122/SQLRF/Datetime-Interval-Arithmetic.htm
    // and https://docs.oracle.com/database/122/SQLRF/Arithmetic-Operators.htm
    {"SELECT DATE '2004-02-28' + 1 FROM DUAL", "2004-02-29 00:00:00"},
    {"SELECT DATE '2004-03-01' - 1 FROM DUAL", "2004-02-29 00:00:00"},
    {"SELECT DATE '2004-03-01' - DATE '2004-02-01' FROM DUAL", "29"},
    {"SELECT TO_DATE('2004-03-01 12', 'YYYY-MM-DD HH24') - DATE '2004-03-01' FROM DUAL", "0.5"},
    {"SELECT DATE '2004-03-01' + 0.25 FROM DUAL", "2004-03-01 06:00:00"},
    {"SELECT DATE '2004-03-01' + DATE '2004-03-01' FROM DUAL", nullptr, "ORA-00975"},
    {"SELECT 7 / 2, 6 / 3, 2 - 3 * 4 FROM DUAL", "3.5,2,-10"},
    {"SELECT 10 / -4 * 2 FROM DUAL", "-5"},
    {"SELECT 1 / 0 FROM DUAL", nullptr, "ORA-01476"},
    // https://docs.oracle.com/database/122/SQLRF/Joins.htm: outer joins, in
    // any FROM order and with ROWNUM; SELECT * lists the FROM items as written.
    {"SELECT * FROM B, A WHERE B.A_ID(+) = A.ID ORDER BY A.ID",
     "ID,A_ID,V,ID,NAME|10,1,b10,1,a1;20,2,b20,2,a2;\\N,\\N,\\N,3,a3"},
    {"SELECT A.ID, B.ID, C.ID FROM C, B, A WHERE B.A_ID(+) = A.ID AND C.B_ID(+) = B.ID ORDER BY A.ID",
     "1,10,100;2,20,\\N;3,\\N,\\N"},
    {"SELECT A.ID, C.W FROM A, B, C WHERE (B.A_ID(+) = A.ID) AND (C.B_ID(+) = B.ID AND C.W(+) LIKE 'c%') ORDER BY 1",
     "1,c100;2,\\N;3,\\N"},
    {"SELECT A.ID, B.V FROM A, B WHERE NVL(B.A_ID(+), 0) = A.ID ORDER BY 1", "1,b10;2,b20;3,\\N"},
    {"SELECT A.ID, B.V FROM A, B WHERE B.A_ID(+) = A.ID AND ROWNUM <= 2", "1,b10;2,b20"},
    {"SELECT A.ID, B.V FROM A JOIN B ON B.A_ID = A.ID WHERE ROWNUM <= 1", "1,b10"},
    {"SELECT A.ID FROM A, B WHERE B.A_ID(+) = A.ID AND ROWNUM <= 2 ORDER BY A.ID DESC", nullptr, "ROWNUM"},
    {"SELECT 1 FROM A, B WHERE B.A_ID(+) = A.ID OR A.ID = 1", nullptr, "(+)"},
    // Constructs the embedded engine refuses by name.
    {"SELECT TO_NUMBER('1') FROM DUAL", nullptr, "TO_NUMBER"},
    {"SELECT ADD_MONTHS(DATE '2024-01-31', 1) FROM DUAL", nullptr, "ADD_MONTHS"},
    {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", nullptr, "CONNECT"},
};

QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("\\N");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString resultText(const db::ResultSet& result, bool withHeader)
{
    QStringList rows;
    for (const db::Record& row : result.rows) {
        QStringList values;
        for (const QVariant& value : row)
            values.append(valueText(value));
        rows.append(values.join(u','));
    }
    const QString text = rows.join(u';');
    return withHeader ? result.columnNames.join(u',') + u'|' + text : text;
}

class OracleDocumentedExamples : public test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        db.exec(QStringLiteral("CREATE TABLE A (ID INTEGER, NAME TEXT)"));
        db.exec(QStringLiteral("CREATE TABLE B (ID INTEGER, A_ID INTEGER, V TEXT)"));
        db.exec(QStringLiteral("CREATE TABLE C (ID INTEGER, B_ID INTEGER, W TEXT)"));
        db.exec(QStringLiteral("INSERT INTO A VALUES (1, 'a1'), (2, 'a2'), (3, 'a3')"));
        db.exec(QStringLiteral("INSERT INTO B VALUES (10, 1, 'b10'), (20, 2, 'b20')"));
        db.exec(QStringLiteral("INSERT INTO C VALUES (100, 10, 'c100')"));
        enableRoleAfterConnect();
        connection.open();
    }
};

TEST_F(OracleDocumentedExamples, GiveOraclesResultsOrARefusalNamingTheConstruct)
{
    for (const Example& example : examples) {
        const QString sql = QString::fromUtf8(example.sql);
        SCOPED_TRACE(example.sql);
        QString outcome;
        QString error;
        try {
            const QString expected = QString::fromUtf8(example.expected ? example.expected : "");
            outcome = resultText(connection.backend().select(sql, {}), expected.contains(u'|'));
        } catch (const db::DbError& e) {
            error = e.message();
        }
        if (example.refusal) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(example.refusal)))
                << "gave " << outcome.toStdString() << error.toStdString();
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(outcome, QString::fromUtf8(example.expected));
        }
    }
}

} // namespace
