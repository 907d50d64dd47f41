/*
 * Builds a tree from a flat list of SQL tokens and turns it back into text. Parentheses and CASE
 * ... END become groups that hold their opening token, their children and their closing token; the
 * other tokens stay as single nodes in their order. Since parsing drops no token, joining the
 * texts of the nodes gives back what was parsed. The search helpers skip trivia within one level,
 * and the walkers recurse through the groups, either level by level for editing or token by token
 * for reading.
 */
#include "db/dialect/SqlNode.h"

#include "db/DbError.h"
#include "db/dialect/SqlTokenizer.h"

namespace db {

namespace {

using Kind = SqlToken::Kind;

bool opensGroup(const SqlToken& token)
{
    return token.isOperator(u"(") || token.is(SqlKeyword::Case);
}

// Refuses a text or quoted name that lacks its closing quote.
void checkTerminated(const SqlToken& token)
{
    const bool isString = token.kind == Kind::String;
    if (!isString && token.kind != Kind::QuotedIdentifier)
        return;
    const QString& text = token.text;
    const QChar quote = isString ? u'\'' : u'"';
    // Two characters at least, because a lone quote would otherwise serve as both the opening and
    // the closing one.
    bool closed = text.size() >= 2 && text.endsWith(quote);
    if (isString && text.startsWith(u'q', Qt::CaseInsensitive)) {
        // q'<delimiter> ... <partner>': the partner must come just before the quote.
        const QChar open = text.size() > 2 ? text[2] : QChar();
        const QChar partner = open == u'('   ? u')'
                              : open == u'[' ? u']'
                              : open == u'{' ? u'}'
                              : open == u'<' ? u'>'
                                             : open;
        // The shortest form, q'[]', has five characters. In q'!' the character before the last
        // quote is the opening delimiter itself, and without the length test it would pass as its
        // own partner.
        closed = closed && text.size() >= 5 && text[text.size() - 2] == partner;
    }
    if (!closed)
        throw DbError(isString ? QStringLiteral("Comando SQL inválido: texto sem aspas de fechamento")
                               : QStringLiteral("Comando SQL inválido: nome entre aspas sem fechamento"));
}

// Builds the nodes of one level from `pos` up to the token that closes it.
QVector<SqlNode> parseLevel(const QVector<SqlToken>& tokens, qsizetype& pos, const SqlToken* opener, int depth)
{
    // Bounds the recursion here, and with it that of the walkers and text(), which go as deep as
    // the tree. The top level is depth 0, so maxDepth nested groups are still accepted.
    if (depth > SqlNode::maxDepth)
        throw DbError(
            QStringLiteral("Comando SQL aninhado demais: mais de %1 níveis de parênteses, CASE ou subconsultas")
                .arg(SqlNode::maxDepth));
    QVector<SqlNode> nodes;
    while (pos < tokens.size()) {
        const SqlToken& token = tokens[pos];
        const bool closesParen = token.isOperator(u")");
        const bool closesCase = token.is(SqlKeyword::End);
        // Returns without consuming the closing token, which the caller stores in the group. An
        // END with no CASE open at this level is kept as an ordinary token.
        if (opener && ((opener->isOperator(u"(") && closesParen) || (opener->is(SqlKeyword::Case) && closesCase)))
            return nodes;
        // Also reached by a ")" inside a CASE that has not met its END.
        if (closesParen)
            throw DbError(QStringLiteral("Comando SQL inválido: \")\" sem \"(\" correspondente"));
        checkTerminated(token);
        ++pos;
        if (opensGroup(token)) {
            SqlNode group;
            group.type = token.isOperator(u"(") ? SqlNode::Type::Paren : SqlNode::Type::Case;
            group.token = token;
            group.children = parseLevel(tokens, pos, &token, depth + 1);
            // The inner level ran out of tokens before its closing one.
            if (pos >= tokens.size())
                throw DbError(QStringLiteral("Comando SQL inválido: \"%1\" sem fechamento").arg(token.text));
            group.close = tokens[pos++];
            nodes.append(std::move(group));
        } else {
            SqlNode node;
            node.token = token;
            nodes.append(std::move(node));
        }
    }
    return nodes;
}

} // namespace

QVector<SqlNode> SqlNode::parse(const QVector<SqlToken>& tokens)
{
    qsizetype pos = 0;
    // With no opener the top level ends only when the tokens do.
    return parseLevel(tokens, pos, nullptr, 0);
}

// The text must be balanced in itself: half a group, such as "(" alone, throws.
QVector<SqlNode> SqlNode::fragment(const QString& text)
{
    return parse(SqlTokenizer::tokenize(text));
}

// Wraps nodes that are already built, with no trip through text and tokenizer.
SqlNode SqlNode::paren(QVector<SqlNode> nodes)
{
    SqlNode group;
    group.type = Type::Paren;
    group.token = SqlToken{SqlToken::Kind::Operator, QStringLiteral("(")};
    group.close = SqlToken{SqlToken::Kind::Operator, QStringLiteral(")")};
    group.children = std::move(nodes);
    return group;
}

// Tells whether the node can stand as a value. A parenthesis group or a CASE counts as a whole,
// and a word counts unless it is reserved, so ROWNUM and NULL do while SELECT does not.
bool SqlNode::isOperand() const
{
    if (type != Type::Token)
        return true;
    switch (token.kind) {
    case Kind::String:
    case Kind::QuotedIdentifier:
    case Kind::Number:
    case Kind::Parameter:
        return true;
    case Kind::Identifier:
        return !isReservedWord(token.keyword);
    default:
        return false;
    }
}

QString SqlNode::text() const
{
    if (type == Type::Token)
        return token.text;
    return token.text + text(children) + close.text;
}

// A negative `to` means up to the end of the list.
QString SqlNode::text(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to)
{
    if (to < 0)
        to = nodes.size();
    QString result;
    for (qsizetype i = from; i < to; ++i)
        result += nodes[i].text();
    return result;
}

// Returns `to` when only trivia is left, so callers must compare the result with the end before
// indexing.
qsizetype SqlNode::nextSignificant(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to)
{
    if (to < 0)
        to = nodes.size();
    while (from < to && nodes[from].isTrivia())
        ++from;
    return from;
}

// Searches backwards from just before `before` down to `from`, inclusive. Gives -1 when nothing is
// found, unlike nextSignificant(), which gives the end.
qsizetype SqlNode::previousSignificant(const QVector<SqlNode>& nodes, qsizetype before, qsizetype from)
{
    for (qsizetype i = before - 1; i >= from; --i) {
        if (!nodes[i].isTrivia())
            return i;
    }
    return -1;
}

QVector<SqlNode> SqlNode::slice(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to)
{
    // mid() takes a length, and -1 means "to the end", so `to` must not be less than `from`.
    return nodes.mid(from, to - from);
}

void SqlNode::walkLevels(QVector<SqlNode>& level, const LevelVisitor& visit)
{
    for (SqlNode& node : level) {
        if (node.isGroup())
            walkLevels(node.children, visit);
    }
    // Visited after the loop over this level is done, so the visitor may insert and remove nodes
    // here. It also finds the groups below already visited.
    visit(level);
}

void SqlNode::walkTokens(const QVector<SqlNode>& level, const std::function<void(const SqlToken&)>& visit)
{
    for (const SqlNode& node : level) {
        // For a group this is its opening token; with the closing one visited after the children,
        // tokens come in the order of the text.
        visit(node.token);
        if (node.isGroup()) {
            walkTokens(node.children, visit);
            visit(node.close);
        }
    }
}

} // namespace db
