#pragma once

#include <QDate>
#include <QString>

namespace forms {

// A date typed through the mask "__/__/____" by overtyping: a digit replaces
// the mask position at the caret (or at the start of a selection, whose other
// positions are blanked) and the caret skips the separators; Backspace and
// Delete blank positions. Digits typed on past the end start the date over
// from the day, so no key is lost. A pasted whole date replaces the text. The
// text may be incomplete or impossible while it is typed; leaving (commit)
// accepts a real date or brings the last valid one back.
class DateMask {
public:
    static constexpr int length = 10; // "dd/mm/yyyy"
    static constexpr QChar blank = u'_';
    static constexpr int firstYear = 1900;
    static constexpr int lastYear = 9999;

    enum class Outcome { Accepted, Incomplete, Impossible, OutOfRange };
    enum class Pasted { WholeDate, Digits, NotADate };

    // `date` must be a valid date from firstYear on.
    explicit DateMask(const QDate& date);

    QString text() const { return text_; }
    int caret() const { return caret_; }
    QDate lastValid() const { return lastValid_; }
    // The date the text spells now; invalid while incomplete or impossible.
    QDate typedDate() const;

    // Shows and accepts `date`; an invalid or too early date changes nothing.
    void setDate(const QDate& date);

    // The editing state the widget had before a key: caret or selection.
    void setCaret(int position);
    void select(int start, int count);

    // False for anything but a digit.
    bool typeDigit(QChar digit);
    void backspace();
    // Blanks the first filled position from the caret on; the caret stays.
    void deleteForward();
    // A whole date as dd/mm/aaaa (also with '-' or '.'), aaaa-mm-dd or ddmmaaaa
    // replaces the text; bare digits are typed from the caret; anything else
    // changes nothing.
    Pasted paste(const QString& text);
    // Arrow keys: steps the day, month or year under the caret, starting from
    // the typed date or, while that is not valid, from the last valid one.
    void step(int delta);

    // Leaving the field: a real date becomes the last valid one; otherwise the
    // last valid date is shown again and the outcome says why.
    Outcome commit();

    static QString format(const QDate& date);

private:
    static bool editable(int position);
    // The calendar date of a complete text, whatever its year; invalid otherwise.
    QDate spelledDate() const;
    // The first editable position from `position` on; length when none.
    static int nextEditable(int position);
    void placeCaret(int position);
    // Blanks the selection, puts the caret at its start; false when none.
    bool clearSelection();

    QString text_;
    int caret_ = 0;
    int selectionStart_ = 0;
    int selectionLength_ = 0;
    // The digits typed in a row since the caret was last placed otherwise.
    QString run_;
    QDate lastValid_;
};

} // namespace forms
