#pragma once

#include <QString>
#include <QStringList>

namespace lookup {

// The marker lines of a lookup statement and the rewrites at them: the
// generated WHERE line follows the WHERE marker, the ORDER BY line follows
// the ORDER BY marker. Markers are found by the last line that holds them,
// so a caller's query carrying the same comments is left alone.
class StatementMarkers {
public:
    static QString whereMarker() { return QStringLiteral("/* Clausula WHERE */"); }
    static QString orderByMarker() { return QStringLiteral("/* Clausula ORDER BY */"); }

    // Index of the last line containing `text`; 0 when none does.
    static int lastLineContaining(const QStringList& lines, const QString& text);
    // Drops the old WHERE marker and line, writes the marker and `whereLine`.
    static void replaceWhere(QStringList& lines, const QString& whereLine);
    // Drops the ORDER BY marker and all after it, writes the marker and
    // "ORDER BY" on `fieldName`.
    static void replaceOrderBy(QStringList& lines, const QString& fieldName);
    static QString orderByLine(const QString& fieldName);
};

} // namespace lookup
