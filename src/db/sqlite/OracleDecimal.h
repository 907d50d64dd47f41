#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace db {

// A NUMBER as Oracle computes it: decimal, not binary. The engine stores
// INTEGER and REAL; a REAL operand is read as the shortest decimal that gives
// it back (1.005 stays 1.005), the operation is done in IEEE decimal128
// (34 significant digits, Intel's decimal library), and the result goes back
// as an integer when it is whole and fits, as the text of its digits when it
// is whole and does not (the engine's REAL would lose digits), otherwise as
// the nearest REAL. So a whole result keeps 34 significant digits and a
// non-integer one 15 to 17, where Oracle keeps 38.
class OracleDecimal {
public:
    static OracleDecimal fromInteger(qint64 value);
    static OracleDecimal fromReal(double value);
    // Oracle's number text (see OracleNumberFormat::read), rounded to 34
    // significant digits; nothing for any other text.
    static std::optional<OracleDecimal> fromText(const QString& text);

    OracleDecimal plus(const OracleDecimal& other) const;
    OracleDecimal minus(const OracleDecimal& other) const;
    OracleDecimal times(const OracleDecimal& other) const;
    // The divisor is not zero (the caller raises ORA-01476 first).
    OracleDecimal dividedBy(const OracleDecimal& divisor) const;
    // MOD: the sign of this; this itself when `divisor` is zero.
    OracleDecimal modulo(const OracleDecimal& divisor) const;
    // ROUND (halves away from zero) and TRUNC at `places` after the point
    // (before it when negative).
    OracleDecimal rounded(int places) const;
    OracleDecimal truncated(int places) const;

    OracleDecimal negated() const;
    // CEIL and FLOOR: the whole number at or above, at or below.
    OracleDecimal ceiling() const;
    OracleDecimal floor() const;
    // REMAINDER: this minus the divisor times the whole number nearest the
    // quotient (the even one at a half). The divisor is not zero.
    OracleDecimal remainder(const OracleDecimal& divisor) const;
    // POWER and SQRT, rounded to 34 digits (exact where the result fits).
    OracleDecimal power(const OracleDecimal& exponent) const;
    OracleDecimal squareRoot() const;
    // This times ten to `exponent`, exactly.
    OracleDecimal scaled(int exponent) const;

    bool isZero() const;
    bool isNegative() const;
    bool isWhole() const;
    bool operator==(const OracleDecimal& other) const;
    bool operator<(const OracleDecimal& other) const;
    // The value when it is whole and fits in 64 bits.
    std::optional<qint64> integer() const;
    // The nearest double.
    double real() const;
    // Plain decimal digits with `places` digits after the point ("-0.50" for
    // -0.5 and 2; "3" for 3 and 0), after rounding halves away from zero.
    QString fixedText(int places) const;
    // The value as Oracle writes it without a format: no exponent, no
    // trailing zeros after the point, no zero before it (".5", "-.5").
    QString text() const;

private:
    friend struct OracleDecimalBits;
    // The library's 128-bit value, kept opaque here.
    quint64 bits_[2] = {0, 0};
};

} // namespace db
