// The numeric edit's reading of typed or pasted text, and its writing of the
// number back: whatever was read, written with d places and read again, gives
// the number within half a unit of the last place (and the double's own
// precision, which four decimals of a large number exceed).
#include "forms/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QChar decimal = (data[0] & 1) ? QChar(u',') : QChar(u'.');
    const QChar thousands = decimal == u',' ? QChar(u'.') : QChar(u',');
    const int decimals = (data[0] >> 1) % 7;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const double value = forms::NumberText::extractValue(text, decimal);
    const QString fixed = forms::NumberText::fixed(value, decimals, decimal);
    forms::NumberText::number(value, decimals, decimal, thousands);
    forms::NumberText::general(value, decimal);

    if (std::isfinite(value) && std::fabs(value) < 1e12) {
        const double again = forms::NumberText::extractValue(fixed, decimal);
        const double precision = 4 * std::numeric_limits<double>::epsilon() * std::fabs(value);
        if (std::fabs(again - value) > 0.5 * std::pow(10.0, -decimals) + precision + 1e-12)
            __builtin_trap();
    }
    return 0;
}
