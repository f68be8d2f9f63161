#include "model/ShortestReal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int MaxWholeDigits = 40;  // whole numbers written out in the buffer below

// The same for a double and a float: each is read back as its own type.
template <class Real>
std::string shortestText(Real value) {
    // Enough significant digits for every number of the type.
    constexpr int MaxSignificantDigits = sizeof(Real) == sizeof(float) ? 9 : 17;
    const auto readBack = [](const char* text) -> Real {
        if constexpr (sizeof(Real) == sizeof(float)) return std::strtof(text, nullptr);
        else return std::strtod(text, nullptr);
    };
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";

    // The fewest significant digits that read back exactly, correctly rounded: d.ddde±X.
    char text[48 + MaxWholeDigits];
    for (int digits = 1; digits <= MaxSignificantDigits; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, double(std::fabs(value)));
        if (readBack(text) == std::fabs(value)) break;
    }
    std::string digits;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = int(digits.size());

    // Scientific: d[.ddd]e±XX, at least two exponent digits.
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    // Built by appending: GCC 12 warns (-Wrestrict, a false alarm) on "." + a temporary string.
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific.append(".").append(digits, 1);
    scientific += exponentText;

    // Plain: the point moved into place, zeros filled in. A whole number has the exact value's
    // digits, as many as the shortest digits and their zeros, so the choice below is the same;
    // one that long always loses to the exponent form.
    std::string plain;
    if (exponent >= MaxWholeDigits)
        plain = digits + std::string(size_t(exponent - (count - 1)), '0');
    else if (exponent >= count - 1)
        plain = (std::snprintf(text, sizeof text, "%.0f", double(std::fabs(value))), std::string(text));
    else if (exponent >= 0)
        plain.append(digits, 0, size_t(exponent) + 1).append(".").append(digits, size_t(exponent) + 1);
    else
        plain.append("0.").append(size_t(-exponent - 1), '0').append(digits);

    return sign + (scientific.size() < plain.size() ? scientific : plain);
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
