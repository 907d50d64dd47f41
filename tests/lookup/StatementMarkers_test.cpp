/*
 * Tests how generated WHERE and ORDER BY lines are put into a statement held as a list of lines.
 * Two marker lines show where each belongs, and they stay in place so that a later search or sort
 * can replace its predecessor.
 */
#include "lookup/StatementMarkers.h"

#include <gtest/gtest.h>

using lookup::StatementMarkers;

namespace {

const QString where = StatementMarkers::whereMarker();
const QString orderBy = StatementMarkers::orderByMarker();

TEST(StatementMarkersTest, ReplaceWhereKeepsOneWhereLineAndTheOrderBy)
{
    QStringList lines{"SELECT * FROM (", "SELECT 1 X FROM DUAL", ")", where, orderBy, "ORDER BY \"X\""};
    StatementMarkers::replaceWhere(lines, "WHERE \"X\" = '1' ");
    StatementMarkers::replaceWhere(lines, "WHERE \"X\" = '2' ");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "SELECT 1 X FROM DUAL", ")", where, "WHERE \"X\" = '2' ", orderBy,
                                  "ORDER BY \"X\""}));
}

TEST(StatementMarkersTest, MarkersInTheCallersQueryAreLeftAlone)
{
    // The caller's query is a single list entry with line breaks and both markers inside. The
    // dialog's own markers come later, so the search must take the last match.
    const QString inner = "SELECT * FROM T\n" + where + "\nWHERE A = 1\n" + orderBy;
    QStringList lines{"SELECT * FROM (", inner, ")", where, orderBy};
    StatementMarkers::replaceWhere(lines, "WHERE \"A\" = '1' ");
    StatementMarkers::replaceOrderBy(lines, "A");
    EXPECT_EQ(lines,
              (QStringList{"SELECT * FROM (", inner, ")", where, "WHERE \"A\" = '1' ", orderBy, "ORDER BY \"A\""}));
}

TEST(StatementMarkersTest, ReplaceOrderByDropsEverythingAfterItsMarker)
{
    QStringList lines{"SELECT T.*  FROM (", "Q", ") T ", where, "WHERE 1", orderBy, "ORDER BY \"A\"",
                      " AND ATIVO = 1 "};
    // The active filter after the ORDER BY goes too, so a caller that still needs it has to append
    // it again.
    StatementMarkers::replaceOrderBy(lines, "B\"C");
    EXPECT_EQ(lines,
              (QStringList{"SELECT T.*  FROM (", "Q", ") T ", where, "WHERE 1", orderBy, "ORDER BY \"B\"\"C\""}));
}

TEST(StatementMarkersTest, LastLineContainingFindsTheLastOrZero)
{
    // A line counts when it merely contains the text. Since 0 is also the first index, it cannot
    // prove a match.
    EXPECT_EQ(StatementMarkers::lastLineContaining({"a", where, "b", "x" + where}, where), 3);
    EXPECT_EQ(StatementMarkers::lastLineContaining({"a", "b"}, where), 0);
}

} // namespace
