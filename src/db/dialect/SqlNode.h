#pragma once

#include "db/dialect/SqlToken.h"

#include <QString>
#include <QVector>
#include <functional>

namespace db {

// The statement tree: a token, or a bracketed group ("(" ... ")" or
// CASE ... END) holding its own nodes. A nested select or an argument list is
// one node to the level around it. Passes change the tree in place; printing
// it joins the tokens back.
struct SqlNode {
    enum class Type { Token, Paren, Case };

    // Deeper statements fail with a named error instead of exhausting the stack.
    static constexpr int maxDepth = 1000;

    Type type = Type::Token;
    SqlToken token;            // Token: the token; Paren, Case: the opening token
    QVector<SqlNode> children; // Paren, Case: what lies between the brackets
    SqlToken close;            // Paren, Case: the closing token

    // Throws DbError on a bracket without its partner, an unterminated
    // string or quoted name, or nesting deeper than maxDepth.
    static QVector<SqlNode> parse(const QVector<SqlToken>& tokens);
    // Nodes for a fixed piece of SQL a pass inserts ("LEFT JOIN ", "ORA_CONCAT").
    static QVector<SqlNode> fragment(const QString& text);
    // "(" nodes ")".
    static SqlNode paren(QVector<SqlNode> nodes);

    QString text() const;
    static QString text(const QVector<SqlNode>& nodes, qsizetype from = 0, qsizetype to = -1);

    bool isTrivia() const { return type == Type::Token && token.isTrivia(); }
    bool is(SqlKeyword word) const { return type == Type::Token && token.is(word); }
    bool isWord(QStringView word) const { return type == Type::Token && token.isWord(word); }
    bool isOperator(QStringView op) const { return type == Type::Token && token.isOperator(op); }
    bool isName() const { return type == Type::Token && token.isName(); }
    bool isKind(SqlToken::Kind kind) const { return type == Type::Token && token.kind == kind; }
    bool isGroup() const { return type == Type::Paren || type == Type::Case; }
    // A value or a name: what an operand is or ends with (a bracket, a
    // literal, a parameter, a name that is not a reserved word).
    bool isOperand() const;

    // Index of the first non-trivia node at or after `from` (before `to`), or `to`.
    static qsizetype nextSignificant(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to = -1);
    // Index of the last non-trivia node before `before` (at or after `from`), or -1.
    static qsizetype previousSignificant(const QVector<SqlNode>& nodes, qsizetype before, qsizetype from = 0);
    // Nodes [from, to) as a new list.
    static QVector<SqlNode> slice(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to);

    // The walk every pass shares: `visit` gets each bracket level of the
    // tree, innermost first, and may change it.
    using LevelVisitor = std::function<void(QVector<SqlNode>& level)>;
    static void walkLevels(QVector<SqlNode>& level, const LevelVisitor& visit);
    // Calls `visit` for every token node of the tree, in text order.
    static void walkTokens(const QVector<SqlNode>& level, const std::function<void(const SqlToken&)>& visit);
};

} // namespace db
