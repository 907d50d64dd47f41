/*
 * Checks that SQL text split into tokens can be joined back without loss, and that tokens and
 * keywords are classed as expected. The joining tests run over the module's own statements and
 * over malformed texts, so whitespace, comments and stray characters must all come out as tokens.
 * The tests of kinds mostly drop whitespace and comments first, to compare just the tokens that
 * carry meaning. The keyword test expands the keyword list itself, so a word added there is
 * checked without a new case.
 */
#include "StatementsFixture.h"
#include "db/dialect/SqlTokenizer.h"
#include "session/SessionSql.h"

#include <gtest/gtest.h>

using db::SqlToken;
using db::SqlTokenizer;
using Kind = SqlToken::Kind;

namespace {

// Each inner list holds the lines of one query, joined by LF into a single text; the session's
// statements follow. The role password contains a quote, so that the quoting in that statement is
// tried as well.
QStringList moduleStatements()
{
    const QList<QStringList> lists = moduleQueries();
    QStringList statements;
    for (const QStringList& lines : lists)
        statements.append(lines.join(u'\n'));
    statements << session::sql::setNlsParameters() << session::sql::setEmpresa()
               << session::sql::setRole(QStringLiteral("s3cr'et"));
    return statements;
}

// Keeps the order of the tokens and leaves out whitespace and comments, so positions here match
// the expected lists below, not those of the full token list.
QVector<SqlToken> significant(const QString& text)
{
    QVector<SqlToken> result;
    for (const SqlToken& token : SqlTokenizer::tokenize(text)) {
        if (!token.isTrivia())
            result.append(token);
    }
    return result;
}

} // namespace

TEST(SqlTokenizer, JoinsBackToEveryModuleStatement)
{
    for (const QString& statement : moduleStatements()) {
        const QVector<SqlToken> tokens = SqlTokenizer::tokenize(statement);
        EXPECT_EQ(SqlTokenizer::join(tokens), statement);
        // An empty token would leave the joined text unchanged, so the comparison above cannot
        // notice it.
        for (const SqlToken& token : tokens)
            EXPECT_FALSE(token.text.isEmpty()) << statement.toStdString();
    }
}

TEST(SqlTokenizer, JoinsBackToTrickyTexts)
{
    // Only the round trip is asked of these, not the kinds. They cover open strings, names and
    // comments, comment marks inside one another, broken numbers such as 1e+, and characters with
    // no meaning in SQL.
    const QString texts[] = {
        QString(),
        QStringLiteral("'unterminated"),
        QStringLiteral("\"unterminated name"),
        QStringLiteral("/* unterminated comment"),
        QStringLiteral("-- comment without newline"),
        QStringLiteral("SELECT 'it''s' || \"Co\"\"l\" FROM t -- x ' \" /*\n/* -- */ WHERE a(+)=b ( + ) c"),
        QStringLiteral("x:=1; :p1 :  q ::r @ ? ` [a] {b} ç ã \t\r\n"),
        QStringLiteral("1.5e-3 .5 5. 1e 1e+ t.* a.b.c 0x1F"),
        QStringLiteral("/*Clausula*/WHERE Upper(\"Nome do Cliente\") LIKE 'O''Brien%' "),
    };
    for (const QString& text : texts)
        EXPECT_EQ(SqlTokenizer::join(SqlTokenizer::tokenize(text)), text) << text.toStdString();
}

TEST(SqlTokenizer, SplitsIntoTheExpectedTokens)
{
    struct Case {
        QString text;
        QVector<std::pair<Kind, QString>> tokens; // significant ones
    };
    // The longest operator wins: <> is one token, not < and >. A doubled quote stays inside its
    // string or quoted name, and an outer join mark is one token that keeps its inner spaces, as
    // in ( + ). A colon before a name starts a parameter, but before = it forms the operator :=. A
    // dot before a digit belongs to the number, while between names it stands alone. The # is part
    // of a name, whereas the $ before x is a token of its own.
    const Case cases[] = {
        {QStringLiteral("'a''b'||\"X\"\"Y\""),
         {{Kind::String, QStringLiteral("'a''b'")},
          {Kind::Operator, QStringLiteral("||")},
          {Kind::QuotedIdentifier, QStringLiteral("\"X\"\"Y\"")}}},
        {QStringLiteral("D.ID (+)   = R.PC"),
         {{Kind::Identifier, QStringLiteral("D")},
          {Kind::Operator, QStringLiteral(".")},
          {Kind::Identifier, QStringLiteral("ID")},
          {Kind::OuterJoinMark, QStringLiteral("(+)")},
          {Kind::Operator, QStringLiteral("=")},
          {Kind::Identifier, QStringLiteral("R")},
          {Kind::Operator, QStringLiteral(".")},
          {Kind::Identifier, QStringLiteral("PC")}}},
        {QStringLiteral("d.id( + )=x"),
         {{Kind::Identifier, QStringLiteral("d")},
          {Kind::Operator, QStringLiteral(".")},
          {Kind::Identifier, QStringLiteral("id")},
          {Kind::OuterJoinMark, QStringLiteral("( + )")},
          {Kind::Operator, QStringLiteral("=")},
          {Kind::Identifier, QStringLiteral("x")}}},
        {QStringLiteral("a<>b<=c>=d!=e:=f"),
         {{Kind::Identifier, QStringLiteral("a")},
          {Kind::Operator, QStringLiteral("<>")},
          {Kind::Identifier, QStringLiteral("b")},
          {Kind::Operator, QStringLiteral("<=")},
          {Kind::Identifier, QStringLiteral("c")},
          {Kind::Operator, QStringLiteral(">=")},
          {Kind::Identifier, QStringLiteral("d")},
          {Kind::Operator, QStringLiteral("!=")},
          {Kind::Identifier, QStringLiteral("e")},
          {Kind::Operator, QStringLiteral(":=")},
          {Kind::Identifier, QStringLiteral("f")}}},
        {QStringLiteral(":DATA_ABATE=:id_2 (1,0.5,.5,2e3)"),
         {{Kind::Parameter, QStringLiteral(":DATA_ABATE")},
          {Kind::Operator, QStringLiteral("=")},
          {Kind::Parameter, QStringLiteral(":id_2")},
          {Kind::Operator, QStringLiteral("(")},
          {Kind::Number, QStringLiteral("1")},
          {Kind::Operator, QStringLiteral(",")},
          {Kind::Number, QStringLiteral("0.5")},
          {Kind::Operator, QStringLiteral(",")},
          {Kind::Number, QStringLiteral(".5")},
          {Kind::Operator, QStringLiteral(",")},
          {Kind::Number, QStringLiteral("2e3")},
          {Kind::Operator, QStringLiteral(")")}}},
        {QStringLiteral("PRG#8428 $x"),
         {{Kind::Identifier, QStringLiteral("PRG#8428")},
          {Kind::Other, QStringLiteral("$")},
          {Kind::Identifier, QStringLiteral("x")}}},
        // Markers inside comments and strings stay whole.
        {QStringLiteral("/* Clausula WHERE */ '-- no' -- ':p'"), {{Kind::String, QStringLiteral("'-- no'")}}},
    };
    for (const Case& c : cases) {
        const QVector<SqlToken> tokens = significant(c.text);
        // This has to stop the test, because the loop uses the same index in both lists and would
        // run past the end of a shorter expected one.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text.toStdString();
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.tokens[i].first) << c.text.toStdString() << " #" << i;
            EXPECT_EQ(tokens[i].text, c.tokens[i].second) << c.text.toStdString() << " #" << i;
        }
    }
}

TEST(SqlTokenizer, KeepsCommentsAndWhitespaceAsTokens)
{
    const QVector<SqlToken> tokens = SqlTokenizer::tokenize(QStringLiteral("a -- c\n/* b */b"));
    // The six are a, a space, the line comment, the newline, the block comment and b. The line
    // comment ends before the newline, which is a token of its own.
    ASSERT_EQ(tokens.size(), 6);
    EXPECT_EQ(tokens[1].kind, Kind::Whitespace);
    EXPECT_EQ(tokens[2].kind, Kind::LineComment);
    EXPECT_EQ(tokens[2].text, QStringLiteral("-- c"));
    EXPECT_EQ(tokens[3].text, QStringLiteral("\n"));
    EXPECT_EQ(tokens[4].kind, Kind::BlockComment);
}

// The keyword enum and table come from one list: every word of it reads back
// as its own code in any letter case, and nothing near it is a keyword.
TEST(SqlKeyword, EveryListedWordReadsAsItsCode)
{
    // Counts the words as the macro expands. With None at zero and codes following the list, the
    // last word's code equals the count. A word added after With would make the count one more
    // than With's code, so the check at the end must name the list's last word.
    int listed = 0;
#define DB_CHECK_KEYWORD(code, reserved)                                                                               \
    EXPECT_EQ(db::keywordOf(QStringLiteral(#code).toUpper()), db::SqlKeyword::code) << #code;                           \
    EXPECT_EQ(db::keywordOf(QStringLiteral(#code).toLower()), db::SqlKeyword::code) << #code;                           \
    EXPECT_EQ(db::isReservedWord(db::SqlKeyword::code), reserved) << #code;                                             \
    ++listed;
    // Expands the three checks and the count once for each word, with the word's own name turned
    // into the text to look up.
    DB_SQL_KEYWORDS(DB_CHECK_KEYWORD)
#undef DB_CHECK_KEYWORD
    EXPECT_EQ(listed, static_cast<int>(db::SqlKeyword::With)) << "codes follow the list, None first";
    EXPECT_EQ(db::keywordOf(u"Systimestamp"), db::SqlKeyword::Systimestamp);
    // Being listed does not make a word reserved: Rownum has a code but is not reserved, while
    // Select is both.
    EXPECT_FALSE(db::isReservedWord(db::SqlKeyword::Rownum));
    EXPECT_TRUE(db::isReservedWord(db::SqlKeyword::Select));
    // These are near misses: one letter too many, one too few, common SQL names that are not in
    // the list, no letters at all, and a word one letter longer than Systimestamp.
    for (QStringView word : {u"SELECTS", u"FRO", u"DUAL", u"NVL", u"", u"SYSTIMESTAMPS"})
        EXPECT_EQ(db::keywordOf(word), db::SqlKeyword::None) << word.toString().toStdString();
}
