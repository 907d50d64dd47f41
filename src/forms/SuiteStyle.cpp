#include "forms/SuiteStyle.h"

#include <QToolButton>

namespace forms {

const QColor SuiteStyle::kNavy(0, 0, 128);

QFont SuiteStyle::windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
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
