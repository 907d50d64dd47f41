/*
 * Checks how SQL text is split into lines and parameters, how values are bound by name, and how
 * queries run against a suite database. The tests up to QueryConnection need no database; those on
 * QueryOnSuite share three EMPRESA rows inserted before each test. A query takes its text first
 * and its values after, because setting a parameter the text does not name throws. Failures arrive
 * as DbError, and errorOf turns the thrown one into its message so that a test can compare the
 * text.
 */
#include "SessionFixture.h"

#include "db/DbError.h"

#include "db/Statement.h"

using db::DbError;
using db::Query;
using test::errorOf;

// A name is listed once, in upper case, at its first appearance, while a mark is listed for each
// place it is written, in the letter case of the text. Here :b and :B give the single name B but
// two marks.
TEST(Statement, ItsParametersOnceEachInOrderAndEveryMarkAsWritten)
{
    // The string, the block comment and the line comment each hold a colon word that must not
    // count. The newline ends the line comment, so :Arg after it is found again.
    const db::Statement statement(QStringLiteral("SELECT :b, ':x' s /* :y */ FROM T -- :z\nWHERE A = :Arg AND B = :B"));
    EXPECT_EQ(statement.parameterNames(), QStringList({"B", "ARG"}));
    QStringList marks;
    for (const db::Statement::ParameterMark& mark : statement.parameterMarks())
        marks << mark.written + u'=' + mark.name;
    EXPECT_EQ(marks, QStringList({":b=B", ":Arg=ARG", ":B=B"}));
    // Nothing has run this statement, so asking for a form yields null instead of making one.
    EXPECT_EQ(statement.formOf(0), nullptr);
}

TEST(QueryLines, EditingTheLineList)
{
    Query query;
    // CR LF, a lone CR and a lone LF each count as one break. The three breaks here make four
    // lines, the last one empty because the text ends in a break.
    query.setSqlText(QStringLiteral("SELECT A\r\nFROM T\rWHERE 1 = 1\n"));
    EXPECT_EQ(query.lines(), QStringList({"SELECT A", "FROM T", "WHERE 1 = 1", ""}));
    // Indexes start at zero, so 3 is the empty last line; without this step it would stay between
    // the WHERE line and the one added below.
    query.deleteLine(3);
    query.insertLine(1, QStringLiteral(", B"));
    query.addLine(QStringLiteral("ORDER BY A"));
    EXPECT_EQ(query.lineCount(), 5);
    EXPECT_EQ(query.line(1), QStringLiteral(", B"));
    // The text is joined with plain LF, whatever breaks it was given with.
    EXPECT_EQ(query.text(), QStringLiteral("SELECT A\n, B\nFROM T\nWHERE 1 = 1\nORDER BY A"));
    // Five lines have indexes 0 to 4, so 5 is the first one that cannot be deleted.
    EXPECT_THROW(query.deleteLine(5), DbError);
    EXPECT_THROW(query.insertLine(7, QString()), DbError);
    query.clearSql();
    EXPECT_EQ(query.lineCount(), 0);
    EXPECT_TRUE(query.paramNames().isEmpty());
}

TEST(QueryParams, FoundOutsideStringsAndComments)
{
    // Names come in order of first appearance, not sorted: the last case expects B before A. It
    // also shows that a doubled quote does not end a string, so :nao is still inside it. The := of
    // an assignment is no parameter, nor is the :MI of a quoted date format.
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :Empresa AND B = :empresa", {"EMPRESA"}},
        {"SELECT ':nao' FROM T WHERE A = :sim", {"SIM"}},
        {"SELECT \"x:nao\" FROM T -- :nao\nWHERE A = :a1 /* :nao */ AND B = :b_2", {"A1", "B_2"}},
        {"BEGIN x := :valor; END;", {"VALOR"}},
        {"SELECT TO_CHAR(D, 'HH24:MI') FROM T WHERE D >= :DATA", {"DATA"}},
        {"SELECT 'it''s :nao' FROM T WHERE A = :b AND C = :a", {"B", "A"}},
    };
    for (const auto& c : cases) {
        Query query;
        query.setSqlText(QString::fromUtf8(c.sql));
        EXPECT_EQ(query.paramNames(), c.names) << c.sql;
    }
}

TEST(QueryParams, SetByNameIgnoringCase)
{
    Query query;
    query.setSql({"SELECT * FROM T", "WHERE A = :Codigo AND D = :data AND S = :texto"});
    query.setParamFloat(QStringLiteral("CODIGO"), 7.5);
    query.setParamDate(QStringLiteral("Data"), QDate(2024, 3, 5));
    query.setParamString(QStringLiteral("texto"), QStringLiteral("x"));
    EXPECT_TRUE(query.hasParam(QStringLiteral("codigo")));
    EXPECT_EQ(query.paramValue(QStringLiteral("codigo")), QVariant(7.5));
    // The map's keys are the upper-case names, so a direct lookup must use upper case, unlike
    // paramValue and hasParam, which ignore it.
    EXPECT_EQ(query.params().value(QStringLiteral("DATA")), QVariant(QDate(2024, 3, 5)));
    // Null is a value in its own right: the entry stays in the map holding an invalid QVariant.
    // That differs from a parameter that was given no value, which makes open() fail.
    query.setParamNull(QStringLiteral("TEXTO"));
    EXPECT_TRUE(query.params().contains(QStringLiteral("TEXTO")));
    EXPECT_FALSE(query.params().value(QStringLiteral("TEXTO")).isValid());
}

TEST(QueryParams, UnknownNameIsNamedInTheError)
{
    Query query;
    query.setSqlText(QStringLiteral("SELECT * FROM T WHERE A = :a"));
    // The message repeats the name as the caller wrote it, not its upper-case form.
    EXPECT_EQ(errorOf([&] { query.setParamFloat(QStringLiteral("empresa"), 1); }),
              QStringLiteral("Parameter 'empresa' not found"));
}

TEST(QueryParams, NewTextKeepsValuesOfParametersItStillNames)
{
    Query query;
    query.setSqlText(QStringLiteral("SELECT * FROM T WHERE A = :a AND B = :b"));
    query.setParamFloat(QStringLiteral("a"), 1);
    query.setParamFloat(QStringLiteral("b"), 2);
    // :A is the same parameter as the earlier :a, so its 1 survives, while B is gone from the text
    // and its value goes with it.
    query.setSqlText(QStringLiteral("SELECT * FROM T WHERE A = :A ORDER BY 1"));
    EXPECT_EQ(query.params(), db::ParamValues({{QStringLiteral("A"), 1.0}}));
}

TEST(QueryConnection, WithoutConnectionFails)
{
    Query query;
    query.setSqlText(QStringLiteral("SELECT DUMMY FROM DUAL"));
    EXPECT_THROW(query.open(), DbError);
    EXPECT_FALSE(query.active());
}

// Gives each test a database with companies 1 to 3, named "Empresa 1" to "Empresa 3". The row
// counts expected below, and code 9 finding nothing, depend on exactly these rows.
class QueryOnSuite : public test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // This just installs the handler. It has to be in place before the first query runs, since
        // the tests leave it to the query to open the connection.
        enableRoleAfterConnect();
        for (int code : {1, 2, 3})
            db.insert(QStringLiteral("EMPRESA"),
                      {{QStringLiteral("CODIGO_EMPRESA"), code},
                       {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Empresa %1").arg(code)}});
    }
};

TEST_F(QueryOnSuite, ReopenWithNewValuesReadsNewRows)
{
    Query query(&connection);
    query.setSql({"SELECT RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA", "WHERE CODIGO_EMPRESA = :codigo"});
    // The missing code 9 stands between codes that exist, so an empty result must not carry over
    // into the next run.
    for (int code : {2, 3, 9, 1}) {
        // On the first pass the query has not been opened yet, so closing an inactive query must
        // do no harm.
        query.close();
        query.setParamFloat(QStringLiteral("codigo"), code);
        query.open();
        if (code == 9) {
            EXPECT_TRUE(query.isEmpty());
            EXPECT_TRUE(query.eof());
            continue;
        }
        ASSERT_EQ(query.recordCount(), 1);
        EXPECT_EQ(query.fieldByName(QStringLiteral("razao_social")).asString(), QStringLiteral("Empresa %1").arg(code));
    }
    // Opening an active query runs it again with the current values.
    query.setParamFloat(QStringLiteral("codigo"), 2);
    // Without a new run the query would still show "Empresa 1" from the last pass of the loop.
    query.open();
    EXPECT_EQ(query.field(0).asString(), QStringLiteral("Empresa 2"));
}

TEST_F(QueryOnSuite, UnboundParameterIsNamed)
{
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :codigo"));
    // The parameter was never set, so open() throws and leaves the query inactive.
    const QString message = errorOf([&] { query.open(); });
    EXPECT_TRUE(message.contains(QStringLiteral("CODIGO"))) << message.toStdString();
    EXPECT_FALSE(query.active());
}

TEST_F(QueryOnSuite, EmptyStringBindsAsNull)
{
    Query query(&connection);
    query.setSqlText(
        QStringLiteral("SELECT COUNT(*) N FROM KALDO_FIS.EMPRESA WHERE NOME_FANTASIA IS NULL AND :s IS NULL"));
    // SetUp leaves NOME_FANTASIA unset, so the first condition holds for all three rows and the
    // count depends on :s alone: 3 when it binds as null, 0 when it does not.
    query.setParamString(QStringLiteral("s"), QString());
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("N")).asInteger(), 3);
}

TEST_F(QueryOnSuite, DatabaseErrorsKeepTheDatabaseText)
{
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT NAO_EXISTE FROM KALDO_FIS.EMPRESA"));
    const QString message = errorOf([&] { query.open(); });
    EXPECT_TRUE(message.contains(QStringLiteral("NAO_EXISTE"))) << message.toStdString();
}

TEST_F(QueryOnSuite, ColumnNamesUpperCaseUnlessQuoted)
{
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT codigo_empresa, razao_social rs, 1 \"Data\" FROM KALDO_FIS.EMPRESA"));
    query.open();
    // The quoted alias keeps its letters, while the unquoted column and the alias rs are folded to
    // upper case.
    EXPECT_EQ(query.fieldNames(), QStringList({"CODIGO_EMPRESA", "RS", "Data"}));
}

TEST_F(QueryOnSuite, ClosingTheConnectionKeepsFetchedRows)
{
    Query query(&connection);
    query.setSqlText(QStringLiteral("SELECT CODIGO_EMPRESA FROM KALDO_FIS.EMPRESA ORDER BY 1"));
    query.open();
    // open() has already brought the rows into the query, so counting and moving through them
    // needs no connection.
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(query.recordCount(), 3);
    query.next();
    EXPECT_EQ(query.field(0).asInteger(), 2);
}

namespace {

// A caller's statements, made once for the connection.
struct CompanyStatements : db::StatementSet {
    const std::shared_ptr<db::Statement> name = std::make_shared<db::Statement>(
        QStringLiteral("SELECT RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA\nWHERE CODIGO_EMPRESA = :codigo"));
};

// Needs a query whose text names :codigo and a code that exists, since it reads the current row
// without checking for one. It does not close first, because opening an active query runs it
// again.
QString companyName(Query& query, int code)
{
    query.setParamFloat(QStringLiteral("codigo"), code);
    query.open();
    return query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
}

} // namespace

TEST_F(QueryOnSuite, QueriesSharingAStatementOfTheConnectionEachRunWithTheirOwnValues)
{
    CompanyStatements& statements = connection.statements<CompanyStatements>();
    ASSERT_EQ(&statements, &connection.statements<CompanyStatements>()) << "one set per connection";
    Query first(&connection);
    Query second(&connection);
    first.setStatement(statements.name);
    second.setStatement(statements.name);
    // Comparing addresses shows that the queries hold the very same statement, not equal copies.
    EXPECT_EQ(&first.statement(), &second.statement());
    EXPECT_EQ(first.lines(),
              QStringList({"SELECT RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA", "WHERE CODIGO_EMPRESA = :codigo"}));

    EXPECT_EQ(companyName(first, 2), QStringLiteral("Empresa 2"));
    EXPECT_EQ(companyName(second, 3), QStringLiteral("Empresa 3"));
    // The second query ran the shared statement with 3 in the meantime; the first one's rows must
    // not change with it.
    EXPECT_EQ(first.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Empresa 2"));

    // The set outlives a closing: what the engine made is made again.
    connection.close();
    EXPECT_EQ(companyName(second, 1), QStringLiteral("Empresa 1"));

    // A query whose lines change runs a text of its own; the shared statement stays.
    first.addLine(QStringLiteral("AND 1 = 0"));
    // The value 2 set for :codigo is still there after the added line, or this would fail as
    // unbound. The result is empty because of 1 = 0.
    first.open();
    EXPECT_TRUE(first.isEmpty());
    // One line break means the shared text still has its two lines and did not receive the third.
    EXPECT_EQ(statements.name->text().count(u'\n'), 1);
    EXPECT_EQ(companyName(second, 3), QStringLiteral("Empresa 3"));
}
