/*
 * Appends an explicit NULLS FIRST or NULLS LAST to ORDER BY items that have none. The tree is
 * walked level by level; rewriteLevel finds each ORDER BY, measures its list up to a closing
 * keyword and hands the items to rewriteItem, which edits the level in place.
 */
#include "db/dialect/OracleNullOrderRewrite.h"

#include "db/dialect/SqlQueryBlock.h"

namespace db {

namespace {

// Words after which an ORDER BY list has ended.
bool endsOrderList(const SqlNode& node)
{
    using K = SqlKeyword;
    for (K word : {K::Rows, K::Range, K::Groups, K::Limit, K::Offset, K::Fetch, K::For, K::Union, K::Intersect,
                   K::Except, K::Minus}) {
        if (node.is(word))
            return true;
    }
    return false;
}

void rewriteItem(QVector<SqlNode>& level, const SqlQueryBlock::Range& item)
{
    if (item.begin >= item.end)
        return;
    // Only the item's own level is searched, so a NULLS inside a bracket, say in an OVER clause,
    // does not count.
    for (qsizetype i = item.begin; i < item.end; ++i) {
        if (level[i].is(SqlKeyword::Nulls))
            return;
    }
    // DESC can only be the item's last node here; without it the item is ascending, so "x" becomes
    // "x NULLS LAST".
    const bool descending = level[item.end - 1].is(SqlKeyword::Desc);
    const QVector<SqlNode> placement =
        SqlNode::fragment(descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    for (qsizetype i = 0; i < placement.size(); ++i)
        level.insert(item.end + i, placement[i]);
}

void rewriteLevel(QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!level[i].is(SqlKeyword::Order))
            continue;
        const qsizetype by = SqlNode::nextSignificant(level, i + 1);
        if (by >= level.size() || !level[by].is(SqlKeyword::By))
            continue;
        qsizetype end = by + 1;
        while (end < level.size() && !endsOrderList(level[end]))
            ++end;
        const QVector<SqlQueryBlock::Range> items = SqlQueryBlock::commaList(level, by + 1, end);
        // From the last item back, so the earlier ranges stay valid.
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            rewriteItem(level, *item);
        // Nodes inserted after BY do not disturb this index, and a later ORDER BY on the same
        // level is still found.
        i = by;
    }
}

} // namespace

void OracleNullOrderRewrite::apply(QVector<SqlNode>& tree)
{
    SqlNode::walkLevels(tree, rewriteLevel);
}

} // namespace db
