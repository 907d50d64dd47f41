#include "report_engine/ReportFont.h"

namespace report {

// Always a heap copy: Qt's font cache keeps family names past an unloaded
// module, so they must never point into the module's literals.
QString ReportFont::installedFamily(const QString& designFamily)
{
    if (designFamily.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || designFamily.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1("Liberation Sans");
    if (designFamily.compare(QLatin1String("Verdana"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1("DejaVu Sans");
    return QString(designFamily.constData(), designFamily.size());
}

QFont ReportFont::toQFont() const
{
    QFont font(installedFamily(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Unhinted outlines scale linearly, so widths measured at one resolution
    // hold at every other.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace report
