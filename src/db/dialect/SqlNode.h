#pragma once

#include "db/dialect/SqlToken.h"

#include <QString>
#include <QVector>

namespace db {

// A token, a bracketed group ("(" ... ")" or CASE ... END) holding its own
// nodes, or a piece of text a rewrite has already produced. Rewrites walk one
// bracket level at a time, so a nested select or a function argument list is
// one node to the level around it.
struct SqlNode {
    enum class Type { Token, Paren, Case, Raw };

    Type type = Type::Token;
    SqlToken token;            // Token: the token; Paren, Case: the opening token
    QVector<SqlNode> children; // Paren, Case: what lies between the brackets
    SqlToken close;            // Paren, Case: the closing token
    QString raw;               // Raw: finished text

    // Throws DbError on a bracket without its partner.
    static QVector<SqlNode> parse(const QString& text);
    static SqlNode rawText(const QString& text);

    QString text() const;
    static QString text(const QVector<SqlNode>& nodes, qsizetype from = 0, qsizetype to = -1);

    bool isTrivia() const { return type == Type::Token && token.isTrivia(); }
    bool isWord(QStringView word) const { return type == Type::Token && token.isWord(word); }
    bool isOperator(QStringView op) const { return type == Type::Token && token.isOperator(op); }
    bool isGroup() const { return type == Type::Paren || type == Type::Case; }

    // Index of the first non-trivia node at or after `from` (before `to`), or `to`.
    static qsizetype nextSignificant(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to = -1);
    // Index of the last non-trivia node before `before` (at or after `from`), or -1.
    static qsizetype previousSignificant(const QVector<SqlNode>& nodes, qsizetype before, qsizetype from = 0);
};

} // namespace db
