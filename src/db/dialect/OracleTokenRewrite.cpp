/*
 * Turns Oracle spellings into ones the embedded engine runs by editing the node tree in place. The
 * tree is walked from the innermost group outwards, and each level gets its own LevelRewriter,
 * which steps through the nodes with a cursor that the rewrites move. Because inner levels come
 * first, the arguments of TRIM, EXTRACT and LISTAGG are already rewritten when the call around
 * them is reshaped, and SQL inserted by a rewrite is not visited again. Constructs that cannot be
 * translated end in a DbError, which leaves the tree partly rewritten.
 */
#include "db/dialect/OracleTokenRewrite.h"

#include "db/DbError.h"
#include "db/dialect/OracleFunctions.h"
#include "db/dialect/SqlQueryBlock.h"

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

// Rewrites one level of the tree, without descending into groups. The methods share the cursor
// pos_: a method that adds or removes nodes at the cursor must leave pos_ on the last node it
// dealt with, because the loop in run() then adds one.
class LevelRewriter {
public:
    explicit LevelRewriter(QVector<SqlNode>& level) : level_(level) {}

    void run()
    {
        // The size is read again on each pass, since rewrites lengthen and shorten the level.
        for (pos_ = 0; pos_ < level_.size(); ++pos_)
            rewriteNode();
    }

private:
    // Gives an empty node for an index outside the level, so look-ahead can be chained past the
    // end without bounds checks. The empty node is static because a reference to it is returned.
    const SqlNode& at(qsizetype i) const
    {
        static const SqlNode none;
        return i >= 0 && i < level_.size() ? level_[i] : none;
    }
    // Returns the level's size, or `from` itself if that is larger, when nothing significant
    // follows; at() accepts both.
    qsizetype next(qsizetype from) const { return SqlNode::nextSignificant(level_, from); }
    bool callFollows() const { return at(next(pos_ + 1)).type == SqlNode::Type::Paren; }
    bool dotBefore() const { return at(pos_ - 1).isOperator(u"."); }
    bool dotAfter() const { return at(pos_ + 1).isOperator(u"."); }

    // Puts the parsed `sql` in place of the nodes from `from` up to but not including `to`, and
    // leaves pos_ on the last new node so that the new SQL is skipped. With SYSDATE at index 3,
    // ORA_SYSDATE() becomes a name at 3 and a parenthesis group at 4, pos_ is 4, and the loop goes
    // on at 5. References into level_ must not be used after this call.
    void replace(qsizetype from, qsizetype to, const QString& sql)
    {
        const QVector<SqlNode> nodes = SqlNode::fragment(sql);
        level_.remove(from, to - from);
        for (qsizetype i = 0; i < nodes.size(); ++i)
            level_.insert(from + i, nodes[i]);
        pos_ = from + nodes.size() - 1;
    }

    // Clears the keyword code along with the text; otherwise code that tests keywords would still
    // see the old word.
    void rename(const QString& name)
    {
        level_[pos_].token.text = name;
        level_[pos_].token.keyword = K::None;
    }

    // TRIM([LEADING|TRAILING|BOTH] [char] FROM text) -> ORA_TRIM_FROM('L'|'T'|'B', char, text).
    bool rewriteTrimFrom()
    {
        // The caller has checked that a parenthesis group follows, so this index is valid.
        SqlNode& arguments = level_[next(pos_ + 1)];
        QVector<SqlNode>& inside = arguments.children;
        // Searches the direct children only: the FROM of a subquery lies deeper, in its own group.
        // Without a FROM this is a plain TRIM(text), and false leaves the renaming to the caller.
        const auto from = std::find_if(inside.begin(), inside.end(), [](const SqlNode& n) { return n.is(K::From); });
        if (from == inside.end())
            return false;
        qsizetype begin = SqlNode::nextSignificant(inside, 0);
        QString mode = QStringLiteral("'B'");
        if (begin < inside.size() && isAnyWord(inside[begin], {u"LEADING", u"TRAILING", u"BOTH"})) {
            // The mode is the first letter of the word, so "leading" gives 'L'. With no such word
            // the mode stays 'B', trimming both ends.
            mode = u'\'' + inside[begin].token.text.left(1).toUpper() + u'\'';
            begin = SqlNode::nextSignificant(inside, begin + 1);
        }
        const qsizetype fromAt = from - inside.begin();
        QVector<SqlNode> character = SqlNode::slice(inside, begin, fromAt);
        // TRIM(FROM x) and TRIM(BOTH FROM x) name no character, which means a blank. Spaces or
        // comments alone count as no character too.
        if (SqlNode::nextSignificant(character, 0) == character.size())
            character = SqlNode::fragment(QStringLiteral("' '"));
        QVector<SqlNode> rewritten = SqlNode::fragment(mode + QStringLiteral(", "));
        rewritten.append(character);
        rewritten.append(SqlNode::fragment(QStringLiteral(", ")));
        rewritten.append(SqlNode::slice(inside, fromAt + 1, inside.size()));
        // Assigned last, because the slices above are still read from the old arguments.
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
        // The bounds are tested before the indexing: on an empty or short argument list both
        // positions can lie at or beyond the end.
        if (field >= inside.size() || !inside[field].isKind(Kind::Identifier) || from >= inside.size()
            || !inside[from].is(K::From))
            throw DbError(QStringLiteral("ORA-00907: missing right parenthesis (EXTRACT pede campo FROM data)"));
        QVector<SqlNode> rewritten =
            SqlNode::fragment(SqlToken::literal(inside[field].token.text.toUpper()) + QStringLiteral(", "));
        rewritten.append(SqlNode::slice(inside, from + 1, inside.size()));
        inside = rewritten;
        rename(QStringLiteral("ORA_EXTRACT"));
    }

    // LISTAGG(measure [, delimiter]) [WITHIN GROUP (ORDER BY key [ASC|DESC]
    // [NULLS FIRST|LAST], ...)] -> ORA_LISTAGG(measure, delimiter, 'order',
    // key, ...), 'order' two letters a key (A or D, then F or L for where
    // its nulls go). An OVER (PARTITION BY ...) after it stays.
    void rewriteListagg()
    {
        const qsizetype argumentsAt = next(pos_ + 1);
        QVector<SqlNode>& inside = level_[argumentsAt].children;
        // Looks at the direct children, so an ON inside a subquery argument does not count.
        if (std::any_of(inside.begin(), inside.end(), [](const SqlNode& n) { return n.is(K::On); }))
            unsupported(QStringLiteral("LISTAGG ... ON OVERFLOW"));
        QVector<SqlQueryBlock::Range> parts = SqlQueryBlock::commaList(inside, 0, inside.size());
        const auto empty = [](const SqlQueryBlock::Range& part) { return part.begin >= part.end; };
        if (parts.size() > 2 || std::any_of(parts.begin(), parts.end(), empty))
            throw DbError(QStringLiteral("ORA-00909: invalid number of arguments (LISTAGG)"));
        if (inside[parts.first().begin].is(K::Distinct) || inside[parts.first().begin].is(K::Unique))
            unsupported(QStringLiteral("LISTAGG(DISTINCT ...)"));
        // ALL is the default and is dropped. The part may then be empty, as in LISTAGG(ALL), hence
        // the second test for emptiness.
        if (inside[parts.first().begin].is(K::All))
            parts.first().begin = SqlNode::nextSignificant(inside, parts.first().begin + 1);
        if (empty(parts.first()))
            throw DbError(QStringLiteral("ORA-00936: missing expression (LISTAGG)"));
        QVector<SqlNode> arguments = SqlNode::slice(inside, parts.first().begin, parts.first().end);
        arguments.append(SqlNode::fragment(QStringLiteral(", ")));
        if (parts.size() == 2) {
            const SqlQueryBlock::Range delimiter = parts.last();
            // The delimiter must be a single node: a text, a parameter or NULL. NULL has to be
            // accepted because an '' written here was already turned into NULL when the inner
            // level was rewritten.
            const SqlNode& constant = inside[delimiter.begin];
            if (delimiter.end != delimiter.begin + 1
                || !(constant.isKind(Kind::String) || constant.isKind(Kind::Parameter) || constant.is(K::Null)))
                throw DbError(QStringLiteral("ORA-30496: Argument should be a constant (delimitador do LISTAGG)"));
            arguments.append(constant);
        } else {
            arguments.append(SqlNode::fragment(QStringLiteral("NULL")));
        }
        QString order;
        QVector<SqlNode> keys;
        // Index of the last node the new call absorbs. Without WITHIN GROUP it stays on the
        // arguments, and the removal below takes nothing.
        qsizetype last = argumentsAt;
        const qsizetype within = next(argumentsAt + 1);
        if (at(within).isWord(u"WITHIN")) {
            const qsizetype group = next(within + 1);
            const qsizetype orderAt = next(group + 1);
            if (!at(group).is(K::Group) || at(orderAt).type != SqlNode::Type::Paren)
                throw DbError(QStringLiteral("ORA-00907: missing right parenthesis (LISTAGG ... WITHIN GROUP)"));
            readOrder(at(orderAt).children, order, keys);
            last = orderAt;
        }
        const qsizetype over = next(last + 1);
        // Only a parenthesised window is inspected, and only its own level, so an ORDER BY in a
        // subquery within PARTITION BY passes.
        if (at(over).is(K::Over) && at(next(over + 1)).type == SqlNode::Type::Paren) {
            const QVector<SqlNode>& window = at(next(over + 1)).children;
            if (std::any_of(window.begin(), window.end(), [](const SqlNode& n) { return n.is(K::Order); }))
                throw DbError(QStringLiteral("ORA-30487: ORDER BY not allowed here (LISTAGG ... OVER)"));
        }
        // For ORDER BY a DESC, b NULLS FIRST the text is 'DFAF', followed by the keys a and b.
        // Each key must match its own two letters, so both lists are filled in the same pass of
        // readOrder.
        arguments.append(SqlNode::fragment(QStringLiteral(", ") + SqlToken::literal(order)));
        arguments.append(keys);
        inside = arguments;
        // Drops WITHIN GROUP (...) now that its content is in the arguments; an OVER clause behind
        // it moves up and stays.
        level_.remove(argumentsAt + 1, last - argumentsAt);
        rename(QStringLiteral("ORA_LISTAGG"));
    }

    // "ORDER BY key [ASC|DESC] [NULLS FIRST|LAST], ..." of WITHIN GROUP.
    static void readOrder(const QVector<SqlNode>& clause, QString& order, QVector<SqlNode>& keys)
    {
        const qsizetype orderWord = SqlNode::nextSignificant(clause, 0);
        const qsizetype by = SqlNode::nextSignificant(clause, orderWord + 1);
        if (orderWord >= clause.size() || !clause[orderWord].is(K::Order) || by >= clause.size()
            || !clause[by].is(K::By))
            throw DbError(QStringLiteral("ORA-30491: missing ORDER BY clause (LISTAGG ... WITHIN GROUP)"));
        for (const SqlQueryBlock::Range& item : SqlQueryBlock::commaList(clause, by + 1, clause.size())) {
            qsizetype end = item.end;
            // Captures `end` by reference: each suffix taken off moves `end` back, and the next
            // call sees the word before it. NULLS FIRST|LAST is therefore read before ASC|DESC,
            // from right to left.
            const auto lastWord = [&] { return SqlNode::previousSignificant(clause, end, item.begin); };
            QChar nulls;
            if (const qsizetype place = lastWord(); place >= 0 && isAnyWord(clause[place], {u"FIRST", u"LAST"})) {
                const qsizetype nullsWord = SqlNode::previousSignificant(clause, place, item.begin);
                // FIRST or LAST counts only after NULLS; otherwise it is part of the key, for
                // example a column named LAST.
                if (nullsWord >= 0 && clause[nullsWord].is(K::Nulls)) {
                    nulls = clause[place].isWord(u"FIRST") ? u'F' : u'L';
                    end = nullsWord;
                }
            }
            QChar direction = u'A';
            if (const qsizetype word = lastWord(); word >= 0 && (clause[word].is(K::Asc) || clause[word].is(K::Desc))) {
                direction = clause[word].is(K::Desc) ? u'D' : u'A';
                end = word;
            }
            // Nothing is left once the suffixes are off, as in ORDER BY DESC.
            if (lastWord() < 0)
                throw DbError(QStringLiteral("ORA-00936: missing expression (LISTAGG ... ORDER BY)"));
            // Oracle's default: nulls after the values ascending, before them descending.
            order += direction;
            order += nulls.isNull() ? (direction == u'D' ? u'F' : u'L') : nulls;
            keys.append(SqlNode::fragment(QStringLiteral(", ")));
            keys.append(SqlNode::slice(clause, item.begin, end));
        }
    }

    // KALDO.PKG_KALDO.GET_EMPRESA [()] and KALDO.PERMISSAO_EMPRESA.
    void rewritePackage()
    {
        QStringList path;
        qsizetype i = pos_;
        // Collects the dotted name in upper case, so letter case does not matter. When the path
        // ends in a name, i stops on it: for three names starting at index 0, i ends at 4.
        while (at(i).isKind(Kind::Identifier)) {
            path.append(at(i).token.text.toUpper());
            if (!at(i + 1).isOperator(u"."))
                break;
            i += 2;
        }
        const QString name = path.join(u'.');
        if (name == QStringLiteral("KALDO.PKG_KALDO.GET_EMPRESA")) {
            const qsizetype open = next(i + 1);
            // Empty parentheses are replaced along with the name, since the new text brings its
            // own pair; keeping them would give a doubled call.
            const bool emptyCall = at(open).type == SqlNode::Type::Paren
                                   && SqlNode::nextSignificant(at(open).children, 0) == at(open).children.size();
            replace(pos_, emptyCall ? open + 1 : i + 1, QStringLiteral("ORA_GET_EMPRESA()"));
            return;
        }
        if (name == QStringLiteral("KALDO.PERMISSAO_EMPRESA")) {
            replace(pos_, i + 1, QStringLiteral("ORA_PERMISSAO_EMPRESA"));
            return;
        }
        // Any other name under this prefix is refused rather than passed on to the engine.
        unsupported(name);
    }

    // The order of the tests matters: texts come first, then names inside a dotted path are set
    // aside, so that a column such as t.USER is not taken for the keyword.
    void rewriteNode()
    {
        SqlNode& node = level_[pos_];
        if (node.isOperator(u"^=")) {
            node.token.text = QStringLiteral("<>");
            return;
        }
        if (node.isKind(Kind::String)) {
            // Reads the value and writes it back as an ordinary literal, which turns q'[it's]'
            // into a plain quoted text. An empty text becomes a NULL token carrying its keyword
            // code, so later tests see a real NULL.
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
                // The table name has moved to this index, and stepping back lets the loop visit
                // it. With the prefix at index 0, pos_ is briefly -1.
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
            // rename() has cleared the code, so it is set again to let later code recognise the
            // set operation.
            node.token.keyword = K::Except;
        } else if (node.is(K::Connect) || node.is(K::Prior) || node.is(K::Merge) || node.is(K::Nextval)
                   || node.is(K::Currval) || node.is(K::Systimestamp)
                   || (node.is(K::Start) && at(next(pos_ + 1)).is(K::With))) {
            unsupported(node.token.text.toUpper());
        } else if (node.isWord(u"DATE") && at(next(pos_ + 1)).isKind(Kind::String)) {
            // DATE 'YYYY-MM-DD' is the stored form at midnight.
            const qsizetype literalAt = next(pos_ + 1);
            const QString day = at(literalAt).token.stringValue();
            // The day must exist and take exactly ten characters: '2024-02-29' becomes '2024-02-29
            // 00:00:00', while '2023-02-29' is refused.
            if (!QDate::fromString(day, Qt::ISODate).isValid() || day.size() != 10)
                throw DbError(QStringLiteral("ORA-01861: literal does not match format string (DATE '%1')").arg(day));
            replace(pos_, literalAt + 1, SqlToken::literal(day + QStringLiteral(" 00:00:00")));
        } else if (callFollows() && node.isWord(u"EXTRACT")) {
            rewriteExtract();
        } else if (callFollows() && node.isWord(u"LISTAGG")) {
            rewriteListagg();
        } else if (callFollows() && hasOracleVersion(node)) {
            // rewriteTrimFrom() renames the call itself when it returns true, so the general ORA_
            // prefix is added only when it did not apply.
            if (!(node.isWord(u"TRIM") && rewriteTrimFrom()))
                rename(QStringLiteral("ORA_") + node.token.text.toUpper());
        }
    }

    // Belongs to the caller's tree; edits show there at once.
    QVector<SqlNode>& level_;
    // Index of the node being rewritten. It is signed because it can fall to -1 for a moment.
    qsizetype pos_ = 0;
};

} // namespace

void OracleTokenRewrite::apply(QVector<SqlNode>& tree)
{
    SqlNode::walkLevels(tree, [](QVector<SqlNode>& level) { LevelRewriter(level).run(); });
}

} // namespace db
