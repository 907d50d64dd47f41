/*
 * Gives each unaliased expression in the first query block's select list a quoted alias made from
 * its own text. The block's items are cut at their commas, each is reduced to its significant
 * nodes, and those that already carry a name are passed over. For the others, the upper-case text
 * without blanks is added behind the item, in the tree itself.
 */
#include "db/dialect/OracleColumnNameRewrite.h"

#include "db/dialect/SqlQueryBlock.h"

namespace db {

namespace {

using Range = SqlQueryBlock::Range;

// The significant nodes of a select item, after DISTINCT / ALL / UNIQUE.
QVector<const SqlNode*> significant(const QVector<SqlNode>& level, const Range& item)
{
    QVector<const SqlNode*> nodes;
    for (qsizetype i = item.begin; i < item.end; ++i) {
        const SqlNode& node = level[i];
        if (node.isTrivia())
            continue;
        // Only a leading DISTINCT, ALL or UNIQUE is dropped; once a node has been taken, the same
        // word stays in the item.
        if (nodes.isEmpty()
            && (node.is(SqlKeyword::Distinct) || node.is(SqlKeyword::All) || node.is(SqlKeyword::Unique)))
            continue;
        nodes.append(&node);
    }
    return nodes;
}

bool isColumnName(const SqlNode& node)
{
    return node.isName() && node.token.keyword == SqlKeyword::None; // USER, SYSDATE are values
}

// A column reference (name, name.name ...), a star, or an item with its alias.
bool keepsItsName(const QVector<const SqlNode*>& nodes)
{
    if (nodes.isEmpty() || nodes.last()->isOperator(u"*"))
        return true;
    bool reference = true;
    for (qsizetype i = 0; i < nodes.size(); ++i)
        reference = reference && (i % 2 == 0 ? isColumnName(*nodes[i]) : nodes[i]->isOperator(u"."));
    if (reference && nodes.size() % 2 == 1)
        return true;
    // NVL(X, 0) TOTAL ends in a name with no dot before it, so TOTAL is its alias; a lone SYSDATE
    // gives false here and gets one.
    const qsizetype last = nodes.size() - 1;
    return nodes.size() > 1 && nodes[last]->isName() && !nodes[last - 1]->isOperator(u".");
}

QString oracleName(const QVector<const SqlNode*>& nodes)
{
    QString name;
    for (const SqlNode* node : nodes) {
        QString text = node->text();
        text.remove(u' ').remove(u'\n').remove(u'\t').remove(u'\r');
        name += text.toUpper();
    }
    return name;
}

} // namespace

void OracleColumnNameRewrite::apply(QVector<SqlNode>& tree)
{
    const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(tree);
    if (blocks.isEmpty())
        return;
    const SqlQueryBlock& block = blocks.first();
    const QVector<Range> items = SqlQueryBlock::commaList(tree, block.select + 1, block.clauseEnd(block.select));
    // Last item first: an insert shifts what follows it, so the ranges of the items still to come
    // stay valid.
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        const QVector<const SqlNode*> nodes = significant(tree, *item);
        if (keepsItsName(nodes))
            continue;
        QString name = oracleName(nodes);
        const QVector<SqlNode> alias =
            SqlNode::fragment(QStringLiteral(" \"") + name.replace(u'"', QStringLiteral("\"\"")) + u'"');
        for (qsizetype i = 0; i < alias.size(); ++i)
            tree.insert(item->end + i, alias[i]);
    }
}

} // namespace db
