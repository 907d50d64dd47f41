/*
 * Cuts an SQL text into tokens in a single pass from left to right, choosing each kind from the
 * current character and the next one. The tests run from the special forms to the general ones,
 * and their order decides how shared first characters are read. Each token takes at least one
 * character and the next starts where it ends, so the loop finishes and join can restore the text.
 * The value functions at the end turn token texts into the strings and names they stand for, and
 * back.
 */
#include "db/dialect/SqlTokenizer.h"

namespace db {

namespace {

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Length of a quoted run starting at `from` (on the opening quote); a doubled
// quote inside stays part of it.
qsizetype quotedLength(const QString& text, qsizetype from, QChar quote)
{
    // Two quotes in a row are stepped over as a pair, so 'it''s' is one run of 7 characters and
    // not two strings.
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1 - from;
        }
        ++i;
    }
    return text.size() - from;
}

qsizetype numberLength(const QString& text, qsizetype from)
{
    qsizetype i = from;
    auto digits = [&] {
        while (i < text.size() && text[i].isDigit())
            ++i;
    };
    digits();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        digits();
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is taken only when a digit follows it: 12.5E-3 is one number, but in "1e"
        // the number is just 1 and the e starts a name.
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && text[j].isDigit()) {
            i = j;
            digits();
        }
    }
    return i - from;
}

// "(+)" with optional blanks inside; 0 when the text there is something else.
qsizetype outerJoinMarkLength(const QString& text, qsizetype from)
{
    qsizetype i = from + 1;
    auto blanks = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    blanks();
    if (i >= text.size() || text[i] != u'+')
        return 0;
    ++i;
    blanks();
    // "( + )" gives 5, while "(+1)" stops here with 0 and its bracket becomes an ordinary
    // operator.
    if (i >= text.size() || text[i] != u')')
        return 0;
    return i + 1 - from;
}

// Oracle's alternative quoting q'<text>': the delimiter after the quote
// closes with its partner for ( [ { <, or with itself, followed by a quote.
qsizetype alternativeQuoteLength(const QString& text, qsizetype from)
{
    // `from` is on the q, so the delimiter stands two further on. Inner quotes need no doubling:
    // q'[it's]' ends only at the ] followed by a quote, with a length of 9.
    const qsizetype open = from + 2;
    if (open >= text.size() || text[open].isSpace())
        return text.size() - from;
    const QChar delimiter = text[open];
    const QChar close = delimiter == u'('   ? u')'
                        : delimiter == u'[' ? u']'
                        : delimiter == u'{' ? u'}'
                        : delimiter == u'<' ? u'>'
                                            : delimiter;
    for (qsizetype i = open + 1; i + 1 < text.size(); ++i) {
        if (text[i] == close && text[i + 1] == u'\'')
            return i + 2 - from;
    }
    return text.size() - from;
}

const QString twoCharOperators[] = {QStringLiteral("||"), QStringLiteral("<>"), QStringLiteral("!="),
                                    QStringLiteral("^="), QStringLiteral("<="), QStringLiteral(">="),
                                    QStringLiteral(":=")};

} // namespace

QVector<SqlToken> SqlTokenizer::tokenize(const QString& text)
{
    using Kind = SqlToken::Kind;
    QVector<SqlToken> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        // At the last character this is a null character, so none of the two-character tests below
        // can match.
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        Kind kind = Kind::Other;
        qsizetype length = 1;
        if (c.isSpace()) {
            kind = Kind::Whitespace;
            while (i + length < n && text[i + length].isSpace())
                ++length;
        } else if (c == u'-' && next == u'-') {
            kind = Kind::LineComment;
            const qsizetype end = text.indexOf(u'\n', i);
            // The line break stays outside the comment and starts a whitespace token.
            length = (end < 0 ? n : end) - i;
        } else if (c == u'/' && next == u'*') {
            kind = Kind::BlockComment;
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            length = (end < 0 ? n : end + 2) - i;
        } else if ((c == u'q' || c == u'Q') && next == u'\'') {
            // This must come before the test for names, which would take the q as an identifier
            // and leave a plain string behind it.
            kind = Kind::String;
            length = alternativeQuoteLength(text, i);
        } else if (c == u'\'') {
            kind = Kind::String;
            length = quotedLength(text, i, c);
        } else if (c == u'"') {
            kind = Kind::QuotedIdentifier;
            length = quotedLength(text, i, c);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            kind = Kind::Number;
            length = numberLength(text, i);
        } else if (isIdentifierStart(c)) {
            kind = Kind::Identifier;
            while (i + length < n && isIdentifierPart(text[i + length]))
                ++length;
        } else if (c == u':' && (isIdentifierPart(next) && next != u'$' && next != u'#')) {
            // Digits may follow the colon too, so :1 is a parameter, while := falls through to the
            // operators.
            kind = Kind::Parameter;
            while (i + length < n && isIdentifierPart(text[i + length]))
                ++length;
        } else if (c == u'(' && outerJoinMarkLength(text, i) > 0) {
            kind = Kind::OuterJoinMark;
            length = outerJoinMarkLength(text, i);
        } else {
            kind = Kind::Operator;
            for (const QString& op : twoCharOperators) {
                if (text.mid(i, 2) == op) {
                    length = 2;
                    break;
                }
            }
            // A character such as ! or | is an operator only as part of a pair; alone it becomes
            // Other.
            if (length == 1 && !QStringLiteral("()[],;.+-*/=<>%").contains(c))
                kind = Kind::Other;
        }
        SqlToken token{kind, text.mid(i, length)};
        // Quoted names skip the lookup, so a column called "FROM" is never mistaken for the
        // keyword.
        if (kind == Kind::Identifier)
            token.keyword = keywordOf(token.text);
        tokens.append(std::move(token));
        i += length;
    }
    return tokens;
}

QString SqlToken::stringValue() const
{
    // Takes 3 characters off the front and 2 off the back: q'[a]' has 6 characters and leaves 1.
    // Both forms expect the closing quote to be present.
    if (text.startsWith(u'q', Qt::CaseInsensitive))
        return text.size() >= 5 ? text.mid(3, text.size() - 5) : QString();
    return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString SqlToken::literal(const QString& value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString SqlToken::nameValue() const
{
    // The name "a""b" in quotes becomes a"b with its case kept, while total becomes TOTAL.
    if (kind == Kind::QuotedIdentifier)
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text.toUpper();
}

QString SqlTokenizer::join(const QVector<SqlToken>& tokens)
{
    QString text;
    for (const SqlToken& token : tokens)
        text += token.text;
    return text;
}

} // namespace db
