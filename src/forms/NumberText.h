#pragma once

#include <QChar>
#include <QString>

namespace forms {

// Number <-> text conversions of the numeric edit, with explicit separators so
// they can be checked without touching the process locale.
class NumberText {
public:
    // Reads any text as a number: digits and the first decimal separator count,
    // everything else is skipped; a leading minus sign negates. Never fails.
    static double extractValue(const QString& text, QChar decimalSeparator);

    // Fixed-point text with exactly `decimals` places and no grouping.
    static QString fixed(double value, int decimals, QChar decimalSeparator);
    // Fixed-point text with the integer digits grouped by three.
    static QString number(double value, int decimals, QChar decimalSeparator, QChar thousandsSeparator);
    // Shortest general text (up to 15 significant digits, exponent form for
    // very large or small values), as a plain number-to-text conversion writes it.
    static QString general(double value, QChar decimalSeparator);
};

} // namespace forms
