#include "db/dialect/SqlNode.h"

#include "db/DbError.h"
#include "db/dialect/SqlTokenizer.h"

namespace db {

namespace {

using Kind = SqlToken::Kind;

// Builds the nodes of one level from `pos` up to the token that closes it.
QVector<SqlNode> parseLevel(const QVector<SqlToken>& tokens, qsizetype& pos, const SqlToken* opener)
{
    QVector<SqlNode> nodes;
    while (pos < tokens.size()) {
        const SqlToken& token = tokens[pos];
        const bool closesParen = token.isOperator(u")");
        const bool closesCase = token.isWord(u"END");
        if (opener && ((opener->isOperator(u"(") && closesParen) || (opener->isWord(u"CASE") && closesCase)))
            return nodes;
        if (closesParen)
            throw DbError(QStringLiteral("Comando SQL inválido: \")\" sem \"(\" correspondente"));
        ++pos;
        if (token.isOperator(u"(") || token.isWord(u"CASE")) {
            SqlNode group;
            group.type = token.isOperator(u"(") ? SqlNode::Type::Paren : SqlNode::Type::Case;
            group.token = token;
            group.children = parseLevel(tokens, pos, &token);
            if (pos >= tokens.size())
                throw DbError(QStringLiteral("Comando SQL inválido: \"%1\" sem fechamento").arg(token.text));
            group.close = tokens[pos++];
            nodes.append(group);
        } else {
            SqlNode node;
            node.token = token;
            nodes.append(node);
        }
    }
    return nodes;
}

} // namespace

QVector<SqlNode> SqlNode::parse(const QString& text)
{
    const QVector<SqlToken> tokens = SqlTokenizer::tokenize(text);
    qsizetype pos = 0;
    return parseLevel(tokens, pos, nullptr);
}

SqlNode SqlNode::rawText(const QString& text)
{
    SqlNode node;
    node.type = Type::Raw;
    node.raw = text;
    return node;
}

QString SqlNode::text() const
{
    switch (type) {
    case Type::Token:
        return token.text;
    case Type::Raw:
        return raw;
    case Type::Paren:
    case Type::Case:
        return token.text + text(children) + close.text;
    }
    return {};
}

QString SqlNode::text(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to)
{
    if (to < 0)
        to = nodes.size();
    QString result;
    for (qsizetype i = from; i < to; ++i)
        result += nodes[i].text();
    return result;
}

qsizetype SqlNode::nextSignificant(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to)
{
    if (to < 0)
        to = nodes.size();
    while (from < to && nodes[from].isTrivia())
        ++from;
    return from;
}

qsizetype SqlNode::previousSignificant(const QVector<SqlNode>& nodes, qsizetype before, qsizetype from)
{
    for (qsizetype i = before - 1; i >= from; --i) {
        if (!nodes[i].isTrivia())
            return i;
    }
    return -1;
}

} // namespace db
