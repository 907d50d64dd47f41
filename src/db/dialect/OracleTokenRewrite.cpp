#include "db/dialect/OracleTokenRewrite.h"

#include "db/DbError.h"
#include "db/dialect/OracleFunctions.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

namespace db {

namespace {

using Kind = SqlToken::Kind;
using K = SqlKeyword;

[[noreturn]] void unsupported(const QString& what)
{
    throw DbError(QStringLiteral("Construção SQL não suportada no banco embutido: %1").arg(what));
}

bool isAnyWord(const SqlNode& node, std::initializer_list<QStringView> words)
{
    for (QStringView word : words) {
        if (node.isWord(word))
            return true;
    }
    return false;
}

// Functions whose Oracle results the embedded engine gives through ORA_<name>.
bool hasOracleVersion(const SqlNode& node)
{
    return oracleFunction(node.token.text) == OracleFunction::Rewritten;
}

class LevelRewriter {
public:
    explicit LevelRewriter(QVector<SqlNode>& level) : level_(level) {}

    void run()
    {
        for (pos_ = 0; pos_ < level_.size(); ++pos_)
            rewriteNode();
    }

private:
    const SqlNode& at(qsizetype i) const
    {
        static const SqlNode none;
        return i >= 0 && i < level_.size() ? level_[i] : none;
    }
    qsizetype next(qsizetype from) const { return SqlNode::nextSignificant(level_, from); }
    bool callFollows() const { return at(next(pos_ + 1)).type == SqlNode::Type::Paren; }
    bool dotBefore() const { return at(pos_ - 1).isOperator(u"."); }
    bool dotAfter() const { return at(pos_ + 1).isOperator(u"."); }

    void replace(qsizetype from, qsizetype to, const QString& sql)
    {
        const QVector<SqlNode> nodes = SqlNode::fragment(sql);
        level_.remove(from, to - from);
        for (qsizetype i = 0; i < nodes.size(); ++i)
            level_.insert(from + i, nodes[i]);
        pos_ = from + nodes.size() - 1;
    }

    void rename(const QString& name)
    {
        level_[pos_].token.text = name;
        level_[pos_].token.keyword = K::None;
    }

    // TRIM([LEADING|TRAILING|BOTH] [char] FROM text) -> ORA_TRIM_FROM('L'|'T'|'B', char, text).
    bool rewriteTrimFrom()
    {
        SqlNode& arguments = level_[next(pos_ + 1)];
        QVector<SqlNode>& inside = arguments.children;
        const auto from = std::find_if(inside.begin(), inside.end(), [](const SqlNode& n) { return n.is(K::From); });
        if (from == inside.end())
            return false;
        qsizetype begin = SqlNode::nextSignificant(inside, 0);
        QString mode = QStringLiteral("'B'");
        if (begin < inside.size() && isAnyWord(inside[begin], {u"LEADING", u"TRAILING", u"BOTH"})) {
            mode = u'\'' + inside[begin].token.text.left(1).toUpper() + u'\'';
            begin = SqlNode::nextSignificant(inside, begin + 1);
        }
        const qsizetype fromAt = from - inside.begin();
        QVector<SqlNode> character = SqlNode::slice(inside, begin, fromAt);
        if (SqlNode::nextSignificant(character, 0) == character.size())
            character = SqlNode::fragment(QStringLiteral("' '"));
        QVector<SqlNode> rewritten = SqlNode::fragment(mode + QStringLiteral(", "));
        rewritten.append(character);
        rewritten.append(SqlNode::fragment(QStringLiteral(", ")));
        rewritten.append(SqlNode::slice(inside, fromAt + 1, inside.size()));
        inside = rewritten;
        rename(QStringLiteral("ORA_TRIM_FROM"));
        return true;
    }

    // EXTRACT(field FROM date) -> ORA_EXTRACT('FIELD', date).
    void rewriteExtract()
    {
        QVector<SqlNode>& inside = level_[next(pos_ + 1)].children;
        const qsizetype field = SqlNode::nextSignificant(inside, 0);
        const qsizetype from = SqlNode::nextSignificant(inside, field + 1);
        if (field >= inside.size() || !inside[field].isKind(Kind::Identifier) || from >= inside.size()
            || !inside[from].is(K::From))
            throw DbError(QStringLiteral("ORA-00907: missing right parenthesis (EXTRACT pede campo FROM data)"));
        QVector<SqlNode> rewritten =
            SqlNode::fragment(SqlToken::literal(inside[field].token.text.toUpper()) + QStringLiteral(", "));
        rewritten.append(SqlNode::slice(inside, from + 1, inside.size()));
        inside = rewritten;
        rename(QStringLiteral("ORA_EXTRACT"));
    }

    // KALDO.PKG_KALDO.GET_EMPRESA [()] and KALDO.PERMISSAO_EMPRESA.
    void rewritePackage()
    {
        QStringList path;
        qsizetype i = pos_;
        while (at(i).isKind(Kind::Identifier)) {
            path.append(at(i).token.text.toUpper());
            if (!at(i + 1).isOperator(u"."))
                break;
            i += 2;
        }
        const QString name = path.join(u'.');
        if (name == QStringLiteral("KALDO.PKG_KALDO.GET_EMPRESA")) {
            const qsizetype open = next(i + 1);
            const bool emptyCall = at(open).type == SqlNode::Type::Paren
                                   && SqlNode::nextSignificant(at(open).children, 0) == at(open).children.size();
            replace(pos_, emptyCall ? open + 1 : i + 1, QStringLiteral("ORA_GET_EMPRESA()"));
            return;
        }
        if (name == QStringLiteral("KALDO.PERMISSAO_EMPRESA")) {
            replace(pos_, i + 1, QStringLiteral("ORA_PERMISSAO_EMPRESA"));
            return;
        }
        unsupported(name);
    }

    void rewriteNode()
    {
        SqlNode& node = level_[pos_];
        if (node.isOperator(u"^=")) {
            node.token.text = QStringLiteral("<>");
            return;
        }
        if (node.isKind(Kind::String)) {
            const QString value = node.token.stringValue();
            if (value.isEmpty())
                node.token = SqlToken{Kind::Identifier, QStringLiteral("NULL"), K::Null};
            else
                node.token.text = SqlToken::literal(value);
            return;
        }
        if (!node.isKind(Kind::Identifier) || dotBefore())
            return;
        if (dotAfter()) {
            if (isAnyWord(node, {u"KALDO_PEC", u"KALDO_PCP", u"KALDO_FIS"})) {
                level_.remove(pos_, 2); // the bare table name follows
                --pos_;
            } else if (node.isWord(u"KALDO")) {
                rewritePackage();
            }
            return;
        }
        if (node.is(K::Sysdate)) {
            replace(pos_, pos_ + 1, QStringLiteral("ORA_SYSDATE()"));
        } else if (node.is(K::User) && !callFollows()) {
            replace(pos_, pos_ + 1, QStringLiteral("ORA_USER()"));
        } else if (node.is(K::Minus)) {
            rename(QStringLiteral("EXCEPT"));
            node.token.keyword = K::Except;
        } else if (node.is(K::Connect) || node.is(K::Prior) || node.is(K::Merge) || node.is(K::Nextval)
                   || node.is(K::Currval) || node.is(K::Systimestamp)
                   || (node.is(K::Start) && at(next(pos_ + 1)).is(K::With))) {
            unsupported(node.token.text.toUpper());
        } else if (node.isWord(u"DATE") && at(next(pos_ + 1)).isKind(Kind::String)) {
            // DATE 'YYYY-MM-DD' is the stored form at midnight.
            const qsizetype literalAt = next(pos_ + 1);
            const QString day = at(literalAt).token.stringValue();
            if (!QDate::fromString(day, Qt::ISODate).isValid() || day.size() != 10)
                throw DbError(QStringLiteral("ORA-01861: literal does not match format string (DATE '%1')").arg(day));
            replace(pos_, literalAt + 1, SqlToken::literal(day + QStringLiteral(" 00:00:00")));
        } else if (callFollows() && node.isWord(u"EXTRACT")) {
            rewriteExtract();
        } else if (callFollows() && hasOracleVersion(node)) {
            if (!(node.isWord(u"TRIM") && rewriteTrimFrom()))
                rename(QStringLiteral("ORA_") + node.token.text.toUpper());
        }
    }

    QVector<SqlNode>& level_;
    qsizetype pos_ = 0;
};

} // namespace

void OracleTokenRewrite::apply(QVector<SqlNode>& tree)
{
    SqlNode::walkLevels(tree, [](QVector<SqlNode>& level) { LevelRewriter(level).run(); });
}

} // namespace db
