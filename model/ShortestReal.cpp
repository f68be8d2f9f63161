#include "model/ShortestReal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <fmt/format.h>

namespace {

constexpr int MaxWholeDigits = 40;  // up to this exponent a plain whole number may be shorter

// A positive number as its significant digits d1 d2 ... dn (no trailing zero) and the power of
// ten of the first: d1.d2...dn e `exponent`.
struct Decimal {
    char digits[32];
    int count = 0;
    int exponent = 0;
};

// The digits of a number's text as {fmt} or printf write it: 12.5, 0.00125, 125000 or 1.25e-07.
Decimal decimalOf(const char* text, const char* end) {
    Decimal d;
    int leadingZeros = 0;
    int beforePoint = -1;  // digit characters before the point, leading zeros included
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') beforePoint = leadingZeros + d.count;
        else if (d.count == 0 && *p == '0') ++leadingZeros;
        else if (d.count < int(sizeof d.digits)) d.digits[d.count++] = *p;
    }
    if (beforePoint < 0) beforePoint = leadingZeros + d.count;
    int power = 0;
    if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, power);
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    d.exponent = beforePoint - leadingZeros - 1 + power;
    return d;
}

template <class Real>
Real readBack(const char* text) {
    if constexpr (sizeof(Real) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// The fewest correctly rounded significant digits that read back to the number, from `fewest`
// on. For all numbers but powers of two these are the shortest digits themselves; a power of two
// lies twice as far from the number above it as from the one below, and there the shortest
// digits need not be the correctly rounded ones, which are what the program writes.
template <class Real>
Decimal correctlyRounded(Real magnitude, int fewest) {
    constexpr int MaxSignificantDigits = sizeof(Real) == sizeof(float) ? 9 : 17;
    char text[48];
    int length = 0;
    for (int digits = fewest; digits <= MaxSignificantDigits; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*e", digits - 1, double(magnitude));
        if (readBack<Real>(text) == magnitude) break;
    }
    return decimalOf(text, text + length);
}

int decimalWidth(int n) {
    int width = 1;
    for (; n >= 10; n /= 10) ++width;
    return width;
}

// The same for a double and a float: each is read back as its own type.
template <class Real>
std::string shortestText(Real value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string out = std::signbit(value) ? "-" : "";
    if (value == 0) return out + "0";
    const Real magnitude = std::fabs(value);

    // The shortest digits that read back, the nearest such ({fmt}'s Dragonbox).
    char text[64];
    const auto written = fmt::format_to_n(text, sizeof text, "{}", magnitude);
    Decimal d = decimalOf(text, text + std::min(written.size, sizeof text));
    int binaryExponent = 0;
    if (std::frexp(magnitude, &binaryExponent) == Real(0.5)) d = correctlyRounded(magnitude, d.count);
    const int count = d.count, exponent = d.exponent;

    // Scientific, d[.ddd]e±XX with at least two exponent digits, or plain with the point moved
    // into place, whichever is shorter (plain on a tie).
    const size_t scientificLength =
        size_t(count + (count > 1) + 2 + std::max(2, decimalWidth(std::abs(exponent))));
    std::string whole;  // a whole number of 2^53 or more: its exact value's digits
    size_t plainLength = 0;
    if (exponent >= MaxWholeDigits) {
        plainLength = size_t(exponent) + 1;
    } else if (exponent >= count - 1) {
        // Below 2^53 (2^24 for a float) a whole number is its shortest digits and zeros exactly.
        if (magnitude >= std::ldexp(Real(1), std::numeric_limits<Real>::digits)) {
            std::snprintf(text, sizeof text, "%.0f", double(magnitude));
            whole = text;
            plainLength = whole.size();
        } else {
            plainLength = size_t(exponent) + 1;
        }
    } else {
        plainLength = exponent >= 0 ? size_t(count) + 1 : size_t(count + 1 - exponent);
    }

    if (scientificLength < plainLength) {
        out += d.digits[0];
        if (count > 1) out.append(".").append(d.digits + 1, size_t(count - 1));
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out += exponentText;
    }
    if (!whole.empty()) return out += whole;
    if (exponent >= count - 1) return out.append(d.digits, size_t(count)).append(size_t(exponent - (count - 1)), '0');
    if (exponent >= 0)
        return out.append(d.digits, size_t(exponent) + 1).append(".").append(d.digits + exponent + 1,
                                                                             size_t(count - exponent - 1));
    return out.append("0.").append(size_t(-exponent - 1), '0').append(d.digits, size_t(count));
}

}  // namespace

std::string shortestRealText(double value) { return shortestText(value); }
std::string shortestFloatText(float value) { return shortestText(value); }

std::optional<double> wholeNumberByStrtod(std::string_view text) {
    // strtod held to what from_chars reads. The program and its tools set no locale, so the
    // point is '.'.
    const std::string copy(text);
    const char* digits = copy.c_str() + (!copy.empty() && copy[0] == '-');
    if (*digits == '\0' || *digits == '+' || std::strchr(" \t\n\v\f\r", *digits)) return {};
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return {};
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod also says ERANGE for a subnormal result, which from_chars reads; both refuse one
    // that overflows or that underflows to zero.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || (errno == ERANGE && value == 0)) return {};
    return value;
}

std::optional<double> wholeNumber(std::string_view text) {
#if defined(__cpp_lib_to_chars)
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return {};
    return value;
#else
    return wholeNumberByStrtod(text);
#endif
}
