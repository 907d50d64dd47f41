/*
 * Recognises session commands by their significant tokens and describes them as a
 * TranslatedStatement instead of SQL to run. SET ROLE goes to setRole, which cuts the name and
 * password out of the original text by token offsets, so the tokens must cover that text in full,
 * spaces and comments included. The PL/SQL blocks are compared with fixed token patterns by
 * spells. Plain statements give an empty result, and other blocks throw.
 */
#include "db/dialect/OracleSessionStatement.h"

#include "db/DbError.h"
#include "db/SecretWipe.h"

#include <utility>

namespace db {

namespace {

using Kind = SqlToken::Kind;

// Whether the significant tokens spell `pattern`; "?" in it stands for one parameter.
bool spells(const QVector<SqlToken>& significant, std::initializer_list<QStringView> pattern)
{
    // `i` counts the tokens matched so far. A statement that ends before the pattern does fails,
    // and letter case is ignored.
    qsizetype i = 0;
    for (QStringView part : pattern) {
        if (i >= significant.size())
            return false;
        const SqlToken& token = significant[i++];
        const bool matches =
            part == u"?" ? token.kind == Kind::Parameter : token.text.compare(part, Qt::CaseInsensitive) == 0;
        if (!matches)
            return false;
    }
    // Trailing semicolons and the SQL*Plus slash add nothing.
    for (; i < significant.size(); ++i) {
        if (!significant[i].isOperator(u";") && !significant[i].isOperator(u"/"))
            return false;
    }
    return true;
}

// SET ROLE <name> [IDENTIFIED BY <password>]
TranslatedStatement setRole(const QString& sql, const QVector<SqlToken>& tokens)
{
    TranslatedStatement result;
    result.kind = TranslatedStatement::Kind::SetRole;
    QVector<std::pair<const SqlToken*, qsizetype>> words; // each with the offset just past it
    qsizetype offset = 0;
    for (const SqlToken& token : tokens) {
        // Trivia adds to the offset too, or the positions would not fit the text. In "SET ROLE r
        // IDENTIFIED BY x" the name ends at 10 and BY at 24, so the password is cut from position
        // 24.
        offset += token.text.size();
        if (!token.isTrivia())
            words.append({&token, offset});
        // The five words up to BY are enough, and what follows them is password text that is not
        // to be read as tokens.
        if (words.size() == 5)
            break;
    }
    if (words.size() < 3
        || (words[2].first->kind != Kind::Identifier && words[2].first->kind != Kind::QuotedIdentifier))
        throw DbError(QStringLiteral("SET ROLE: nome de papel inválido"));
    result.roleName = words[2].first->nameValue();
    // Looked at in place: the rest holds the password, and a copy would
    // be freed without being wiped.
    QStringView rest = QStringView(sql).mid(words[2].second).trimmed();
    // "SET ROLE r;" leaves an empty rest and so counts as a role without a password.
    while (rest.endsWith(u';'))
        rest = rest.chopped(1).trimmed();
    if (rest.isEmpty())
        return result;
    // The message leaves out the rejected text, because it may contain the password.
    if (words.size() < 5 || !words[3].first->isWord(u"IDENTIFIED") || !words[4].first->is(SqlKeyword::By))
        throw DbError(QStringLiteral("SET ROLE: sintaxe não suportada no banco embutido"));
    // The password is everything after BY, as written; a quoted one loses its quotes.
    QString password = sql.mid(words[4].second).trimmed();
    // The length test keeps a lone quote from passing as both the opening and the closing one.
    if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"')) {
        // Doubled quotes inside stand for one: "a""b" in quotes gives a"b. The result is a
        // separate string, so the quoted form can be wiped before it is let go.
        QString unquoted = password.mid(1, password.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        wipe(password);
        password = std::move(unquoted);
    }
    // Also reached for a pair of quotes with nothing between them.
    if (password.isEmpty())
        throw DbError(QStringLiteral("SET ROLE: senha ausente"));
    result.rolePassword = password;
    return result;
}

} // namespace

std::optional<TranslatedStatement> OracleSessionStatement::recognize(const QString& sql,
                                                                     const QVector<SqlToken>& tokens)
{
    QVector<SqlToken> significant;
    for (const SqlToken& token : tokens) {
        if (!token.isTrivia())
            significant.append(token);
    }
    // A text of nothing but spaces and comments is left to the caller.
    if (significant.isEmpty())
        return std::nullopt;
    const SqlToken& first = significant.first();
    if (first.is(SqlKeyword::Set) && significant.size() > 1 && significant[1].is(SqlKeyword::Role))
        return setRole(sql, tokens);
    // Only these four words open a block or call, so other statements, including a SET without
    // ROLE, return here and do not reach the final throw.
    if (!first.is(SqlKeyword::Begin) && !first.is(SqlKeyword::Declare) && !first.is(SqlKeyword::Call)
        && !first.is(SqlKeyword::Exec))
        return std::nullopt;

    TranslatedStatement result;
    // Both spellings of a call without arguments are accepted, with and without the empty
    // brackets.
    if (spells(significant, {u"BEGIN", u"KALDO", u".", u"SET_NLS_PARAMETERS", u";", u"END"})
        || spells(significant, {u"BEGIN", u"KALDO", u".", u"SET_NLS_PARAMETERS", u"(", u")", u";", u"END"})) {
        result.kind = TranslatedStatement::Kind::SetNlsParameters;
        return result;
    }
    if (spells(significant,
               {u"BEGIN", u"KALDO", u".", u"PKG_KALDO", u".", u"SET_EMPRESA", u"(", u"?", u")", u";", u"END"})) {
        result.kind = TranslatedStatement::Kind::SetEmpresa;
        // Token 7 is the parameter, counting BEGIN as 0. Its first character, the marker, is
        // dropped and the rest upper-cased, so ":emp" becomes "EMP", which is also the single
        // entry of the parameter order.
        result.empresaParameter = significant[7].text.mid(1).toUpper();
        result.parameterOrder = {result.empresaParameter};
        return result;
    }
    throw DbError(QStringLiteral("Bloco PL/SQL não suportado no banco embutido"));
}

} // namespace db
