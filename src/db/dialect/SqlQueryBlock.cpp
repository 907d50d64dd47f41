#include "db/dialect/SqlQueryBlock.h"

#include <algorithm>

namespace db {

namespace {

bool isSetOperator(const SqlNode& node)
{
    return node.isWord(u"UNION") || node.isWord(u"INTERSECT") || node.isWord(u"EXCEPT") || node.isWord(u"MINUS");
}

// Trims a range to its significant nodes.
SqlQueryBlock::Range trimmed(const QVector<SqlNode>& level, qsizetype from, qsizetype to)
{
    const qsizetype begin = SqlNode::nextSignificant(level, from, to);
    const qsizetype last = SqlNode::previousSignificant(level, to, begin);
    return {begin, last < 0 ? begin : last + 1};
}

QString unquoted(const SqlNode& node)
{
    if (node.token.kind == SqlToken::Kind::QuotedIdentifier)
        return node.token.text.mid(1, node.token.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return node.token.text.toUpper();
}

} // namespace

qsizetype SqlQueryBlock::clauseEnd(qsizetype clause) const
{
    qsizetype result = end;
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
    while (begin <= level.size()) {
        qsizetype end = begin;
        while (end < level.size() && !isSetOperator(level[end]))
            ++end;
        SqlQueryBlock block;
        block.begin = begin;
        block.end = end;
        const qsizetype first = SqlNode::nextSignificant(level, begin, end);
        if (first < end && level[first].isWord(u"SELECT")) {
            block.select = first;
            for (qsizetype i = first + 1; i < end; ++i) {
                const SqlNode& node = level[i];
                const qsizetype next = SqlNode::nextSignificant(level, i + 1, end);
                const bool byFollows = next < end && level[next].isWord(u"BY");
                if (node.isWord(u"FROM") && block.from < 0)
                    block.from = i;
                else if (node.isWord(u"WHERE") && block.where < 0)
                    block.where = i;
                else if (node.isWord(u"GROUP") && byFollows && block.groupBy < 0)
                    block.groupBy = i;
                else if (node.isWord(u"HAVING") && block.having < 0)
                    block.having = i;
                else if (node.isWord(u"ORDER") && byFollows && block.orderBy < 0)
                    block.orderBy = i;
            }
            blocks.append(block);
        }
        if (end >= level.size())
            break;
        // Skip the set operator and its ALL.
        begin = end + 1;
        const qsizetype next = SqlNode::nextSignificant(level, begin);
        if (next < level.size() && level[next].isWord(u"ALL"))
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
        if (node.isWord(u"BETWEEN")) {
            openBetween = true;
        } else if (node.isWord(u"OR")) {
            hasOr = true;
        } else if (node.isWord(u"AND")) {
            if (openBetween) {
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
    const bool isName = node.type == SqlNode::Type::Token
        && (node.token.kind == SqlToken::Kind::Identifier || node.token.kind == SqlToken::Kind::QuotedIdentifier);
    return isName ? unquoted(node) : QString();
}

namespace {

void rewriteLevel(QVector<SqlNode>& level, const SqlQueryBlock::Rewrite& rewrite)
{
    for (SqlNode& node : level) {
        if (node.isGroup())
            rewriteLevel(node.children, rewrite);
    }
    // Last block first, so the positions of the earlier ones stay valid.
    const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(level);
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
        const QString text = rewrite(level, *block, blocks.size() == 1);
        if (text.isEmpty())
            continue;
        level.remove(block->begin, block->end - block->begin);
        level.insert(block->begin, SqlNode::rawText(text));
    }
}

} // namespace

QString SqlQueryBlock::rewriteEach(const QString& sql, const Rewrite& rewrite)
{
    QVector<SqlNode> nodes = SqlNode::parse(sql);
    rewriteLevel(nodes, rewrite);
    return SqlNode::text(nodes);
}

} // namespace db
