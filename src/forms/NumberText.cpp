/*
 * Converts between doubles and the text of a numeric edit, with separators given by the caller, so
 * the process locale plays no part. Formatting takes Qt's point-decimal text and swaps in the
 * caller's separator; number builds on fixed, and fixed hands non-finite and huge values to
 * general.
 */
#include "forms/NumberText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace forms {

namespace {

// Beyond 20 integer digits a fixed text is not meaningful; fall back to exponent form.
constexpr double kFixedLimit = 1e20;

QString withSeparator(QString text, QChar decimalSeparator)
{
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

} // namespace

double NumberText::extractValue(const QString& text, QChar decimalSeparator)
{
    // The seed digit makes text without digits read as 0 instead of failing.
    QString work = QStringLiteral("0");
    bool hasSeparator = false;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            work += ch;
        } else if (ch == decimalSeparator && !hasSeparator) {
            work += QLatin1Char('.');
            hasSeparator = true;
        }
    }
    double value = QLocale::c().toDouble(work);
    // A lone "-" leaves the seed untouched and gives plain 0, not negative zero.
    if (work != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

QString NumberText::fixed(double value, int decimals, QChar decimalSeparator)
{
    if (!std::isfinite(value) || std::fabs(value) >= kFixedLimit)
        return general(value, decimalSeparator);
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero is written without a sign.
    if (text.startsWith(QLatin1Char('-')) && std::none_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c >= QLatin1Char('1') && c <= QLatin1Char('9');
        }))
        text.remove(0, 1);
    return withSeparator(text, decimalSeparator);
}

QString NumberText::number(double value, int decimals, QChar decimalSeparator, QChar thousandsSeparator)
{
    QString text = fixed(value, decimals, decimalSeparator);
    // Exponent text from general is returned ungrouped.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    const int signLength = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int integerEnd = text.indexOf(decimalSeparator);
    if (integerEnd < 0)
        integerEnd = text.size();
    // Working leftwards keeps the positions still to come valid: 1234567 is split at 4, then at 1.
    // Stopping at the sign keeps a separator from landing right after the minus of -123.
    for (int pos = integerEnd - 3; pos > signLength; pos -= 3)
        text.insert(pos, thousandsSeparator);
    return text;
}

QString NumberText::general(double value, QChar decimalSeparator)
{
    QString text = QString::number(value, 'g', 15).toUpper();
    return withSeparator(text, decimalSeparator);
}

} // namespace forms
