/*
 * Turns arithmetic and "||" into nested calls (ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV, ORA_CONCAT), so
 * that the order of evaluation is fixed by the nesting and no longer by SQLite's operator ranks.
 * Each level of the tree passes through three steps: SUM and AVG are renamed, expressions are
 * rebuilt, and literals in comparisons lose their trailing blanks. For the middle step, Chain
 * finds the start of the expression around an operator, reads it to its end and returns new nodes,
 * which replace the old range. An operand it cannot recognise raises a DbError.
 */
#include "db/dialect/OracleExpressionRewrite.h"

#include "db/DbError.h"

namespace db {

namespace {

using Kind = SqlToken::Kind;

// This and the tests below are free functions because Chain::at takes its test as a plain function
// pointer.
bool isOperand(const SqlNode& node)
{
    return node.isOperand();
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

bool isSign(const SqlNode& node)
{
    return node.isOperator(u"+") || node.isOperator(u"-");
}

// LIKE, IN and BETWEEN are not among these, so padComparisons does not act on them.
bool isComparison(const SqlNode& node)
{
    for (QStringView op : {u"=", u"<>", u"!=", u"^=", u"<", u">", u"<=", u">="}) {
        if (node.isOperator(op))
            return true;
    }
    return false;
}

[[noreturn]] void unclear(const SqlNode& op)
{
    throw DbError(QStringLiteral("Operador %1 com operando não reconhecido pelo banco embutido").arg(op.token.text));
}

// The operands are lists of nodes and need no parentheses of their own: the comma and the call's
// parentheses bound them.
QVector<SqlNode> call(const QString& function, const QVector<SqlNode>& first, const QVector<SqlNode>& second)
{
    QVector<SqlNode> arguments = first;
    arguments.append(SqlNode::fragment(QStringLiteral(", ")));
    arguments.append(second);
    QVector<SqlNode> result = SqlNode::fragment(function);
    result.append(SqlNode::paren(arguments));
    return result;
}

class Chain {
public:
    Chain(const QVector<SqlNode>& level, qsizetype op) : level_(level), op_(level[op]) {}

    qsizetype next(qsizetype from) const { return SqlNode::nextSignificant(level_, from); }
    qsizetype previous(qsizetype before) const { return SqlNode::previousSignificant(level_, before); }
    // Accepts the negative or past-the-end index that a search can return at the edge of the
    // level, so callers can test a neighbour directly.
    bool at(qsizetype i, bool (*test)(const SqlNode&)) const { return i >= 0 && i < level_.size() && test(level_[i]); }

    // Last node of the primary starting at `i`: name chains, calls, OVER (...).
    qsizetype primaryEnd(qsizetype i) const
    {
        // Steps over signs, so the factor -B in A * -B ends at B; the minus stays in the nodes
        // that are copied.
        if (at(i, isSign))
            return primaryEnd(next(i + 1));
        if (!at(i, isOperand))
            unclear(op_);
        qsizetype end = i;
        if (isName(level_[i])) {
            while (level_.value(next(end + 1)).isOperator(u".") && at(next(next(end + 1) + 1), isName))
                end = next(next(end + 1) + 1);
            if (level_.value(next(end + 1)).type == SqlNode::Type::Paren)
                end = next(end + 1);
        }
        if (level_.value(next(end + 1)).is(SqlKeyword::Over)
            && level_.value(next(next(end + 1) + 1)).type == SqlNode::Type::Paren)
            end = next(next(end + 1) + 1);
        return end;
    }

    // First node of the primary ending at `i`.
    qsizetype primaryStart(qsizetype i) const
    {
        if (!at(i, isOperand))
            unclear(op_);
        qsizetype start = i;
        // A closing pair of parentheses may belong to a call or a window. For SUM(X) OVER (...)
        // the search goes from the last parentheses over OVER to (X), and from there to SUM.
        if (level_[start].type == SqlNode::Type::Paren) {
            const qsizetype before = previous(start);
            if (at(before, isName) || (before >= 0 && level_[before].is(SqlKeyword::Over)))
                start = level_[before].is(SqlKeyword::Over) ? primaryStart(previous(before)) : before;
        }
        // Only a name continues a name chain to the left, as primaryEnd reads it.
        while (isName(level_[start]) && level_.value(previous(start)).isOperator(u".")
               && at(previous(previous(start)), isName))
            start = previous(previous(start));
        return start;
    }

    qsizetype termEnd(qsizetype i) const
    {
        qsizetype end = primaryEnd(i);
        while (at(next(end + 1), isMultiplicative))
            end = primaryEnd(next(next(end + 1) + 1));
        return end;
    }

    qsizetype termStart(qsizetype i) const
    {
        qsizetype start = primaryStart(i);
        // For A * -B + C, entered from the plus, the start moves from B to its minus, then over
        // "*" to A. Without the sign step the walk would stop at B and lose the product's first
        // factor.
        for (;;) {
            // A sign right after "*" or "/" belongs to its factor.
            if (at(previous(start), isSign) && at(previous(previous(start)), isMultiplicative))
                start = previous(start);
            if (!at(previous(start), isMultiplicative))
                return start;
            start = primaryStart(previous(previous(start)));
        }
    }

    // A term's nodes with each "*" made ORA_MUL and each "/" ORA_DIV, left to right.
    QVector<SqlNode> termValue(qsizetype begin, qsizetype end) const
    {
        QVector<SqlNode> value;
        qsizetype factorBegin = begin;
        // The operator to the left of the factor being read; null while the first factor is read.
        // A factor is joined only when its end is known, so A * B / C first gives ORA_MUL(A, B),
        // then ORA_DIV(ORA_MUL(A, B), C).
        const SqlNode* pendingOp = nullptr;
        const auto addFactor = [&](qsizetype factorEnd) {
            const QVector<SqlNode> factor = SqlNode::slice(level_, factorBegin, factorEnd);
            if (!pendingOp) {
                value = factor;
            } else {
                value = call(pendingOp->isOperator(u"/") ? QStringLiteral("ORA_DIV") : QStringLiteral("ORA_MUL"), value,
                             factor);
            }
        };
        for (qsizetype i = begin; i <= end; ++i) {
            if (!isMultiplicative(level_[i]) || i == begin)
                continue;
            // The factor ends at its last significant node, which keeps blanks before the operator
            // out of the argument.
            addFactor(SqlNode::previousSignificant(level_, i, factorBegin) + 1);
            pendingOp = &level_[i];
            factorBegin = next(i + 1);
            // Together with the loop's own step this passes over the factor's first node, which
            // can be a sign but not the next operator.
            i = factorBegin;
        }
        // No operator follows the last factor, so it is joined here; a term without "*" or "/"
        // comes back as a plain copy.
        addFactor(end + 1);
        return value;
    }

    // First node of the additive expression holding the operator at `op`.
    qsizetype expressionStart(qsizetype op) const
    {
        // Goes left one term at a time while the additive operator found there has an operand
        // before it. In A - B || C, entered at "||", it passes B and the minus and returns A; in
        // -B || C nothing stands before the minus, so the minus itself is the start.
        for (;;) {
            const qsizetype start = termStart(previous(op));
            const qsizetype before = previous(start);
            if (!at(before, isAdditive))
                return start;
            if (at(previous(before), isOperand))
                op = before; // binary: the expression goes on to the left
            else if (level_[before].isOperator(u"||"))
                unclear(level_[before]);
            else
                return before; // unary sign
        }
    }

    // Rewrites the expression starting at `start`; `end` gets its last node.
    QVector<SqlNode> rewrite(qsizetype start, qsizetype& end) const
    {
        // Collects a run of "||" so that it becomes one call. As long as it holds anything, value
        // does not yet include the run, and concatenated() must be called before value is used
        // again.
        QVector<QVector<SqlNode>> concatArgs;
        end = termEnd(start);
        QVector<SqlNode> value = termValue(start, end);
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
            QVector<SqlNode> term = termValue(termBegin, end);
            // Additive operators and "||" rank alike and are taken from left to right: A + B || C
            // gives ORA_CONCAT(ORA_ADD(A, B), C), and A || B - C gives ORA_SUB(ORA_CONCAT(A, B),
            // C).
            if (level_[op].isOperator(u"||")) {
                if (concatArgs.isEmpty())
                    concatArgs.append(value);
                concatArgs.append(term);
                continue;
            }
            if (!concatArgs.isEmpty())
                value = concatenated();
            value =
                call(level_[op].isOperator(u"+") ? QStringLiteral("ORA_ADD") : QStringLiteral("ORA_SUB"), value, term);
        }
        // A run that reaches the end of the expression has not been turned into a call yet.
        if (!concatArgs.isEmpty())
            value = concatenated();
        return value;
    }

private:
    const QVector<SqlNode>& level_;
    const SqlNode& op_; // the operator the expression was found from, for messages
};

// Whether the operator at `i` starts a rewrite: "||" always, "+", "-", "*"
// and "/" after an operand ("*" after SELECT or "t." is no operator).
bool opensExpression(const QVector<SqlNode>& level, qsizetype i)
{
    const SqlNode& node = level[i];
    if (node.isOperator(u"||"))
        return true;
    if (!isSign(node) && !isMultiplicative(node))
        return false;
    // With no operand before it, a plus or minus is a sign and stays as it is, unless a later
    // operator draws it into an expression.
    const qsizetype before = SqlNode::previousSignificant(level, i);
    return before >= 0 && isOperand(level[before]);
}

void rewriteArithmetic(QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!opensExpression(level, i))
            continue;
        const Chain chain(level, i);
        const qsizetype start = chain.expressionStart(i);
        qsizetype end = start;
        const QVector<SqlNode> nodes = chain.rewrite(start, end);
        // An expression that does not reach its own operator would be found
        // again and again: refuse it rather than loop.
        if (end < i)
            unclear(level[i]);
        level.remove(start, end + 1 - start);
        for (qsizetype n = 0; n < nodes.size(); ++n)
            level.insert(start + n, nodes[n]);
        // The operators of this expression are gone from the level, so the scan resumes behind the
        // first new node and goes on to the next expression.
        i = start;
    }
}

// A text literal, or USER (already ORA_USER()): compared blank-padded.
bool isPaddedOperand(const QVector<SqlNode>& level, qsizetype i)
{
    if (i < 0 || i >= level.size())
        return false;
    if (level[i].isKind(Kind::String))
        return true;
    // The call ORA_USER() is two nodes, and a comparison meets a different one on each side: the
    // parentheses when it stands on the left, the name when it stands on the right. Both forms are
    // accepted.
    const qsizetype name = SqlNode::previousSignificant(level, i);
    const qsizetype call = SqlNode::nextSignificant(level, i + 1);
    return (level[i].type == SqlNode::Type::Paren && name >= 0 && level[name].isWord(u"ORA_USER"))
           || (level[i].isWord(u"ORA_USER") && call < level.size() && level[call].type == SqlNode::Type::Paren);
}

void padComparisons(QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!isComparison(level[i]))
            continue;
        const qsizetype left = SqlNode::previousSignificant(level, i);
        const qsizetype right = SqlNode::nextSignificant(level, i + 1);
        const qsizetype beforeLeft = left < 0 ? -1 : SqlNode::previousSignificant(level, left);
        // For ORA_USER() on the right the operand ends at the parentheses, so the check for a
        // following "*" or "/" must start behind them.
        const qsizetype rightEnd = right < level.size() && level[right].isWord(u"ORA_USER")
                                       ? SqlNode::nextSignificant(level, right + 1)
                                       : right;
        const qsizetype afterRight = SqlNode::nextSignificant(level, rightEnd + 1);
        // Both sides must qualify: in NAME = 'AB ' the left side is a column, so the literal keeps
        // its blank.
        if (!isPaddedOperand(level, left) || !isPaddedOperand(level, right)
            || (beforeLeft >= 0 && isMultiplicative(level[beforeLeft]))
            || (afterRight < level.size() && isMultiplicative(level[afterRight])))
            continue;
        // Cutting trailing blanks on both sides has the effect of padding to equal length: 'AB  '
        // = 'AB' compares 'AB' with 'AB'. ORA_USER() has no literal to shorten and is left alone.
        for (const qsizetype operand : {left, right}) {
            SqlToken& token = level[operand].token;
            if (level[operand].isKind(Kind::String)) {
                QString value = token.stringValue();
                while (value.endsWith(u' '))
                    value.chop(1);
                token.text = SqlToken::literal(value);
            }
        }
    }
}

// SUM and AVG add in decimal, as Oracle's NUMBER does (plain calls and window forms alike).
void decimalAggregates(QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        const qsizetype call = SqlNode::nextSignificant(level, i + 1);
        // The parentheses tell the function from a column called SUM, and a dot right before the
        // name marks a member of something else, so PKG.SUM(X) stays. For the first node,
        // value(-1) yields a default node.
        if ((level[i].isWord(u"SUM") || level[i].isWord(u"AVG")) && call < level.size()
            && level[call].type == SqlNode::Type::Paren && !level.value(i - 1).isOperator(u"."))
            level[i].token.text = QStringLiteral("ORA_") + level[i].token.text.toUpper();
    }
}

void rewriteLevel(QVector<SqlNode>& level)
{
    // Must run while the calls still stand on this level: the next step moves the SUM(X) of SUM(X)
    // + 1 into the arguments of ORA_ADD, where this loop would not see it.
    decimalAggregates(level);
    rewriteArithmetic(level);
    // Comes after the arithmetic, when a literal next to a comparison is no longer the tail of a
    // "||" chain. In 'X' || 'A ' = 'B' the left side is by now an ORA_CONCAT call, so the blank in
    // 'A ' is kept.
    padComparisons(level);
}

} // namespace

void OracleExpressionRewrite::apply(QVector<SqlNode>& tree)
{
    SqlNode::walkLevels(tree, rewriteLevel);
}

} // namespace db
