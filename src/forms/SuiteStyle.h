#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <Qt>

class QToolButton;
class QWidget;

namespace forms {

// The look shared by the suite's windows: their font and their flat toolbar
// buttons with bold navy captions.
class SuiteStyle {
public:
    static const QColor kNavy;

    // "MS Sans Serif" 8 point, with look-alike fallbacks.
    static QFont windowFont();
    // A flat button that never takes the focus; the caption may carry an Alt letter (&).
    static QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                                    const QIcon& icon, const QRect& geometry, Qt::ToolButtonStyle style);
};

} // namespace forms
