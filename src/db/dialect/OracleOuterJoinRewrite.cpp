#include "db/dialect/OracleOuterJoinRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlNode.h"
#include "db/dialect/SqlQueryBlock.h"

#include <QMap>
#include <QStringList>

namespace db {

namespace {

using Range = SqlQueryBlock::Range;

[[noreturn]] void cannotPlace(const QString& why)
{
    throw DbError(QStringLiteral("Junção externa (+) não suportada no banco embutido: %1").arg(why));
}

bool isMark(const SqlNode& node)
{
    return node.type == SqlNode::Type::Token && node.token.kind == SqlToken::Kind::OuterJoinMark;
}

bool hasMark(const QVector<SqlNode>& level, const Range& range)
{
    for (qsizetype i = range.begin; i < range.end; ++i) {
        if (isMark(level[i]))
            return true;
    }
    return false;
}

bool isName(const SqlNode& node)
{
    return node.type == SqlNode::Type::Token
        && (node.token.kind == SqlToken::Kind::Identifier || node.token.kind == SqlToken::Kind::QuotedIdentifier);
}

// The table alias of "alias.column (+)" (upper case), and the condition text without its marks.
QString markedAlias(const QVector<SqlNode>& level, const Range& condition, QString& text)
{
    QString alias;
    text.clear();
    for (qsizetype i = condition.begin; i < condition.end; ++i) {
        if (!isMark(level[i])) {
            text += level[i].text();
            continue;
        }
        const qsizetype column = SqlNode::previousSignificant(level, i, condition.begin);
        const qsizetype dot = column < 0 ? -1 : SqlNode::previousSignificant(level, column, condition.begin);
        const qsizetype table = dot < 0 ? -1 : SqlNode::previousSignificant(level, dot, condition.begin);
        if (table < 0 || !isName(level[column]) || !level[dot].isOperator(u".") || !isName(level[table]))
            cannotPlace(QStringLiteral("a marca deve seguir uma coluna qualificada pela tabela"));
        const QString found = SqlQueryBlock::itemAlias(level, {table, table + 1});
        if (!alias.isEmpty() && alias != found)
            cannotPlace(QStringLiteral("uma condição marca duas tabelas"));
        alias = found;
    }
    return alias;
}

QString rewriteBlock(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    if (block.where < 0 || block.from < 0)
        return {};
    const qsizetype whereEnd = block.clauseEnd(block.where);
    bool hasOr = false;
    const QVector<Range> conditions = SqlQueryBlock::conjuncts(level, block.where + 1, whereEnd, hasOr);

    QMap<QString, QStringList> joinConditions; // alias -> its marked conditions
    QStringList remaining;
    for (const Range& condition : conditions) {
        if (!hasMark(level, condition)) {
            remaining.append(SqlNode::text(level, condition.begin, condition.end));
            continue;
        }
        QString text;
        const QString alias = markedAlias(level, condition, text);
        joinConditions[alias].append(QStringLiteral("(%1)").arg(text));
    }
    if (joinConditions.isEmpty())
        return {};
    if (hasOr)
        cannotPlace(QStringLiteral("condição com OR"));

    const QVector<Range> items = SqlQueryBlock::commaList(level, block.from + 1, block.clauseEnd(block.from));
    QStringList inner;
    QStringList joins;
    for (const Range& item : items) {
        for (qsizetype i = item.begin; i < item.end; ++i) {
            if (level[i].isWord(u"JOIN"))
                cannotPlace(QStringLiteral("junção ANSI na mesma cláusula FROM"));
        }
        const QString text = SqlNode::text(level, item.begin, item.end);
        const QString alias = SqlQueryBlock::itemAlias(level, item);
        const auto found = joinConditions.constFind(alias);
        if (found == joinConditions.constEnd()) {
            inner.append(text);
            continue;
        }
        joins.append(QStringLiteral("LEFT JOIN %1 ON %2").arg(text, found->join(QStringLiteral("\nAND "))));
        joinConditions.remove(alias);
    }
    if (!joinConditions.isEmpty())
        cannotPlace(QStringLiteral("tabela %1 não está no FROM").arg(joinConditions.firstKey()));
    if (inner.isEmpty())
        cannotPlace(QStringLiteral("todas as tabelas marcadas"));

    QString result = SqlNode::text(level, block.begin, block.from + 1) + u'\n';
    result += inner.join(QStringLiteral(",\n")) + u'\n' + joins.join(u'\n') + u'\n';
    if (!remaining.isEmpty())
        result += QStringLiteral("WHERE ") + remaining.join(QStringLiteral("\nAND ")) + u'\n';
    result += SqlNode::text(level, whereEnd, block.end);
    return result;
}

} // namespace

QString OracleOuterJoinRewrite::apply(const QString& sql)
{
    return SqlQueryBlock::rewriteEach(
        sql, [](const QVector<SqlNode>& level, const SqlQueryBlock& block, bool) { return rewriteBlock(level, block); });
}

} // namespace db
