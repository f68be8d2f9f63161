// The shortest real text against the standard library's own to_chars, which the desktop's
// library has: the same characters for every kind of double.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ShortestReal.h"

namespace {

std::string standardText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, error == std::errc{} ? end : buffer);
}

}  // namespace

TEST(ShortestReal, WritesWhatToCharsWrites) {
    using limits = std::numeric_limits<double>;
    const double cases[] = {0.0,   -0.0,   1.0,     -1.0,     100.0,        0.0001,     1e-30,  1e16,
                            1e21,  1e22,   123456.0, 1234567.0, 0.1 + 0.2,  5.66e-12,   50.0,   4.5,
                            9.5e-8, 1.0 / 3, 2.0 / 3 * 1e-5, 1e300,      limits::min(), limits::denorm_min(),
                            limits::max(), limits::epsilon(), limits::infinity(), -limits::infinity(),
                            std::ldexp(1.0, 60), std::ldexp(1.0, -60), std::ldexp(1.0, 1000), 9007199254740993.0};
    for (double v : cases) EXPECT_EQ(shortestRealText(v), standardText(v)) << "bits " << std::bit_cast<uint64_t>(v);
    EXPECT_EQ(shortestRealText(limits::quiet_NaN()), standardText(limits::quiet_NaN()));
}

TEST(ShortestReal, WritesWhatToCharsWritesForRandomDoubles) {
    std::mt19937_64 random(20261213);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        // Every exponent and mantissa, and values of the sizes designs hold.
        double v = std::bit_cast<double>(random());
        if (i % 2) v = std::ldexp(double(random() >> 11), int(random() % 120) - 100);
        if (!std::isfinite(v)) continue;
        const std::string ours = shortestRealText(v), theirs = standardText(v);
        if (ours != theirs) {
            ++mismatches;
            ADD_FAILURE() << "bits " << std::bit_cast<uint64_t>(v) << ": " << ours << " vs " << theirs;
        }
    }
}

// Floats are read back as floats: the digits that single out the float, not the double.
TEST(ShortestReal, WritesWhatToCharsWritesForFloats) {
    using limits = std::numeric_limits<float>;
    const auto standard = [](float value) {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, error == std::errc{} ? end : buffer);
    };
    const float cases[] = {0.0f, -0.0f, 1.0f, 0.1f, 433.92f, 2450.0f, 123456789.0f, 16777217.0f, 1e10f, 3e-5f,
                           limits::min(), limits::denorm_min(), limits::max(), limits::infinity()};
    for (float v : cases) EXPECT_EQ(shortestFloatText(v), standard(v)) << "bits " << std::bit_cast<uint32_t>(v);
    std::mt19937 random(20261213);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const float v = std::bit_cast<float>(uint32_t(random()));
        if (!std::isfinite(v)) continue;
        if (shortestFloatText(v) != standard(v)) {
            ++mismatches;
            ADD_FAILURE() << "bits " << std::bit_cast<uint32_t>(v) << ": " << shortestFloatText(v) << " vs " << standard(v);
        }
    }
}

// ---- The digits the program has always written ----

// The routine that wrote the program's numbers before they came from a library, kept as the
// reference: the fewest correctly rounded digits (printf's %.*e) that read back, laid out as
// to_chars lays them out. Where its digits differ from to_chars' (at some powers of two, whose
// shortest digits are not the correctly rounded ones), these are the digits the program writes.
template <class Real>
std::string referenceText(Real value) {
    constexpr int MaxSignificantDigits = sizeof(Real) == sizeof(float) ? 9 : 17;
    constexpr int MaxWholeDigits = 40;
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    char text[48 + MaxWholeDigits];
    for (int digits = 1; digits <= MaxSignificantDigits; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, double(std::fabs(value)));
        const Real back = sizeof(Real) == sizeof(float) ? Real(std::strtof(text, nullptr)) : Real(std::strtod(text, nullptr));
        if (back == std::fabs(value)) break;
    }
    std::string digits;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = int(digits.size());
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific.append(".").append(digits, 1);
    scientific += exponentText;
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

// Every power of two with its neighbours (where shortest and correctly rounded digits part),
// whole numbers about 2^53 and 2^24 (where a float's exact digits are not its shortest ones),
// ties, and random numbers of every exponent and of the sizes designs hold.
template <class Real, class Bits>
void expectTheDigitsItAlwaysWrote(std::string (*written)(Real), int randomCount) {
    using limits = std::numeric_limits<Real>;
    std::vector<Real> cases = {Real(0.5), Real(2.5), Real(1e21), Real(1e22), Real(1e23), Real(123456789),
                               Real(16777217), Real(9007199254740993.0), limits::max(), limits::min(),
                               limits::denorm_min(), Real(0.1), Real(1e-5), Real(1e15), Real(1e16)};
    for (int e = limits::min_exponent - limits::digits; e < limits::max_exponent; ++e) {
        const Real power = std::ldexp(Real(1), e);
        cases.insert(cases.end(), {power, std::nextafter(power, Real(0)), std::nextafter(power, limits::max())});
    }
    std::mt19937_64 random(20261215);
    for (int i = 0; i < randomCount; ++i) {
        cases.push_back(std::bit_cast<Real>(Bits(random())));
        cases.push_back(std::ldexp(Real(random() >> 40), int(random() % 100) - 70));
    }
    int mismatches = 0;
    for (Real v : cases) {
        if (!std::isfinite(v) || mismatches >= 10) continue;
        for (Real signed_ : {v, -v}) {
            const std::string ours = written(signed_), reference = referenceText(signed_);
            if (ours != reference) {
                ++mismatches;
                ADD_FAILURE() << "bits " << uint64_t(std::bit_cast<Bits>(signed_)) << ": " << ours << ", always "
                              << reference;
            }
        }
    }
}

TEST(ShortestReal, WritesTheDigitsItAlwaysWrote) {
    expectTheDigitsItAlwaysWrote<double, uint64_t>(shortestRealText, 50000);
    expectTheDigitsItAlwaysWrote<float, uint32_t>(shortestFloatText, 50000);
}

// A whole text read as one finite number: what from_chars reads, and the same by strtod for the
// standard libraries without it (the browser's), on texts users and files give, on texts both
// must refuse, and on the shortest texts of random doubles.
TEST(ShortestReal, WholeNumbersAreReadAsFromCharsReadsThemByEitherReader) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"50", 50.0},          {"-0.5", -0.5},     {"2450", 2450.0},        {"1e3", 1000.0},
        {"1.5E-12", 1.5e-12}, {".5", 0.5},        {"5.", 5.0},             {"0", 0.0},
        {"", std::nullopt},    {"+5", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
        {"5x", std::nullopt},  {"0x10", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"--5", std::nullopt},
        {"1e-310", 1e-310},    {"1e-400", std::nullopt}, {"0e-999", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(wholeNumber(text), expected) << "'" << text << "'";
        EXPECT_EQ(wholeNumberByStrtod(text), expected) << "'" << text << "' by strtod";
    }
    // A NUL inside the text ends neither reader's number early.
    EXPECT_EQ(wholeNumberByStrtod(std::string_view("5\0" "1", 3)), std::nullopt);
    EXPECT_EQ(wholeNumber(std::string_view("5\0" "1", 3)), std::nullopt);
    std::mt19937 random(20261214);
    for (int i = 0; i < 20000; ++i) {
        const double v = std::bit_cast<double>((uint64_t(random()) << 32) | random());
        if (!std::isfinite(v)) continue;
        const std::string text = shortestRealText(v);
        ASSERT_EQ(wholeNumber(text), v) << text;
        ASSERT_EQ(wholeNumberByStrtod(text), v) << text;
    }
}
