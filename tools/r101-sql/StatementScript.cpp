/*
 * Cuts a script into statements by walking its SQL tokens, so separators inside quoted text or
 * comments are not seen as such. A first pass picks the separator for the whole script, and a
 * second collects the text between separators.
 */
#include "StatementScript.h"

#include "db/dialect/SqlTokenizer.h"

namespace {

using db::SqlToken;

// Looks past blanks and comments after token i: "a;" at the end of the script qualifies, the
// semicolon in "a; b" does not.
bool endsLine(const QVector<SqlToken>& tokens, qsizetype i)
{
    for (qsizetype next = i + 1; next < tokens.size(); ++next) {
        const SqlToken& token = tokens[next];
        if (token.kind == SqlToken::Kind::Whitespace && token.text.contains(u'\n'))
            return true;
        if (!token.isTrivia())
            return false;
    }
    return true;
}

} // namespace

QStringList splitStatements(const QString& script)
{
    const QVector<SqlToken> tokens = db::SqlTokenizer::tokenize(script);
    bool bySemicolon = false;
    // One such semicolon anywhere is enough to make line breaks plain text throughout.
    for (qsizetype i = 0; i < tokens.size() && !bySemicolon; ++i)
        bySemicolon = tokens[i].isOperator(u";") && endsLine(tokens, i);

    QStringList statements;
    QString current;
    bool hasContent = false; // more than blanks and comments
    const auto finish = [&] {
        if (hasContent)
            statements.append(current.trimmed());
        current.clear();
        hasContent = false;
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        if (bySemicolon && token.isOperator(u";") && endsLine(tokens, i)) {
            finish();
        } else if (!bySemicolon && token.kind == SqlToken::Kind::Whitespace && token.text.contains(u'\n')) {
            finish();
        } else {
            // A semicolon in mid-line lands here and stays in the statement.
            current += token.text;
            hasContent = hasContent || !token.isTrivia();
        }
    }
    // The last statement may have no separator after it.
    finish();
    return statements;
}
