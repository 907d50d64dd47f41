#pragma once

#include <QFont>
#include <QString>

namespace report {

// A report font as designed (family, point size, style). The design families
// map to installed metric-compatible faces, so measured widths match the
// printed ones.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The installed family that stands in for a design family.
    static QString installedFamily(const QString& designFamily);

    // The font at its nominal point size; the painter adapts it to the device.
    QFont toQFont() const;
};

} // namespace report
