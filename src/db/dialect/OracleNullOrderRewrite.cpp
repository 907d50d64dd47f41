#include "db/dialect/OracleNullOrderRewrite.h"

#include "db/dialect/SqlNode.h"
#include "db/dialect/SqlQueryBlock.h"

namespace db {

namespace {

// Words after which an ORDER BY list has ended.
bool endsOrderList(const SqlNode& node)
{
    for (QStringView word : {u"ROWS", u"RANGE", u"GROUPS", u"LIMIT", u"OFFSET", u"FETCH", u"FOR", u"UNION",
                             u"INTERSECT", u"EXCEPT", u"MINUS"}) {
        if (node.isWord(word))
            return true;
    }
    return false;
}

void rewriteItem(QVector<SqlNode>& level, const SqlQueryBlock::Range& item)
{
    if (item.begin >= item.end)
        return;
    for (qsizetype i = item.begin; i < item.end; ++i) {
        if (level[i].isWord(u"NULLS"))
            return;
    }
    const bool descending = level[item.end - 1].isWord(u"DESC");
    level.insert(item.end, SqlNode::rawText(descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
}

void rewriteLevel(QVector<SqlNode>& level)
{
    for (SqlNode& node : level) {
        if (node.isGroup())
            rewriteLevel(node.children);
    }
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!level[i].isWord(u"ORDER"))
            continue;
        const qsizetype by = SqlNode::nextSignificant(level, i + 1);
        if (by >= level.size() || !level[by].isWord(u"BY"))
            continue;
        qsizetype end = by + 1;
        while (end < level.size() && !endsOrderList(level[end]))
            ++end;
        const QVector<SqlQueryBlock::Range> items = SqlQueryBlock::commaList(level, by + 1, end);
        // From the last item back, so the earlier ranges stay valid.
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            rewriteItem(level, *item);
        i = by;
    }
}

} // namespace

QString OracleNullOrderRewrite::apply(const QString& sql)
{
    QVector<SqlNode> nodes = SqlNode::parse(sql);
    rewriteLevel(nodes);
    return SqlNode::text(nodes);
}

} // namespace db
