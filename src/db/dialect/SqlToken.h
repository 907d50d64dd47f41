#pragma once

#include <QString>

namespace db {

// One lexical piece of an SQL text. Whitespace and comments are tokens too,
// so that joining the tokens gives back the text exactly.
struct SqlToken {
    enum class Kind {
        Whitespace,
        LineComment,      // -- up to the end of the line
        BlockComment,     // /* ... */
        String,           // '...' with '' inside
        QuotedIdentifier, // "..." with "" inside
        Number,
        Identifier,       // also keywords
        Parameter,        // :name
        OuterJoinMark,    // (+)
        Operator,         // punctuation and operators: ( ) , ; . || <> <= ...
        Other             // any other single character
    };

    Kind kind = Kind::Other;
    QString text;

    bool isTrivia() const
    {
        return kind == Kind::Whitespace || kind == Kind::LineComment || kind == Kind::BlockComment;
    }
    bool isWord(QStringView word) const
    {
        return kind == Kind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOperator(QStringView op) const { return kind == Kind::Operator && text == op; }
};

} // namespace db
