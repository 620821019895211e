#include "session/FixedDecimalFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Beyond these the value goes to QLocale: the buffers below stay small and the exactness
// argument in roundedDigits holds (scaling by 2^(decimals + 1) stays exact).
constexpr double kFastLimit = 1e15;
constexpr int kFastMaxDecimals = 15;
constexpr int kDigitsCapacity = 48; // 15 integer digits, point, 16 decimals, carry

// Writes |value| with `decimals` decimals, ties away from zero, as ASCII digits with '.';
// returns the length. std::to_chars rounds exactly but breaks ties to even; a tie is only
// possible when the value has at most decimals + 1 binary fraction digits, and then its
// decimal expansion with decimals + 1 digits is exact and shows the 5.
int roundedDigits(double magnitude, int decimals, char* out)
{
    const double scaled = std::ldexp(magnitude, decimals + 1);
    if (scaled == std::floor(scaled)) {
        const auto exact = std::to_chars(out, out + kDigitsCapacity, magnitude, std::chars_format::fixed, decimals + 1);
        int length = int(exact.ptr - out);
        const bool tie = out[length - 1] == '5';
        --length; // the extra digit
        if (decimals == 0)
            --length; // and the point before it
        if (!tie)
            return length;
        // Add one unit in the last place, carrying through nines.
        for (int i = length - 1; i >= 0; --i) {
            if (out[i] == '.')
                continue;
            if (out[i] != '9') {
                ++out[i];
                return length;
            }
            out[i] = '0';
        }
        std::copy_backward(out, out + length, out + length + 1);
        out[0] = '1';
        return length + 1;
    }
    const auto rounded = std::to_chars(out, out + kDigitsCapacity, magnitude, std::chars_format::fixed, decimals);
    return int(rounded.ptr - out);
}

} // namespace

FixedDecimalFormat::FixedDecimalFormat(const QLocale& locale)
    : m_locale(locale)
    , m_negativeSign(locale.negativeSign().toUtf8())
    , m_decimalPoint(locale.decimalPoint().toUtf8())
    , m_fast(locale.zeroDigit() == QLatin1String("0")
             && locale.numberOptions().testFlag(QLocale::OmitGroupSeparator))
{
}

void FixedDecimalFormat::append(QByteArray& out, double value, int decimals) const
{
    if (!m_fast || !std::isfinite(value) || std::abs(value) >= kFastLimit || decimals < 0
        || decimals > kFastMaxDecimals) {
        out += m_locale.toString(value, 'f', decimals).toUtf8();
        return;
    }
    // QLocale drops the sign of -0 but keeps it on a negative value that rounds to zero.
    if (value < 0)
        out += m_negativeSign;
    std::array<char, kDigitsCapacity + 1> digits;
    const int length = roundedDigits(std::abs(value), decimals, digits.data());
    const int integerLength = decimals > 0 ? length - decimals - 1 : length;
    out.append(digits.data(), integerLength);
    if (decimals > 0) {
        out += m_decimalPoint;
        out.append(digits.data() + integerLength + 1, decimals);
    }
}

QByteArray FixedDecimalFormat::format(double value, int decimals) const
{
    QByteArray out;
    append(out, value, decimals);
    return out;
}
