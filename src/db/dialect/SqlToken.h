#pragma once

#include "db/dialect/SqlKeyword.h"

#include <QString>

namespace db {

// One lexical piece of an SQL text. Whitespace and comments are tokens too,
// so that joining the tokens gives back the text exactly.
struct SqlToken {
    enum class Kind {
        Whitespace,
        LineComment,      // -- up to the end of the line
        BlockComment,     // /* ... */
        String,           // '...' with '' inside, or q'[...]'
        QuotedIdentifier, // "..." with "" inside
        Number,
        Identifier,    // also keywords: see `keyword`
        Parameter,     // :name
        OuterJoinMark, // (+)
        Operator,      // punctuation and operators: ( ) , ; . || <> <= ...
        Other          // any other single character
    };

    Kind kind = Kind::Other;
    QString text;
    SqlKeyword keyword = SqlKeyword::None; // an Identifier's code in the keyword table

    bool isTrivia() const
    {
        return kind == Kind::Whitespace || kind == Kind::LineComment || kind == Kind::BlockComment;
    }
    bool is(SqlKeyword word) const { return keyword == word; }
    // For names that are not keywords (functions, schemas).
    bool isWord(QStringView word) const
    {
        return kind == Kind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOperator(QStringView op) const { return kind == Kind::Operator && text == op; }
    bool isName() const
    {
        return (kind == Kind::Identifier && !isReservedWord(keyword)) || kind == Kind::QuotedIdentifier;
    }
    // The text a String token stands for, quotes removed ('' for an empty one).
    QString stringValue() const;
    // A standard SQL literal for a text: quoted, inner quotes doubled.
    static QString literal(const QString& value);
    // A name as Oracle compares it: quoted as written, otherwise upper case.
    QString nameValue() const;
};

} // namespace db
