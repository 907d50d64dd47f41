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
    // https://docs.oracle.com/database/122/SQLRF/TRUNC-date.htm (TRUNC of
    // 27-OCT-92 to YEAR is 01-JAN-92; dates print here in the stored form)
    {"SELECT TRUNC(DATE '1992-10-27', 'YEAR') FROM DUAL", "1992-01-01 00:00:00"},
    {"SELECT TRUNC(TO_DATE('1992-10-27 13:45', 'YYYY-MM-DD HH24:MI')) FROM DUAL", "1992-10-27 00:00:00"},
    {"SELECT TRUNC(DATE '1992-10-27', 'MM') FROM DUAL", "1992-10-01 00:00:00"},
    // Month names are the session language's, fixed as the suite's BRAZILIAN PORTUGUESE: OCT is no month.
    {"SELECT TRUNC(TO_DATE('27-OCT-92','DD-MON-YY'), 'YEAR') FROM DUAL", nullptr, "ORA-01843"},
    {"SELECT TRUNC(TO_DATE('27-OUT-92','DD-MON-RR'), 'YEAR') FROM DUAL", "1992-01-01 00:00:00"},
    // https://docs.oracle.com/database/122/SQLRF/TO_CHAR-datetime.htm and
    // https://docs.oracle.com/database/122/SQLRF/TO_DATE.htm with numeric format elements
    {"SELECT TO_CHAR(DATE '2024-03-05', 'DD/MM/YYYY') FROM DUAL", "05/03/2024"},
    {"SELECT TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'HH12\"h\"MI') FROM DUAL", "02h07"},
    {"SELECT TO_DATE('2024-02-30', 'YYYY-MM-DD') FROM DUAL", nullptr, "ORA-01847"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'Month') || '#' FROM DUAL", "Março    #"},
    {"SELECT TO_CHAR(1234, '9G999') FROM DUAL", nullptr, "numérico G"},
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
    {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", nullptr, "CONNECT"},
    {"SELECT TO_NUMBER('1,5', '9D9') FROM DUAL", nullptr, "numérico D"},
    // https://docs.oracle.com/database/122/SQLRF/ROUND-date.htm (27-OCT-92 to YEAR is 01-JAN-93) and
    // https://docs.oracle.com/database/122/SQLRF/ROUND-and-TRUNC-Date-Functions.htm (the rounding points)
    {"SELECT ROUND(DATE '1992-10-27', 'YEAR') FROM DUAL", "1993-01-01 00:00:00"},
    {"SELECT ROUND(DATE '1992-06-30', 'YEAR') FROM DUAL", "1992-01-01 00:00:00"},
    {"SELECT ROUND(DATE '1992-10-16', 'MM'), ROUND(DATE '1992-10-15', 'MM') FROM DUAL",
     "1992-11-01 00:00:00,1992-10-01 00:00:00"},
    {"SELECT ROUND(DATE '1992-05-16', 'Q'), ROUND(DATE '1992-05-15', 'Q') FROM DUAL",
     "1992-07-01 00:00:00,1992-04-01 00:00:00"},
    {"SELECT ROUND(TO_DATE('1992-10-27 12:00', 'YYYY-MM-DD HH24:MI')) FROM DUAL", "1992-10-28 00:00:00"},
    {"SELECT ROUND(TO_DATE('1992-10-27 11:59', 'YYYY-MM-DD HH24:MI')) FROM DUAL", "1992-10-27 00:00:00"},
    {"SELECT ROUND(TO_DATE('1992-10-27 11:30', 'YYYY-MM-DD HH24:MI'), 'HH24') FROM DUAL", "1992-10-27 12:00:00"},
    // https://docs.oracle.com/database/122/SQLRF/ADD_MONTHS.htm: the last day of a month, or a day the
    // other month lacks, gives that month's last day.
    {"SELECT ADD_MONTHS(DATE '2024-01-31', 1) FROM DUAL", "2024-02-29 00:00:00"},
    {"SELECT ADD_MONTHS(DATE '2024-02-29', 12) FROM DUAL", "2025-02-28 00:00:00"},
    {"SELECT ADD_MONTHS(DATE '2023-02-28', 1) FROM DUAL", "2023-03-31 00:00:00"},
    {"SELECT ADD_MONTHS(TO_DATE('2024-03-15 10:30', 'YYYY-MM-DD HH24:MI'), -3) FROM DUAL", "2023-12-15 10:30:00"},
    {"SELECT ADD_MONTHS(NULL, 1) FROM DUAL", "\\N"},
    // https://docs.oracle.com/database/122/SQLRF/LAST_DAY.htm: the time of day is kept.
    {"SELECT LAST_DAY(TO_DATE('2024-02-10 08:00', 'YYYY-MM-DD HH24:MI')) FROM DUAL", "2024-02-29 08:00:00"},
    {"SELECT LAST_DAY(DATE '2023-12-01') FROM DUAL", "2023-12-31 00:00:00"},
    // https://docs.oracle.com/database/122/SQLRF/MONTHS_BETWEEN.htm
    {"SELECT ROUND(MONTHS_BETWEEN(TO_DATE('02-02-1995','MM-DD-YYYY'), TO_DATE('01-01-1995','MM-DD-YYYY')), 8) "
     "FROM DUAL",
     "1.03225806"},
    {"SELECT MONTHS_BETWEEN(DATE '2024-03-31', DATE '2024-02-29'), MONTHS_BETWEEN(DATE '2024-01-15', "
     "DATE '2024-03-15') FROM DUAL",
     "1,-2"},
    // https://docs.oracle.com/database/122/SQLRF/NVL2.htm
    {"SELECT NVL2(NULL, 'x', 'y'), NVL2(0, 'x', 'y'), NVL2('', 1, 2) FROM DUAL", "y,x,2"},
    // https://docs.oracle.com/database/122/SQLRF/INSTR.htm
    {"SELECT INSTR('CORPORATE FLOOR','OR', 3, 2) \"Instring\" FROM DUAL", "14"},
    {"SELECT INSTR('CORPORATE FLOOR','OR', -3, 2) \"Reversed Instring\" FROM DUAL", "2"},
    {"SELECT INSTR('CORPORATE FLOOR','OR'), INSTR('CORPORATE FLOOR','XY'), INSTR('ab', 'b', 5) FROM DUAL", "2,0,0"},
    {"SELECT INSTR('CORPORATE FLOOR','OR', 1, 0) FROM DUAL", nullptr, "ORA-01428"},
    // https://docs.oracle.com/database/122/SQLRF/GREATEST.htm and
    // https://docs.oracle.com/database/122/SQLRF/LEAST.htm: the first argument's type decides.
    {"SELECT GREATEST('HARRY', 'HARRIOT', 'HAROLD') \"Greatest\" FROM DUAL", "HARRY"},
    {"SELECT GREATEST (1, '3.925', '2.4') \"Greatest\" FROM DUAL", "3.925"},
    {"SELECT LEAST('HARRY','HARRIOT','HAROLD') \"Least\" FROM DUAL", "HAROLD"},
    {"SELECT LEAST (1, '2.1', '.000832') \"Least\" FROM DUAL", "0.000832"},
    {"SELECT GREATEST(1, 'x') FROM DUAL", nullptr, "ORA-01722"},
    {"SELECT GREATEST(1, NULL, 3) FROM DUAL", "\\N"},
    // https://docs.oracle.com/database/122/SQLRF/INITCAP.htm
    {"SELECT INITCAP('the soap') \"Capitals\" FROM DUAL", "The Soap"},
    {"SELECT INITCAP('SÃO joão-da-BOA vista') FROM DUAL", "São João-Da-Boa Vista"},
    // https://docs.oracle.com/database/122/SQLRF/TRANSLATE.htm
    {"SELECT TRANSLATE('SQL*Plus User''s Guide', ' */''', '___') FROM DUAL", "SQL_Plus_Users_Guide"},
    {"SELECT TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX') "
     "\"License\" FROM DUAL",
     "9XXX999"},
    {"SELECT TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '0123456789') \"Translate example\" "
     "FROM DUAL",
     "2229"},
    // https://docs.oracle.com/database/122/SQLRF/EXTRACT-datetime.htm: a DATE has YEAR, MONTH and DAY.
    {"SELECT EXTRACT(YEAR FROM DATE '1998-03-07') FROM DUAL", "1998"},
    {"SELECT EXTRACT(MONTH FROM DATE '1998-03-07'), EXTRACT(DAY FROM DATE '1998-03-07') FROM DUAL", "3,7"},
    {"SELECT EXTRACT(HOUR FROM DATE '1998-03-07') FROM DUAL", nullptr, "ORA-30076"},
    // https://docs.oracle.com/database/122/SQLRF/TO_NUMBER.htm
    {"SELECT TO_NUMBER('1210.73'), TO_NUMBER(' -5 '), TO_NUMBER('1e3') FROM DUAL", "1210.73,-5,1000"},
    {"SELECT TO_NUMBER('12a') FROM DUAL", nullptr, "ORA-01722"},
    {"SELECT TO_NUMBER('inf') FROM DUAL", nullptr, "ORA-01722"},
    // https://docs.oracle.com/database/122/SQLRF/CEIL.htm, FLOOR.htm, SIGN.htm, POWER.htm, SQRT.htm and
    // REMAINDER.htm (N the integer nearest m/n, the even one at a half; n = 0 is an error for NUMBER).
    {"SELECT CEIL(15.7), FLOOR(15.7), CEIL(-15.7), FLOOR(-15.7), CEIL(3), FLOOR('2.5') FROM DUAL", "16,15,-15,-16,3,2"},
    {"SELECT SIGN(-15), SIGN(0), SIGN(0.001) FROM DUAL", "-1,0,1"},
    {"SELECT POWER(3,2), POWER(2,-1), POWER(2, 0.5), POWER(10, 30) FROM DUAL",
     "9,0.5,1.4142135623731,1000000000000000000000000000000"},
    {"SELECT POWER(-2, 0.5) FROM DUAL", nullptr, "ORA-01428"},
    {"SELECT SQRT(26), SQRT(0.25) FROM DUAL", "5.09901951359278,0.5"},
    {"SELECT SQRT(-1) FROM DUAL", nullptr, "ORA-01428"},
    {"SELECT REMAINDER(11, 4), REMAINDER(10, 4), REMAINDER(-11, 4), REMAINDER(7.5, 2) FROM DUAL", "-1,2,1,-0.5"},
    {"SELECT REMAINDER(1, 0) FROM DUAL", nullptr, "ORA-01476"},
    {"SELECT ID FROM K WHERE CODE = CEIL(7.2) ORDER BY ID", "4;5"},
    // https://docs.oracle.com/database/122/SQLRF/LAG.htm, LEAD.htm, FIRST_VALUE.htm and LAST_VALUE.htm.
    {"SELECT ID, LAG(ID) OVER (ORDER BY ID), LEAD(ID, 1, 0) OVER (ORDER BY ID) FROM A ORDER BY ID",
     "1,\\N,2;2,1,3;3,2,0"},
    {"SELECT FIRST_VALUE(NAME) OVER (PARTITION BY DEPT ORDER BY HIRED), LAST_VALUE(NAME) OVER (PARTITION BY DEPT "
     "ORDER BY HIRED ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) FROM E WHERE DEPT = 20 ORDER BY HIRED",
     "Hartstein,Fay;Hartstein,Fay"},
    {"SELECT LAG(NAME) IGNORE NULLS OVER (ORDER BY DEPT) FROM E", nullptr, "IGNORE NULLS"},
    // https://docs.oracle.com/database/122/SQLRF/MOD.htm: the sign of m, and m when n is 0.
    {"SELECT MOD(11,4), MOD(11,-4), MOD(-11,4), MOD(-11,-4), MOD(11,0) FROM DUAL", "3,3,-3,-3,11"},
    {"SELECT MOD(7.5, 2) FROM DUAL", "1.5"},
    // https://docs.oracle.com/database/122/SQLRF/Data-Types.htm (NUMBER: decimal, 38 digits) and
    // https://docs.oracle.com/database/122/SQLRF/Arithmetic-Operators.htm: decimal literals add,
    // subtract, multiply and divide as written, and a number turns into text without a leading zero.
    {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT 0.1 + 0.2 || '', 1 - 0.9 || '', 3 * 1.1 || '', -0.1 - 0.2 || '' FROM DUAL", ".3,.1,3.3,-.3"},
    {"SELECT TRUNC(0.29 * 100), TRUNC(4.35 * 100), 1.15 * 100 FROM DUAL", "29,435,115"},
    {"SELECT 0.3 / 0.1, 1 / 4 || '', 2 / 3 * 3 FROM DUAL", "3,.25,2"},
    {"SELECT LENGTH(0.1 + 0.2), LENGTH(0.7 * 3) FROM DUAL", "2,3"},
    {"SELECT 0.5 * DATE '2024-01-01' FROM DUAL", nullptr, "ORA-00932"},
    // https://docs.oracle.com/database/122/SQLRF/ROUND-number.htm and
    // https://docs.oracle.com/database/122/SQLRF/TRUNC-number.htm: decimal places, halves away from zero.
    {"SELECT ROUND(1.005, 2) || '', ROUND(2.675, 2) || '', ROUND(-1.005, 2) || '' FROM DUAL", "1.01,2.68,-1.01"},
    {"SELECT ROUND(0.285, 2) || '', TRUNC(8.12 * 100) , ROUND(1234.5678, -2) FROM DUAL", ".29,812,1200"},
    {"SELECT ROUND(15, 1), TRUNC(-15), ROUND(15, -1), TRUNC(1.999, '2') FROM DUAL", "15,-15,20,1.99"},
    // https://docs.oracle.com/database/122/SQLRF/MOD.htm with decimal operands.
    {"SELECT MOD(0.3, 0.1), MOD(-7.5, 2), MOD(1.1, 0) || '' FROM DUAL", "0,-1.5,1.1"},
    // https://docs.oracle.com/database/122/SQLRF/SUM.htm and https://docs.oracle.com/database/122/SQLRF/AVG.htm
    // on NUMBER: decimal sums, the analytic form too; no row gives NULL.
    {"SELECT SUM(X) || '', AVG(X) || '' FROM (SELECT 0.1 X FROM DUAL UNION ALL SELECT 0.2 FROM DUAL UNION ALL "
     "SELECT 0.3 FROM DUAL)",
     ".6,.2"},
    {"SELECT ID, SUM(ID * 0.1) OVER (ORDER BY ID) || '' FROM A ORDER BY ID", "1,.1;2,.3;3,.6"},
    {"SELECT SUM(ID), AVG(ID), SUM(DISTINCT 2) FROM A", "6,2,2"},
    {"SELECT SUM(ID), AVG(ID) FROM A WHERE ID > 9", "\\N,\\N"},
    {"SELECT SUM(NAME) FROM A", nullptr, "ORA-01722"},
    // https://docs.oracle.com/database/122/SQLRF/Data-Types.htm (NUMBER keeps 38 significant digits, up to
    // 1E126): whole numbers past 64 bits and literals past a double's digits stay exact; a sum never wraps.
    // (A whole number within 64 bits reaches the caller by the typing rule, as a double past 32 bits: TO_CHAR
    // shows the engine's value.)
    {"SELECT SUM(X) FROM (SELECT 9000000000000000000 X FROM DUAL UNION ALL SELECT 9000000000000000000 FROM DUAL)",
     "18000000000000000000"},
    {"SELECT TO_CHAR(SUM(X)), TO_CHAR(AVG(X)), TO_CHAR(SUM(X) - 1) FROM (SELECT 9223372036854775807 X FROM DUAL "
     "UNION ALL SELECT 1 FROM DUAL)",
     "9223372036854775808,4611686018427387904,9223372036854775807"},
    {"SELECT TO_CHAR(99999999999 * 99999999999), 99999999999 * 99999999999 - 1 FROM DUAL",
     "9999999999800000000001,9999999999800000000000"},
    {"SELECT CASE WHEN 1e20 + 1 - 1e20 = 1 THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT TO_CHAR(ROUND(123456789012345678.5)), TO_CHAR(TRUNC(123456789012345678.5)), 123456789012345678901234 "
     "FROM DUAL",
     "123456789012345679,123456789012345678,123456789012345678901234"},
    {"SELECT TO_NUMBER('123456789012345678901234') + 1, ABS(-123456789012345678901234) FROM DUAL",
     "123456789012345678901235,123456789012345678901234"},
    {"SELECT 1e125 * 10 FROM DUAL", nullptr, "ORA-01426"},
    // https://docs.oracle.com/database/122/SQLRF/Format-Models.htm: TO_CHAR rounds the decimal value.
    {"SELECT TO_CHAR(1.005, '9.99'), TO_CHAR(2.675, 'FM0.00'), TO_CHAR(0.1 + 0.2, 'FM9.99999999999999999') FROM DUAL",
     " 1.01,2.68,.3"},
    // https://docs.oracle.com/database/122/SQLRF/LENGTH.htm: a number counts as the text Oracle writes.
    {"SELECT LENGTH('CANDIDE') \"Length in characters\" FROM DUAL", "7"},
    {"SELECT LENGTH(0.5), LENGTH(-1.25), LENGTH(NULL) FROM DUAL", "2,5,\\N"},
    // https://docs.oracle.com/database/122/SQLRF/Format-Models.htm (Number Format Elements and the
    // table of number conversions; the sign takes one place before the digits).
    {"SELECT TO_CHAR(0,'99.99'), TO_CHAR(0.1,'99.99'), TO_CHAR(-0.2,'99.99') FROM DUAL", "   .00,   .10,  -.20"},
    {"SELECT TO_CHAR(0,'90.99'), TO_CHAR(0.1,'90.99'), TO_CHAR(-0.2,'90.99') FROM DUAL", "  0.00,  0.10, -0.20"},
    {"SELECT TO_CHAR(0,'9999'), TO_CHAR(1,'9999') FROM DUAL", "    0,    1"},
    {"SELECT TO_CHAR(123.456,'999.999'), TO_CHAR(-123.456,'999.999') FROM DUAL", " 123.456,-123.456"},
    {"SELECT TO_CHAR(123.456,'FM999.009'), TO_CHAR(123.45,'FM999.009'), TO_CHAR(123.0,'FM999.009') FROM DUAL",
     "123.456,123.45,123.00"},
    {"SELECT TO_CHAR(1234567,'9,999,999'), TO_CHAR(12,'FM9,999'), TO_CHAR(5,'009') FROM DUAL", " 1,234,567,12, 005"},
    {"SELECT TO_CHAR(12345,'999') FROM DUAL", "####"},
    {"SELECT TO_CHAR(123.456,'9.9EEEE') FROM DUAL", nullptr, "numérico E"},
    {"SELECT TO_CHAR(1234567890,'9999999999S'), TO_CHAR(-1234567890,'9999999999S') FROM DUAL",
     "1234567890+,1234567890-"},
    {"SELECT TO_CHAR(-485,'999MI') || '#', TO_CHAR(485,'999MI') || '#', TO_CHAR(-485,'S999') FROM DUAL",
     "485-#,485 #,-485"},
    {"SELECT TO_CHAR(-485,'999PR'), TO_CHAR(485,'999PR') || '#', TO_CHAR(485,'FM999PR') FROM DUAL", "<485>, 485 #,485"},
    {"SELECT TO_CHAR(0,'B9999') || '#', TO_CHAR(12,'B9999'), TO_CHAR(12.34,'99V99'), TO_CHAR(1.2,'9V999') "
     "FROM DUAL",
     "     #,   12, 1234, 1200"},
    // https://docs.oracle.com/database/122/SQLRF/TO_NUMBER.htm with a format model.
    {"SELECT TO_NUMBER('1,234.50', '9,999.99'), TO_NUMBER('<12>', '99PR'), TO_NUMBER('12-', '99MI'), "
     "TO_NUMBER('+7', 'S9') FROM DUAL",
     "1234.5,-12,-12,7"},
    {"SELECT TO_NUMBER('123', '99') FROM DUAL", nullptr, "ORA-01722"},
    {"SELECT TO_NUMBER('1.234', '9.99') FROM DUAL", nullptr, "ORA-01722"},
    // https://docs.oracle.com/database/122/SQLRF/Format-Models.htm (Datetime Format Elements and the FM modifier)
    {"SELECT TO_CHAR(DATE '2024-03-05', 'J'), TO_CHAR(DATE '2024-03-05', 'Q'), TO_CHAR(DATE '2024-03-05', 'DDD') "
     "FROM DUAL",
     "2460375,1,065"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'YY'), TO_CHAR(DATE '2024-03-05', 'IW'), "
     "TO_CHAR(DATE '2024-03-05', 'FMDD/MM/YYYY') FROM DUAL",
     "24,10,5/3/2024"},
    {"SELECT TO_CHAR(TO_DATE('05/03/2024 09:07', 'DD/MM/YYYY HH24:MI'), 'FMDD/MM FMHH24:MI') FROM DUAL", "5/3 09:07"},
    {"SELECT TO_DATE('2460375', 'J'), TO_DATE('2024 065', 'YYYY DDD') FROM DUAL",
     "2024-03-05 00:00:00,2024-03-05 00:00:00"},
    {"SELECT TO_DATE('2024-1', 'YYYY-Q') FROM DUAL", nullptr, "ORA-01820"},
    // https://docs.oracle.com/database/122/SQLRF/Format-Models.htm (Datetime Format Elements, with the
    // session's language BRAZILIAN PORTUGUESE and territory BRAZIL: Sunday is day 1).
    {"SELECT TO_CHAR(DATE '2024-03-05', 'CC SCC IYYY IY I WW W D') FROM DUAL", "21  21 2024 24 4 10 1 3"},
    {"SELECT TO_CHAR(TO_DATE('2024-03-05 01:02:03', 'YYYY-MM-DD HH24:MI:SS'), 'SSSSS RRRR RR YYY Y') FROM DUAL",
     "03723 2024 24 024 4"},
    {"SELECT TO_CHAR(DATE '2024-03-04', 'DDTH DDSP DDSPTH Ddspth ddth') FROM DUAL", "04TH FOUR FOURTH Fourth 04th"},
    {"SELECT TO_CHAR(DATE '2024-03-21', 'FMDDTH DDSP') FROM DUAL", "21ST TWENTY-ONE"},
    {"SELECT TO_CHAR(DATE '2024-12-22', 'FMDay, DD \"de\" Month \"de\" YYYY') FROM DUAL",
     "Domingo, 22 de Dezembro de 2024"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'MON Mon DY Dy RM'), TO_CHAR(TO_DATE('13:05', 'HH24:MI'), 'HH:MI AM') "
     "FROM DUAL",
     "MAR Mar TER Ter III ,01:05 PM"},
    {"SELECT TO_DATE('05-MAR-24', 'DD-MON-RR'), TO_DATE('05-março-1999', 'DD-MONTH-YYYY'), "
     "TO_DATE('01:05 PM', 'HH:MI AM') - TRUNC(TO_DATE('01:05 PM', 'HH:MI AM')) FROM DUAL",
     "2024-03-05 00:00:00,1999-03-05 00:00:00,0.545138888888889"},
    {"SELECT TO_DATE('05-03-49', 'DD-MM-RR'), TO_DATE('05-03-50', 'DD-MM-RRRR'), "
     "TO_DATE('2024-03 3723', 'YYYY-MM SSSSS') FROM DUAL",
     "2049-03-05 00:00:00,1950-03-05 00:00:00,2024-03-01 01:02:03"},
    {"SELECT TO_DATE('2024-10', 'IYYY-IW') FROM DUAL", nullptr, "ORA-01820"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'YEAR') FROM DUAL", nullptr, "YEAR"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'QQQZ') FROM DUAL", nullptr, "ORA-01821"},
    // https://docs.oracle.com/database/122/SQLRF/ROUND-and-TRUNC-Date-Functions.htm: every unit.
    {"SELECT TRUNC(DATE '2024-03-07', 'WW'), TRUNC(DATE '2024-03-07', 'W'), TRUNC(DATE '2024-03-07', 'IW') "
     "FROM DUAL",
     "2024-03-04 00:00:00,2024-03-01 00:00:00,2024-03-04 00:00:00"},
    {"SELECT TRUNC(DATE '2024-03-07', 'DAY'), TRUNC(DATE '2024-03-07', 'DY'), TRUNC(DATE '2024-03-07', 'D') "
     "FROM DUAL",
     "2024-03-03 00:00:00,2024-03-03 00:00:00,2024-03-03 00:00:00"},
    {"SELECT TRUNC(DATE '2024-03-07', 'CC'), TRUNC(DATE '2000-03-07', 'SCC'), TRUNC(DATE '2021-01-02', 'IYYY'), "
     "TRUNC(DATE '2021-01-05', 'IY'), TRUNC(DATE '2024-03-07', 'I') FROM DUAL",
     "2001-01-01 00:00:00,1901-01-01 00:00:00,2019-12-30 00:00:00,2021-01-04 00:00:00,2024-01-01 00:00:00"},
    {"SELECT ROUND(DATE '2024-03-07', 'DAY'), ROUND(DATE '2024-03-06', 'IW'), ROUND(DATE '2051-01-01', 'CC') "
     "FROM DUAL",
     "2024-03-10 00:00:00,2024-03-04 00:00:00,2101-01-01 00:00:00"},
    // https://docs.oracle.com/database/122/SQLRF/TO_DATE.htm: a text that ends before the format
    // leaves the time fields at midnight.
    {"SELECT TO_DATE('2024-03-05', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-03-05 00:00:00"},
    {"SELECT TO_DATE('2024-03-05 14', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-03-05 14:00:00"},
    {"SELECT TO_DATE('2024-03-05 25:00', 'YYYY-MM-DD HH24:MI') FROM DUAL", nullptr, "ORA-01850"},
    // https://docs.oracle.com/database/122/SQLRF/Comparison-Conditions.htm: ^= is "not equal".
    {"SELECT CASE WHEN 1 ^= 2 THEN 'diferente' ELSE 'igual' END FROM DUAL", "diferente"},
    {"SELECT ID FROM A WHERE ID ^= 2 ORDER BY ID", "1;3"},
    // https://docs.oracle.com/database/122/SQLRF/Data-Type-Comparison-Rules.htm: a text compared with a
    // number is converted to a number; one that is not a number is ORA-01722.
    {"SELECT CASE WHEN '5' < 40 THEN 'menor' ELSE 'maior' END FROM DUAL", "menor"},
    {"SELECT CASE WHEN 10 = ' 10' THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT 1 FROM DUAL WHERE 'x' = 1", nullptr, "ORA-01722"},
    // https://docs.oracle.com/database/122/SQLRF/Data-Type-Comparison-Rules.htm (Implicit Data Conversion:
    // "when comparing a character value with a numeric value, Oracle converts the character data to a
    // numeric value", as in its example WHERE employee_id = '200'): a VARCHAR2 column beside a number, in
    // every comparison condition, is compared as a number (as text, '9' < '40' would be false and ' 8'
    // and '08' would never equal 8); a text that is not a number is ORA-01722.
    {"SELECT ID FROM K WHERE CODE < 40 ORDER BY ID", "1;2;4;5"},
    {"SELECT ID FROM K WHERE K.CODE > 8 ORDER BY ID", "1;2;3"},
    {"SELECT ID FROM K WHERE CODE = 8 ORDER BY ID", "4;5"},
    {"SELECT ID FROM K WHERE 8 = CODE ORDER BY ID", "4;5"},
    {"SELECT K2.ID FROM K K2 WHERE K2.CODE >= 9 AND K2.CODE <= 10 ORDER BY 1", "1;2"},
    {"SELECT ID FROM K WHERE CODE <> 8 AND CODE != 9 AND CODE ^= 10 ORDER BY ID", "3"},
    {"SELECT ID FROM K WHERE CODE BETWEEN 8 AND 9 ORDER BY ID", "1;4;5"},
    {"SELECT ID FROM K WHERE CODE NOT BETWEEN 8 AND 9 ORDER BY ID", "2;3"},
    {"SELECT ID FROM K WHERE CODE IN (8, 40) ORDER BY ID", "3;4;5"},
    {"SELECT ID FROM K WHERE CODE NOT IN (8, 40) ORDER BY ID", "1;2"},
    {"SELECT ID FROM K WHERE CODE = N ORDER BY ID", "1;2;3;4"},
    {"SELECT ID FROM K WHERE TRIM(CODE) = 8 ORDER BY ID", "4;5"},
    {"SELECT ID FROM K WHERE EXISTS (SELECT 1 FROM A WHERE A.ID * 8 = K.CODE) ORDER BY ID", "4;5"},
    {"SELECT CASE WHEN CODE < 40 THEN 'menor' ELSE 'maior' END FROM K WHERE ID = 1", "menor"},
    {"SELECT ID FROM KV WHERE CODE = 8 ORDER BY ID", "4;5"},
    {"SELECT S.ID FROM (SELECT ID, CODE C FROM K) S WHERE S.C = 8 ORDER BY 1", "4;5"},
    {"SELECT ID FROM (SELECT ID, TRIM(CODE) T FROM KV) WHERE T > 8 ORDER BY ID", "1;2;3"},
    {"SELECT ID FROM K WHERE CODE IN (SELECT A.ID * 8 FROM A) ORDER BY ID", "4;5"},
    {"SELECT ID FROM K WHERE CODE = (SELECT N FROM K WHERE ID = 4) ORDER BY ID", "4;5"},
    {"SELECT ID FROM K WHERE N IN (SELECT CODE FROM KX)", nullptr, "ORA-01722"},
    {"SELECT ID FROM K WHERE N = '8.5'", "5"},
    {"SELECT ID FROM K WHERE N IN ('9', ' 10') ORDER BY ID", "1;2"},
    {"SELECT ID FROM K WHERE N BETWEEN '8' AND '9' ORDER BY ID", "1;4;5"},
    {"SELECT ID FROM K WHERE N = 'x'", nullptr, "ORA-01722"},
    {"SELECT ID FROM KX WHERE CODE = 7", nullptr, "ORA-01722"},
    {"SELECT ID FROM KX WHERE CODE = '7'", "1"},
    // The same rule whatever the number's shape: arithmetic, ROUND, MAX and MIN of a number, a scalar
    // subquery of a number expression.
    {"SELECT ID FROM K WHERE CODE = 3 + 5 ORDER BY ID", "4;5"},
    {"SELECT ID FROM K WHERE CODE = ROUND(7.6) ORDER BY ID", "4;5"},
    {"SELECT K.ID FROM K, A WHERE K.CODE = A.ID + 7 ORDER BY 1", "1;2;4;5"},
    {"SELECT ID FROM K WHERE CODE > (SELECT MIN(N) FROM K) ORDER BY ID", "1;2;3"},
    {"SELECT ID FROM K WHERE CODE = (SELECT MAX(N) - 32 FROM K) ORDER BY ID", "4;5"},
    {"SELECT ID FROM K WHERE CODE IN (TRUNC(8.9), 2 * 20) ORDER BY ID", "3;4;5"},
    // https://docs.oracle.com/database/122/SQLRF/ABS.htm (any type that converts to a number) and
    // https://docs.oracle.com/database/122/SQLRF/Arithmetic-Operators.htm (unary minus): a text is read as
    // a number, and one that is not is ORA-01722, never 0.
    {"SELECT ABS(-15) \"Absolute\" FROM DUAL", "Absolute|15"},
    {"SELECT ABS('-2.5'), ABS(N - 10), -CODE, -'7' FROM K WHERE ID = 5", "2.5,1.5,-8,-7"},
    {"SELECT ABS(CODE) FROM KX WHERE ID = 2", nullptr, "ORA-01722"},
    {"SELECT -CODE FROM KX WHERE ID = 2", nullptr, "ORA-01722"},
    // https://docs.oracle.com/database/122/SQLRF/NVL.htm and https://docs.oracle.com/database/122/SQLRF/NVL2.htm:
    // the other argument takes the type of expr1 (of expr2 for NVL2): a number written as Oracle writes it, a
    // text read as a number.
    {"SELECT NVL(NAME, DEPT / 100) FROM E WHERE NAME IS NULL", ".5"},
    {"SELECT NVL(TO_NUMBER(NULL), CODE) || '', NVL2(NULL, N, CODE) || '', NVL2(NULL, CODE, N / 10) FROM K "
     "WHERE ID = 5",
     "8,8,.85"},
    {"SELECT NVL(TO_NUMBER(NULL), CODE) FROM KX WHERE ID = 2", nullptr, "ORA-01722"},
    // https://docs.oracle.com/database/122/SQLRF/CASE-Expressions.htm (the return_exprs of one type; in
    // the simple form, expr and every comparison_expr of one type) and
    // https://docs.oracle.com/database/122/SQLRF/The-UNION-ALL-INTERSECT-MINUS-Operators.htm, with
    // columns of known types.
    {"SELECT CASE WHEN ID = 1 THEN CODE ELSE N END FROM K", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {"SELECT CASE N WHEN '9' THEN 'nove' END FROM K", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"SELECT CASE N WHEN 9 THEN CODE ELSE 'outro' END FROM K ORDER BY ID", "9;outro;outro;outro;outro"},
    {"SELECT CODE FROM K UNION SELECT N FROM K", nullptr, "ORA-01790"},
    {"SELECT CODE, N FROM K WHERE ID = 1 UNION ALL SELECT NULL, 0 FROM DUAL", "9,9;\\N,0"},
    // https://docs.oracle.com/database/122/SQLRF/Comparison-Conditions.htm: ANY, SOME and ALL after a
    // comparison operator are refused by name.
    {"SELECT ID FROM K WHERE N = ANY (9, 10)", nullptr, "= ANY"},
    {"SELECT ID FROM K WHERE N > ALL (SELECT ID FROM A)", nullptr, "> ALL"},
    // https://docs.oracle.com/database/122/SQLRF/LISTAGG.htm: its single-set, group-set and analytic
    // examples on hr.employees (the rows of the departments they show); nulls of the measure are left
    // out, the delimiter defaults to NULL, each ORDER BY key sorts as in a query (nulls last ascending,
    // first descending); past VARCHAR2's 4000 bytes, ORA-01489.
    {"SELECT LISTAGG(NAME, '; ') WITHIN GROUP (ORDER BY HIRED, NAME) \"Emp_list\", MIN(HIRED) \"Earliest\" "
     "FROM E WHERE DEPT = 30",
     "Emp_list,Earliest|Raphaely; Khoo; Tobias; Baida; Himuro; Colmenares,2002-12-07 00:00:00"},
    {"SELECT DEPT \"Dept.\", LISTAGG(NAME, '; ') WITHIN GROUP (ORDER BY HIRED) \"Employees\" FROM E "
     "WHERE DEPT <= 30 GROUP BY DEPT ORDER BY DEPT",
     "10,Whalen;20,Hartstein; Fay;30,Raphaely; Khoo; Tobias; Baida; Himuro; Colmenares"},
    {"SELECT DEPT \"Dept\", HIRED \"Date\", NAME \"Name\", LISTAGG(NAME, '; ') WITHIN GROUP (ORDER BY HIRED, NAME) "
     "OVER (PARTITION BY DEPT) AS \"Emp_list\" FROM E WHERE TO_CHAR(HIRED, 'YYYY') < '2003' "
     "ORDER BY \"Dept\", \"Date\", \"Name\"",
     "30,2002-12-07 00:00:00,Raphaely,Raphaely;40,2002-06-07 00:00:00,Mavris,Mavris;"
     "70,2002-06-07 00:00:00,Baer,Baer;90,2001-01-13 00:00:00,De Haan,De Haan;"
     "100,2002-08-16 00:00:00,Faviet,Faviet; Greenberg;100,2002-08-17 00:00:00,Greenberg,Faviet; Greenberg;"
     "110,2002-06-07 00:00:00,Gietz,Gietz; Higgins;110,2002-06-07 00:00:00,Higgins,Gietz; Higgins"},
    {"SELECT LISTAGG(NAME, ',') WITHIN GROUP (ORDER BY HIRED), LISTAGG(NAME, ',') WITHIN GROUP (ORDER BY HIRED DESC) "
     "FROM E WHERE DEPT = 50",
     "Kaufling,Fripp,Weiss,Weiss,Fripp,Kaufling"},
    {"SELECT LISTAGG(NAME, '/') WITHIN GROUP (ORDER BY HIRED NULLS FIRST), "
     "LISTAGG(NAME, '/') WITHIN GROUP (ORDER BY HIRED DESC NULLS LAST) FROM E WHERE DEPT = 50",
     "Weiss/Kaufling/Fripp,Fripp/Kaufling/Weiss"},
    {"SELECT LISTAGG(NAME) WITHIN GROUP (ORDER BY NAME) FROM E WHERE DEPT = 50", "FrippKauflingWeiss"},
    {"SELECT LISTAGG(ALL DEPT / 100, '/') WITHIN GROUP (ORDER BY DEPT) || '' FROM E WHERE DEPT <= 20", ".1/.2/.2"},
    {"SELECT LISTAGG(NAME, ',') WITHIN GROUP (ORDER BY NAME) FROM E WHERE NAME IS NULL", "\\N"},
    {"SELECT LENGTH(LISTAGG(RPAD(NAME, 1999, '.'), ',') WITHIN GROUP (ORDER BY NAME)) FROM E WHERE DEPT = 20", "3999"},
    {"SELECT LISTAGG(RPAD(NAME, 2000, '.'), ',') WITHIN GROUP (ORDER BY NAME) FROM E WHERE DEPT = 20", nullptr,
     "ORA-01489"},
    {"SELECT LISTAGG(NAME, ',' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY NAME) FROM E", nullptr, "ON OVERFLOW"},
    {"SELECT LISTAGG(DISTINCT NAME, ',') WITHIN GROUP (ORDER BY NAME) FROM E", nullptr, "DISTINCT"},
    {"SELECT LISTAGG(NAME, ) WITHIN GROUP (ORDER BY NAME) FROM E", nullptr, "ORA-00909"},
    {"SELECT LISTAGG(ALL) WITHIN GROUP (ORDER BY NAME) FROM E", nullptr, "ORA-00936"},
    {"SELECT LISTAGG(NAME) WITHIN GROUP (ORDER BY NAME, ) FROM E", nullptr, "ORA-00936"},
    {"SELECT LISTAGG(NAME) WITHIN GROUP (NAME) FROM E", nullptr, "ORA-30491"},
    {"SELECT LISTAGG(NAME, NAME) WITHIN GROUP (ORDER BY NAME) FROM E", nullptr, "ORA-30496"},
    {"SELECT LISTAGG(NAME, ',') WITHIN GROUP (ORDER BY NAME) OVER (PARTITION BY DEPT ORDER BY NAME) FROM E", nullptr,
     "ORA-30487"},
    {"SELECT DEPT, LISTAGG(NAME, ',') WITHIN GROUP (ORDER BY NAME) FROM E", nullptr, "ORA-00937"},
    // https://docs.oracle.com/database/122/SQLRF/Scalar-Subquery-Expressions.htm: no row is NULL, more
    // than one row is an error.
    {"SELECT (SELECT NAME FROM A WHERE ID = 2) FROM DUAL", "a2"},
    {"SELECT (SELECT NAME FROM A WHERE ID = 9) FROM DUAL", "\\N"},
    {"SELECT (SELECT NAME FROM A) FROM DUAL", nullptr, "ORA-01427"},
    {"SELECT A.ID FROM A WHERE A.ID = (SELECT B.A_ID FROM B)", nullptr, "ORA-01427"},
    {"SELECT A.ID, (SELECT B.V FROM B WHERE B.A_ID = A.ID) V FROM A ORDER BY A.ID", "ID,V|1,b10;2,b20;3,\\N"},
    {"SELECT (SELECT MAX(ID) FROM A) + 1 FROM DUAL", "4"},
    {"SELECT (SELECT COUNT(*) FROM B GROUP BY A_ID) FROM DUAL", nullptr, "ORA-01427"},
    {"SELECT A.ID FROM A WHERE A.ID IN (SELECT B.A_ID FROM B) ORDER BY 1", "1;2"},
    // https://docs.oracle.com/database/122/SQLRF/CASE-Expressions.htm (every return_expr of one type
    // family), https://docs.oracle.com/database/122/SQLRF/The-UNION-ALL-INTERSECT-MINUS-Operators.htm
    // (corresponding expressions of one type and number) and the implicit conversion matrix of
    // https://docs.oracle.com/database/122/SQLRF/Data-Type-Comparison-Rules.htm (no NUMBER to DATE).
    {"SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'a' END FROM DUAL", nullptr, "ORA-00932"},
    {"SELECT CASE ID WHEN 1 THEN DATE '2024-01-01' ELSE 0 END FROM A", nullptr, "ORA-00932"},
    {"SELECT CASE WHEN 1 = 1 THEN 1 ELSE NULL END FROM DUAL", "1"},
    {"SELECT 1 FROM DUAL UNION SELECT 'a' FROM DUAL", nullptr, "ORA-01790"},
    {"SELECT 1, 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL", nullptr, "ORA-01789"},
    {"SELECT 1 X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 2 FROM DUAL", "X|1;\\N;2"},
    {"SELECT NVL(SYSDATE, 1) FROM DUAL", nullptr, "ORA-00932"},
    // https://docs.oracle.com/database/122/SQLRF/COALESCE.htm (equivalent to a CASE of its arguments) and
    // https://docs.oracle.com/database/122/SQLRF/NULLIF.htm (arguments that are not both numeric must be of
    // the same data type).
    {"SELECT COALESCE(NULL, 'x', 'y'), NULLIF(2, 2), NULLIF('a', 'b') FROM DUAL", "x,\\N,a"},
    {"SELECT COALESCE(N, CODE) FROM K", nullptr, "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"SELECT COALESCE(NULL, 1, 'a') FROM DUAL", nullptr, "ORA-00932"},
    {"SELECT NULLIF(CODE, 9) FROM K", nullptr, "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    // https://docs.oracle.com/database/122/SQLRF/NULLIF.htm: "You cannot specify the literal NULL for expr1."
    {"SELECT NULLIF(NULL, 1) FROM DUAL", nullptr, "ORA-00932"},
    {"SELECT NULLIF(TO_NUMBER(NULL), 1) FROM DUAL", "\\N"},
    // https://docs.oracle.com/database/122/SQLRF/SELECT.htm (USING: "do not qualify the column name with
    // a table name or table alias", ORA-25154).
    {"SELECT ID, NAME FROM A JOIN (SELECT 2 ID FROM DUAL) USING (ID)", "2,a2"},
    {"SELECT A.ID FROM A JOIN (SELECT 2 ID FROM DUAL) U USING (ID)", nullptr, "ORA-25154"},
    {"SELECT NAME FROM A JOIN (SELECT 2 ID FROM DUAL) U USING (ID) WHERE U.ID > 0", nullptr, "ORA-25154"},
    // https://docs.oracle.com/database/122/SQLRF/SELECT.htm (order_by_clause: with DISTINCT, ORDER BY refers
    // only to the select list; ORA-01791 not a SELECTed expression).
    {"SELECT DISTINCT NAME FROM A ORDER BY ID", nullptr, "ORA-01791"},
    {"SELECT DISTINCT NAME N FROM A ORDER BY N DESC", "a3;a2;a1"},
    {"SELECT DISTINCT A.NAME FROM A ORDER BY NAME DESC NULLS LAST", "a3;a2;a1"},
    {"SELECT DISTINCT NAME FROM A ORDER BY A.NAME DESC", "a3;a2;a1"},
    {"SELECT DISTINCT NAME FROM A ORDER BY A.ID", nullptr, "ORA-01791"},
    {"SELECT DISTINCT ID * 2 FROM A ORDER BY ID * 2 DESC", "6;4;2"},
    {"SELECT DISTINCT ID, NAME FROM A ORDER BY 1 DESC", "3,a3;2,a2;1,a1"},
    // https://docs.oracle.com/database/122/SQLRF/Aggregate-Functions.htm (nesting: "SELECT AVG(MAX(salary))
    // FROM employees GROUP BY department_id"; a nested aggregate requires a GROUP BY clause, ORA-00978).
    {"SELECT AVG(MAX(ID)), MAX(COUNT(*)) FROM B GROUP BY A_ID", "15,1"},
    {"SELECT MAX(COUNT(*)) \"Most\", MIN(COUNT(NAME)) + 1 FROM E WHERE DEPT > 10 GROUP BY DEPT",
     "Most,MIN(COUNT(NAME))+1|6,2"},
    {"SELECT COUNT(*), MAX(COUNT(*)) FROM B GROUP BY A_ID", nullptr, "ORA-00937"},
    {"SELECT MAX(COUNT(*)) FROM E", nullptr, "ORA-00978"},
    {"SELECT DEPT, MAX(COUNT(*)) FROM E GROUP BY DEPT", nullptr, "ORA-00937"},
    {"SELECT MAX(COUNT(*)) FROM E GROUP BY DEPT ORDER BY 1", nullptr, "aninhada"},
    // https://docs.oracle.com/database/122/SQLRF/TO_CHAR-datetime.htm and TO_DATE.htm: the NLS parameter
    // argument is refused by name (the embedded session has one language).
    {"SELECT TO_CHAR(DATE '2024-03-05', 'DD', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL", nullptr, "NLS"},
    {"SELECT TO_DATE('05', 'DD', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL", nullptr, "NLS"},
    // https://docs.oracle.com/database/122/SQLRF/Datetime-Interval-Arithmetic.htm: dates are added to
    // and subtracted from, never multiplied or divided.
    {"SELECT DATE '2024-01-01' * 2 FROM DUAL", nullptr, "ORA-00932"},
    {"SELECT 2 / SYSDATE FROM DUAL", nullptr, "ORA-00932"},
    // https://docs.oracle.com/database/122/SQLRF/SELECT.htm (group_by_clause): every select-list
    // column outside an aggregate is a GROUP BY expression (ORA-00937, ORA-00979).
    {"SELECT ID, COUNT(*) FROM A", nullptr, "ORA-00937"},
    {"SELECT ID, NAME, COUNT(*) FROM A GROUP BY ID", nullptr, "ORA-00979"},
    {"SELECT A.ID, COUNT(B.ID) N FROM A, B WHERE B.A_ID(+) = A.ID GROUP BY A.ID ORDER BY A.ID", "1,1;2,1;3,0"},
    {"SELECT TRUNC(ID / 2) H, COUNT(*) FROM A GROUP BY TRUNC(ID / 2) ORDER BY 1", "0,1;1,2"},
    {"SELECT COUNT(*), MAX(ID) FROM A", "3,3"},
    {"SELECT ID, COUNT(*) OVER () FROM A ORDER BY ID", "1,3;2,3;3,3"},
    // https://docs.oracle.com/database/122/SQLRF/Database-Object-Names-and-Qualifiers.htm: a quoted
    // name keeps its letter case.
    {"SELECT \"id\" FROM A", nullptr, "ORA-00904"},
    {"SELECT \"ID\", ID \"Id\" FROM A WHERE ID = 1 ORDER BY \"Id\"", "1,1"},
    // https://docs.oracle.com/database/122/SQLRF/SELECT.htm (c_alias: "the alias can be used in the
    // order_by_clause but not other clauses in the query"): WHERE, GROUP BY and HAVING see columns only.
    {"SELECT ID * 10 X FROM A WHERE X > 10", nullptr, "ORA-00904: \"X\""},
    {"SELECT NAME N, COUNT(*) FROM A GROUP BY N", nullptr, "ORA-00904: \"N\""},
    {"SELECT ID AS \"Dez\" FROM A WHERE (\"Dez\" = 1)", nullptr, "ORA-00904: \"Dez\""},
    {"SELECT ID * 10 X FROM A ORDER BY X DESC", "30;20;10"},
    {"SELECT ID, AS X FROM A", nullptr, "ORA-00936"},
    {"SELECT A.ID ID, NAME FROM A WHERE ID = 2", "2,a2"},
    {"SELECT ID X FROM A WHERE ID IN (SELECT A_ID X FROM B WHERE A_ID = 1)", "1"},
    // Words, operators and functions that are SQLite's and not Oracle's: Oracle's ORA-00933 (SQL
    // command not properly ended), ORA-00904 (invalid identifier) and ORA-00911 (invalid character).
    {"SELECT ID FROM A LIMIT 1", nullptr, "LIMIT"},
    {"SELECT ID FROM A ORDER BY ID LIMIT 1 OFFSET 1", nullptr, "LIMIT"},
    {"SELECT IFNULL(NULL, 1) FROM DUAL", nullptr, "ORA-00904: \"IFNULL\""},
    {"SELECT GROUP_CONCAT(NAME) FROM A", nullptr, "GROUP_CONCAT"},
    {"SELECT 1 FROM DUAL WHERE 1 == 1", nullptr, "=="},
    {"SELECT 7 % 2 FROM DUAL", nullptr, "ORA-00911"},
    {"SELECT NAME FROM A WHERE NAME GLOB 'a*'", nullptr, "GLOB"},
    {"SELECT [ID] FROM A", nullptr, "ORA-00911"},
    {"SELECT `ID` FROM A", nullptr, "ORA-00911"},
    {"SELECT ID FROM A WHERE ID = ?", nullptr, "ORA-00911"},
    {"SELECT TRUE FROM DUAL", nullptr, "TRUE"},
    {"SELECT 1 FROM A WHERE ID ISNULL", nullptr, "ISNULL"},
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
        db.exec(QStringLiteral("CREATE TABLE K (ID NUMBER(4), CODE VARCHAR2(10), N NUMBER(8,2))"));
        db.exec(QStringLiteral("INSERT INTO K VALUES (1, '9', 9), (2, '10', 10), (3, '40', 40), (4, ' 8', 8), "
                               "(5, '08', 8.5)"));
        db.exec(QStringLiteral("CREATE VIEW KV AS SELECT ID, CODE, N FROM K"));
        db.exec(QStringLiteral("CREATE TABLE KX (ID NUMBER(4), CODE VARCHAR2(10))"));
        db.exec(QStringLiteral("INSERT INTO KX VALUES (1, '7'), (2, 'x7')"));
        db.exec(QStringLiteral("CREATE TABLE E (DEPT NUMBER(4), NAME VARCHAR2(25), HIRED DATE)"));
        db.exec(QStringLiteral(
            "INSERT INTO E VALUES (10, 'Whalen', '2003-09-17 00:00:00'), (20, 'Hartstein', '2004-02-17 00:00:00'), "
            "(20, 'Fay', '2005-08-17 00:00:00'), (30, 'Raphaely', '2002-12-07 00:00:00'), "
            "(30, 'Khoo', '2003-05-18 00:00:00'), (30, 'Tobias', '2005-07-24 00:00:00'), "
            "(30, 'Baida', '2005-12-24 00:00:00'), (30, 'Himuro', '2006-11-15 00:00:00'), "
            "(30, 'Colmenares', '2007-08-10 00:00:00'), (40, 'Mavris', '2002-06-07 00:00:00'), "
            "(70, 'Baer', '2002-06-07 00:00:00'), (90, 'De Haan', '2001-01-13 00:00:00'), "
            "(100, 'Greenberg', '2002-08-17 00:00:00'), (100, 'Faviet', '2002-08-16 00:00:00'), "
            "(110, 'Higgins', '2002-06-07 00:00:00'), (110, 'Gietz', '2002-06-07 00:00:00'), "
            "(50, 'Kaufling', '2003-05-01 00:00:00'), (50, 'Weiss', NULL), (50, NULL, '2004-01-01 00:00:00'), "
            "(50, 'Fripp', '2005-04-10 00:00:00')"));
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
