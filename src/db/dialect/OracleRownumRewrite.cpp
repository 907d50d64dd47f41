#include "db/dialect/OracleRownumRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlNode.h"
#include "db/dialect/SqlQueryBlock.h"

#include <QStringList>
#include <optional>

namespace db {

namespace {

using Range = SqlQueryBlock::Range;

[[noreturn]] void unsupported(const QString& why)
{
    throw DbError(QStringLiteral("ROWNUM não suportado no banco embutido: %1").arg(why));
}

bool mentionsRownum(const QVector<SqlNode>& level, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (level[i].isWord(u"ROWNUM"))
            return true;
    }
    return false;
}

// The row limit of "ROWNUM <= n" or "ROWNUM < n"; anything else is refused.
qint64 limitOf(const QVector<SqlNode>& level, const Range& condition)
{
    QVector<const SqlNode*> parts;
    for (qsizetype i = condition.begin; i < condition.end; ++i) {
        if (!level[i].isTrivia())
            parts.append(&level[i]);
    }
    const bool shape = parts.size() == 3 && parts[0]->isWord(u"ROWNUM")
        && (parts[1]->isOperator(u"<=") || parts[1]->isOperator(u"<"))
        && parts[2]->type == SqlNode::Type::Token && parts[2]->token.kind == SqlToken::Kind::Number;
    bool isInteger = false;
    const qint64 n = shape ? parts[2]->token.text.toLongLong(&isInteger) : 0;
    if (!shape || !isInteger)
        unsupported(QStringLiteral("só \"ROWNUM <= n\" e \"ROWNUM < n\" são aceitos"));
    return std::max<qint64>(0, parts[1]->isOperator(u"<") ? n - 1 : n);
}

bool selectsDistinct(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    const qsizetype next = SqlNode::nextSignificant(level, block.select + 1, block.end);
    return next < block.end && (level[next].isWord(u"DISTINCT") || level[next].isWord(u"UNIQUE"));
}

bool selectsAggregate(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    for (qsizetype i = block.select + 1; i < block.from; ++i) {
        for (QStringView name : {u"COUNT", u"SUM", u"MIN", u"MAX", u"AVG", u"OVER"}) {
            if (level[i].isWord(name))
                return true;
        }
    }
    return false;
}

QString rewriteBlock(const QVector<SqlNode>& level, const SqlQueryBlock& block, bool onlyBlock)
{
    if (!mentionsRownum(level, block.begin, block.end))
        return {};
    if (block.where < 0 || block.from < 0 || mentionsRownum(level, block.begin, block.where))
        unsupported(QStringLiteral("fora da cláusula WHERE"));
    const qsizetype whereEnd = block.clauseEnd(block.where);
    if (mentionsRownum(level, whereEnd, block.end))
        unsupported(QStringLiteral("fora da cláusula WHERE"));

    bool hasOr = false;
    const QVector<Range> conditions = SqlQueryBlock::conjuncts(level, block.where + 1, whereEnd, hasOr);
    if (hasOr)
        unsupported(QStringLiteral("condição com OR"));
    std::optional<qint64> limit;
    QStringList remaining;
    for (const Range& condition : conditions) {
        if (!mentionsRownum(level, condition.begin, condition.end)) {
            remaining.append(SqlNode::text(level, condition.begin, condition.end));
            continue;
        }
        const qint64 n = limitOf(level, condition);
        limit = limit ? std::min(*limit, n) : n;
    }
    const QString where = remaining.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + remaining.join(QStringLiteral("\nAND "));
    // OFFSET keeps SQLite from flattening the limited subquery into an outer
    // ORDER BY, which would sort first and cut afterwards.
    const QString limitClause = QStringLiteral("\nLIMIT %1 OFFSET 0").arg(*limit);

    const qsizetype fromEnd = block.clauseEnd(block.from);
    const QVector<Range> items = SqlQueryBlock::commaList(level, block.from + 1, fromEnd);
    QString result = SqlNode::text(level, block.begin, block.from + 1);
    if (items.size() == 1) {
        const Range& item = items.first();
        const QString alias = SqlQueryBlock::itemAlias(level, item);
        result += QStringLiteral(" (SELECT * FROM %1%2%3)").arg(SqlNode::text(level, item.begin, item.end), where, limitClause);
        if (!alias.isEmpty())
            result += u' ' + alias;
        result += u'\n' + SqlNode::text(level, whereEnd, block.end);
        return result;
    }
    // Several sources: only a plain block can take the limit at its end.
    if (!onlyBlock || block.groupBy >= 0 || block.having >= 0 || block.orderBy >= 0 || selectsDistinct(level, block)
        || selectsAggregate(level, block))
        unsupported(QStringLiteral("junção com agrupamento, ordenação, agregação ou DISTINCT"));
    result += SqlNode::text(level, block.from + 1, fromEnd) + where + u'\n' + SqlNode::text(level, whereEnd, block.end)
        + limitClause + u'\n';
    return result;
}

} // namespace

QString OracleRownumRewrite::apply(const QString& sql)
{
    return SqlQueryBlock::rewriteEach(sql, rewriteBlock);
}

} // namespace db
