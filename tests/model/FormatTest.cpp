/*
 * Checks formatFixed, which writes a double as fixed-point text. The text has a sign column
 * holding a space or a minus, always a decimal point, and exact halves rounded away from zero.
 * Magnitudes below 0.001 are shown as an unsigned zero. Text longer than ten characters, and any
 * non-finite value, becomes nine stars after the sign column. Each result points into one shared
 * buffer, so it must be read before the next call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "model/Format.h"

namespace {
struct FormatCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FormatFixed, ShowsSignColumnPointAndDecimals) {
    // Even with no decimals the point is kept: 50 gives " 50.". The sign column counts toward the
    // ten-character limit.
    const FormatCase cases[] = {
        {1234.567, 2, " 1234.57"}, {-0.05, 2, "-0.05"},
        {0.0004, 4, " 0.0000"},    {0.001, 4, " 0.0010"},
        {0.999, 2, " 1.00"},       {50, 0, " 50."},
        {-50, 0, "-50."},          {0, 0, " 0."},
        {0, 2, " 0.00"},           {0.05, 1, " 0.1"},
        {3.14159, 4, " 3.1416"},   {-123456.78, 2, "-123456.78"},  // exactly ten characters still fit
        {0.5, 7, " 0.5000000"},
    };
    for (const FormatCase& c : cases)
        EXPECT_STREQ(formatFixed(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

TEST(FormatFixed, RoundingCarriesIntoANewDigit) {
    // For example, 9.999 at two decimals rounds to 10.00, which gains a digit. The value 0.125 is
    // exact in binary, so it is a true half and goes up to 0.13.
    const FormatCase cases[] = {
        {9.999, 2, " 10.00"}, {99.96, 1, " 100.0"},
        {-9.5, 0, "-10."},    {2.5, 0, " 3."},  // exact halves round away from zero
        {0.125, 2, " 0.13"},  {0.0015, 3, " 0.002"},
    };
    for (const FormatCase& c : cases)
        EXPECT_STREQ(formatFixed(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

// The cut-off drops the sign: -0.0009 and -0.0 give the same text as 0.0009, " 0." followed by d
// zeros.
TEST(FormatFixed, BelowTheCutOffIsZeroWithoutSignForEveryDecimalsCount) {
    for (int d : {0, 1, 2, 4}) {
        const std::string zero = std::string(" 0.") + std::string(d, '0');
        EXPECT_EQ(formatFixed(0.0009, d), zero) << d;
        EXPECT_EQ(formatFixed(-0.0009, d), zero) << d;
        EXPECT_EQ(formatFixed(-0.0, d), zero) << d;
    }
    EXPECT_STREQ(formatFixed(0.001, 4), " 0.0010");
    // At the cut-off a negative value keeps its sign even where it rounds to zero.
    EXPECT_STREQ(formatFixed(-0.004, 2), "-0.00");
}

// The second call overwrites the text the first pointer shows, so callers must copy a result they
// keep.
TEST(FormatFixed, EveryCallReusesOneBuffer) {
    const char* first = formatFixed(1.5, 1);
    const char* second = formatFixed(-2.25, 2);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "-2.25");
}

TEST(FormatFixed, TooLongOrNotANumberShowsStarsWithinTheBuffer) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 999999.999 at two decimals rounds to 1000000.00, which is eleven characters with the sign
    // column. The same happens to 0.5 at eight decimals. A NaN gets a space in the sign column
    // whatever its sign bit.
    const FormatCase cases[] = {
        {1e308, 0, " *********"},
        {-1e308, 4, "-*********"},
        {1e9, 0, " *********"},
        {123456789.0, 0, " *********"},  // 11 with the point
        {12345678.9, 1, " *********"},
        {1234567.89, 2, " *********"},
        {-99999.99999, 4, "-*********"},
        {999999.999, 2, " *********"},  // by the carry
        {0.5, 8, " *********"},
        {1, 1000, " *********"},
        {-1, std::numeric_limits<int>::max(), "-*********"},
        {inf, 2, " *********"},
        {-inf, 0, "-*********"},
        {nan, 2, " *********"},
        {-nan, 0, " *********"},
    };
    for (const FormatCase& c : cases) {
        const char* text = formatFixed(c.value, c.decimals);
        EXPECT_STREQ(text, c.text) << c.value << " / " << c.decimals;
        // Even a huge decimals count never makes the text longer than ten characters.
        EXPECT_LE(std::strlen(text), 10u);
    }
    // The largest that fit, just below the limits.
    EXPECT_STREQ(formatFixed(12345678.0, 0), " 12345678.");
    EXPECT_STREQ(formatFixed(-1234567.8, 1), "-1234567.8");
    EXPECT_STREQ(formatFixed(9999.9999, 4), " 9999.9999");
    // A negative count of decimals is taken as none.
    EXPECT_STREQ(formatFixed(7.6, -3), " 8.");
}
}  // namespace
