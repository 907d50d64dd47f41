#include "db/dialect/OracleDialect.h"

#include "db/DbError.h"
#include "db/dialect/OracleColumnNameRewrite.h"
#include "db/dialect/OracleExpressionRewrite.h"
#include "db/dialect/OracleImplicitConversionRewrite.h"
#include "db/dialect/OracleNestedAggregateRewrite.h"
#include "db/dialect/OracleNullOrderRewrite.h"
#include "db/dialect/OracleOuterJoinRewrite.h"
#include "db/dialect/OracleRownumRewrite.h"
#include "db/dialect/OracleScalarSubqueryRewrite.h"
#include "db/dialect/OracleSessionStatement.h"
#include "db/dialect/OracleStatementCheck.h"
#include "db/dialect/OracleTokenRewrite.h"
#include "db/dialect/SqlTokenizer.h"
#include "db/sqlite/OracleDecimal.h"

namespace db {

namespace {

using Kind = SqlToken::Kind;

// A number literal with more digits than the engine's REAL carries (SQLite
// would read 123456789012345678.5 as ...680) goes as the text of its digits,
// with its unary minus, which the number functions read exactly (see
// OracleDecimal).
bool needsText(const QString& literal)
{
    qsizetype digits = 0;
    for (const QChar c : literal) {
        if (c == u'e' || c == u'E')
            break;
        digits += c.isDigit() ? 1 : 0;
    }
    if (digits <= 15)
        return false;
    const std::optional<OracleDecimal> exact = OracleDecimal::fromText(literal);
    return exact && !exact->integer() && !(*exact == OracleDecimal::fromReal(exact->real()));
}

void writeExactLiterals(QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (level[i].isGroup()) {
            writeExactLiterals(level[i].children);
            continue;
        }
        if (!level[i].isKind(Kind::Number) || !needsText(level[i].token.text))
            continue;
        QString literal = level[i].token.text;
        const qsizetype sign = SqlNode::previousSignificant(level, i);
        const qsizetype before = sign < 0 ? -1 : SqlNode::previousSignificant(level, sign);
        if (sign >= 0 && level[sign].isOperator(u"-") && (before < 0 || !level[before].isOperand())) {
            literal.prepend(u'-');
            level.remove(sign, i - sign);
            i = sign;
        }
        level[i].token = SqlToken{Kind::String, u'\'' + literal + u'\''};
    }
}

// Last step, the one print of the tree: ":name" -> "?", quoted names ->
// `name`. SQLite would read a double-quoted name that matches no column as a
// string literal; Oracle reports an error there, so the name is written in a
// form that cannot silently become text.
void print(const QVector<SqlNode>& tree, TranslatedStatement& result)
{
    SqlNode::walkTokens(tree, [&](const SqlToken& token) {
        switch (token.kind) {
        case Kind::Parameter:
            result.parameterOrder.append(token.text.mid(1).toUpper());
            result.sql += u'?';
            break;
        case Kind::QuotedIdentifier: {
            const QString name = token.nameValue();
            result.quotedAliases.insert(name);
            result.sql += u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
            break;
        }
        case Kind::OuterJoinMark:
            throw DbError(
                QStringLiteral("Junção externa (+) não suportada no banco embutido: fora de uma cláusula WHERE"));
        case Kind::Identifier:
            if (token.is(SqlKeyword::Rownum))
                throw DbError(QStringLiteral("ROWNUM não suportado no banco embutido: fora de uma cláusula WHERE"));
            result.sql += token.text;
            break;
        default:
            result.sql += token.text;
        }
    });
}

// One tokenization, one parse; the passes change the tree; one print.
TranslatedStatement translateText(const QString& oracleSql, const ColumnTypeLookup& columnTypes)
{
    const QVector<SqlToken> tokens = SqlTokenizer::tokenize(oracleSql);
    if (std::optional<TranslatedStatement> session = OracleSessionStatement::recognize(oracleSql, tokens))
        return *session;
    QVector<SqlNode> tree = SqlNode::parse(tokens);
    OracleStatementCheck::apply(tree);
    OracleColumnNameRewrite::apply(tree);
    OracleNestedAggregateRewrite::apply(tree);
    OracleScalarSubqueryRewrite::apply(tree);
    OracleTokenRewrite::apply(tree);
    OracleOuterJoinRewrite::apply(tree);
    OracleRownumRewrite::apply(tree);
    OracleExpressionRewrite::apply(tree);
    OracleImplicitConversionRewrite::apply(tree, columnTypes);
    OracleNullOrderRewrite::apply(tree);
    writeExactLiterals(tree);
    TranslatedStatement result;
    print(tree, result);
    return result;
}

} // namespace

TranslatedStatement OracleDialect::translate(const QString& oracleSql, const ColumnTypeLookup& columnTypes)
{
    return translateText(oracleSql, columnTypes);
}

} // namespace db
