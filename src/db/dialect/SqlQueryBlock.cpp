/*
 * Locates the SELECT blocks among the nodes of one bracket level and gives the ranges of their
 * lists and conditions, without copying nodes. split records each block's clause positions, and
 * the range helpers take such positions as indexes into that same level, so a change to the level
 * makes them stale. A bracketed group is one node here, so keywords, commas and ANDs inside a
 * nested select or call never count. rewriteEach combines these steps over the whole tree and puts
 * the replacement nodes in place.
 */
#include "db/dialect/SqlQueryBlock.h"

#include <algorithm>

namespace db {

namespace {

bool isSetOperator(const SqlNode& node)
{
    return node.is(SqlKeyword::Union) || node.is(SqlKeyword::Intersect) || node.is(SqlKeyword::Except)
           || node.is(SqlKeyword::Minus);
}

// Trims a range to its significant nodes.
SqlQueryBlock::Range trimmed(const QVector<SqlNode>& level, qsizetype from, qsizetype to)
{
    // When the range holds only trivia, nextSignificant gives `to` and the search back finds
    // nothing, so the result is the empty range at `to`.
    const qsizetype begin = SqlNode::nextSignificant(level, from, to);
    const qsizetype last = SqlNode::previousSignificant(level, to, begin);
    return {begin, last < 0 ? begin : last + 1};
}

} // namespace

QVector<SqlQueryBlock::Range> SqlQueryBlock::selectItems(const QVector<SqlNode>& level) const
{
    qsizetype first = SqlNode::nextSignificant(level, select + 1, end);
    if (first < end
        && (level[first].is(SqlKeyword::Distinct) || level[first].is(SqlKeyword::Unique)
            || level[first].is(SqlKeyword::All)))
        ++first;
    // Without a FROM or later clause the list runs to the block's end, so SELECT 1 still gives one
    // item.
    return commaList(level, first, clauseEnd(select));
}

SqlQueryBlock::Range SqlQueryBlock::expressionOf(const QVector<SqlNode>& level, const Range& item)
{
    // An alias is a final name that follows AS or directly follows an operand. In "price * qty
    // total" the name before total is an operand, so total is cut off; in "t.price" and "a + b" an
    // operator comes before the last name, so the item stays whole.
    const qsizetype last = SqlNode::previousSignificant(level, item.end, item.begin);
    if (last < 0 || !level[last].isName())
        return item;
    const qsizetype before = SqlNode::previousSignificant(level, last, item.begin);
    if (before < 0)
        return item;
    if (level[before].is(SqlKeyword::As))
        return trimmed(level, item.begin, before);
    if (level[before].isOperand())
        return trimmed(level, item.begin, last);
    return item;
}

qsizetype SqlQueryBlock::clauseEnd(qsizetype clause) const
{
    qsizetype result = end;
    // Absent clauses are -1 and can't be greater than `clause`, so they drop out. The smallest
    // later position wins, whatever order the clauses stand in.
    for (qsizetype start : {from, where, groupBy, having, orderBy}) {
        if (start > clause && start < result)
            result = start;
    }
    return result;
}

QVector<SqlQueryBlock> SqlQueryBlock::split(const QVector<SqlNode>& level)
{
    QVector<SqlQueryBlock> blocks;
    qsizetype begin = 0;
    // The bound includes level.size(): an empty level, or one ending in a set operator, gets one
    // last pass that finds no SELECT and leaves through the break.
    while (begin <= level.size()) {
        qsizetype end = begin;
        while (end < level.size() && !isSetOperator(level[end]))
            ++end;
        SqlQueryBlock block;
        block.begin = begin;
        block.end = end;
        const qsizetype first = SqlNode::nextSignificant(level, begin, end);
        // An arm that opens with anything else, such as a bracketed select, adds no block, so
        // there can be fewer blocks than arms.
        if (first < end && level[first].is(SqlKeyword::Select)) {
            block.select = first;
            for (qsizetype i = first + 1; i < end; ++i) {
                const SqlNode& node = level[i];
                const qsizetype next = SqlNode::nextSignificant(level, i + 1, end);
                // GROUP and ORDER count only with BY after them; the GROUP of WITHIN GROUP (...)
                // is therefore not taken for a clause.
                const bool byFollows = next < end && level[next].is(SqlKeyword::By);
                if (node.is(SqlKeyword::From) && block.from < 0)
                    block.from = i;
                else if (node.is(SqlKeyword::Where) && block.where < 0)
                    block.where = i;
                else if (node.is(SqlKeyword::Group) && byFollows && block.groupBy < 0)
                    block.groupBy = i;
                else if (node.is(SqlKeyword::Having) && block.having < 0)
                    block.having = i;
                else if (node.is(SqlKeyword::Order) && byFollows && block.orderBy < 0)
                    block.orderBy = i;
            }
            blocks.append(block);
        }
        if (end >= level.size())
            break;
        // Skip the set operator and its ALL.
        begin = end + 1;
        const qsizetype next = SqlNode::nextSignificant(level, begin);
        if (next < level.size() && level[next].is(SqlKeyword::All))
            begin = next + 1;
    }
    return blocks;
}

QVector<SqlQueryBlock::Range> SqlQueryBlock::conjuncts(const QVector<SqlNode>& level, qsizetype from, qsizetype to,
                                                       bool& hasOr)
{
    QVector<Range> parts;
    hasOr = false;
    bool openBetween = false;
    qsizetype partStart = from;
    for (qsizetype i = from; i < to; ++i) {
        const SqlNode& node = level[i];
        if (node.is(SqlKeyword::Between)) {
            openBetween = true;
        } else if (node.is(SqlKeyword::Or)) {
            // An OR does not split: "a = 1 AND b = 2 OR c = 3" gives the parts "a = 1" and "b = 2
            // OR c = 3". With `hasOr` set, the parts must not be treated as independent
            // conditions.
            hasOr = true;
        } else if (node.is(SqlKeyword::And)) {
            if (openBetween) {
                // The first AND after BETWEEN belongs to it: "x BETWEEN 1 AND 2 AND y = 3" splits
                // only at the second AND.
                openBetween = false;
            } else {
                parts.append(trimmed(level, partStart, i));
                partStart = i + 1;
            }
        }
    }
    parts.append(trimmed(level, partStart, to));
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const Range& r) { return r.begin >= r.end; }),
                parts.end());
    return parts;
}

QVector<SqlQueryBlock::Range> SqlQueryBlock::commaList(const QVector<SqlNode>& level, qsizetype from, qsizetype to)
{
    QVector<Range> parts;
    qsizetype partStart = from;
    for (qsizetype i = from; i < to; ++i) {
        if (level[i].isOperator(u",")) {
            parts.append(trimmed(level, partStart, i));
            partStart = i + 1;
        }
    }
    // Empty parts are kept, unlike in conjuncts, so an empty range still gives one empty part.
    parts.append(trimmed(level, partStart, to));
    return parts;
}

QString SqlQueryBlock::itemAlias(const QVector<SqlNode>& level, const Range& item)
{
    // "table", "table alias" and "(select) alias" answer to their last name.
    const qsizetype last = SqlNode::previousSignificant(level, item.end, item.begin);
    if (last < 0)
        return {};
    const SqlNode& node = level[last];
    return node.isName() ? node.token.nameValue() : QString();
}

void SqlQueryBlock::rewriteEach(QVector<SqlNode>& tree, const Rewrite& rewrite)
{
    SqlNode::walkLevels(tree, [&](QVector<SqlNode>& level) {
        // Last block first, so the positions of the earlier ones stay valid.
        const QVector<SqlQueryBlock> blocks = split(level);
        // `blocks` holds positions only, so it survives the edits; the level a rewrite sees may
        // already have new nodes behind its block.
        for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
            std::optional<QVector<SqlNode>> nodes = rewrite(level, *block, blocks.size() == 1);
            if (!nodes)
                continue;
            // The range includes the blanks around the block, so the new nodes must bring their
            // own separators, or the text runs into a neighbouring UNION.
            level.remove(block->begin, block->end - block->begin);
            level.insert(block->begin, nodes->size(), SqlNode());
            std::move(nodes->begin(), nodes->end(), level.begin() + block->begin);
        }
    });
}

} // namespace db
