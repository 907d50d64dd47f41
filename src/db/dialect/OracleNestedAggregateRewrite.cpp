/*
 * Splits a grouped query whose select list nests aggregates into an outer query over a derived
 * table. For each query block, rewrite copies the select list and liftOuter finds the aggregate
 * calls in it; liftInner then swaps the aggregates inside their arguments for ORA_NESTED_n names
 * and collects their text in a shared list. That list becomes the derived table's select list, so
 * a name's number must match its text's position there.
 */
#include "db/dialect/OracleNestedAggregateRewrite.h"

#include "db/dialect/SqlQueryBlock.h"

#include <QStringList>

namespace db {

namespace {

using K = SqlKeyword;

bool isAggregateName(const SqlNode& node)
{
    return node.isWord(u"COUNT") || node.isWord(u"SUM") || node.isWord(u"AVG") || node.isWord(u"MIN")
           || node.isWord(u"MAX");
}

// Aggregates inside a nested query belong to that query, so both lifting walks use this test to
// stay out of it.
bool isSubquery(const SqlNode& node)
{
    if (node.type != SqlNode::Type::Paren)
        return false;
    const qsizetype first = SqlNode::nextSignificant(node.children, 0);
    return first < node.children.size() && (node.children[first].is(K::Select) || node.children[first].is(K::With));
}

// The aggregate call whose name is at `i`: the position of its arguments, or -1.
qsizetype callArguments(const QVector<SqlNode>& nodes, qsizetype i)
{
    const qsizetype call = SqlNode::nextSignificant(nodes, i + 1);
    return isAggregateName(nodes[i]) && call < nodes.size() && nodes[call].type == SqlNode::Type::Paren ? call : -1;
}

// Each aggregate call in `nodes` (outside nested queries) becomes ORA_NESTED_n; `inner` gets its text.
void liftInner(QVector<SqlNode>& nodes, QStringList& inner)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isGroup()) {
            if (!isSubquery(nodes[i]))
                liftInner(nodes[i].children, inner);
            continue;
        }
        const qsizetype arguments = callArguments(nodes, i);
        if (arguments < 0)
            continue;
        inner.append(SqlNode::text(nodes, i, arguments + 1));
        // The size is read after the append, so the first call lifted is ORA_NESTED_1, the same
        // numbering rewrite uses for innerList.
        const QVector<SqlNode> name = SqlNode::fragment(QStringLiteral("ORA_NESTED_%1").arg(inner.size()));
        nodes.remove(i, arguments + 1 - i);
        for (qsizetype n = 0; n < name.size(); ++n)
            nodes.insert(i + n, name[n]);
        // Skips the inserted nodes; the loop's own step then lands just behind the replaced call.
        i += name.size() - 1;
    }
}

// The outer aggregates of a select list lose their inner ones to `inner`.
void liftOuter(QVector<SqlNode>& nodes, QStringList& inner)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isGroup()) {
            if (!isSubquery(nodes[i]))
                liftOuter(nodes[i].children, inner);
            continue;
        }
        const qsizetype arguments = callArguments(nodes, i);
        if (arguments < 0)
            continue;
        liftInner(nodes[arguments].children, inner);
        i = arguments;
    }
}

std::optional<QVector<SqlNode>> rewrite(const QVector<SqlNode>& level, const SqlQueryBlock& block, bool)
{
    if (block.groupBy < 0 || block.from < 0)
        return std::nullopt;
    QVector<SqlNode> items = SqlNode::slice(level, block.select + 1, block.from);
    QStringList inner;
    liftOuter(items, inner);
    // Plain aggregates such as SUM(x) have no aggregate in their arguments, so a block with only
    // those is left alone.
    if (inner.isEmpty())
        return std::nullopt;
    QString innerList;
    for (qsizetype n = 0; n < inner.size(); ++n)
        innerList += QStringLiteral("%1%2 ORA_NESTED_%3").arg(n > 0 ? QStringLiteral(", ") : QString(), inner[n]).arg(n + 1);
    // Everything from FROM to the end of the block moves inside, so the groups exist before the
    // outer aggregates read them. Text before SELECT stays in front of the outer query.
    return SqlNode::fragment(SqlNode::text(level, block.begin, block.select) + QStringLiteral("SELECT")
                             + SqlNode::text(items) + QStringLiteral("FROM (SELECT ") + innerList + u' '
                             + SqlNode::text(level, block.from, block.end) + QStringLiteral(") "));
}

} // namespace

void OracleNestedAggregateRewrite::apply(QVector<SqlNode>& tree)
{
    SqlQueryBlock::rewriteEach(tree, rewrite);
}

} // namespace db
