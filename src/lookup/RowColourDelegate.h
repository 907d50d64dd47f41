#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

namespace lookup {

// Paints each cell with the text and background colours a callback picks
// for its row; the callback's colours replace the style's selection colours.
// A check box keeps its own colours, so its mark shows on every row.
class RowColourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Colours {
        QColor text;
        QColor background;
    };
    using Picker = std::function<Colours(int row)>;

    RowColourDelegate(Picker picker, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Picker picker_;
};

} // namespace lookup
