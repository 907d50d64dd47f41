#include "db/dialect/OracleTokenRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlTokenizer.h"

#include <QStringList>

namespace db {

namespace {

using Kind = SqlToken::Kind;

[[noreturn]] void unsupported(const QString& what)
{
    throw DbError(QStringLiteral("Construção SQL não suportada no banco embutido: %1").arg(what));
}

bool isAnyWord(const SqlToken& token, std::initializer_list<QStringView> words)
{
    for (QStringView word : words) {
        if (token.isWord(word))
            return true;
    }
    return false;
}

class Rewriter {
public:
    explicit Rewriter(QVector<SqlToken> tokens) : tokens_(std::move(tokens)) { }

    QString run()
    {
        checkStatementKind();
        QString out;
        for (pos_ = 0; pos_ < tokens_.size(); ++pos_)
            out += rewriteToken();
        return out;
    }

private:
    qsizetype nextSignificant(qsizetype from) const
    {
        while (from < tokens_.size() && tokens_[from].isTrivia())
            ++from;
        return from;
    }
    const SqlToken& at(qsizetype i) const
    {
        static const SqlToken none;
        return i >= 0 && i < tokens_.size() ? tokens_[i] : none;
    }
    bool callFollows() const { return at(nextSignificant(pos_ + 1)).isOperator(u"("); }
    bool dotBefore() const { return at(pos_ - 1).isOperator(u"."); }
    bool dotAfter() const { return at(pos_ + 1).isOperator(u"."); }

    void checkStatementKind() const
    {
        const SqlToken& first = at(nextSignificant(0));
        if (!isAnyWord(first, {u"SELECT", u"WITH", u"INSERT", u"UPDATE", u"DELETE"}) && !first.isOperator(u"("))
            unsupported(first.kind == Kind::Identifier ? first.text.toUpper() : QStringLiteral("comando vazio"));
    }

    // A parenthesised argument list must not hold Oracle-only TRIM syntax.
    void checkTrimArguments() const
    {
        int depth = 0;
        for (qsizetype i = nextSignificant(pos_ + 1); i < tokens_.size(); ++i) {
            if (tokens_[i].isOperator(u"("))
                ++depth;
            else if (tokens_[i].isOperator(u")") && --depth == 0)
                return;
            else if (depth == 1 && isAnyWord(tokens_[i], {u"FROM", u"LEADING", u"TRAILING", u"BOTH"}))
                unsupported(QStringLiteral("TRIM(... FROM ...)"));
        }
    }

    // KALDO.PKG_KALDO.GET_EMPRESA [()] and KALDO.PERMISSAO_EMPRESA.
    QString rewritePackage()
    {
        QStringList path;
        qsizetype i = pos_;
        while (at(i).kind == Kind::Identifier) {
            path.append(at(i).text.toUpper());
            if (!at(i + 1).isOperator(u"."))
                break;
            i += 2;
        }
        const QString name = path.join(u'.');
        if (name == QStringLiteral("KALDO.PKG_KALDO.GET_EMPRESA")) {
            pos_ = i;
            const qsizetype open = nextSignificant(pos_ + 1);
            const qsizetype close = nextSignificant(open + 1);
            if (at(open).isOperator(u"(") && at(close).isOperator(u")"))
                pos_ = close;
            return QStringLiteral("ORA_GET_EMPRESA()");
        }
        if (name == QStringLiteral("KALDO.PERMISSAO_EMPRESA")) {
            pos_ = i;
            return QStringLiteral("ORA_PERMISSAO_EMPRESA");
        }
        unsupported(name);
    }

    QString rewriteToken()
    {
        const SqlToken& token = tokens_[pos_];
        if (token.kind == Kind::String)
            return token.text == QStringLiteral("''") ? QStringLiteral("NULL") : token.text;
        if (token.kind != Kind::Identifier || dotBefore())
            return token.text;
        if (dotAfter()) {
            if (isAnyWord(token, {u"KALDO_PEC", u"KALDO_PCP", u"KALDO_FIS"})) {
                ++pos_; // the bare table name follows
                return {};
            }
            if (token.isWord(u"KALDO"))
                return rewritePackage();
            return token.text;
        }
        if (token.isWord(u"SYSDATE"))
            return QStringLiteral("ORA_SYSDATE()");
        if (token.isWord(u"USER") && !callFollows())
            return QStringLiteral("ORA_USER()");
        if (token.isWord(u"MINUS"))
            return QStringLiteral("EXCEPT");
        if (isAnyWord(token, {u"CONNECT", u"PRIOR", u"MERGE", u"NEXTVAL", u"CURRVAL", u"SYSTIMESTAMP"})
            || (token.isWord(u"START") && at(nextSignificant(pos_ + 1)).isWord(u"WITH")))
            unsupported(token.text.toUpper());
        if (!callFollows())
            return token.text;
        if (isAnyWord(token, {u"NVL", u"DECODE", u"LPAD", u"SUBSTR", u"TRIM", u"UPPER", u"LOWER"})) {
            if (token.isWord(u"TRIM"))
                checkTrimArguments();
            return QStringLiteral("ORA_") + token.text.toUpper();
        }
        if (isAnyWord(token, {u"TO_CHAR", u"TO_DATE", u"TO_NUMBER", u"TO_TIMESTAMP", u"TRUNC", u"ADD_MONTHS",
                              u"MONTHS_BETWEEN", u"LAST_DAY", u"NEXT_DAY", u"NVL2", u"INSTR", u"LISTAGG",
                              u"REGEXP_LIKE", u"REGEXP_SUBSTR", u"REGEXP_REPLACE", u"REGEXP_INSTR", u"GREATEST",
                              u"LEAST", u"CHR", u"RPAD", u"LTRIM", u"RTRIM"}))
            unsupported(token.text.toUpper());
        return token.text;
    }

    QVector<SqlToken> tokens_;
    qsizetype pos_ = 0;
};

} // namespace

QString OracleTokenRewrite::apply(const QString& sql)
{
    return Rewriter(SqlTokenizer::tokenize(sql)).run();
}

} // namespace db
