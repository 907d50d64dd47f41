#include "lookup/RowColourDelegate.h"

namespace lookup {

RowColourDelegate::RowColourDelegate(Picker picker, QObject* parent)
    : QStyledItemDelegate(parent)
    , picker_(std::move(picker))
{
}

void RowColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const Colours colours = picker_(index.row());
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = colours.background;
    // A check box keeps the style's mark colour: it is drawn on the box's own white.
    if (option->features & QStyleOptionViewItem::HasCheckIndicator)
        return;
    option->palette.setColor(QPalette::Text, colours.text);
    option->palette.setColor(QPalette::WindowText, colours.text);
}

} // namespace lookup
