#include "db/dialect/OracleConcatRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlNode.h"

#include <QStringList>

namespace db {

namespace {

using Kind = SqlToken::Kind;

// Words that never stand as an operand.
bool isKeyword(const SqlNode& node)
{
    static const QStringView words[] = {
        u"SELECT", u"FROM", u"WHERE", u"AND", u"OR", u"NOT", u"WHEN", u"THEN", u"ELSE", u"END", u"ON", u"BY",
        u"HAVING", u"IN", u"IS", u"LIKE", u"BETWEEN", u"DISTINCT", u"UNIQUE", u"ALL", u"UNION", u"INTERSECT",
        u"EXCEPT", u"MINUS", u"AS", u"GROUP", u"ORDER", u"ESCAPE", u"EXISTS", u"PRIOR", u"SET", u"VALUES",
        u"INTO", u"ASC", u"DESC", u"NULLS", u"JOIN", u"LEFT", u"RIGHT", u"INNER", u"OUTER", u"CROSS", u"FULL",
        u"USING", u"LIMIT", u"OVER", u"PARTITION", u"ANY", u"SOME"};
    for (QStringView word : words) {
        if (node.isWord(word))
            return true;
    }
    return false;
}

bool isOperand(const SqlNode& node)
{
    if (node.type != SqlNode::Type::Token)
        return true;
    switch (node.token.kind) {
    case Kind::String:
    case Kind::QuotedIdentifier:
    case Kind::Number:
    case Kind::Parameter:
        return true;
    case Kind::Identifier:
        return !isKeyword(node);
    default:
        return false;
    }
}

bool isName(const SqlNode& node)
{
    return node.type == SqlNode::Type::Token
        && ((node.token.kind == Kind::Identifier && !isKeyword(node)) || node.token.kind == Kind::QuotedIdentifier);
}

bool isAdditive(const SqlNode& node)
{
    return node.isOperator(u"+") || node.isOperator(u"-") || node.isOperator(u"||");
}

bool isMultiplicative(const SqlNode& node)
{
    return node.isOperator(u"*") || node.isOperator(u"/");
}

[[noreturn]] void unclear()
{
    throw DbError(QStringLiteral("Operador || com operando não reconhecido pelo banco embutido"));
}

class Chain {
public:
    explicit Chain(const QVector<SqlNode>& level) : level_(level) { }

    qsizetype next(qsizetype from) const { return SqlNode::nextSignificant(level_, from); }
    qsizetype previous(qsizetype before) const { return SqlNode::previousSignificant(level_, before); }
    bool at(qsizetype i, bool (*test)(const SqlNode&)) const { return i >= 0 && i < level_.size() && test(level_[i]); }

    // Last node of the primary starting at `i`: name chains, calls, OVER (...).
    qsizetype primaryEnd(qsizetype i) const
    {
        if (!at(i, isOperand))
            unclear();
        qsizetype end = i;
        if (isName(level_[i])) {
            while (level_.value(next(end + 1)).isOperator(u".") && at(next(next(end + 1) + 1), isName))
                end = next(next(end + 1) + 1);
            if (level_.value(next(end + 1)).type == SqlNode::Type::Paren)
                end = next(end + 1);
        }
        if (level_.value(next(end + 1)).isWord(u"OVER") && level_.value(next(next(end + 1) + 1)).type == SqlNode::Type::Paren)
            end = next(next(end + 1) + 1);
        return end;
    }

    // First node of the primary ending at `i`.
    qsizetype primaryStart(qsizetype i) const
    {
        if (!at(i, isOperand))
            unclear();
        qsizetype start = i;
        if (level_[start].type == SqlNode::Type::Paren) {
            const qsizetype before = previous(start);
            if (at(before, isName) || (before >= 0 && level_[before].isWord(u"OVER")))
                start = level_[before].isWord(u"OVER") ? primaryStart(previous(before)) : before;
        }
        while (level_.value(previous(start)).isOperator(u".") && at(previous(previous(start)), isName))
            start = previous(previous(start));
        return start;
    }

    qsizetype termEnd(qsizetype i) const
    {
        if (i < level_.size() && (level_[i].isOperator(u"+") || level_[i].isOperator(u"-")))
            i = next(i + 1);
        qsizetype end = primaryEnd(i);
        while (at(next(end + 1), isMultiplicative))
            end = primaryEnd(next(next(end + 1) + 1));
        return end;
    }

    qsizetype termStart(qsizetype i) const
    {
        qsizetype start = primaryStart(i);
        while (at(previous(start), isMultiplicative))
            start = primaryStart(previous(previous(start)));
        return start;
    }

    // First node of the additive expression holding the operator at `op`.
    qsizetype expressionStart(qsizetype op) const
    {
        for (;;) {
            const qsizetype start = termStart(previous(op));
            const qsizetype before = previous(start);
            if (!at(before, isAdditive))
                return start;
            if (at(previous(before), isOperand))
                op = before; // binary: the expression goes on to the left
            else if (level_[before].isOperator(u"||"))
                unclear();
            else
                return before; // unary sign
        }
    }

    // Rewrites the expression holding the "||" at `op`; returns where it now lies.
    QString rewrite(qsizetype start, qsizetype& end) const
    {
        QStringList concatArgs;
        qsizetype termBegin = start;
        end = termEnd(start);
        QString value = SqlNode::text(level_, termBegin, end + 1);
        for (;;) {
            const qsizetype op = next(end + 1);
            if (!at(op, isAdditive))
                break;
            termBegin = next(op + 1);
            end = termEnd(termBegin);
            const QString term = SqlNode::text(level_, termBegin, end + 1);
            if (level_[op].isOperator(u"||")) {
                if (concatArgs.isEmpty())
                    concatArgs.append(value);
                concatArgs.append(term);
                continue;
            }
            if (!concatArgs.isEmpty()) {
                value = QStringLiteral("ORA_CONCAT(%1)").arg(concatArgs.join(QStringLiteral(", ")));
                concatArgs.clear();
            }
            value = QStringLiteral("(%1 %2 %3)").arg(value, level_[op].token.text, term);
        }
        if (!concatArgs.isEmpty())
            value = QStringLiteral("ORA_CONCAT(%1)").arg(concatArgs.join(QStringLiteral(", ")));
        return value;
    }

private:
    const QVector<SqlNode>& level_;
};

void rewriteLevel(QVector<SqlNode>& level)
{
    for (SqlNode& node : level) {
        if (node.isGroup())
            rewriteLevel(node.children);
    }
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!level[i].isOperator(u"||"))
            continue;
        const Chain chain(level);
        const qsizetype start = chain.expressionStart(i);
        qsizetype end = start;
        const QString text = chain.rewrite(start, end);
        level.remove(start, end + 1 - start);
        level.insert(start, SqlNode::rawText(text));
        i = start;
    }
}

} // namespace

QString OracleConcatRewrite::apply(const QString& sql)
{
    QVector<SqlNode> nodes = SqlNode::parse(sql);
    rewriteLevel(nodes);
    return SqlNode::text(nodes);
}

} // namespace db
