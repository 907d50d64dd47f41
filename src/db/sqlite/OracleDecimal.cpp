/*
 * Does decimal arithmetic and text conversion for Oracle-style numbers on top of a 128-bit decimal
 * floating-point library that carries 34 significant digits. A number enters from an integer, a
 * double or text, stays as raw bits inside OracleDecimal, and is unpacked and repacked around each
 * library call, so operations return new values and share no state. Status flags start at zero in
 * each call, and only the conversion to an integer reads them; elsewhere an inexact or invalid
 * result shows up only in the value itself.
 */
#include "db/sqlite/OracleDecimal.h"

#include "db/sqlite/OracleNumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

// The library's plain configuration (libbidgcc000): values passed by value,
// the rounding mode and the status flags passed to each call.
#include <bid_conf.h>
#include <bid_functions.h>

namespace db {

// Bridges bits_ and the library's type by copying bytes, which avoids aliasing one type through a
// pointer to the other. Both directions copy sizeof(BID_UINT128) bytes, so bits_ must be exactly
// that large.
struct OracleDecimalBits {
    static BID_UINT128 raw(const OracleDecimal& value)
    {
        BID_UINT128 raw;
        std::memcpy(&raw, value.bits_, sizeof raw);
        return raw;
    }
    static OracleDecimal value(const BID_UINT128& raw)
    {
        OracleDecimal value;
        std::memcpy(value.bits_, &raw, sizeof raw);
        return value;
    }
};

namespace {

static_assert(sizeof(BID_UINT128) == 2 * sizeof(quint64));

// Ties go to the even digit. This governs arithmetic results that exceed 34 digits; rounding at a
// decimal place goes through roundAt instead, where ties go away from zero.
constexpr _IDEC_round nearest = BID_ROUNDING_TO_NEAREST;

BID_UINT128 raw(const OracleDecimal& value)
{
    return OracleDecimalBits::raw(value);
}

OracleDecimal value(const BID_UINT128& raw)
{
    return OracleDecimalBits::value(raw);
}

// Shifting by a power of ten is exact, so rounding at `places` is rounding
// the shifted value to a whole number.
OracleDecimal roundAt(const OracleDecimal& number, int places, bool away)
{
    _IDEC_flags flags = 0;
    // The clamp also keeps -shift below defined for the lowest int. With places 2, 2.345 becomes
    // 234.5, then 235 (away) or 234 (toward zero), and returns as 2.35 or 2.34. Negative places
    // round left of the point: 1250 at -2 gives 1300.
    const int shift = std::clamp(places, -7000, 7000);
    const BID_UINT128 shifted = bid128_scalbn(raw(number), shift, nearest, &flags);
    const BID_UINT128 whole =
        away ? bid128_round_integral_nearest_away(shifted, &flags) : bid128_round_integral_zero(shifted, &flags);
    return value(bid128_scalbn(whole, -shift, nearest, &flags));
}

} // namespace

OracleDecimal OracleDecimal::fromInteger(qint64 number)
{
    return value(bid128_from_int64(number));
}

OracleDecimal OracleDecimal::fromReal(double number)
{
    // Infinity and NaN have no digits to parse below, so the library converts them directly.
    if (!std::isfinite(number)) {
        _IDEC_flags flags = 0;
        return value(binary64_to_bid128(number, nearest, &flags));
    }
    // The shortest digits that read back as `number` ("1.005e+00"): what the
    // literal was. At most 17 digits, so the coefficient goes straight into
    // the 128-bit layout: sign, biased exponent, coefficient.
    std::array<char, 40> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::scientific);
    const char* at = text.data();
    const bool negative = *at == '-';
    at += negative ? 1 : 0;
    quint64 coefficient = 0;
    int digits = 0;
    for (; at < written.ptr && *at != 'e'; ++at) {
        if (*at != '.') {
            coefficient = coefficient * 10 + quint64(*at - '0');
            ++digits;
        }
    }
    int exponent = 0;
    // from_chars rejects a leading plus, so it is skipped; a minus is left for it to read.
    std::from_chars(at + (at[1] == '+' ? 2 : 1), written.ptr, exponent);
    // The digits were gathered as a whole number, so the exponent drops by the digits after the
    // point: 1.005 gives coefficient 1005 and exponent 0 - 3 = -3.
    exponent -= digits - 1;
    constexpr int bias = 6176;
    BID_UINT128 bits;
    // Seventeen digits fit in 64 bits, so the coefficient never reaches the high word, where the
    // exponent starts at bit 49 and the sign is the top bit.
    bits.w[0] = coefficient;
    bits.w[1] = (negative ? 0x8000000000000000ULL : 0) | (quint64(exponent + bias) << 49);
    return value(bits);
}

std::optional<OracleDecimal> OracleDecimal::fromText(const QString& text)
{
    // The format reader decides what counts as a number; without this gate the library would turn
    // unreadable text into NaN instead of reporting a failure.
    if (!OracleNumberFormat::read(text))
        return std::nullopt;
    QByteArray digits = text.trimmed().toLatin1();
    _IDEC_flags flags = 0;
    return value(bid128_from_string(digits.data(), nearest, &flags));
}

OracleDecimal OracleDecimal::plus(const OracleDecimal& other) const
{
    _IDEC_flags flags = 0;
    return value(bid128_add(raw(*this), raw(other), nearest, &flags));
}

OracleDecimal OracleDecimal::minus(const OracleDecimal& other) const
{
    _IDEC_flags flags = 0;
    return value(bid128_sub(raw(*this), raw(other), nearest, &flags));
}

OracleDecimal OracleDecimal::times(const OracleDecimal& other) const
{
    _IDEC_flags flags = 0;
    return value(bid128_mul(raw(*this), raw(other), nearest, &flags));
}

// A zero divisor raises no error here: the result is infinity, or NaN for zero by zero.
OracleDecimal OracleDecimal::dividedBy(const OracleDecimal& divisor) const
{
    _IDEC_flags flags = 0;
    return value(bid128_div(raw(*this), raw(divisor), nearest, &flags));
}

OracleDecimal OracleDecimal::modulo(const OracleDecimal& divisor) const
{
    // A zero divisor returns the dividend, where fmod would give NaN.
    if (divisor.isZero())
        return *this;
    // fmod is exact and keeps the dividend's sign: Oracle's MOD.
    _IDEC_flags flags = 0;
    return value(bid128_fmod(raw(*this), raw(divisor), &flags));
}

OracleDecimal OracleDecimal::rounded(int places) const
{
    return roundAt(*this, places, true);
}

OracleDecimal OracleDecimal::truncated(int places) const
{
    return roundAt(*this, places, false);
}

OracleDecimal OracleDecimal::negated() const
{
    return value(bid128_negate(raw(*this)));
}

OracleDecimal OracleDecimal::ceiling() const
{
    _IDEC_flags flags = 0;
    return value(bid128_round_integral_positive(raw(*this), &flags));
}

OracleDecimal OracleDecimal::floor() const
{
    _IDEC_flags flags = 0;
    return value(bid128_round_integral_negative(raw(*this), &flags));
}

// Unlike modulo, the quotient is rounded to the nearest whole number, ties to even, so the sign
// may differ from the dividend's: 11 by 4 gives -1 here and 3 from modulo.
OracleDecimal OracleDecimal::remainder(const OracleDecimal& divisor) const
{
    _IDEC_flags flags = 0;
    return value(bid128_rem(raw(*this), raw(divisor), &flags));
}

OracleDecimal OracleDecimal::power(const OracleDecimal& exponent) const
{
    _IDEC_flags flags = 0;
    return value(bid128_pow(raw(*this), raw(exponent), nearest, &flags));
}

OracleDecimal OracleDecimal::squareRoot() const
{
    _IDEC_flags flags = 0;
    return value(bid128_sqrt(raw(*this), nearest, &flags));
}

OracleDecimal OracleDecimal::scaled(int exponent) const
{
    _IDEC_flags flags = 0;
    return value(bid128_scalbn(raw(*this), std::clamp(exponent, -7000, 7000), nearest, &flags));
}

bool OracleDecimal::isZero() const
{
    return bid128_isZero(raw(*this)) != 0;
}

bool OracleDecimal::isNegative() const
{
    // Decimal zero can carry a sign, and negative zero must not count as negative.
    return bid128_isSigned(raw(*this)) != 0 && !isZero();
}

bool OracleDecimal::isWhole() const
{
    _IDEC_flags flags = 0;
    return bid128_quiet_equal(raw(*this), bid128_round_integral_zero(raw(*this), &flags), &flags) != 0;
}

bool OracleDecimal::operator==(const OracleDecimal& other) const
{
    // Compares by value, not by bits: 1.0 and 1.00 are equal although their stored exponents
    // differ. NaN equals nothing, itself included.
    _IDEC_flags flags = 0;
    return bid128_quiet_equal(raw(*this), raw(other), &flags) != 0;
}

bool OracleDecimal::operator<(const OracleDecimal& other) const
{
    _IDEC_flags flags = 0;
    return bid128_quiet_less(raw(*this), raw(other), &flags) != 0;
}

std::optional<qint64> OracleDecimal::integer() const
{
    _IDEC_flags flags = 0;
    // This variant truncates but flags any lost fraction, so 2.00 gives 2, while 2.5 (inexact) and
    // 1E19 (out of range) give nothing.
    const BID_SINT64 number = bid128_to_int64_xint(raw(*this), &flags);
    if (flags & (BID_INEXACT_EXCEPTION | BID_INVALID_EXCEPTION))
        return std::nullopt;
    return number;
}

double OracleDecimal::real() const
{
    _IDEC_flags flags = 0;
    return bid128_to_binary64(raw(*this), nearest, &flags);
}

QString OracleDecimal::fixedText(int places) const
{
    places = std::clamp(places, 0, 100);
    const OracleDecimal number = rounded(places);
    // The library writes "[-+]<coefficient>E<exponent>".
    std::array<char, 64> buffer{};
    _IDEC_flags flags = 0;
    bid128_to_string(buffer.data(), raw(number), &flags);
    const QString written = QString::fromLatin1(buffer.data());
    const qsizetype e = written.indexOf(u'E');
    QString digits = written.mid(1, e - 1);
    const int exponent = written.mid(e + 1).toInt();
    // Pads the coefficient until its last digit stands at `places`: 2.5 at 2 places is 25E-1,
    // becomes 250, and then 2.50.
    if (exponent > -places)
        digits += QString(exponent + places, u'0');
    else
        digits.chop(-places - exponent); // only zeros: the value is rounded at `places`
    // Leaves at least one digit before the point: 5E-2 at 2 places becomes 005, then 0.05.
    if (digits.size() <= places)
        digits.prepend(QString(places + 1 - digits.size(), u'0'));
    if (places > 0)
        digits.insert(digits.size() - places, u'.');
    // A small negative that rounded to zero loses its sign, so -0.001 at 2 places reads 0.00.
    return written.startsWith(u'-') && !number.isZero() ? u'-' + digits : digits;
}

// Writes the shortest plain form, without an exponent or, unlike fixedText, a zero before the
// point.
QString OracleDecimal::text() const
{
    if (isZero())
        return QStringLiteral("0");
    std::array<char, 64> buffer{};
    _IDEC_flags flags = 0;
    bid128_to_string(buffer.data(), raw(*this), &flags);
    const QString written = QString::fromLatin1(buffer.data());
    const qsizetype e = written.indexOf(u'E');
    QString digits = written.mid(1, e - 1);
    int exponent = written.mid(e + 1).toInt();
    // Trailing zeros move into the exponent so equal values read alike: 1500E-2 becomes 15E0 and
    // prints as 15.
    while (digits.size() > 1 && digits.endsWith(u'0')) {
        digits.chop(1);
        ++exponent;
    }
    // Three cases by where the point falls: 15E2 gives 1500, 125E-1 gives 12.5, and 5E-2 gives
    // .05.
    if (exponent >= 0)
        digits += QString(exponent, u'0');
    else if (-exponent < digits.size())
        digits.insert(digits.size() + exponent, u'.');
    else
        digits = u'.' + QString(-exponent - digits.size(), u'0') + digits;
    return isNegative() ? u'-' + digits : digits;
}

} // namespace db
