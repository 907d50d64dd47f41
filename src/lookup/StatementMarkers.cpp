/*
 * Edits a lookup statement held as a list of lines, using the marker lines as anchors so that the
 * filter and the sort can each be replaced without touching the other.
 */
#include "lookup/StatementMarkers.h"

#include "lookup/SearchCondition.h"

namespace lookup {

int StatementMarkers::lastLineContaining(const QStringList& lines, const QString& text)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text))
            return i;
    return 0;
}

void StatementMarkers::replaceWhere(QStringList& lines, const QString& whereLine)
{
    const int where = lastLineContaining(lines, whereMarker());
    const int orderBy = lastLineContaining(lines, orderByMarker());
    // Removes the lines from the WHERE marker up to the ORDER BY marker, which stays. Markers at 3
    // and 4 drop one line; after a search they stand at 3 and 5, and two go.
    for (int i = 0; i < orderBy - where; ++i)
        lines.removeAt(where);
    lines.insert(where, whereMarker());
    lines.insert(where + 1, whereLine);
}

void StatementMarkers::replaceOrderBy(QStringList& lines, const QString& fieldName)
{
    const int orderBy = lastLineContaining(lines, orderByMarker());
    lines.erase(lines.begin() + orderBy, lines.end());
    lines.append(orderByMarker());
    lines.append(orderByLine(fieldName));
}

QString StatementMarkers::orderByLine(const QString& fieldName)
{
    return QStringLiteral("ORDER BY ") + SearchCondition::quotedIdentifier(fieldName);
}

} // namespace lookup
