#pragma once

#include "db/dialect/SqlNode.h"

#include <QVector>
#include <functional>
#include <optional>

namespace db {

// One SELECT of a bracket level (an arm of a UNION counts as one), with the
// positions of its clause keywords among the level's nodes.
struct SqlQueryBlock {
    struct Range {
        qsizetype begin = 0; // first significant node
        qsizetype end = 0;   // one past the last significant node
    };

    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype select = -1;
    qsizetype from = -1;
    qsizetype where = -1;
    qsizetype groupBy = -1;
    qsizetype having = -1;
    qsizetype orderBy = -1;

    // Where the clause starting at `clause` ends: the next clause keyword or the block's end.
    qsizetype clauseEnd(qsizetype clause) const;
    // The items of the select list, DISTINCT, UNIQUE or ALL left out.
    QVector<Range> selectItems(const QVector<SqlNode>& level) const;

    // The blocks of a level whose arms start with SELECT; none for other levels.
    static QVector<SqlQueryBlock> split(const QVector<SqlNode>& level);
    // The AND-joined parts of [from, to); `hasOr` tells whether an OR joins parts too.
    static QVector<Range> conjuncts(const QVector<SqlNode>& level, qsizetype from, qsizetype to, bool& hasOr);
    // The comma-separated parts of [from, to).
    static QVector<Range> commaList(const QVector<SqlNode>& level, qsizetype from, qsizetype to);
    // A select item without its alias ("expr alias", "expr AS alias").
    static Range expressionOf(const QVector<SqlNode>& level, const Range& item);
    // The alias a FROM item answers to (upper case), or empty.
    static QString itemAlias(const QVector<SqlNode>& level, const Range& item);

    // A block's new nodes, or nothing to keep it as it is.
    using Rewrite = std::function<std::optional<QVector<SqlNode>>(const QVector<SqlNode>& level,
                                                                  const SqlQueryBlock& block, bool onlyBlockOfLevel)>;
    // Applies `rewrite` to every query block of the tree, innermost brackets first.
    static void rewriteEach(QVector<SqlNode>& tree, const Rewrite& rewrite);
};

} // namespace db
