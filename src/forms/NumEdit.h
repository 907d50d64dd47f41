#pragma once

#include <QLineEdit>
#include <QPoint>
#include <functional>

namespace forms {

// One-line edit for a decimal number. Focused, the user edits a plain
// fixed-point text under the typing rules of NumEditKeyFilter; unfocused, the
// control paints its value formatted (grouped when ShowSeparator is set).
// The number lives in the text: Value reads it back, SetValue writes it.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool show);
    double Value() const;
    void SetValue(double value);
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }

    double ExtractValue() const;
    // Horizontal and vertical text margins of the unfocused painting.
    QPoint GetTextMargins() const;
    // The text the control paints while it does not have the focus.
    QString DisplayText() const;

    // Owner's events, each with the control as sender.
    std::function<void(QObject* sender)> OnEnter;
    std::function<void(QObject* sender)> OnExit;
    // Runs before the typed character is filtered; setting `key` to 0 drops the key.
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QObject* sender)> OnOutOfRange;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CMEnter();
    bool ValidateRange();
    // Types one character through the key filter.
    void type(QChar typed);
    void writeFixed(double value);
    void selectAllWhenFocused();
    bool fitsVisibleWidth(const QString& candidate) const;
    static QChar typedCharacter(const QKeyEvent* event);

    Qt::Alignment alignment_ = Qt::AlignRight;
    int decimals_ = 2;
    bool showSeparator_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool entered_ = false; // between entering and a successful exit
    bool selectOnNextPress_ = false;
};

} // namespace forms
