/*
 * Turns Oracle's (+) joins into LEFT JOINs, one query block at a time. The WHERE is split into
 * AND-joined conditions; those with a mark lose it and move to the FROM item the mark names, the
 * others stay in the WHERE. The FROM items are then ordered so that a joined table comes after the
 * tables its conditions name, and the block is put together again from its parts. A form that
 * cannot be expressed this way ends in cannotPlace, which throws.
 */
#include "db/dialect/OracleOuterJoinRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlQueryBlock.h"

#include <QSet>
#include <QStringList>

namespace db {

namespace {

using Range = SqlQueryBlock::Range;
using Nodes = QVector<SqlNode>;

// Throws instead of returning, so the checks that call it need no else branch and the code after
// them can rely on the condition tested.
[[noreturn]] void cannotPlace(const QString& why)
{
    throw DbError(QStringLiteral("Junção externa (+) não suportada no banco embutido: %1").arg(why));
}

bool isMark(const SqlNode& node)
{
    return node.isKind(SqlToken::Kind::OuterJoinMark);
}

// Whether a mark lies in the nodes, inside brackets too (a function argument).
bool hasMark(const Nodes& nodes)
{
    for (const SqlNode& node : nodes) {
        if (isMark(node) || (node.isGroup() && hasMark(node.children)))
            return true;
    }
    return false;
}

// A condition of the WHERE: its nodes, and the alias its marks name.
struct Condition {
    // For a marked condition, these are the nodes after takeMarks has removed the marks, ready for
    // an ON clause.
    Nodes nodes;
    QString markedAlias; // empty: no mark
};

// Collects the aliases the marks of `nodes` name and removes the marks.
void takeMarks(Nodes& nodes, QSet<QString>& aliases)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isGroup()) {
            takeMarks(nodes[i].children, aliases);
            continue;
        }
        if (!isMark(nodes[i]))
            continue;
        // Walks back from the mark over "alias . column". Each step gives -1 once nothing is left,
        // and the table < 0 test comes first below, so no negative index is used.
        const qsizetype column = SqlNode::previousSignificant(nodes, i);
        const qsizetype dot = column < 0 ? -1 : SqlNode::previousSignificant(nodes, column);
        const qsizetype table = dot < 0 ? -1 : SqlNode::previousSignificant(nodes, dot);
        if (table < 0 || !nodes[column].isName() || !nodes[dot].isOperator(u".") || !nodes[table].isName())
            cannotPlace(QStringLiteral("a marca deve seguir uma coluna qualificada pela tabela"));
        aliases.insert(nodes[table].token.nameValue());
        // The next node slides into this index, so i steps back for the loop to visit it.
        nodes.remove(i--);
    }
}

// The AND-joined conditions of [from, to); a bracketed condition holding a
// mark is opened, as Oracle reads "(a.x (+) = b.x)" like "a.x (+) = b.x".
void collectConditions(const Nodes& level, qsizetype from, qsizetype to, QVector<Condition>& conditions)
{
    bool hasOr = false;
    const QVector<Range> parts = SqlQueryBlock::conjuncts(level, from, to, hasOr);
    for (const Range& part : parts) {
        Nodes nodes = SqlNode::slice(level, part.begin, part.end);
        // A condition without a mark is kept whole, with its brackets.
        if (!hasMark(nodes)) {
            conditions.append({nodes, {}});
            continue;
        }
        // With an OR on this level a marked part is not a condition that must hold by itself, so
        // it cannot move into an ON clause.
        if (hasOr)
            cannotPlace(QStringLiteral("condição com OR"));
        if (part.end - part.begin == 1 && level[part.begin].type == SqlNode::Type::Paren) {
            const Nodes& inner = level[part.begin].children;
            collectConditions(inner, 0, inner.size(), conditions);
            continue;
        }
        QSet<QString> aliases;
        takeMarks(nodes, aliases);
        // One condition can go to only one LEFT JOIN. In "a.x (+) = b.y (+)" the set holds both a
        // and b, and the query is refused. The set is never empty here, because hasMark found a
        // mark and takeMarks searches the same brackets.
        if (aliases.size() > 1)
            cannotPlace(QStringLiteral("uma condição marca duas tabelas"));
        conditions.append({nodes, *aliases.begin()});
    }
}

// The aliases "alias.column" names in the nodes, inside brackets too.
void referencedAliases(const Nodes& nodes, QSet<QString>& aliases)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isGroup()) {
            referencedAliases(nodes[i].children, aliases);
            continue;
        }
        if (nodes[i].isName() && i + 1 < nodes.size() && nodes[i + 1].isOperator(u".")
            && (i == 0 || !nodes[i - 1].isOperator(u".")))
            aliases.insert(nodes[i].token.nameValue());
    }
}

// One entry of the FROM list. aliasNode points into the level being rewritten and is null when the
// item has no alias; it gives the name as written, whereas alias is the value used for comparing.
struct FromItem {
    Nodes nodes;
    QString alias;
    const SqlNode* aliasNode = nullptr;
    Nodes joinConditions; // "(c1) AND (c2)"; empty for an inner item
    QSet<QString> needs;  // other items its join conditions name
};

void append(Nodes& to, const Nodes& nodes)
{
    to.append(nodes);
}

// "SELECT *" lists the columns in the order of the FROM list as written; once
// the items are reordered the star is spelt out as "a.*, b.*, ...".
void spellOutStar(Nodes& head, const SqlQueryBlock& block, const QVector<FromItem>& written)
{
    // head is a copy that starts at block.begin, so the block's positions are shifted to match it.
    const qsizetype selectAt = block.select - block.begin;
    const qsizetype fromAt = block.from - block.begin;
    const QVector<Range> items = SqlQueryBlock::commaList(head, selectAt + 1, fromAt);
    // Goes from the last item back, since replacing a star changes the positions behind it.
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        if (item->begin >= item->end || !head[item->end - 1].isOperator(u"*"))
            continue;
        const qsizetype before = SqlNode::previousSignificant(head, item->end - 1, item->begin);
        // A star after DISTINCT, ALL or UNIQUE is still the bare star. After anything else, such
        // as the dot in "a.*", it already names its table and does not depend on the order.
        if (before >= 0 && !head[before].is(SqlKeyword::Distinct) && !head[before].is(SqlKeyword::All)
            && !head[before].is(SqlKeyword::Unique))
            continue;
        QStringList stars;
        for (const FromItem& from : written) {
            if (!from.aliasNode)
                cannotPlace(QStringLiteral("SELECT * com uma subconsulta sem nome no FROM"));
            stars.append(from.aliasNode->text() + QStringLiteral(".*"));
        }
        const Nodes spelt = SqlNode::fragment(stars.join(QStringLiteral(", ")));
        head.remove(item->end - 1);
        for (qsizetype i = 0; i < spelt.size(); ++i)
            head.insert(item->end - 1 + i, spelt[i]);
    }
}

std::optional<Nodes> rewriteBlock(const Nodes& level, const SqlQueryBlock& block)
{
    if (block.where < 0 || block.from < 0)
        return std::nullopt;
    const qsizetype whereEnd = block.clauseEnd(block.where);
    if (!hasMark(SqlNode::slice(level, block.where + 1, whereEnd)))
        return std::nullopt;
    QVector<Condition> conditions;
    collectConditions(level, block.where + 1, whereEnd, conditions);

    const QVector<Range> ranges = SqlQueryBlock::commaList(level, block.from + 1, block.clauseEnd(block.from));
    QVector<FromItem> items;
    for (const Range& range : ranges) {
        FromItem item;
        item.nodes = SqlNode::slice(level, range.begin, range.end);
        // Looks only at the item's own level, so a JOIN inside a derived table's brackets is
        // accepted.
        for (const SqlNode& node : item.nodes) {
            if (node.is(SqlKeyword::Join))
                cannotPlace(QStringLiteral("junção ANSI na mesma cláusula FROM"));
        }
        item.alias = SqlQueryBlock::itemAlias(level, range);
        const qsizetype last = SqlNode::previousSignificant(level, range.end, range.begin);
        if (!item.alias.isEmpty())
            item.aliasNode = &level[last];
        items.append(item);
    }
    Nodes where;
    for (const Condition& condition : conditions) {
        if (condition.markedAlias.isEmpty()) {
            if (!where.isEmpty())
                append(where, SqlNode::fragment(QStringLiteral("\nAND ")));
            append(where, condition.nodes);
            continue;
        }
        auto item = std::find_if(items.begin(), items.end(),
                                 [&](const FromItem& i) { return i.alias == condition.markedAlias; });
        if (item == items.end())
            cannotPlace(QStringLiteral("tabela %1 não está no FROM").arg(condition.markedAlias));
        if (!item->joinConditions.isEmpty())
            append(item->joinConditions, SqlNode::fragment(QStringLiteral("\nAND ")));
        // Each condition gets its own brackets before being joined with AND, so two conditions on
        // b give "ON (c1) AND (c2)".
        item->joinConditions.append(SqlNode::paren(condition.nodes));
        referencedAliases(condition.nodes, item->needs);
        // The item's own columns are available in its ON clause; left in, its alias would make the
        // item wait for itself.
        item->needs.remove(item->alias);
    }

    // Items in the order written, each marked one as soon as every table its
    // conditions name has come before it.
    QVector<const FromItem*> order;
    QSet<QString> placed;
    // order and waiting hold pointers into items, so items must not grow or be rearranged from
    // here on.
    QVector<const FromItem*> waiting;
    const auto ready = [&](const FromItem* item) {
        for (const QString& alias : item->needs) {
            if (!placed.contains(alias))
                return false;
        }
        return true;
    };
    // Places an item, then any waiting ones it frees. The scan restarts after each success, as
    // that may free an earlier entry: with c needing b and b needing a, placing a frees b in the
    // second slot, and only the restart finds c.
    const auto place = [&](const FromItem* item) {
        order.append(item);
        placed.insert(item->alias);
        for (qsizetype i = 0; i < waiting.size(); ++i) {
            if (ready(waiting[i])) {
                const FromItem* next = waiting.takeAt(i);
                order.append(next);
                placed.insert(next->alias);
                i = -1;
            }
        }
    };
    for (const FromItem& item : items) {
        // A marked item also waits while order is empty, even if its conditions name no other
        // table, as in "b.x (+) = 5": a LEFT JOIN needs something on its left.
        if (!item.joinConditions.isEmpty() && (order.isEmpty() || !ready(&item)))
            waiting.append(&item);
        else
            place(&item);
    }
    // An empty order means that every item was marked. Otherwise some needed alias was never
    // placed, for example when two marked tables need each other.
    if (!waiting.isEmpty())
        cannotPlace(
            order.isEmpty()
                ? QStringLiteral("todas as tabelas marcadas")
                : QStringLiteral("a tabela %1 depende de tabelas que não a precedem").arg(waiting.first()->alias));

    Nodes result = SqlNode::slice(level, block.begin, block.from + 1);
    bool reordered = false;
    // For FROM b, a with b marked and needing a, order is a, b. A bare star is then spelt "b.*,
    // a.*" to keep the columns as they were.
    for (qsizetype i = 0; i < order.size(); ++i)
        reordered = reordered || order[i] != &items[i];
    if (reordered)
        spellOutStar(result, block, items);
    // The first item is never a LEFT JOIN, because marked items wait for a non-empty order. Later
    // unmarked ones follow a comma, which SQLite reads as a join from left to right, so an ON
    // clause may name any table before it.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const FromItem& item = *order[i];
        if (!item.joinConditions.isEmpty()) {
            append(result, SqlNode::fragment(QStringLiteral("\nLEFT JOIN ")));
            append(result, item.nodes);
            append(result, SqlNode::fragment(QStringLiteral(" ON ")));
            append(result, item.joinConditions);
        } else {
            append(result, SqlNode::fragment(i == 0 ? QStringLiteral("\n") : QStringLiteral(",\n")));
            append(result, item.nodes);
        }
    }
    append(result, SqlNode::fragment(QStringLiteral("\n")));
    // When all conditions have moved into ON clauses there is nothing left to filter, and the
    // WHERE keyword is dropped too.
    if (!where.isEmpty()) {
        append(result, SqlNode::fragment(QStringLiteral("WHERE ")));
        append(result, where);
        append(result, SqlNode::fragment(QStringLiteral("\n")));
    }
    // The clauses after the WHERE are copied unchanged; the line break added before them keeps
    // their first word apart from the text in front.
    append(result, SqlNode::slice(level, whereEnd, block.end));
    return result;
}

} // namespace

void OracleOuterJoinRewrite::apply(QVector<SqlNode>& tree)
{
    SqlQueryBlock::rewriteEach(
        tree, [](const Nodes& level, const SqlQueryBlock& block, bool) { return rewriteBlock(level, block); });
}

} // namespace db
