/*
 * Replaces each additive expression that contains "||" by nodes in which the runs of "||" are
 * ORA_CONCAT calls. At each level that walkLevels hands over, rewriteLevel looks for a "||"; Chain
 * walks left to where the whole expression begins, then reads it term by term to the right and
 * builds the new nodes, which take the place of the old ones. Products are copied as they are. An
 * operand that cannot be recognised ends the translation with a DbError.
 */
#include "db/dialect/OracleConcatRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlNode.h"


namespace db {

namespace {

using Kind = SqlToken::Kind;

// A group counts as one operand, whatever it holds. A reserved word does not, so a minus after one
// is read as a sign and not as a subtraction.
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
        return !isReservedWord(node.token.keyword);
    default:
        return false;
    }
}

bool isName(const SqlNode& node)
{
    return node.isName();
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
            // In T.NAME(X) the end moves from T to NAME and then to the parentheses. value() gives
            // a default node past the end of the level, so looking ahead needs no bounds check.
            while (level_.value(next(end + 1)).isOperator(u".") && at(next(next(end + 1) + 1), isName))
                end = next(next(end + 1) + 1);
            if (level_.value(next(end + 1)).type == SqlNode::Type::Paren)
                end = next(end + 1);
        }
        if (level_.value(next(end + 1)).is(SqlKeyword::Over) && level_.value(next(next(end + 1) + 1)).type == SqlNode::Type::Paren)
            end = next(next(end + 1) + 1);
        return end;
    }

    // First node of the primary ending at `i`.
    qsizetype primaryStart(qsizetype i) const
    {
        if (!at(i, isOperand))
            unclear();
        qsizetype start = i;
        // Read backwards, SUM(X) OVER (...) is met at its last parentheses: OVER sends the search
        // on to (X), and the name before that makes SUM the start.
        if (level_[start].type == SqlNode::Type::Paren) {
            const qsizetype before = previous(start);
            if (at(before, isName) || (before >= 0 && level_[before].is(SqlKeyword::Over)))
                start = level_[before].is(SqlKeyword::Over) ? primaryStart(previous(before)) : before;
        }
        while (level_.value(previous(start)).isOperator(u".") && at(previous(previous(start)), isName))
            start = previous(previous(start));
        return start;
    }

    qsizetype termEnd(qsizetype i) const
    {
        // The search for the end starts behind a leading sign; the caller's slice still begins at
        // the sign and keeps it.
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
        // For A + B || C entered at "||": the term to its left is B, and the plus before it has
        // the operand A, so the search goes on from the plus and returns A.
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

    // Rewrites the expression starting at `start`; `end` gets its last node.
    QVector<SqlNode> rewrite(qsizetype start, qsizetype& end) const
    {
        // Holds the operands of the current run of "||", so A || B || C becomes one call with
        // three arguments. While it is filled, value is out of date and must be renewed by
        // concatenated() before use.
        QVector<QVector<SqlNode>> concatArgs;
        end = termEnd(start);
        QVector<SqlNode> value = SqlNode::slice(level_, start, end + 1);
        const auto concatenated = [&] {
            QVector<SqlNode> arguments;
            for (const QVector<SqlNode>& argument : concatArgs) {
                if (!arguments.isEmpty())
                    arguments.append(SqlNode::fragment(QStringLiteral(", ")));
                arguments.append(argument);
            }
            concatArgs.clear();
            QVector<SqlNode> call = SqlNode::fragment(QStringLiteral("ORA_CONCAT"));
            call.append(SqlNode::paren(arguments));
            return call;
        };
        for (;;) {
            const qsizetype op = next(end + 1);
            if (!at(op, isAdditive))
                break;
            const qsizetype termBegin = next(op + 1);
            end = termEnd(termBegin);
            QVector<SqlNode> term = SqlNode::slice(level_, termBegin, end + 1);
            if (level_[op].isOperator(u"||")) {
                if (concatArgs.isEmpty())
                    concatArgs.append(value);
                concatArgs.append(term);
                continue;
            }
            // A plus or minus ends the run: A || B + C gives (ORA_CONCAT(A, B) + C).
            if (!concatArgs.isEmpty())
                value = concatenated();
            QVector<SqlNode> sum = value;
            sum.append(SqlNode::fragment(QStringLiteral(" ")));
            sum.append(level_[op]);
            sum.append(SqlNode::fragment(QStringLiteral(" ")));
            sum.append(term);
            value = {SqlNode::paren(sum)};
        }
        if (!concatArgs.isEmpty())
            value = concatenated();
        return value;
    }

private:
    const QVector<SqlNode>& level_;
};

void rewriteLevel(QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!level[i].isOperator(u"||"))
            continue;
        const Chain chain(level);
        const qsizetype start = chain.expressionStart(i);
        qsizetype end = start;
        const QVector<SqlNode> nodes = chain.rewrite(start, end);
        // The new nodes are copies, so the old range can go before they are put in.
        level.remove(start, end + 1 - start);
        for (qsizetype n = 0; n < nodes.size(); ++n)
            level.insert(start + n, nodes[n]);
        // The expression was replaced as a whole, so the scan goes on behind its first new node
        // and still finds a "||" in a later expression of the level, such as the next select item.
        i = start;
    }
}

} // namespace

void OracleConcatRewrite::apply(QVector<SqlNode>& tree)
{
    SqlNode::walkLevels(tree, rewriteLevel);
}

} // namespace db
