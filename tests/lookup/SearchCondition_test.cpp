/*
 * Pins down the SQL text built for one search condition: the comparison for each match mode, the
 * line that joins it to a quoted column, and the list of operators. The functions are static and
 * work on strings alone, so the tests need no database or dialog. Each expected comparison ends in
 * a blank, which belongs to the result.
 */
#include "lookup/SearchCondition.h"

#include <gtest/gtest.h>
#include <ostream>

using lookup::SearchCondition;
using CaseOption = SearchCondition::CaseOption;

namespace {

struct PredicadoCase {
    const char* operador;
    const char* valor;
    const char* expected;
};

void PrintTo(const PredicadoCase& c, std::ostream* out)
{
    *out << c.operador << " [";
    // Control characters print as ^ to keep the case on one line. Without the cast, the bytes of
    // UTF-8 letters would be negative where char is signed, and would count as below 32.
    for (const char* p = c.valor; *p; ++p)
        *out << (static_cast<unsigned char>(*p) < 32 ? '^' : *p);
    *out << "]";
}

class PredicadoTest : public ::testing::TestWithParam<PredicadoCase> {};

TEST_P(PredicadoTest, WritesTheComparisonForTheMatchMode)
{
    const PredicadoCase& c = GetParam();
    EXPECT_EQ(SearchCondition::predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)),
              QString::fromUtf8(c.expected));
}

// The operator is either one of three Portuguese words, which become LIKE with the % before, after
// or around the value, or a symbol that is copied as it stands. The value is quoted even when it
// is a number, so 5 gives '5'.
INSTANTIATE_TEST_SUITE_P(MatchModes, PredicadoTest,
                         ::testing::Values(PredicadoCase{"Contendo", "abc", "LIKE '%abc%' "},
                                           PredicadoCase{"Iniciado", "abc", "LIKE 'abc%' "},
                                           PredicadoCase{"Finalizado", "abc", "LIKE '%abc' "},
                                           PredicadoCase{"=", "abc", "= 'abc' "}, PredicadoCase{"<", "5", "< '5' "},
                                           PredicadoCase{"<=", "5", "<= '5' "}, PredicadoCase{">", "5", "> '5' "},
                                           PredicadoCase{">=", "5", ">= '5' "}, PredicadoCase{"<>", "5", "<> '5' "},
                                           // trimmed of blanks and control characters, inner blanks kept
                                           PredicadoCase{"=", " \t a b\r\n", "= 'a b' "},
                                           // quotes doubled, so the text stays one literal
                                           PredicadoCase{"Contendo", "O'Brien", "LIKE '%O''Brien%' "},
                                           PredicadoCase{"=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
                                           // the user's wildcards keep their meaning
                                           PredicadoCase{"Iniciado", "a_b%", "LIKE 'a_b%%' "},
                                           PredicadoCase{"Contendo", "", "LIKE '%%' "}));

// In `são` the s and o are raised and the ã is left, giving `SãO`; `SÃO Jo` likewise becomes `sÃo
// jo`. The column is wrapped in Upper or Lower to match, while Identico leaves both sides as they
// are.
TEST(SearchConditionTest, CaseOptionsChangeOnlyAsciiLettersOfTheValue)
{
    EXPECT_EQ(SearchCondition::whereLine(QStringLiteral("CIDADE"), CaseOption::Maiusculas, QStringLiteral("Contendo"),
                                         QStringLiteral("são")),
              QStringLiteral("WHERE Upper(\"CIDADE\") LIKE '%SãO%' "));
    EXPECT_EQ(SearchCondition::whereLine(QStringLiteral("Cidade"), CaseOption::Minusculas, QStringLiteral("Iniciado"),
                                         QStringLiteral("SÃO Jo")),
              QStringLiteral("WHERE Lower(\"Cidade\") LIKE 'sÃo jo%' "));
    EXPECT_EQ(SearchCondition::whereLine(QStringLiteral("NOME"), CaseOption::Identico, QStringLiteral("="),
                                         QStringLiteral("Ana")),
              QStringLiteral("WHERE \"NOME\" = 'Ana' "));
}

TEST(SearchConditionTest, QuotedIdentifierDoublesInnerQuotes)
{
    EXPECT_EQ(SearchCondition::quotedIdentifier(QStringLiteral("Data")), QStringLiteral("\"Data\""));
    EXPECT_EQ(SearchCondition::quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// Positions count: the report dialog's tests expect default operator 3 and a preselected
// `Contendo`, the third entry here.
TEST(SearchConditionTest, OperatorsComeInTheListOrder)
{
    EXPECT_EQ(SearchCondition::operators(),
              (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
}

} // namespace
