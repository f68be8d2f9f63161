#include "model/Format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr int FormatLength = 10;

// Stars, not a clipped number: a cut-off "12345678.9" would read as a valid, wrong value,
// while a field of stars is the usual sign of a number too wide for its column.
const char* overflowText(char* buffer, char sign) {
    buffer[0] = sign;
    std::memset(buffer + 1, '*', FormatLength - 1);
    buffer[FormatLength] = '\0';
    return buffer;
}
}  // namespace

const char* formatFixed(double value, int decimals) {
    static char buffer[FormatLength + 1];

    if (std::isnan(value)) return overflowText(buffer, ' ');
    // A magnitude below the cut-off is zero, and loses its sign with it.
    if (std::fabs(value) < 0.001) value = 0;
    const char sign = value < 0 ? '-' : ' ';
    if (std::isinf(value)) return overflowText(buffer, sign);
    const double magnitude = std::fabs(value);
    if (decimals < 0) decimals = 0;

    // Sign, at least one integer digit, the point and the decimals must fit; anything of
    // 1e9 or more has ten integer digits and never does.
    if (decimals > FormatLength - 3 || magnitude >= 1e9) return overflowText(buffer, sign);

    // Far more digits than shown, so the rounding below sees the exact value: halves round
    // away from zero (2.5 shows as 3., 0.125 as 0.13).
    constexpr int Guard = 30;
    char exact[64];
    // At most 9 integer digits, the point and 37 decimals: it always fits, with a point.
    std::snprintf(exact, sizeof exact, "%.*f", decimals + Guard, magnitude);

    // Keep the integer digits, the point and the decimals; round on the first dropped digit.
    const char* point = std::strchr(exact, '.');
    const int kept = static_cast<int>(point - exact) + 1 + decimals;
    char digits[64];
    std::memcpy(digits, exact, kept);
    digits[kept] = '\0';
    bool carry = exact[kept] >= '5';
    for (int i = kept - 1; carry && i >= 0; --i) {
        if (digits[i] == '.') continue;
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }
    // A carry out of the first digit adds one: 9.999 -> 10.00.
    const int lead = carry ? 1 : 0;
    if (1 + lead + kept > FormatLength) return overflowText(buffer, sign);
    buffer[0] = sign;
    if (lead) buffer[1] = '1';
    std::memcpy(buffer + 1 + lead, digits, kept + 1);
    return buffer;
}
