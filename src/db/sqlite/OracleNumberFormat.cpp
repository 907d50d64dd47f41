/*
 * Writes a decimal number as text by an Oracle format model and reads such text back. Both
 * directions first break the format into one small model (sign style, digit places, point, V
 * shift) and work from that, so a new format element has to be taught to the parser and to both
 * directions. Writing lets the decimal type round, then lays the digits into the places from right
 * to left; reading strips the sign, checks the digits against the places and undoes the shift. The
 * reader without a format stands apart: it checks the text against a pattern and gives a double.
 */
#include "db/sqlite/OracleNumberFormat.h"

#include "db/DbError.h"
#include "db/sqlite/OracleDecimal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace db::OracleNumberFormat {

namespace {

[[noreturn]] void invalidModel(const QString& format)
{
    throw DbError(QStringLiteral("ORA-01481: invalid number format model (%1)").arg(format));
}

// The format split at its decimal point, FM, B, V and the sign element taken off.
struct Model {
    enum class Sign { Minus, LeadingS, TrailingS, TrailingMinus, Brackets };
    bool fill = true;
    bool blankZero = false; // B
    Sign sign = Sign::Minus;
    QString integer;  // 9, 0 and commas before the point (and the 9s after V)
    QString fraction; // 9 and 0 after it
    bool point = false;
    int shift = 0; // V: the number of 9s after it
};

// Takes the elements off the ends in a fixed order (FM, then B, then one sign) and reads the rest
// character by character. A second sign, or FM after B, therefore stays in the rest and is refused
// there as an unsupported letter.
Model modelOf(const QString& format)
{
    Model model;
    QString rest = format;
    const auto take = [&rest](QLatin1String prefix, bool atEnd) {
        const bool found =
            atEnd ? rest.endsWith(prefix, Qt::CaseInsensitive) : rest.startsWith(prefix, Qt::CaseInsensitive);
        if (found)
            rest.remove(atEnd ? rest.size() - prefix.size() : 0, prefix.size());
        return found;
    };
    model.fill = !take(QLatin1String("FM"), false);
    model.blankZero = take(QLatin1String("B"), false);
    if (take(QLatin1String("S"), false))
        model.sign = Model::Sign::LeadingS;
    else if (take(QLatin1String("S"), true))
        model.sign = Model::Sign::TrailingS;
    else if (take(QLatin1String("MI"), true))
        model.sign = Model::Sign::TrailingMinus;
    else if (take(QLatin1String("PR"), true))
        model.sign = Model::Sign::Brackets;
    bool shifted = false;
    for (const QChar c : rest) {
        // With 99V99 the integer places become 9999 and the shift 2, so 12.34 is written as 1234,
        // and the text 1234 is read as 12.34.
        if (shifted && (c == u'9' || c == u'0')) {
            model.integer += c;
            ++model.shift;
        } else if (c == u'9' || c == u'0') {
            (model.point ? model.fraction : model.integer) += c;
        } else if (c == u',' && !model.point) {
            // A comma needs a digit place before it; one after the point matches no branch and
            // ends in ORA-01481 too.
            if (model.integer.isEmpty())
                invalidModel(format);
            model.integer += c;
        } else if (c == u'.' && !model.point && !shifted) {
            model.point = true;
        } else if ((c == u'V' || c == u'v') && !model.point && !shifted) {
            shifted = true;
        } else if (c.isLetter() || c == u'$') {
            throw DbError(QStringLiteral("Elemento de formato numérico %1 não suportado no banco embutido "
                                         "(D, G, L, C e U dependem do território da sessão; EEEE, RN, X e TM "
                                         "ficam de fora; S, MI e PR só na ponta; B e FM só no início)")
                              .arg(c.toUpper()));
        } else {
            invalidModel(format);
        }
    }
    return model;
}

} // namespace

std::optional<double> read(const QString& text)
{
    static const QRegularExpression numeral(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!numeral.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// For -1.5 and 999.99 the width is 7 (six for the body, one for the sign), the digits are "1.50",
// and the result is "-1.50" with two blanks before it.
QString format(const OracleDecimal& number, const QString& format)
{
    const Model model = modelOf(format);
    const qsizetype bodyWidth = model.integer.size() + (model.point ? 1 + model.fraction.size() : 0);
    const qsizetype width = bodyWidth + (model.sign == Model::Sign::Brackets ? 2 : 1);
    // Oracle rounds halves away from zero, in decimal, to the places the format shows.
    const OracleDecimal magnitude = (number.isNegative() ? number.negated() : number).scaled(model.shift);
    // Gives as many fraction digits as the format has places, so the fraction needs no padding
    // below.
    const QString digits = magnitude.fixedText(int(model.fraction.size()));
    const qsizetype pointAt = digits.indexOf(u'.');
    QString integerDigits = pointAt < 0 ? digits : digits.left(pointAt);
    const QString fractionDigits = pointAt < 0 ? QString() : digits.mid(pointAt + 1);
    // Judged on the rounded digits, not on the number: -0.001 under 9.99 counts as zero and so
    // gets no minus sign further down.
    const bool zero = !std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (model.blankZero && zero)
        return model.fill ? QString(width, u' ') : QString();
    // A zero integer part shows only where the format asks for it (0) or has nothing else to show; B blanks it.
    const bool blankInteger = model.blankZero && integerDigits == u"0";
    // Clearing the zero leaves its place to the loop below: .5 gives ".50" under 9.99 and "0.50"
    // under 0.99. Under 999 there is no point, and the 0 stays.
    if (integerDigits == u"0" && (blankInteger || !model.fraction.isEmpty() || model.point))
        integerDigits.clear();
    const qsizetype digitPlaces = model.integer.count(u'9') + model.integer.count(u'0');
    // Tested after rounding, which can add a digit: 999.5 under 999 becomes 1000, four digits for
    // three places, and the result is "####". FM does not shorten it.
    if (integerDigits.size() > digitPlaces)
        return QString(width, u'#');

    // The integer places, right to left; zeros from the leftmost 0 of the format on.
    const qsizetype firstZero = blankInteger ? -1 : model.integer.indexOf(u'0');
    QString integerText;
    qsizetype next = integerDigits.size() - 1;
    for (qsizetype i = model.integer.size() - 1; i >= 0; --i) {
        const QChar place = model.integer[i];
        const bool zeroFilled = firstZero >= 0 && i >= firstZero;
        if (place == u',') {
            // A comma shows when digits are still to be placed to its left or a 0 of the format
            // forces one there: 12 gives "12" under 9,999 but "0,012" under 0,999.
            const bool digitBefore = next >= 0 || (firstZero >= 0 && i > firstZero);
            integerText.prepend(digitBefore ? QChar(u',') : QChar(u' '));
            continue;
        }
        if (next >= 0)
            integerText.prepend(integerDigits[next--]);
        else
            integerText.prepend(zeroFilled ? QChar(u'0') : QChar(u' '));
    }
    QString fractionText = fractionDigits;
    if (!model.fill) {
        // FM drops the trailing zeros of the 9 places after the last 0.
        const qsizetype keep = model.fraction.lastIndexOf(u'0') + 1;
        // Under FM9.99, 1.50 becomes "1.5" and 1 becomes "1."; under FM9.09 the place of the 0 is
        // kept, and 1 becomes "1.0".
        while (fractionText.size() > keep && fractionText.endsWith(u'0'))
            fractionText.chop(1);
    }
    // The blanks of unused places go, so that the sign lands right beside the first digit; the
    // last line pads back to the full width.
    QString body = integerText.trimmed();
    if (model.point)
        body += u'.' + fractionText;
    // Zero under FM9.99 has lost its integer and fraction digits by now, and the bare point
    // becomes "0".
    if (body.isEmpty() || body == u".")
        body = blankInteger ? QString() : QStringLiteral("0");
    const bool negative = number.isNegative() && !zero;
    switch (model.sign) {
    case Model::Sign::Minus:
        body = negative ? u'-' + body : body;
        break;
    case Model::Sign::LeadingS:
        body = (negative ? u'-' : u'+') + body;
        break;
    case Model::Sign::TrailingS:
        body += negative ? u'-' : u'+';
        break;
    case Model::Sign::TrailingMinus:
        // Without FM a positive number keeps a blank where the minus would stand, so that columns
        // of both signs line up. Brackets do the same on both sides.
        body += negative ? QStringLiteral("-") : model.fill ? QStringLiteral(" ") : QString();
        break;
    case Model::Sign::Brackets:
        body = negative ? u'<' + body + u'>' : model.fill ? u' ' + body + u' ' : body;
        break;
    }
    return model.fill ? body.rightJustified(width, u' ') : body;
}

// Works on the digits as text and hands them to the decimal type, with no double between. The text
// may have fewer digits than the format has places, but not more, on either side of the point.
OracleDecimal read(const QString& text, const QString& format)
{
    const Model model = modelOf(format);
    const DbError invalid(QStringLiteral("ORA-01722: invalid number ('%1' com o formato '%2')").arg(text, format));
    QString rest = text.trimmed();
    bool negative = false;
    switch (model.sign) {
    case Model::Sign::Minus:
        negative = rest.startsWith(u'-');
        if (negative || rest.startsWith(u'+'))
            rest.remove(0, 1);
        break;
    case Model::Sign::LeadingS:
        // S demands a sign in the text, while the default style and MI take a missing one as plus.
        if (!rest.startsWith(u'-') && !rest.startsWith(u'+'))
            throw invalid;
        negative = rest.startsWith(u'-');
        rest.remove(0, 1);
        break;
    case Model::Sign::TrailingS:
    case Model::Sign::TrailingMinus:
        negative = rest.endsWith(u'-');
        if (negative || rest.endsWith(u'+'))
            rest.chop(1);
        else if (model.sign == Model::Sign::TrailingS)
            throw invalid;
        break;
    case Model::Sign::Brackets:
        // Without both brackets the number is positive and the text stays whole, so a stray "<" or
        // a minus fails the digit check below.
        negative = rest.startsWith(u'<') && rest.endsWith(u'>');
        if (negative)
            rest = rest.mid(1, rest.size() - 2);
        break;
    }
    // Group separators where the format has them; then digits that fit its places.
    if (model.integer.contains(u','))
        rest.remove(u',');
    const qsizetype pointAt = rest.indexOf(u'.');
    const QString integerPart = pointAt < 0 ? rest : rest.left(pointAt);
    const QString fractionPart = pointAt < 0 ? QString() : rest.mid(pointAt + 1);
    const qsizetype integerPlaces = model.integer.count(u'9') + model.integer.count(u'0');
    const auto digitsOnly = [](const QString& part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A comma in the text of a format without one was not removed, and fails here as a non-digit;
    // so does a second point, which ends up in the fraction part.
    if (rest.isEmpty() || !digitsOnly(integerPart) || !digitsOnly(fractionPart) || integerPart.size() > integerPlaces
        || fractionPart.size() > model.fraction.size() || (pointAt >= 0 && !model.point))
        throw invalid;
    // A text such as ".5" gets its zero back and is read as "0.5".
    const std::optional<OracleDecimal> value =
        OracleDecimal::fromText((integerPart.isEmpty() ? QStringLiteral("0") : integerPart)
                                + (fractionPart.isEmpty() ? QString() : u'.' + fractionPart));
    if (!value)
        throw invalid;
    const OracleDecimal unshifted = value->scaled(-model.shift);
    return negative ? unshifted.negated() : unshifted;
}

} // namespace db::OracleNumberFormat
