/*
 * Builds the shared window font and ready-styled toolbar buttons. A button belongs to the parent
 * it is given; the caller still sets its icon size and connects its click.
 */
#include "forms/SuiteStyle.h"

#include <QToolButton>

namespace forms {

const QColor SuiteStyle::kNavy(0, 0, 128);

QFont SuiteStyle::windowFont()
{
    // Family names on the heap: Qt's font cache outlives an unloaded module,
    // and literals would point into its unmapped image.
    QFont font(QString::fromLatin1("MS Sans Serif"));
    font.setFamilies({QString::fromLatin1("MS Sans Serif"), QString::fromLatin1("Tahoma"),
                      QString::fromLatin1("Liberation Sans"), QString::fromLatin1("DejaVu Sans")});
    // A pixel size does not vary with the screen's DPI; 8 points at 96 DPI is 10.67, rounded to
    // 11.
    font.setPixelSize(11);
    return font;
}

QToolButton* SuiteStyle::speedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                                     const QIcon& icon, const QRect& geometry, Qt::ToolButtonStyle style)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    // A click leaves the focus where it is, so the edit being typed in does not run its exit
    // handler.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, kNavy);
    button->setPalette(palette);
    button->setGeometry(geometry);
    return button;
}

} // namespace forms
