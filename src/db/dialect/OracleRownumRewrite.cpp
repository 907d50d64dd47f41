/*
 * Replaces ROWNUM conditions by a LIMIT, one query block at a time: SqlQueryBlock::rewriteEach is
 * given rewriteBlock, which returns the block's new nodes, or nothing when the block has no
 * ROWNUM. The conditions of the WHERE are parted into those kept and those that limitOf turns into
 * a number. The limit then goes into a subquery around a single source, or to the end of a plain
 * join. A form that fits neither ends in a DbError.
 */
#include "db/dialect/OracleRownumRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlQueryBlock.h"

#include <optional>

namespace db {

namespace {

using Range = SqlQueryBlock::Range;
using Nodes = QVector<SqlNode>;

[[noreturn]] void unsupported(const QString& why)
{
    throw DbError(QStringLiteral("ROWNUM não suportado no banco embutido: %1").arg(why));
}

// Tests the nodes of this level and does not look inside brackets, so the ROWNUM of a subquery
// does not count for the block around it.
bool mentionsRownum(const QVector<SqlNode>& level, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (level[i].is(SqlKeyword::Rownum))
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
    // Exactly three significant nodes in this order: "5 >= ROWNUM" or "ROWNUM <= 2 + 3" has
    // another shape and is refused, as is a number that is no 64-bit integer, such as 2.5.
    const bool shape = parts.size() == 3 && parts[0]->is(SqlKeyword::Rownum)
                       && (parts[1]->isOperator(u"<=") || parts[1]->isOperator(u"<"))
                       && parts[2]->type == SqlNode::Type::Token && parts[2]->token.kind == SqlToken::Kind::Number;
    bool isInteger = false;
    const qint64 n = shape ? parts[2]->token.text.toLongLong(&isInteger) : 0;
    if (!shape || !isInteger)
        unsupported(QStringLiteral("só \"ROWNUM <= n\" e \"ROWNUM < n\" são aceitos"));
    // "ROWNUM < 10" lets 9 rows through. "ROWNUM < 0" would give -1, which SQLite takes as no
    // limit at all, so the result is held at 0 or more.
    return std::max<qint64>(0, parts[1]->isOperator(u"<") ? n - 1 : n);
}

bool selectsDistinct(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    const qsizetype next = SqlNode::nextSignificant(level, block.select + 1, block.end);
    return next < block.end && (level[next].is(SqlKeyword::Distinct) || level[next].is(SqlKeyword::Unique));
}

// Used for joins, where the limit would come after these are computed. OVER counts too, because an
// analytic function must see the cut rows. The names are matched without looking for a call.
bool selectsAggregate(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    for (qsizetype i = block.select + 1; i < block.from; ++i) {
        if (level[i].is(SqlKeyword::Over))
            return true;
        for (QStringView name : {u"COUNT", u"SUM", u"MIN", u"MAX", u"AVG"}) {
            if (level[i].isWord(name))
                return true;
        }
    }
    return false;
}

// Whether a FROM item joins tables itself (ANSI JOIN, or a rewritten outer join).
bool joinsTables(const Nodes& level, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (level[i].is(SqlKeyword::Join))
            return true;
    }
    return false;
}

void append(Nodes& to, const QString& sql)
{
    to.append(SqlNode::fragment(sql));
}

std::optional<Nodes> rewriteBlock(const Nodes& level, const SqlQueryBlock& block, bool onlyBlock)
{
    if (!mentionsRownum(level, block.begin, block.end))
        return std::nullopt;
    // The missing clauses are tested first, since block.where then bounds a range. ROWNUM in the
    // select list or in FROM is refused here, and in the clauses after WHERE just below.
    if (block.where < 0 || block.from < 0 || mentionsRownum(level, block.begin, block.where))
        unsupported(QStringLiteral("fora da cláusula WHERE"));
    const qsizetype whereEnd = block.clauseEnd(block.where);
    if (mentionsRownum(level, whereEnd, block.end))
        unsupported(QStringLiteral("fora da cláusula WHERE"));

    bool hasOr = false;
    const QVector<Range> conditions = SqlQueryBlock::conjuncts(level, block.where + 1, whereEnd, hasOr);
    if (hasOr)
        unsupported(QStringLiteral("condição com OR"));
    // Set by the loop below, because the checks above leave the WHERE as the one place where
    // ROWNUM can stand. Several limits are joined by AND, so the smallest wins: "ROWNUM <= 10 AND
    // ROWNUM < 6" gives 5.
    std::optional<qint64> limit;
    Nodes where;
    for (const Range& condition : conditions) {
        if (!mentionsRownum(level, condition.begin, condition.end)) {
            // The keyword depends on what was kept so far. When ROWNUM was the sole condition, the
            // list stays empty and no WHERE is written.
            append(where, where.isEmpty() ? QStringLiteral("\nWHERE ") : QStringLiteral("\nAND "));
            where.append(SqlNode::slice(level, condition.begin, condition.end));
            continue;
        }
        const qint64 n = limitOf(level, condition);
        limit = limit ? std::min(*limit, n) : n;
    }
    // OFFSET keeps SQLite from flattening the limited subquery into an outer
    // ORDER BY, which would sort first and cut afterwards.
    const QString limitClause = QStringLiteral("\nLIMIT %1 OFFSET 0").arg(*limit);

    const qsizetype fromEnd = block.clauseEnd(block.from);
    const QVector<Range> items = SqlQueryBlock::commaList(level, block.from + 1, fromEnd);
    Nodes result = SqlNode::slice(level, block.begin, block.from + 1);
    // "SELECT a FROM t x WHERE x.b = 1 AND ROWNUM <= 5 ORDER BY a" becomes "SELECT a FROM (SELECT
    // * FROM t x WHERE x.b = 1 LIMIT 5 OFFSET 0) x ORDER BY a". The alias stands inside as well,
    // because the moved conditions may use it.
    if (items.size() == 1 && !joinsTables(level, items.first().begin, items.first().end)) {
        const Range& item = items.first();
        const QString alias = SqlQueryBlock::itemAlias(level, item);
        Nodes limited = SqlNode::fragment(QStringLiteral("SELECT * FROM "));
        limited.append(SqlNode::slice(level, item.begin, item.end));
        limited.append(where);
        append(limited, limitClause);
        append(result, QStringLiteral(" "));
        result.append(SqlNode::paren(limited));
        if (!alias.isEmpty()) {
            append(result, QStringLiteral(" "));
            // The alias node itself is copied, not the text in `alias`, so a quoted name keeps its
            // quotes.
            result.append(level[SqlNode::previousSignificant(level, item.end, item.begin)]);
        }
        append(result, QStringLiteral("\n"));
        result.append(SqlNode::slice(level, whereEnd, block.end));
        return result;
    }
    // Several sources: only a plain block can take the limit at its end.
    if (!onlyBlock || block.groupBy >= 0 || block.having >= 0 || block.orderBy >= 0 || selectsDistinct(level, block)
        || selectsAggregate(level, block))
        unsupported(QStringLiteral("junção com agrupamento, ordenação, agregação ou DISTINCT"));
    // The join and its kept conditions stay in place, and the LIMIT closes the block. This cuts
    // the same rows as ROWNUM only because nothing after the WHERE groups, sorts or merges them.
    result.append(SqlNode::slice(level, block.from + 1, fromEnd));
    result.append(where);
    append(result, QStringLiteral("\n"));
    result.append(SqlNode::slice(level, whereEnd, block.end));
    append(result, limitClause + u'\n');
    return result;
}

} // namespace

void OracleRownumRewrite::apply(QVector<SqlNode>& tree)
{
    SqlQueryBlock::rewriteEach(tree, rewriteBlock);
}

} // namespace db
