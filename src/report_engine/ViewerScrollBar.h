#pragma once

class QScrollBar;

namespace report {

// A viewer scroll bar seen in pixels: Position from 0, Range the full extent
// of what scrolls (so the bottom position is Range minus the client size),
// Increment one step.
class ViewerScrollBar {
public:
    explicit ViewerScrollBar(QScrollBar& bar) : bar_(bar) {}

    int Position() const;
    void setPosition(int position); // clamped to 0..Range - clientSize
    int Range() const;
    int Increment() const;
    int clientSize() const;

private:
    QScrollBar& bar_;
};

} // namespace report
