/*
 * Makes Oracle's silent text-to-number conversions explicit in a query's node tree. A Converter
 * walks the tree level by level: it splits a level into query blocks, builds the scope of FROM
 * items for each, descends into nested groups, and then rewrites the comparisons, signs and NVL
 * calls of the level itself. Operand types come from literals, function names and a column lookup
 * that is cached per statement; an operand of unknown type causes neither an error nor its own
 * conversion. Text and numbers mixed in CASE, COALESCE, NULLIF or a set operation throw DbError.
 * Functions are recognised by their ORA_ names, so the passes that introduce those must run first.
 */
#include "db/dialect/OracleImplicitConversionRewrite.h"

#include "db/DbError.h"
#include "db/dialect/SqlQueryBlock.h"
#include "db/sqlite/OracleNumberFormat.h"

#include <QHash>
#include <optional>

namespace db {

namespace {

using Kind = SqlToken::Kind;
using K = SqlKeyword;

// Unknown means "no conclusion" and also covers dates and NULL. It must stay the first enumerator:
// a default-constructed Type has the value 0, and checkSetOperation relies on that being Unknown.
enum class Type { Unknown, Text, Number };

// Functions (as the earlier passes leave them) whose result has one type.
Type resultType(const SqlNode& name)
{
    // Functions whose result depends on their arguments, such as ORA_ADD, ORA_ROUND or MAX, are
    // left out on purpose of this table; callType works those out when the lookup gives Unknown.
    static const QHash<QString, Type> types = [] {
        QHash<QString, Type> table;
        for (const char* text : {"ORA_CONCAT", "ORA_SUBSTR", "ORA_UPPER", "ORA_LOWER", "ORA_LPAD", "ORA_RPAD",
                                 "ORA_TRIM", "ORA_LTRIM", "ORA_RTRIM", "ORA_TRIM_FROM", "ORA_REPLACE", "ORA_TRANSLATE",
                                 "ORA_INITCAP", "ORA_TO_CHAR", "ORA_LISTAGG", "ORA_USER"})
            table.insert(QString::fromLatin1(text), Type::Text);
        for (const char* number :
             {"ORA_LENGTH", "ORA_INSTR",          "ORA_TO_NUMBER", "ORA_MUL", "ORA_DIV",    "ORA_MOD",   "ORA_SUM",
              "ORA_AVG",    "ORA_MONTHS_BETWEEN", "ORA_EXTRACT",   "ORA_ABS", "ORA_CEIL",   "ORA_FLOOR", "ORA_SIGN",
              "ORA_POWER",  "ORA_SQRT",           "ORA_REMAINDER", "COUNT",   "ROW_NUMBER", "RANK",      "DENSE_RANK"})
            table.insert(QString::fromLatin1(number), Type::Number);
        return table;
    }();
    return types.value(name.token.text.toUpper(), Type::Unknown);
}

bool isComparison(const SqlNode& node)
{
    for (QStringView op : {u"=", u"<>", u"!=", u"^=", u"<", u">", u"<=", u">="}) {
        if (node.isOperator(op))
            return true;
    }
    return false;
}

// Tells the operator but not its role: whether a sign is unary or binary depends on what stands
// before it, which operandTo and convertSigned check for themselves.
bool isSign(const SqlNode& node)
{
    return node.isOperator(u"+") || node.isOperator(u"-");
}

// What binds tighter than a comparison: an operand beside one of these is
// only part of the compared value.
bool bindsTighter(const SqlNode& node)
{
    return node.type == SqlNode::Type::Paren || node.isOperator(u".") || node.isOperator(u"||") || node.isOperator(u"*")
           || node.isOperator(u"/") || isSign(node);
}

// A function's name passes this test too, so a caller that needs a column must also look for a
// parenthesis after it. Keywords fail it unless they are quoted.
bool isColumnName(const SqlNode& node)
{
    return node.isKind(Kind::QuotedIdentifier) || (node.isKind(Kind::Identifier) && node.token.keyword == K::None);
}

// Words that end a FROM item: its join's kind, or its join condition.
bool isJoinWord(const SqlNode& node)
{
    return node.is(K::On) || node.is(K::Using) || node.is(K::Left) || node.is(K::Right) || node.is(K::Full)
           || node.is(K::Inner) || node.is(K::Cross) || node.is(K::Natural) || node.is(K::Outer);
}

// Looks one level deep: in ((SELECT ...)) the outer parentheses start with another group, so they
// count as an expression of unknown type and not as a subquery.
bool isSubquery(const SqlNode& node)
{
    if (node.type != SqlNode::Type::Paren)
        return false;
    const qsizetype first = SqlNode::nextSignificant(node.children, 0);
    return first < node.children.size() && (node.children[first].is(K::Select) || node.children[first].is(K::With));
}

// One FROM item: a stored table or view, or a derived table with the columns
// its select list names. `open`: it may have columns not known here (a WITH
// query, a derived table with "*" or a set operation).
struct FromItem {
    // Also cleared for a name the lookup reports as missing, such as a WITH query; `open` is then
    // set, so its columns are Unknown and not absent.
    QString table;                // empty for a derived table
    QHash<QString, Type> columns; // of a derived table
    bool open = false;
};

// The FROM items a name can refer to, by alias: a query block's, then those
// of the blocks around it.
struct Scope {
    // Points at a scope held in a caller's stack frame, so a Scope must not outlive the visit or
    // type query that built it.
    const Scope* outer = nullptr;
    QHash<QString, FromItem> items;
    bool opaque = false; // an item without a name: any plain name may be its column
};

// One operand in a level: nodes [begin, end).
struct Operand {
    qsizetype begin = 0;
    qsizetype end = 0;
    Type type = Type::Unknown;
};

// Made anew for each statement. It keeps a reference to the caller's lookup, which must therefore
// live as long as the converter does.
class Converter {
public:
    explicit Converter(const ColumnTypeLookup& lookup) : lookup_(lookup) {}

    // A level without a query block, such as an argument list or a parenthesised condition, is
    // handled as one range and sees the names of the block around it. Otherwise each block gets
    // its own scope, whose outer link lets a correlated subquery find columns of the enclosing
    // query.
    void visit(QVector<SqlNode>& level, const Scope* outer)
    {
        const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(level);
        if (blocks.isEmpty()) {
            visitGroups(level, 0, level.size(), outer);
            convert(level, 0, level.size(), outer);
            return;
        }
        // Last block first: converting changes the positions after it.
        QVector<QVector<Type>> columns;
        for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
            const Scope scope = scopeOf(level, *block, outer);
            // Nested groups come first, so this level is judged on finished operands. They change
            // only their own children, which leaves the block's positions in this level valid.
            visitGroups(level, block->begin, block->end, &scope);
            if (blocks.size() > 1)
                columns.append(selectTypes(level, *block, &scope));
            // Must follow selectTypes: a conversion can change the level's size, and this block's
            // stored positions no longer hold afterwards.
            convert(level, block->begin, block->end, &scope);
        }
        // The arms were gathered last to first, which does not matter here because the check
        // treats them alike. With a single block the list is empty and nothing is checked.
        checkSetOperation(columns);
    }

private:
    void visitGroups(QVector<SqlNode>& level, qsizetype from, qsizetype to, const Scope* scope)
    {
        for (qsizetype i = from; i < to; ++i) {
            if (!level[i].isGroup())
                continue;
            // The children of a CASE are visited like any other level, so comparisons inside its
            // WHEN conditions are converted before its results are checked.
            visit(level[i].children, scope);
            if (level[i].type == SqlNode::Type::Case)
                caseType(level[i].children, scope); // for its checks
        }
    }

    // The type of the expression filling [from, to), when it is one operand.
    Type typeOf(const QVector<SqlNode>& level, qsizetype from, qsizetype to, const Scope* scope)
    {
        const std::optional<Operand> operand = wholeOperand(level, from, to, scope);
        return operand ? operand->type : Type::Unknown;
    }

    // The expression filling [from, to) when it is one operand.
    std::optional<Operand> wholeOperand(const QVector<SqlNode>& level, qsizetype from, qsizetype to, const Scope* scope)
    {
        // Trims blanks and comments at both ends, then asks for an operand that reaches exactly to
        // the trimmed end. In "a = b" the operand starting at a stops before "=", so the range is
        // no single operand and its type stays Unknown.
        const qsizetype first = SqlNode::nextSignificant(level, from, to);
        const qsizetype end = SqlNode::previousSignificant(level, to, first) + 1;
        std::optional<Operand> operand = first < end ? operandFrom(level, first, end, scope) : std::nullopt;
        return operand && operand->end == end ? operand : std::nullopt;
    }

    // CASE: every result of one type, and in the simple form every WHEN
    // value of the selector's type (Oracle converts neither). Gives the
    // results' type.
    Type caseType(const QVector<SqlNode>& inside, const Scope* scope)
    {
        // In CASE x WHEN 1 THEN 'a' ELSE 'b' END the parts are x, 1, 'a' and 'b'. If x is a text
        // column, 1 raises ORA-00932, expected CHAR got NUMBER; if it is a number, the result is
        // Text. A searched CASE has an empty first part, so its selector is Unknown and its
        // conditions are not compared with anything.
        Type selector = Type::Unknown;
        Type results = Type::Unknown;
        K part = K::Case;
        qsizetype begin = 0;
        // Runs one step past the last node so that the final part, which no WHEN, THEN or ELSE
        // follows, is closed as well.
        for (qsizetype i = 0; i <= inside.size(); ++i) {
            const bool last = i == inside.size();
            if (!last && !inside[i].is(K::When) && !inside[i].is(K::Then) && !inside[i].is(K::Else))
                continue;
            const Type type = typeOf(inside, begin, i, scope);
            if (part == K::Case)
                selector = type;
            else if (part == K::When)
                expectSame(selector, type);
            else if (results == Type::Unknown)
                results = type;
            else
                expectSame(results, type);
            // The part after this word starts behind it. The first result with a known type sets
            // the expectation for later ones, so a leading THEN NULL does not decide anything.
            if (!last) {
                part = inside[i].token.keyword;
                begin = i + 1;
            }
        }
        return results;
    }

    // The one column of a subquery with one SELECT: where it lies among the
    // subquery's nodes, and its type.
    std::optional<Operand> subqueryColumn(const QVector<SqlNode>& inside, const Scope* scope)
    {
        // The positions returned refer to `inside`, the subquery's own nodes, and not to the level
        // that holds the subquery. convertIn depends on this when it converts the column within
        // the subquery. A set operation or several columns give nothing.
        const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(inside);
        if (blocks.size() != 1)
            return std::nullopt;
        const QVector<SqlQueryBlock::Range> items = blocks.first().selectItems(inside);
        if (items.size() != 1)
            return std::nullopt;
        const Scope inner = scopeOf(inside, blocks.first(), scope);
        const SqlQueryBlock::Range expression = SqlQueryBlock::expressionOf(inside, items.first());
        return wholeOperand(inside, expression.begin, expression.end, &inner);
    }

    // A call's result: fixed by the function, or given by its arguments
    // (numbers added are a number, a date and a number a date; MAX of a text
    // is a text; NVL and DECODE take the type of their first value).
    Type callType(const SqlNode& name, const QVector<SqlNode>& inside, const Scope* scope)
    {
        // The fixed types go first, so the arguments are examined just for functions whose result
        // depends on them.
        const Type fixed = resultType(name);
        if (fixed != Type::Unknown)
            return fixed;
        const QString function = name.token.text.toUpper();
        const QVector<SqlQueryBlock::Range> parts = SqlQueryBlock::commaList(inside, 0, inside.size());
        // An argument that is not there counts as Unknown, so a call with too few arguments yields
        // no type instead of reading past the list.
        const auto argument = [&](qsizetype n) {
            return n < parts.size() ? typeOf(inside, parts[n].begin, parts[n].end, scope) : Type::Unknown;
        };
        // Both arguments must be numbers. In ORA_ADD(hired, 1) with a date column the first is
        // Unknown, and so is the sum.
        if (function == u"ORA_ADD" || function == u"ORA_SUB")
            return argument(0) == Type::Number && argument(1) == Type::Number ? Type::Number : Type::Unknown;
        // ROUND and TRUNC also take dates, so the result is a number only when the first argument
        // is known to be one.
        if (function == u"ORA_ROUND" || function == u"ORA_TRUNC")
            return argument(0) == Type::Number ? Type::Number : Type::Unknown;
        if (function == u"MAX" || function == u"MIN" || function == u"ORA_NVL" || function == u"ORA_GREATEST"
            || function == u"ORA_LEAST" || function == u"COALESCE" || function == u"NULLIF" || function == u"LAG"
            || function == u"LEAD" || function == u"FIRST_VALUE" || function == u"LAST_VALUE")
            return argument(0);
        // Positions count from 0: ORA_NVL2(x, 'a', 'b') is typed by argument 1, and ORA_DECODE(x,
        // 1, 'yes', 'no') by argument 2, its first result, so both are Text here.
        if (function == u"ORA_NVL2" || function == u"ORA_DECODE")
            return argument(function == u"ORA_NVL2" ? 1 : 2);
        return Type::Unknown;
    }

    // Names any type but Text as NUMBER, so it may be called just with known types; expectSame
    // makes sure of that before it builds its message.
    static QString typeName(Type type)
    {
        return type == Type::Text ? QStringLiteral("CHAR") : QStringLiteral("NUMBER");
    }

    // An Unknown on either side passes, since the mismatch cannot be shown. The order of the
    // arguments matters for the message: the type met first is the expected one.
    static void expectSame(Type expected, Type got)
    {
        if (expected != Type::Unknown && got != Type::Unknown && expected != got)
            throw DbError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2")
                              .arg(typeName(expected), typeName(got)));
    }

    // Keeps one entry per select item, Unknown where the type cannot be told, so that an index
    // means the same column in each arm of a set operation.
    QVector<Type> selectTypes(const QVector<SqlNode>& level, const SqlQueryBlock& block, const Scope* scope)
    {
        QVector<Type> types;
        for (const SqlQueryBlock::Range& item : block.selectItems(level)) {
            const SqlQueryBlock::Range expression = SqlQueryBlock::expressionOf(level, item);
            types.append(typeOf(level, expression.begin, expression.end, scope));
        }
        return types;
    }

    // Set operations: a column of text in one arm and of numbers in another.
    static void checkSetOperation(const QVector<QVector<Type>>& arms)
    {
        // The column count is taken from the first arm in the list. value() gives a default Type,
        // which is Unknown, for an arm with fewer columns, so a shorter arm adds nothing to the
        // comparison.
        for (qsizetype column = 0; !arms.isEmpty() && column < arms.first().size(); ++column) {
            bool text = false;
            bool number = false;
            for (const QVector<Type>& arm : arms) {
                text = text || arm.value(column) == Type::Text;
                number = number || arm.value(column) == Type::Number;
            }
            if (text && number)
                throw DbError(
                    QStringLiteral("ORA-01790: expression must have same datatype as corresponding expression"));
        }
    }

    // An empty column name asks about the table itself; addItem uses this to tell a stored table
    // from another name. A Missing answer is cached like any other.
    ColumnType stored(const QString& table, const QString& column)
    {
        // The separator keeps different pairs apart: without it table AB with column C and table A
        // with column BC would share one key.
        const QString key = table + QChar(0) + column; // Oracle names never hold NUL
        const auto known = cache_.constFind(key);
        if (known != cache_.cend())
            return *known;
        return *cache_.insert(key, lookup_(table, column));
    }

    // Cuts the FROM clause into items at commas and join words. In "a LEFT JOIN b ON a.x = b.x",
    // LEFT closes a, JOIN opens b, ON closes b, and the condition is skipped because no item is
    // open. Commas inside USING (...) or a call lie in a nested group and are not seen here.
    Scope scopeOf(const QVector<SqlNode>& level, const SqlQueryBlock& block, const Scope* outer)
    {
        Scope scope;
        scope.outer = outer;
        if (block.from < 0)
            return scope;
        const qsizetype end = block.clauseEnd(block.from);
        qsizetype itemBegin = block.from + 1;
        bool inItem = true;
        for (qsizetype i = block.from + 1; i < end; ++i) {
            const SqlNode& node = level[i];
            const bool opensItem = node.isOperator(u",") || node.is(K::Join);
            if (!opensItem && !isJoinWord(node))
                continue;
            if (inItem)
                addItem(level, itemBegin, i, scope);
            inItem = opensItem;
            itemBegin = i + 1;
        }
        // The last item has no comma or join word after it, so it is added here, unless the clause
        // ended in a join condition.
        if (inItem)
            addItem(level, itemBegin, end, scope);
        return scope;
    }

    // "table", "schema.table", "table [AS] alias", "(select ...) [AS] alias".
    void addItem(const QVector<SqlNode>& level, qsizetype from, qsizetype to, Scope& scope)
    {
        // Holds pointers into `level`, which is not changed while they are in use.
        QVector<const SqlNode*> nodes;
        for (qsizetype i = from; i < to; ++i) {
            if (!level[i].isTrivia())
                nodes.append(&level[i]);
        }
        if (nodes.isEmpty())
            return;
        qsizetype next = 1;
        FromItem item;
        QString alias;
        if (isSubquery(*nodes[0])) {
            // Receives the outer scope and not `scope` itself, so the derived table does not see
            // its neighbours in the same FROM clause.
            item = derivedItem(nodes[0]->children, scope.outer);
        } else if (isColumnName(*nodes[0])) {
            // Each further dotted part replaces the name, so hr.staff ends as table staff, and
            // staff is also its alias until an explicit one follows.
            alias = nodes[0]->token.nameValue();
            while (next + 1 < nodes.size() && nodes[next]->isOperator(u".") && isColumnName(*nodes[next + 1])) {
                alias = nodes[next + 1]->token.nameValue();
                next += 2;
            }
            item.table = alias;
            if (stored(item.table, QString()) == ColumnType::Missing) {
                item.table.clear();
                item.open = true;
            }
        } else {
            // The item's columns cannot be listed, for example when it is a join in parentheses.
            // From here on unqualified names in this block, and those searched through it, stay
            // Unknown.
            scope.opaque = true;
            return;
        }
        if (next < nodes.size() && nodes[next]->is(K::As))
            ++next;
        if (next < nodes.size() && isColumnName(*nodes[next]))
            alias = nodes[next++]->token.nameValue();
        // Something is left after the alias that this parser does not read, so the whole scope is
        // marked opaque and the item is not recorded.
        if (next != nodes.size()) {
            scope.opaque = true;
            return;
        }
        // A derived table without an alias is still searched for plain names
        // (its key is no name: Oracle names never hold NUL).
        scope.items.insert(alias.isEmpty() ? QChar(0) + QString::number(scope.items.size()) : alias, item);
    }

    // A derived table: the name and type of each column of its select list.
    FromItem derivedItem(const QVector<SqlNode>& inside, const Scope* outer)
    {
        FromItem item;
        const QVector<SqlQueryBlock> blocks = SqlQueryBlock::split(inside);
        // With several arms no single select list describes the columns, so the item is left open
        // and its names resolve to Unknown.
        if (blocks.size() != 1) {
            item.open = true;
            return item;
        }
        const Scope scope = scopeOf(inside, blocks.first(), outer);
        for (const SqlQueryBlock::Range& column : blocks.first().selectItems(inside)) {
            const qsizetype last = SqlNode::previousSignificant(inside, column.end, column.begin);
            if (last < 0 || inside[last].isOperator(u"*")) {
                item.open = true;
                continue;
            }
            const SqlQueryBlock::Range expression = SqlQueryBlock::expressionOf(inside, column);
            const qsizetype before = SqlNode::previousSignificant(inside, last, column.begin);
            // A column has a name when an alias follows its expression or when it is a plain or
            // qualified column. In "SELECT a.id, n * 2 total, ORA_UPPER(x)" the first two are
            // recorded as id and total, while the third has no name an outer query could use.
            const bool named = expression.end != column.end
                               || (isColumnName(inside[last]) && (before < 0 || inside[before].isOperator(u".")));
            if (named)
                item.columns.insert(inside[last].token.nameValue(),
                                    typeOf(inside, expression.begin, expression.end, &scope));
        }
        return item;
    }

    // The column `name` of a FROM item: its type, Unknown when the item may
    // have it, nothing when it has not.
    std::optional<Type> columnOf(const FromItem& item, const QString& name)
    {
        // For a stored table the lookup decides, and a missing column gives nothing, which lets
        // columnType go on to other items and outer blocks. That differs from Unknown, which says
        // the column is there or may be.
        if (!item.table.isEmpty()) {
            const ColumnType column = stored(item.table, name);
            return column == ColumnType::Missing ? std::nullopt : std::optional<Type>(typeOf(column));
        }
        const auto known = item.columns.constFind(name);
        if (known != item.columns.cend())
            return *known;
        return item.open ? std::optional<Type>(Type::Unknown) : std::nullopt;
    }

    // Stored types other than text and number, dates among them, become Unknown, so comparisons
    // with such columns are left as they are.
    static Type typeOf(ColumnType column)
    {
        switch (column) {
        case ColumnType::Text:
            return Type::Text;
        case ColumnType::Number:
            return Type::Number;
        default:
            return Type::Unknown;
        }
    }

    // The column `name`, qualified by `qualifier` or not, as the scopes see it.
    Type columnType(const Scope* scope, const QString& qualifier, const QString& name)
    {
        // Goes from the innermost block outwards. A qualifier is settled by the first scope that
        // has that alias, even if the column is not found there, since an inner alias hides an
        // outer one of the same name.
        for (; scope; scope = scope->outer) {
            if (!qualifier.isEmpty()) {
                const auto item = scope->items.constFind(qualifier);
                if (item == scope->items.cend())
                    continue;
                return columnOf(*item, name).value_or(Type::Unknown);
            }
            // This block may own the name, so searching further out could pick the type of a
            // different column.
            if (scope->opaque)
                return Type::Unknown;
            int found = 0;
            Type type = Type::Unknown;
            for (const FromItem& item : scope->items) {
                if (item.open && item.table.isEmpty() && !item.columns.contains(name))
                    return Type::Unknown; // it may be this item's
                if (const std::optional<Type> column = columnOf(item, name)) {
                    ++found;
                    type = *column;
                }
            }
            // Two items have the column, as happens with a join column, and their types may
            // differ, so none is chosen. With no match the search moves to the enclosing block, as
            // for a correlated name.
            if (found > 1)
                return Type::Unknown;
            if (found == 1)
                return type;
        }
        return Type::Unknown;
    }

    // The operand starting at the significant node `i`, or nothing.
    std::optional<Operand> operandFrom(const QVector<SqlNode>& level, qsizetype i, qsizetype to, const Scope* scope)
    {
        if (i >= to)
            return std::nullopt;
        // Starts as one node of unknown type; the branches below extend the end and fill in the
        // type. A parameter, NULL or plain parentheses keep this default: they are operands, but
        // nothing is converted on their account.
        Operand operand{i, i + 1, Type::Unknown};
        const SqlNode& node = level[i];
        if (isSign(node)) {
            // A sign is taken along with a number literal only, so -5 is one operand of type
            // Number while -x yields nothing.
            const qsizetype number = SqlNode::nextSignificant(level, i + 1, to);
            if (number >= to || !level[number].isKind(Kind::Number))
                return std::nullopt;
            operand = {i, number + 1, Type::Number};
        } else if (node.isKind(Kind::Number)) {
            operand.type = Type::Number;
        } else if (node.isKind(Kind::String)) {
            operand.type = Type::Text;
        } else if (isColumnName(node)) {
            QString qualifier;
            QString name = node.token.nameValue();
            qsizetype last = i;
            // Follows dotted names whose parts touch. For hr.staff.id it ends with name id and
            // qualifier staff, so the schema plays no part in finding the column.
            while (last + 2 < to && level[last + 1].isOperator(u".") && isColumnName(level[last + 2])) {
                qualifier = name;
                last += 2;
                name = level[last].token.nameValue();
            }
            const qsizetype call = SqlNode::nextSignificant(level, last + 1, to);
            if (call < to && level[call].type == SqlNode::Type::Paren) {
                operand.end = call + 1;
                // An analytic call goes on through its window: ROW_NUMBER() OVER (...) is one
                // operand that ends behind the second pair of parentheses. Stopping earlier would
                // make a conversion wrap the call without its window.
                const qsizetype over = SqlNode::nextSignificant(level, call + 1, to);
                const qsizetype window = SqlNode::nextSignificant(level, over + 1, to);
                if (over < to && level[over].is(K::Over) && window < to && level[window].type == SqlNode::Type::Paren)
                    operand.end = window + 1;
                // A qualified call may be any package's function, so its type is not read from the
                // table of known names.
                operand.type = qualifier.isEmpty() ? callType(level[last], level[call].children, scope) : Type::Unknown;
            } else {
                operand.end = last + 1;
                operand.type = columnType(scope, qualifier, name);
            }
        } else if (node.type == SqlNode::Type::Case) {
            operand.type = caseType(node.children, scope);
        } else if (isSubquery(node)) {
            const std::optional<Operand> column = subqueryColumn(node.children, scope);
            operand.type = column ? column->type : Type::Unknown;
        } else if (!node.isGroup() && !node.isKind(Kind::Parameter) && !node.is(K::Null)) {
            // Anything else, such as a keyword or an operator, cannot start an operand.
            return std::nullopt;
        }
        // With an operator of higher rank behind it, the operand is only a piece of the value: in
        // a * 2 = '4' the comparison is with the product, not with a. Giving nothing leaves the
        // expression unconverted.
        const qsizetype after = SqlNode::nextSignificant(level, operand.end, to);
        if (after < to && bindsTighter(level[after]))
            return std::nullopt;
        return operand;
    }

    // The operand ending at the significant node `i`, or nothing.
    std::optional<Operand> operandTo(const QVector<SqlNode>& level, qsizetype from, qsizetype i, const Scope* scope)
    {
        if (i < from)
            return std::nullopt;
        // Works out where the operand starts by stepping backwards, then has operandFrom read it
        // forwards, so both directions share one set of typing rules.
        qsizetype start = i;
        if (level[i].isKind(Kind::Number)) {
            // The sign belongs to the number only if no operand stands before it. In "= -5" it
            // does; in "x - 5" it is a subtraction, and the check of the node before the operand
            // below then rejects the 5.
            const qsizetype sign = SqlNode::previousSignificant(level, i, from);
            const qsizetype beforeSign = sign < 0 ? -1 : SqlNode::previousSignificant(level, sign, from);
            if (sign >= 0 && isSign(level[sign]) && (beforeSign < 0 || !level[beforeSign].isOperand()))
                start = sign;
        } else if (level[i].type == SqlNode::Type::Paren) {
            // A closing parenthesis may end a call, a window or a plain group. After OVER two
            // steps back are needed, past the argument list to the function's name; without a name
            // in front, the group itself is the operand.
            qsizetype call = SqlNode::previousSignificant(level, i, from);
            if (call >= 0 && level[call].is(K::Over)) {
                const qsizetype arguments = SqlNode::previousSignificant(level, call, from);
                call = arguments < 0 ? -1 : SqlNode::previousSignificant(level, arguments, from);
            }
            if (call >= 0 && isColumnName(level[call]))
                start = call;
        }
        while (isColumnName(level[start]) && start - 2 >= from && level[start - 1].isOperator(u".")
               && isColumnName(level[start - 2]))
            start -= 2;
        // The mirror of operandFrom's last check: in 2 * b = '4' the node before b is "*", so b
        // alone is not what is compared.
        const qsizetype before = SqlNode::previousSignificant(level, start, from);
        if (before >= 0 && (bindsTighter(level[before]) && level[before].type != SqlNode::Type::Paren))
            return std::nullopt;
        std::optional<Operand> operand = operandFrom(level, start, i + 1, scope);
        // The forward reading must end exactly at node i. If it stops short, the start was
        // misjudged and nothing may be wrapped.
        if (!operand || operand->end != i + 1)
            return std::nullopt;
        return operand;
    }

    // Writes the text operand as Oracle converts it; returns the change in the level's size.
    static qsizetype toNumber(QVector<SqlNode>& level, const Operand& operand)
    {
        // A literal that reads as a number is replaced in place: ' 42 ' becomes 42, and the size
        // change is 0. One that does not, such as 'abc', is wrapped as ORA_TO_NUMBER('abc'),
        // leaving its outcome to that function.
        if (operand.end - operand.begin == 1 && level[operand.begin].isKind(Kind::String)) {
            const QString value = level[operand.begin].token.stringValue();
            if (OracleNumberFormat::read(value)) {
                level[operand.begin].token = SqlToken{Kind::Number, value.trimmed()};
                return 0;
            }
        }
        return wrap(level, operand, QStringLiteral("ORA_TO_NUMBER"));
    }

    // `function`(operand); returns the change in the level's size.
    static qsizetype wrap(QVector<SqlNode>& level, const Operand& operand, const QString& function)
    {
        // The operand's nodes are copied into the new parentheses before they are removed from the
        // level. With the function's name as one node, the single node code becomes two and the
        // result is 1, while the three nodes of t.code become two and the result is -1. Positions
        // behind the operand are stale afterwards.
        QVector<SqlNode> wrapped = SqlNode::fragment(function);
        wrapped.append(SqlNode::paren(SqlNode::slice(level, operand.begin, operand.end)));
        level.remove(operand.begin, operand.end - operand.begin);
        for (qsizetype n = 0; n < wrapped.size(); ++n)
            level.insert(operand.begin + n, wrapped[n]);
        return wrapped.size() - (operand.end - operand.begin);
    }

    // NVL(a, b) and NVL2(x, a, b): b takes a's type, a number read from
    // text or a text written from a number.
    void convertNvl(QVector<SqlNode>& level, qsizetype at, qsizetype to, const Scope* scope)
    {
        const qsizetype call = SqlNode::nextSignificant(level, at + 1, to);
        if (call >= to || level[call].type != SqlNode::Type::Paren)
            return;
        QVector<SqlNode>& arguments = level[call].children;
        const QVector<SqlQueryBlock::Range> parts = SqlQueryBlock::commaList(arguments, 0, arguments.size());
        // Index of the argument that sets the type: 0 in ORA_NVL(a, b), 1 in ORA_NVL2(x, a, b).
        // The one after it is converted, and a call with any other number of arguments is left
        // alone.
        const qsizetype first = level[at].isWord(u"ORA_NVL2") ? 1 : 0;
        if (parts.size() != first + 2)
            return;
        const Type type = typeOf(arguments, parts[first].begin, parts[first].end, scope);
        const SqlQueryBlock::Range& other = parts[first + 1];
        const std::optional<Operand> operand = operandFrom(arguments, other.begin, other.end, scope);
        if (!operand || operand->end != other.end)
            return;
        // With a number column qty, ORA_NVL(qty, '0') becomes ORA_NVL(qty, 0); with a text column
        // name, ORA_NVL(name, 0) becomes ORA_NVL(name, ORA_TO_CHAR(0)). Only the argument list
        // changes size, so there is nothing to report to convert.
        if (type == Type::Number && operand->type == Type::Text)
            toNumber(arguments, *operand);
        else if (type == Type::Text && operand->type == Type::Number)
            wrap(arguments, *operand, QStringLiteral("ORA_TO_CHAR"));
    }

    // `value` compared with each of `others` (a comparison's other side,
    // BETWEEN's bounds, an IN list): a text value beside numbers only is
    // converted, and so is each text beside a number value.
    struct Conversion {
        bool value = false;
        // Runs parallel to the types passed in: entry n says whether the n-th other operand is to
        // be converted.
        QVector<bool> others;
    };
    // A text value against {Number} is converted itself; against {Number, Text} nothing is. A
    // number value against {Text, Number} gives {true, false}. The value and the others are never
    // converted together, since one needs a Text value and the other a Number value.
    static Conversion conversionOf(Type value, const QVector<Type>& others)
    {
        Conversion conversion;
        conversion.others.fill(false, others.size());
        const bool anyNumber = others.contains(Type::Number);
        const bool anyText = others.contains(Type::Text);
        if (value == Type::Text && anyNumber && !anyText)
            conversion.value = true;
        for (qsizetype n = 0; n < others.size(); ++n)
            conversion.others[n] = value == Type::Number && others[n] == Type::Text;
        return conversion;
    }

    // The operand before the comparison word at `at` (past a NOT).
    std::optional<Operand> valueBefore(const QVector<SqlNode>& level, qsizetype from, qsizetype at, const Scope* scope)
    {
        qsizetype last = SqlNode::previousSignificant(level, at, from);
        // In "x NOT IN (...)" and "x NOT BETWEEN ..." the value stands before the NOT.
        if (last >= 0 && level[last].is(K::Not))
            last = SqlNode::previousSignificant(level, last, from);
        return last < 0 ? std::nullopt : operandTo(level, from, last, scope);
    }

    // Converts the comparisons in [from, to) of a level. Each conversion
    // returns how much the level grew before its comparison word.
    void convert(QVector<SqlNode>& level, qsizetype from, qsizetype to, const Scope* scope)
    {
        // The number of nodes behind the range does not change while the range itself grows or
        // shrinks, so the current end is recomputed from it on each pass.
        const qsizetype tail = level.size() - to;
        for (qsizetype i = from; i < level.size() - tail; ++i) {
            const qsizetype end = level.size() - tail;
            if (isComparison(level[i]))
                i += convertComparison(level, from, i, end, scope);
            else if (level[i].is(K::Between))
                i += convertBetween(level, from, i, end, scope);
            else if (level[i].is(K::In))
                i += convertIn(level, from, i, end, scope);
            else if (isSign(level[i]))
                convertSigned(level, from, i, end, scope);
            else if (level[i].isWord(u"ORA_NVL") || level[i].isWord(u"ORA_NVL2"))
                convertNvl(level, i, end, scope);
            else if (level[i].isWord(u"COALESCE") || level[i].isWord(u"NULLIF"))
                expectOneArgumentType(level, i, end, scope);
        }
    }

    // COALESCE (a CASE written short) and NULLIF: Oracle converts none of
    // their arguments, so a text beside a number is ORA-00932, as in CASE.
    void expectOneArgumentType(const QVector<SqlNode>& level, qsizetype at, qsizetype to, const Scope* scope)
    {
        const qsizetype call = SqlNode::nextSignificant(level, at + 1, to);
        if (call >= to || level[call].type != SqlNode::Type::Paren)
            return;
        const QVector<SqlNode>& arguments = level[call].children;
        // The first argument of known type sets the expectation: COALESCE(NULL, 'a', 1) skips the
        // NULL, expects CHAR from 'a' and throws at 1.
        Type first = Type::Unknown;
        for (const SqlQueryBlock::Range& part : SqlQueryBlock::commaList(arguments, 0, arguments.size())) {
            const Type type = typeOf(arguments, part.begin, part.end, scope);
            if (first == Type::Unknown)
                first = type;
            else
                expectSame(first, type);
        }
    }

    // A unary sign before a text: Oracle negates the number the text reads as.
    void convertSigned(QVector<SqlNode>& level, qsizetype from, qsizetype at, qsizetype to, const Scope* scope)
    {
        // An operand before the sign makes it a subtraction or addition, which is not handled
        // here. Otherwise -'5' becomes -5, and a text column behind the sign is wrapped in
        // ORA_TO_NUMBER.
        const qsizetype before = SqlNode::previousSignificant(level, at, from);
        if (before >= 0 && level[before].isOperand())
            return;
        const std::optional<Operand> operand =
            operandFrom(level, SqlNode::nextSignificant(level, at + 1, to), to, scope);
        if (operand && operand->type == Type::Text)
            toNumber(level, *operand);
    }

    qsizetype convertComparison(QVector<SqlNode>& level, qsizetype from, qsizetype at, qsizetype to, const Scope* scope)
    {
        const qsizetype left = SqlNode::previousSignificant(level, at, from);
        const std::optional<Operand> a = left < 0 ? std::nullopt : operandTo(level, from, left, scope);
        const std::optional<Operand> b = operandFrom(level, SqlNode::nextSignificant(level, at + 1, to), to, scope);
        // If either side is not a single operand, the comparison stays as written.
        if (!a || !b)
            return 0;
        const Conversion conversion = conversionOf(a->type, {b->type});
        // Growth on the right lies behind the operator and is not returned; only a change to the
        // left side moves the operator.
        if (conversion.others[0])
            toNumber(level, *b);
        if (conversion.value)
            return toNumber(level, *a);
        return 0;
    }

    qsizetype convertBetween(QVector<SqlNode>& level, qsizetype from, qsizetype at, qsizetype to, const Scope* scope)
    {
        const std::optional<Operand> value = valueBefore(level, from, at, scope);
        const std::optional<Operand> low = operandFrom(level, SqlNode::nextSignificant(level, at + 1, to), to, scope);
        if (!value || !low)
            return 0;
        // The AND directly behind the lower bound is part of BETWEEN and not a logical one. If the
        // lower bound is a larger expression, operandFrom has already given nothing and the whole
        // test is left alone.
        const qsizetype andAt = SqlNode::nextSignificant(level, low->end, to);
        if (andAt >= to || !level[andAt].is(K::And))
            return 0;
        const std::optional<Operand> high =
            operandFrom(level, SqlNode::nextSignificant(level, andAt + 1, to), to, scope);
        if (!high)
            return 0;
        const Conversion conversion = conversionOf(value->type, {low->type, high->type});
        // Conversions go from right to left, upper bound, lower bound, value, so that the
        // positions still to be used stay valid. With a number column, qty BETWEEN '1' AND '9'
        // becomes qty BETWEEN 1 AND 9.
        if (conversion.others[1])
            toNumber(level, *high);
        if (conversion.others[0])
            toNumber(level, *low);
        return conversion.value ? toNumber(level, *value) : 0;
    }

    qsizetype convertIn(QVector<SqlNode>& level, qsizetype from, qsizetype at, qsizetype to, const Scope* scope)
    {
        const qsizetype listAt = SqlNode::nextSignificant(level, at + 1, to);
        if (listAt >= to || level[listAt].type != SqlNode::Type::Paren)
            return 0;
        const std::optional<Operand> value = valueBefore(level, from, at, scope);
        if (!value)
            return 0;
        // A reference into a node of `level`. Converting the value inserts into `level` and can
        // move its nodes, so that has to be the last step in both branches below.
        QVector<SqlNode>& list = level[listAt].children;
        if (isSubquery(level[listAt])) {
            // The subquery's column is converted inside its own select list, which is why the
            // operand's positions are used with `list`. A text value facing a number column is
            // converted in the outer level instead.
            const std::optional<Operand> column = subqueryColumn(list, scope);
            if (!column)
                return 0;
            const Conversion conversion = conversionOf(value->type, {column->type});
            if (conversion.others[0])
                toNumber(list, *column);
            return conversion.value ? toNumber(level, *value) : 0;
        }
        QVector<Operand> items;
        QVector<Type> types;
        for (const SqlQueryBlock::Range& range : SqlQueryBlock::commaList(list, 0, list.size())) {
            const std::optional<Operand> item = operandFrom(list, range.begin, range.end, scope);
            // One item that is not a single operand leaves the whole list unconverted, because the
            // choice below depends on the types of the items together.
            if (!item || item->end != range.end)
                return 0;
            items.append(*item);
            types.append(item->type);
        }
        const Conversion conversion = conversionOf(value->type, types);
        // Runs from the last item to the first, since wrapping an item shifts those behind it.
        // With a number column, qty IN ('1', 'x') becomes qty IN (1, ORA_TO_NUMBER('x')).
        for (qsizetype n = items.size() - 1; n >= 0; --n) {
            if (conversion.others[n])
                toNumber(list, items[n]);
        }
        return conversion.value ? toNumber(level, *value) : 0;
    }

    const ColumnTypeLookup& lookup_;
    QHash<QString, ColumnType> cache_; // of this statement
};

} // namespace

// Changes the tree in place. When a type conflict throws DbError, conversions made up to then
// remain, so the tree should not be used after a failure.
void OracleImplicitConversionRewrite::apply(QVector<SqlNode>& tree, const ColumnTypeLookup& columnTypes)
{
    // Only queries: in UPDATE ... SET, "=" assigns.
    const qsizetype first = SqlNode::nextSignificant(tree, 0);
    // Judged by the first significant node, so an INSERT is left as it is even when it contains a
    // SELECT. An empty tree returns here as well.
    if (first >= tree.size()
        || !(tree[first].is(K::Select) || tree[first].is(K::With) || tree[first].type == SqlNode::Type::Paren))
        return;
    // Stands in when the caller passes an empty lookup: every table is then Missing and its
    // columns Unknown, while literals and known functions are still typed and converted.
    const ColumnTypeLookup none = [](const QString&, const QString&) { return ColumnType::Missing; };
    Converter(columnTypes ? columnTypes : none).visit(tree, nullptr);
}

} // namespace db
