/*
 * Finds bracketed selects used as values and makes them raise an error when they yield more than
 * one row. rewriteLevel walks the tree from the inside out, isValuePosition judges by the
 * neighbours whether a select stands for a value, and guard then replaces its one select item. The
 * new text calls ORA_TOO_MANY_ROWS, so that function must exist where the statement runs.
 */
#include "db/dialect/OracleScalarSubqueryRewrite.h"

#include "db/dialect/SqlQueryBlock.h"

namespace db {

namespace {

using K = SqlKeyword;
using Range = SqlQueryBlock::Range;

// Positions outside the level give an empty node, so callers can test the neighbour of a first or
// last node without a bounds check.
const SqlNode& nodeAt(const QVector<SqlNode>& level, qsizetype i)
{
    static const SqlNode none;
    return i >= 0 && i < level.size() ? level[i] : none;
}

bool isSelect(const SqlNode& node)
{
    return node.type == SqlNode::Type::Paren
           && nodeAt(node.children, SqlNode::nextSignificant(node.children, 0)).is(K::Select);
}

bool isSetOperator(const SqlNode& node)
{
    return node.is(K::Union) || node.is(K::Intersect) || node.is(K::Minus) || node.is(K::Except);
}

// Whether the bracketed select at `i` stands where a value goes.
bool isValuePosition(const QVector<SqlNode>& level, qsizetype i, bool statementLevel)
{
    const qsizetype beforeAt = SqlNode::previousSignificant(level, i);
    const SqlNode& before = nodeAt(level, beforeAt);
    const SqlNode& after = nodeAt(level, SqlNode::nextSignificant(level, i + 1));
    // A bracketed branch of a UNION or the like yields rows, not a value.
    if (isSetOperator(after))
        return false;
    // The first node of the whole statement is the query itself, while the first one inside a
    // bracket or CASE can be an operand, as in "((SELECT ...) + 1)".
    if (beforeAt < 0)
        return !statementLevel;
    // These words take a set of rows or name a target. A name before the bracket covers "INSERT
    // INTO t (SELECT ...)".
    if (before.is(K::In) || before.is(K::Exists) || before.is(K::From) || before.is(K::Join) || before.is(K::Any)
        || before.is(K::All) || before.is(K::Some) || before.is(K::As) || before.is(K::Into) || isSetOperator(before)
        || before.isName())
        return false;
    // Catches the FROM items that follow a comma, which the word before them does not give away.
    for (const SqlQueryBlock& block : SqlQueryBlock::split(level)) {
        if (block.from >= 0 && i > block.from && i < block.clauseEnd(block.from))
            return false; // a FROM item
    }
    return true;
}

// Looks into plain brackets and CASE, but not into nested selects, whose aggregates collapse their
// own rows. "MAX(a)" counts, "MAX(a) OVER ()" does not, since it still gives one value per row.
bool hasAggregate(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const SqlNode& node = nodes[i];
        if (node.type == SqlNode::Type::Paren && !isSelect(node)
            && hasAggregate(node.children, 0, node.children.size()))
            return true;
        if (node.type == SqlNode::Type::Case && hasAggregate(node.children, 0, node.children.size()))
            return true;
        if (!(node.isWord(u"COUNT") || node.isWord(u"SUM") || node.isWord(u"AVG") || node.isWord(u"MIN")
              || node.isWord(u"MAX")))
            continue;
        const qsizetype call = SqlNode::nextSignificant(nodes, i + 1, to);
        const qsizetype over = SqlNode::nextSignificant(nodes, call + 1, to);
        if (call < to && nodes[call].type == SqlNode::Type::Paren && !(over < to && nodes[over].is(K::Over)))
            return true;
    }
    return false;
}

bool mentionsRownum(const QVector<SqlNode>& level)
{
    for (const SqlNode& node : level) {
        if (node.is(K::Rownum))
            return true;
    }
    return false;
}

// Guards the select's one value; selects that cannot find two rows, or
// whose value is not one expression, stay as they are.
void guard(QVector<SqlNode>& select)
{
    const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(select);
    // A count inside one branch of a set operation would miss the rows of the others, and a window
    // count runs before a LIMIT, so it would see rows that the cut removes.
    if (blocks.size() != 1 || mentionsRownum(select))
        return;
    const SqlQueryBlock& block = blocks.first();
    const qsizetype first = SqlNode::nextSignificant(select, block.select + 1, block.end);
    // The window count also runs before duplicates are removed: three equal rows would count as 3
    // though DISTINCT leaves one.
    if (nodeAt(select, first).is(K::Distinct) || nodeAt(select, first).is(K::Unique))
        return;
    const QVector<Range> items = block.selectItems(select);
    if (items.size() != 1)
        return;
    const Range value = SqlQueryBlock::expressionOf(select, items.first());
    if (value.begin >= value.end || select[value.end - 1].isOperator(u"*")
        || (block.groupBy < 0 && hasAggregate(select, value.begin, value.end)))
        return;
    // Built before the old nodes are removed, since it reads their text. "SELECT name n FROM t"
    // becomes "SELECT CASE WHEN COUNT(*) OVER () > 1 THEN ORA_TOO_MANY_ROWS() ELSE name END n FROM
    // t". With no rows the CASE is not evaluated and the value stays null.
    const QVector<SqlNode> guarded =
        SqlNode::fragment(QStringLiteral("CASE WHEN COUNT(*) OVER () > 1 THEN ORA_TOO_MANY_ROWS() ELSE ")
                          + SqlNode::text(select, value.begin, value.end) + QStringLiteral(" END"));
    select.remove(value.begin, value.end - value.begin);
    for (qsizetype n = 0; n < guarded.size(); ++n)
        select.insert(value.begin + n, guarded[n]);
}

void rewriteLevel(QVector<SqlNode>& level, bool statementLevel)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        SqlNode& node = level[i];
        if (!node.isGroup())
            continue;
        // Inner selects come first, so the text that guard takes from the outer one already holds
        // their guards. guard changes the node's children, not this level, which keeps `i` and
        // `node` valid.
        rewriteLevel(node.children, false);
        if (isSelect(node) && isValuePosition(level, i, statementLevel))
            guard(node.children);
    }
}

} // namespace

void OracleScalarSubqueryRewrite::apply(QVector<SqlNode>& tree)
{
    rewriteLevel(tree, true);
}

} // namespace db
