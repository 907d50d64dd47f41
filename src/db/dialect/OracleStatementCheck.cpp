/*
 * Reads a parsed statement without changing it and throws DbError at the first thing that Oracle
 * would reject or that the embedded database does not support. It first checks the kind of
 * statement, then the words of all levels, then quoted names over the whole tree, and last the
 * rules on grouping, aliases, joins and types. Table definitions are not known here, so those
 * rules go by what the text itself shows: names, positions and literals. Where that is not enough,
 * as with "*", several checks stop without a verdict.
 */
#include "db/dialect/OracleStatementCheck.h"

#include "db/DbError.h"
#include "db/dialect/OracleFunctions.h"
#include "db/dialect/SqlQueryBlock.h"

#include <QSet>

namespace db {

namespace {

using Kind = SqlToken::Kind;
using K = SqlKeyword;
using Range = SqlQueryBlock::Range;

// For what the embedded database does not take on, as opposed to the two helpers below, which
// answer with Oracle's own error codes.
[[noreturn]] void unsupported(const QString& what)
{
    throw DbError(QStringLiteral("Construção SQL não suportada no banco embutido: %1").arg(what));
}

[[noreturn]] void sqliteOnly(const QString& what)
{
    throw DbError(
        QStringLiteral("ORA-00933: SQL command not properly ended (%1 é do SQLite, não do Oracle)").arg(what));
}

[[noreturn]] void invalidIdentifier(const QString& name)
{
    throw DbError(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name));
}

bool isAnyWord(const SqlNode& node, std::initializer_list<QStringView> words)
{
    for (QStringView word : words) {
        if (node.isWord(word))
            return true;
    }
    return false;
}

// The calls over a level and every level inside it, outer levels first.
void forEachLevel(const QVector<SqlNode>& level, const std::function<void(const QVector<SqlNode>&)>& visit)
{
    // The level itself comes before its children, so if both break a rule of this visit, the outer
    // one is reported.
    visit(level);
    for (const SqlNode& node : level) {
        if (node.isGroup())
            forEachLevel(node.children, visit);
    }
}

// Gives an empty node for a position outside the level. The checks below lean on this when they
// look at `i - 1`, `i + 1` or the result of a search that found nothing.
const SqlNode& nodeAt(const QVector<SqlNode>& level, qsizetype i)
{
    static const SqlNode none;
    return i >= 0 && i < level.size() ? level[i] : none;
}

// The scans below use this to stop at nested queries, whose names and aggregates belong to their
// own blocks. Other brackets are part of the query around them.
bool isSubquery(const SqlNode& node)
{
    if (node.type != SqlNode::Type::Paren)
        return false;
    const SqlNode& first = nodeAt(node.children, SqlNode::nextSignificant(node.children, 0));
    return first.is(K::Select) || first.is(K::With);
}

// Only queries and plain changes of rows; the rest is refused by its first word.
void checkStatementKind(const QVector<SqlNode>& tree)
{
    const qsizetype first = SqlNode::nextSignificant(tree, 0);
    if (first >= tree.size())
        unsupported(QStringLiteral("comando vazio"));
    const SqlNode& node = tree[first];
    // A statement may open with a bracketed query, as in "(SELECT ...) UNION ...", whose contents
    // the later checks visit as a level of their own.
    if (node.type == SqlNode::Type::Paren)
        return;
    if (node.is(K::Select) || node.is(K::With) || node.is(K::Insert) || node.is(K::Update) || node.is(K::Delete))
        return;
    unsupported(node.isKind(Kind::Identifier) ? node.token.text.toUpper() : QStringLiteral("comando vazio"));
}

// SQLite's words and characters, and calls of functions Oracle lacks.
void checkWords(const QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        const SqlNode& node = level[i];
        if (node.type != SqlNode::Type::Token)
            continue;
        const SqlToken& token = node.token;
        if (token.kind == Kind::Other || token.isOperator(u"%") || token.isOperator(u"[") || token.isOperator(u"]"))
            throw DbError(QStringLiteral("ORA-00911: invalid character (%1)").arg(token.text));
        // A doubled operator arrives as two equal tokens side by side, as in "a == b". The next
        // node is taken without skipping spaces, so the two must touch.
        if ((token.isOperator(u"=") || token.isOperator(u"<") || token.isOperator(u">"))
            && nodeAt(level, i + 1).isOperator(token.text))
            sqliteOnly(token.text + token.text);
        // Quoted names are left out from here on: "LIMIT" in quotes is a name and not the word.
        if (token.kind != Kind::Identifier)
            continue;
        const bool dotBefore = nodeAt(level, i - 1).isOperator(u".");
        const qsizetype next = SqlNode::nextSignificant(level, i + 1);
        const bool callFollows = nodeAt(level, next).type == SqlNode::Type::Paren;
        const QString word = token.text.toUpper();
        if (dotBefore) {
            // schema.function(...): only the suite's own package functions are known.
            qsizetype head = i;
            // Walks back two nodes per qualifier to the first name: for "KALDO.PKG.F" it goes from
            // F over PKG to KALDO.
            while (nodeAt(level, head - 1).isOperator(u".") && nodeAt(level, head - 2).isName())
                head -= 2;
            // "INSERT INTO s.t (a, b)" looks like a call of s.t, but the bracket is a column list.
            const bool insertTarget = nodeAt(level, SqlNode::previousSignificant(level, head)).is(K::Into);
            if (callFollows && !insertTarget && !level[head].isWord(u"KALDO"))
                unsupported(SqlNode::text(level, head, i + 1).toUpper());
            // After a dot the word is a member of something, so the keyword tests below do not
            // apply to it.
            continue;
        }
        // Only the form after a comparison is refused, such as "= ANY (...)". "UNION ALL" and
        // "SELECT ALL" pass, because no comparison operator stands before the word.
        if (token.is(K::Any) || token.is(K::Some) || token.is(K::All)) {
            const SqlNode& before = nodeAt(level, SqlNode::previousSignificant(level, i));
            for (QStringView op : {u"=", u"<>", u"!=", u"^=", u"<", u">", u"<=", u">="}) {
                if (before.isOperator(op))
                    unsupported(before.token.text + u' ' + word + QStringLiteral(" (...)"));
            }
        }
        // The word is refused together with NULLS and not alone, so a column called IGNORE stays
        // usable.
        if (isAnyWord(node, {u"IGNORE", u"RESPECT"}) && nodeAt(level, next).is(K::Nulls))
            unsupported(word + QStringLiteral(" NULLS"));
        if (token.is(K::Limit) || token.is(K::Offset))
            sqliteOnly(word);
        if (token.is(K::Fetch))
            unsupported(QStringLiteral("FETCH FIRST/NEXT"));
        if (isAnyWord(node, {u"GLOB", u"REGEXP", u"MATCH", u"ISNULL", u"NOTNULL", u"COLLATE", u"INDEXED", u"PRAGMA",
                             u"RETURNING", u"AUTOINCREMENT"}))
            sqliteOnly(word);
        // Taken as the names of columns that do not exist, hence the identifier error and not the
        // one for SQLite's words.
        if (isAnyWord(node, {u"TRUE", u"FALSE"}))
            invalidIdentifier(word);
        // Keywords such as IN or VALUES may also stand before a bracket without being functions.
        if (token.keyword != K::None || !callFollows)
            continue;
        // INSERT INTO t (columns) and WITH q (columns) AS (...) name no function.
        if (nodeAt(level, SqlNode::previousSignificant(level, i)).is(K::Into)
            || nodeAt(level, SqlNode::nextSignificant(level, next + 1)).is(K::As))
            continue;
        switch (oracleFunction(word)) {
        case OracleFunction::Rewritten:
        case OracleFunction::Native:
            break;
        // This call and the next one do not return, so neither case runs into the one after it.
        case OracleFunction::Unsupported:
            unsupported(word);
        case OracleFunction::Unknown:
            invalidIdentifier(word);
        }
    }
}

// Quoted names keep their letter case in Oracle: one that no part of the
// statement defines (an alias) must be a stored name, and those are upper case.
void collectQuotedNames(const QVector<SqlNode>& level, QSet<QString>& defined, QStringList& referenced)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        const SqlNode& node = level[i];
        if (node.isGroup()) {
            collectQuotedNames(node.children, defined, referenced);
            continue;
        }
        if (!node.isKind(Kind::QuotedIdentifier))
            continue;
        const SqlNode& before = nodeAt(level, SqlNode::previousSignificant(level, i));
        const SqlNode& after = nodeAt(level, SqlNode::nextSignificant(level, i + 1));
        // Three places define a name: after AS, before AS as in a WITH list, and right after an
        // operand, as in "a "Total"" or "t "Total"". Elsewhere the name counts as a use.
        const bool definition = before.is(K::As) || after.is(K::As) || before.isOperand();
        if (definition)
            defined.insert(node.token.nameValue());
        else
            referenced.append(node.token.nameValue());
    }
}

void checkQuotedNames(const QVector<SqlNode>& tree)
{
    QSet<QString> defined;
    QStringList referenced;
    // The whole tree is collected before anything is compared, since a use can come before its
    // definition: an outer select list reads names that a subquery in FROM defines later. Scopes
    // are not told apart, so one definition serves the whole statement.
    collectQuotedNames(tree, defined, referenced);
    for (const QString& name : referenced) {
        if (!defined.contains(name) && name != name.toUpper())
            invalidIdentifier(name);
    }
}

// What a select item holds outside nested queries: aggregate calls, and the
// column names it reads outside them.
struct ItemFacts {
    // Not set by analytic calls, which scan skips.
    bool aggregate = false;
    bool nested = false; // an aggregate inside an aggregate's arguments
    // Filled without qualifiers: "t.c" adds only the name of the column.
    QStringList columns;
};

// The last node of "(arguments) WITHIN GROUP (ORDER BY ...)" whose arguments are at `arguments`.
qsizetype withinGroupEnd(const QVector<SqlNode>& nodes, qsizetype arguments, qsizetype to)
{
    const qsizetype within = SqlNode::nextSignificant(nodes, arguments + 1, to);
    const qsizetype group = SqlNode::nextSignificant(nodes, within + 1, to);
    const qsizetype order = SqlNode::nextSignificant(nodes, group + 1, to);
    // The three positions rise, so testing the last one against `to` covers the other two. Without
    // the full form the argument bracket itself is returned, and the caller goes on from there.
    if (order < to && nodes[within].isWord(u"WITHIN") && nodes[group].is(K::Group)
        && nodes[order].type == SqlNode::Type::Paren)
        return order;
    return arguments;
}

void scan(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to, ItemFacts& facts)
{
    for (qsizetype i = from; i < to; ++i) {
        const SqlNode& node = nodes[i];
        if (node.isGroup()) {
            // Brackets and CASE add to the same facts, while a nested query adds nothing.
            if (!isSubquery(node))
                scan(node.children, 0, node.children.size(), facts);
            continue;
        }
        const bool quoted = node.isKind(Kind::QuotedIdentifier);
        if (!quoted && !(node.isKind(Kind::Identifier) && node.token.keyword == K::None))
            continue;
        const qsizetype next = SqlNode::nextSignificant(nodes, i + 1, to);
        // A quoted name before a bracket is not taken for a function.
        if (!quoted && nodeAt(nodes, next).type == SqlNode::Type::Paren && next < to) {
            const qsizetype callEnd = node.isWord(u"LISTAGG") ? withinGroupEnd(nodes, next, to) : next;
            const qsizetype over = SqlNode::nextSignificant(nodes, callEnd + 1, to);
            if (over < to && nodes[over].is(K::Over)) {
                // Moves to the window's bracket, and the loop steps past it. "SUM(a) OVER
                // (PARTITION BY b)" therefore adds neither an aggregate nor the columns A and B.
                i = SqlNode::nextSignificant(nodes, over + 1, to); // an analytic call: its window too
            } else if (isAnyWord(node, {u"COUNT", u"SUM", u"AVG", u"MIN", u"MAX", u"LISTAGG"})) {
                // The arguments get facts of their own, so their columns do not count as read
                // outside an aggregate. Only a further aggregate among them is passed on:
                // "MAX(COUNT(a))" sets both flags and adds no column.
                ItemFacts arguments;
                scan(nodes[next].children, 0, nodes[next].children.size(), arguments);
                facts.aggregate = true;
                facts.nested = facts.nested || arguments.aggregate;
                i = callEnd;
            }
            // For an ordinary function the loop goes on into its bracket, so "NVL(a, 0)" still
            // adds A.
            continue;
        }
        // Leaves out qualifiers, which come before a dot, and words that belong to the syntax of a
        // call or literal, such as YEAR in "EXTRACT(YEAR FROM d)" or DATE before a string.
        if (nodeAt(nodes, i + 1).isOperator(u".")
            || (!quoted
                && isAnyWord(node, {u"LEADING", u"TRAILING", u"BOTH", u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE",
                                    u"SECOND", u"LEVEL", u"ROWID", u"DATE"})))
            continue;
        qsizetype head = i;
        while (nodeAt(nodes, head - 1).isOperator(u".") && nodeAt(nodes, head - 2).isName())
            head -= 2;
        if (!nodes[head].isWord(u"KALDO"))
            facts.columns.append(node.token.nameValue());
    }
}

// Gives a text for comparing expressions: spaces and comments between nodes drop out and letters
// become upper case, so "a + b" and "A+B" are both "A+B".
QString normalized(const QVector<SqlNode>& level, const Range& range)
{
    QString text;
    for (qsizetype i = range.begin; i < range.end; ++i) {
        if (!level[i].isTrivia())
            text += level[i].text().simplified().toUpper();
    }
    return text;
}

// Takes in qualifiers and names inside brackets as well: "T.C" gives both T and C.
void collectNames(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to, QSet<QString>& names)
{
    for (qsizetype i = from; i < to; ++i) {
        if (nodes[i].isGroup())
            collectNames(nodes[i].children, 0, nodes[i].children.size(), names);
        else if (nodes[i].isName())
            names.insert(nodes[i].token.nameValue());
    }
}

void checkGrouping(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    const QVector<Range> items = block.selectItems(level);
    // Runs parallel to `items`: entry n describes select item n, which the loops below rely on.
    QVector<ItemFacts> facts;
    bool anyAggregate = false;
    bool anyNested = false;
    for (const Range& item : items) {
        const Range expression = SqlQueryBlock::expressionOf(level, item);
        ItemFacts itemFacts;
        scan(level, expression.begin, expression.end, itemFacts);
        anyAggregate = anyAggregate || itemFacts.aggregate;
        anyNested = anyNested || itemFacts.nested;
        facts.append(itemFacts);
    }
    if (anyNested) {
        // One row over the groups: every column inside an aggregate.
        if (block.groupBy < 0)
            throw DbError(QStringLiteral("ORA-00978: nested group function without GROUP BY"));
        for (qsizetype n = 0; n < items.size(); ++n) {
            // An item fails if it reads a column outside an aggregate or has aggregates that are
            // not nested. So "SELECT a, MAX(COUNT(*)) ... GROUP BY a" is refused, and so is a
            // plain COUNT(*) beside the nested one.
            if (!facts[n].columns.isEmpty() || (facts[n].aggregate && !facts[n].nested))
                throw DbError(QStringLiteral("ORA-00937: not a single-group group function (%1)")
                                  .arg(normalized(level, SqlQueryBlock::expressionOf(level, items[n]))));
        }
        if (block.orderBy >= 0)
            unsupported(QStringLiteral("ORDER BY com função de grupo aninhada (o resultado é uma só linha)"));
        return;
    }
    if (block.groupBy < 0) {
        if (!anyAggregate || block.having >= 0)
            return;
        // An aggregate without GROUP BY gives one row, so a bare column has no single value:
        // "SELECT a, COUNT(*) FROM t" is refused, "SELECT 1, COUNT(a) FROM t" is not.
        for (const ItemFacts& itemFacts : facts) {
            if (!itemFacts.columns.isEmpty())
                throw DbError(
                    QStringLiteral("ORA-00937: not a single-group group function (%1)").arg(itemFacts.columns.first()));
        }
        return;
    }
    // block.groupBy points at GROUP. The keys start after BY, which is searched for because spaces
    // or comments may lie between.
    const qsizetype by = SqlNode::nextSignificant(level, block.groupBy + 1, block.end);
    const qsizetype groupEnd = block.clauseEnd(block.groupBy);
    QSet<QString> groupTexts;
    QSet<QString> groupNames;
    for (const Range& groupItem : SqlQueryBlock::commaList(level, by + 1, groupEnd))
        groupTexts.insert(normalized(level, groupItem));
    collectNames(level, by + 1, groupEnd, groupNames);
    for (qsizetype n = 0; n < items.size(); ++n) {
        // An item that repeats a grouped expression word for word passes at once. With "GROUP BY
        // TRUNC(d), a" that holds for "TRUNC(d)", while "a || 'x'" goes on to the test of its
        // columns, where A is found among the grouped names.
        if (groupTexts.contains(normalized(level, SqlQueryBlock::expressionOf(level, items[n]))))
            continue;
        for (const QString& column : facts[n].columns) {
            if (!groupNames.contains(column))
                throw DbError(QStringLiteral("ORA-00979: not a GROUP BY expression (%1)").arg(column));
        }
    }
}

// The select-list aliases of a block that name something other than a column
// of that name: "expr X", "T.C X" (X not C). "T.X X" and "X" are the column X.
QSet<QString> expressionAliases(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    QSet<QString> aliases;
    for (const Range& item : block.selectItems(level)) {
        const Range expression = SqlQueryBlock::expressionOf(level, item);
        // expressionOf leaves the alias out, so equal ends mean that the item has none.
        if (expression.end == item.end)
            continue;
        const QString alias = level[SqlNode::previousSignificant(level, item.end, item.begin)].token.nameValue();
        const qsizetype last = SqlNode::previousSignificant(level, expression.end, expression.begin);
        if (last < 0)
            throw DbError(QStringLiteral("ORA-00936: missing expression (antes do apelido %1)").arg(alias));
        const SqlNode& lastNode = level[last];
        const qsizetype beforeLast = SqlNode::previousSignificant(level, last, expression.begin);
        // "C C" and "T.C C" only rename a column to itself. In "A + C C" the node before the last
        // name is "+", so the alias C stands for an expression.
        const bool column = lastNode.isName() && lastNode.token.nameValue() == alias
                            && (beforeLast < expression.begin || level[beforeLast].isOperator(u"."));
        if (!column)
            aliases.insert(alias);
    }
    return aliases;
}

// Names read in [from, to) outside nested queries: not called, not qualifiers,
// not qualified.
void collectPlainNames(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to, QVector<const SqlToken*>& names)
{
    // The collected pointers lead into the tree, which stays unchanged throughout the check.
    for (qsizetype i = from; i < to; ++i) {
        const SqlNode& node = nodes[i];
        if (node.isGroup()) {
            if (!isSubquery(node))
                collectPlainNames(node.children, 0, node.children.size(), names);
            continue;
        }
        if (!node.isName() || nodeAt(nodes, i - 1).isOperator(u".") || nodeAt(nodes, i + 1).isOperator(u".")
            || nodeAt(nodes, SqlNode::nextSignificant(nodes, i + 1, to)).type == SqlNode::Type::Paren)
            continue;
        names.append(&node.token);
    }
}

// Oracle does not see the select list's aliases in WHERE, GROUP BY or HAVING
// (SQLite does, when no column has the name): ORA-00904. A column of the same
// name in a FROM table would make Oracle read the column; the dialect does not
// know the tables' columns, so such a statement is refused too.
void checkAliasVisibility(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    const QSet<QString> aliases = expressionAliases(level, block);
    if (aliases.isEmpty())
        return;
    // ORDER BY is missing from the list because Oracle does let it use select-list aliases.
    // "SELECT a + 1 b FROM t WHERE b > 2" is refused, the same with "ORDER BY b" is not.
    for (const qsizetype clause : {block.where, block.groupBy, block.having}) {
        if (clause < 0)
            continue;
        QVector<const SqlToken*> names;
        collectPlainNames(level, clause + 1, block.clauseEnd(clause), names);
        for (const SqlToken* name : names) {
            if (aliases.contains(name->nameValue()))
                throw DbError(QStringLiteral("ORA-00904: \"%1\": invalid identifier (apelido da lista do SELECT: "
                                             "não é visível em %2)")
                                  .arg(name->nameValue(), level[clause].token.text.toUpper()));
        }
    }
}

// The type of a literal operand: NUMBER, CHAR, DATE, or empty for anything else (NULL included).
QString literalType(const QVector<SqlNode>& level, const Range& range)
{
    qsizetype first = SqlNode::nextSignificant(level, range.begin, range.end);
    // A sign belongs to the literal, so "-5" is still a NUMBER. A position past the end gives an
    // empty node here, and the test below then returns no type.
    if (level.value(first).isOperator(u"-") || level.value(first).isOperator(u"+"))
        first = SqlNode::nextSignificant(level, first + 1, range.end);
    if (first >= range.end)
        return {};
    const qsizetype second = SqlNode::nextSignificant(level, first + 1, range.end);
    const SqlNode& node = level[first];
    if (second >= range.end) {
        if (node.isKind(Kind::Number))
            return QStringLiteral("NUMBER");
        // Oracle reads an empty string literal as NULL, so it gets no type and fits beside
        // anything.
        if (node.isKind(Kind::String) && !node.token.stringValue().isEmpty())
            return QStringLiteral("CHAR");
        if (node.is(K::Sysdate))
            return QStringLiteral("DATE");
        return {};
    }
    // "DATE" and a string with nothing after them. With a further operand, as in "DATE
    // '2020-01-01' + 1", the type is left open.
    if (node.isWord(u"DATE") && level[second].isKind(Kind::String)
        && SqlNode::nextSignificant(level, second + 1, range.end) >= range.end)
        return QStringLiteral("DATE");
    return {};
}

[[noreturn]] void inconsistent(const QString& expected, const QString& got)
{
    throw DbError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2").arg(expected, got));
}

// CASE: every result in the type of the first.
void checkCaseResults(const SqlNode& caseNode)
{
    const QVector<SqlNode>& inside = caseNode.children;
    QString first;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (!inside[i].is(K::Then) && !inside[i].is(K::Else))
            continue;
        qsizetype end = i + 1;
        // A result runs up to the next WHEN or ELSE. A CASE nested in it is a single node, so its
        // own branches do not end the range.
        while (end < inside.size() && !inside[end].is(K::When) && !inside[end].is(K::Else))
            ++end;
        const QString type = literalType(inside, {i + 1, end});
        // The first result with a known type sets what is expected, and columns or NULL are passed
        // over. "THEN 1" followed by "ELSE 'x'" gives expected NUMBER, got CHAR.
        if (first.isEmpty())
            first = type;
        else if (!type.isEmpty() && type != first)
            inconsistent(first, type);
        // The loop's own step then lands on `end`, which may be an ELSE that has to be examined
        // too.
        i = end - 1;
    }
}

// NVL(a, b): a date and a number never meet.
void checkNvl(const QVector<SqlNode>& arguments)
{
    const QVector<Range> parts = SqlQueryBlock::commaList(arguments, 0, arguments.size());
    if (parts.size() != 2)
        return;
    const QString a = literalType(arguments, parts[0]);
    const QString b = literalType(arguments, parts[1]);
    // Other pairs pass, including a string beside a number or a date. "NVL(SYSDATE, 0)" fails with
    // expected DATE, got NUMBER.
    if ((a == u"DATE" && b == u"NUMBER") || (a == u"NUMBER" && b == u"DATE"))
        inconsistent(a, b);
}

// Set operations: the same number of columns, and each column of one type.
void checkSetOperation(const QVector<SqlNode>& level, const QVector<SqlQueryBlock>& blocks)
{
    QVector<QVector<Range>> columns;
    for (const SqlQueryBlock& block : blocks) {
        QVector<Range> items = block.selectItems(level);
        for (const Range& item : items) {
            // How many columns a "*" stands for cannot be told from the text, so the whole check
            // is given up for this set operation.
            if (item.begin >= item.end || level[item.end - 1].isOperator(u"*"))
                return;
        }
        columns.append(items);
    }
    // Comes before the type check, which indexes all branches by the column numbers of the first.
    for (const QVector<Range>& items : columns) {
        if (items.size() != columns.first().size())
            throw DbError(QStringLiteral("ORA-01789: query block has incorrect number of result columns"));
    }
    for (qsizetype column = 0; column < columns.first().size(); ++column) {
        QString first;
        for (const QVector<Range>& items : columns) {
            // Only literals show a type, so "SELECT 1 ... UNION SELECT 'a' ..." is refused, while
            // a column or NULL in either branch passes.
            const QString type = literalType(level, SqlQueryBlock::expressionOf(level, items[column]));
            if (first.isEmpty())
                first = type;
            else if (!type.isEmpty() && type != first)
                throw DbError(
                    QStringLiteral("ORA-01790: expression must have same datatype as corresponding expression"));
        }
    }
}

// A date literal or SYSDATE beside "*" or "/": Oracle multiplies and divides numbers only.
void checkDateArithmetic(const QVector<SqlNode>& level, qsizetype op)
{
    const qsizetype left = SqlNode::previousSignificant(level, op);
    const qsizetype right = SqlNode::nextSignificant(level, op + 1);
    // Only the direct neighbours of the operator count. "SYSDATE - 1 / 24" passes, since "/"
    // stands between 1 and 24, while "SYSDATE * 2" fails. A date literal has two nodes: on the
    // left its string comes next to the operator, on the right the word DATE does.
    const bool dateLeft = nodeAt(level, left).is(K::Sysdate)
                          || (nodeAt(level, left).isKind(Kind::String)
                              && nodeAt(level, SqlNode::previousSignificant(level, left)).isWord(u"DATE"));
    const bool dateRight =
        nodeAt(level, right).is(K::Sysdate)
        || (nodeAt(level, right).isWord(u"DATE")
            && nodeAt(level, SqlNode::nextSignificant(level, right + 1)).isKind(Kind::String));
    if (dateLeft || dateRight)
        inconsistent(QStringLiteral("NUMBER"), QStringLiteral("DATE"));
}

// NULLIF: "you cannot specify the literal NULL for expr1".
void checkNullif(const QVector<SqlNode>& arguments)
{
    const QVector<Range> parts = SqlQueryBlock::commaList(arguments, 0, arguments.size());
    // The first argument must be the single node NULL; an expression that merely contains it is
    // let through.
    if (!parts.isEmpty() && parts[0].end == parts[0].begin + 1 && arguments[parts[0].begin].is(K::Null))
        inconsistent(QStringLiteral("-"), QStringLiteral("CHAR"));
}

// TO_CHAR, TO_DATE and TO_NUMBER with an NLS parameter (a third argument).
void checkNlsArgument(const QVector<SqlNode>& level, qsizetype at)
{
    // The caller has made sure that a bracket follows the name, so the position found is a valid
    // one.
    const QVector<SqlNode>& arguments = level[SqlNode::nextSignificant(level, at + 1)].children;
    if (SqlQueryBlock::commaList(arguments, 0, arguments.size()).size() > 2)
        unsupported(QStringLiteral("%1 com parâmetro NLS (a sessão do banco embutido tem um só idioma e território)")
                        .arg(level[at].token.text.toUpper()));
}

// The names of a block's USING (...) join columns.
QSet<QString> usingColumns(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    QSet<QString> names;
    if (block.from < 0)
        return names;
    const qsizetype end = block.clauseEnd(block.from);
    for (qsizetype i = block.from + 1; i < end; ++i) {
        const qsizetype list = SqlNode::nextSignificant(level, i + 1, end);
        // USING counts only with a bracket after it inside the FROM clause. "JOIN b USING (id)"
        // adds ID, and commas in the list are skipped because they are no names.
        if (!level[i].is(K::Using) || list >= end || level[list].type != SqlNode::Type::Paren)
            continue;
        for (const SqlNode& node : level[list].children) {
            if (node.isName())
                names.insert(node.token.nameValue());
        }
    }
    return names;
}

// A column of a USING join written with a qualifier (outside nested queries): ORA-25154.
void checkUsingQualifiers(const QVector<SqlNode>& nodes, qsizetype from, qsizetype to, const QSet<QString>& columns)
{
    for (qsizetype i = from; i < to; ++i) {
        const SqlNode& node = nodes[i];
        if (node.isGroup()) {
            // A nested query has its own joins, and a column that is shared out here may be
            // qualified in there.
            if (!isSubquery(node))
                checkUsingQualifiers(node.children, 0, node.children.size(), columns);
            continue;
        }
        if (node.isName() && nodeAt(nodes, i - 1).isOperator(u".") && columns.contains(node.token.nameValue()))
            throw DbError(QStringLiteral("ORA-25154: column part of USING clause cannot have qualifier (%1)")
                              .arg(node.token.nameValue()));
    }
}

// SELECT DISTINCT ... ORDER BY: each key must be a selected expression, its
// alias or its position (ORA-01791).
void checkDistinctOrder(const QVector<SqlNode>& level, const SqlQueryBlock& block)
{
    const qsizetype first = SqlNode::nextSignificant(level, block.select + 1, block.end);
    if (block.orderBy < 0 || first >= block.end || !(level[first].is(K::Distinct) || level[first].is(K::Unique)))
        return;
    QSet<QString> selected;
    for (const Range& item : block.selectItems(level)) {
        // The names behind a "*" are unknown, so no sort key can be called missing.
        if (item.begin >= item.end || level[item.end - 1].isOperator(u"*"))
            return;
        const Range expression = SqlQueryBlock::expressionOf(level, item);
        // Holds whole expressions and single names together: "t.a" puts in both "T.A" and the
        // column name A, and "a + 1 x" puts in "A+1" and X.
        selected.insert(normalized(level, expression));
        const SqlNode& last = level[SqlNode::previousSignificant(level, item.end, item.begin)];
        if (last.isName())
            selected.insert(last.token.nameValue()); // the alias, or the column of "T.C"
    }
    const qsizetype by = SqlNode::nextSignificant(level, block.orderBy + 1, block.end);
    for (Range key : SqlQueryBlock::commaList(level, by + 1, block.clauseEnd(block.orderBy))) {
        // Takes the sort words off from the back, in any order and with the spaces between them:
        // "b DESC NULLS LAST" shrinks to "b".
        while (key.end > key.begin
               && (level[key.end - 1].is(K::Asc) || level[key.end - 1].is(K::Desc)
                   || level[key.end - 1].isWord(u"FIRST") || level[key.end - 1].isWord(u"LAST")
                   || level[key.end - 1].is(K::Nulls) || level[key.end - 1].isTrivia()))
            --key.end;
        // A lone number is a position in the select list and not an expression to look for.
        if (key.end == key.begin + 1 && level[key.begin].isKind(Kind::Number))
            continue;
        // A column, plain or qualified, matches a selected column of its name.
        const qsizetype last = key.end - 1;
        // Only the forms "C" and "T.C" count as a column. The second test then compares the bare
        // name, so after "SELECT DISTINCT t.a" both "ORDER BY a" and "ORDER BY x.a" are accepted.
        const bool column = level[last].isName()
                            && (key.end == key.begin + 1
                                || (key.end == key.begin + 3 && level[key.begin + 1].isOperator(u".")
                                    && level[key.begin].isName()));
        if (!selected.contains(normalized(level, key))
            && !(column && selected.contains(level[last].token.nameValue())))
            throw DbError(QStringLiteral("ORA-01791: not a SELECTed expression (%1)").arg(normalized(level, key)));
    }
}

// Runs once for each level: first the checks that a single node sets off, then those that need the
// level split into query blocks.
void checkLevelTypes(const QVector<SqlNode>& level)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (level[i].isOperator(u"*") || level[i].isOperator(u"/"))
            checkDateArithmetic(level, i);
        if (level[i].type == SqlNode::Type::Case)
            checkCaseResults(level[i]);
        const bool call = nodeAt(level, SqlNode::nextSignificant(level, i + 1)).type == SqlNode::Type::Paren;
        if (level[i].isWord(u"NVL") && nodeAt(level, i + 1).type == SqlNode::Type::Paren)
            checkNvl(level[i + 1].children);
        if (level[i].isWord(u"NULLIF") && call)
            checkNullif(level[SqlNode::nextSignificant(level, i + 1)].children);
        if (isAnyWord(level[i], {u"TO_CHAR", u"TO_DATE", u"TO_NUMBER"}) && call)
            checkNlsArgument(level, i);
    }
    const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(level);
    for (const SqlQueryBlock& block : blocks) {
        checkAliasVisibility(level, block);
        checkGrouping(level, block);
        const QSet<QString> joinColumns = usingColumns(level, block);
        // Without a USING list there is nothing to compare. Otherwise the whole block is searched,
        // from the select list to its last clause.
        if (!joinColumns.isEmpty())
            checkUsingQualifiers(level, block.begin, block.end, joinColumns);
        // After a set operation the ORDER BY sorts the combined rows and not those of one block,
        // so the DISTINCT rule is applied to single blocks only.
        if (blocks.size() == 1)
            checkDistinctOrder(level, block);
    }
    if (blocks.size() > 1)
        checkSetOperation(level, blocks);
}

} // namespace

void OracleStatementCheck::apply(const QVector<SqlNode>& tree)
{
    checkStatementKind(tree);
    forEachLevel(tree, checkWords);
    // Gets the whole tree at once and not level by level, because an alias defined in one level
    // may be used in another.
    checkQuotedNames(tree);
    forEachLevel(tree, checkLevelTypes);
}

} // namespace db
