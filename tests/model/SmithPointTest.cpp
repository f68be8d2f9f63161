/*
 * Checks that smithPoint maps a normalised impedance r + jx to a chart pixel, and that
 * truncatePixel turns a coordinate into an int. The expected pixels follow the reflection
 * coefficient (z - 1) / (z + 1), scaled by 200 about the centre (430, 260), with positive
 * reactance upward. For example, r = 5 gives 4 / 6 of 200, which is 133.3, truncated to 133, so x
 * = 563.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/SmithPoint.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(SmithPoint, MapsImpedancesToChartPixels) {
    struct Case {
        double r, x;
        int px, py;
    };
    // For 2 - j2 the coefficient is (7 - 4j) / 13, so the offsets 107.7 right and 61.5 down
    // truncate to 107 and 61, giving (537, 321).
    const Case cases[] = {
        {1, 0, 430, 260},     {0, 0, 230, 260},   {0, 1, 430, 60},
        {0, -1, 430, 460},    {0.2, 0, 297, 260},  // offset -133.3 cut to -133 before the centre is added
        {0.2, 0.4, 331, 160}, {5, 0, 563, 260},   {1e30, 1e30, 630, 260},  // open circuit
        {2, -2, 537, 321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " + j" << c.x);
        const ScreenPoint p = smithPoint(c.r, c.x);
        EXPECT_EQ(p.x, c.px);
        EXPECT_EQ(p.y, c.py);
    }
}

TEST(SmithPoint, NonFiniteAndHugeInputsLandAtDefinedPlaces) {
    struct Case {
        double r, x;
        int px, py;
    };
    // Near the pole the coefficient explodes: for -1 + j1e-300 it is about 2e300 upward, clamped
    // to 30000, so y = 260 - 30000. For -1.0000001 it is about 2e7 to the right, clamped the same
    // way.
    const Case cases[] = {
        {nan, 0, 430, 260},        {0, nan, 430, 260},          {nan, nan, 430, 260},   // NaN: the centre
        {inf, 0, 630, 260},        {0, -inf, 630, 260},         {-inf, inf, 630, 260},  // infinity: open
        {1e200, 0, 630, 260},      {1e300, -1e300, 630, 260},   {-1e300, 0, 630, 260},
        {3e170, 1e160, 630, 260},  {-1, 0, 430, 260},            // the pole: 0 / 0 holds at the centre
        {-1, 1e-300, 430, -29740}, {-1.0000001, 0, 30430, 260},  // near the pole: held at 30000 out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " + j" << c.x);
        const ScreenPoint p = smithPoint(c.r, c.x);
        EXPECT_EQ(p.x, c.px);
        EXPECT_EQ(p.y, c.py);
    }
}

TEST(SmithPoint, PixelTruncationIsDefinedEverywhere) {
    struct Case {
        double value;
        int pixel;
    };
    // Truncation goes toward zero, so -0.5 gives 0. Values clamp to plus or minus 30000,
    // infinities included, and NaN gives 0.
    const Case cases[] = {{-133.33, -133},  {133.9, 133}, {-0.5, 0},      {29999.9, 29999}, {1e9, 30000},
                          {-1e300, -30000}, {inf, 30000}, {-inf, -30000}, {nan, 0}};
    for (const Case& c : cases) EXPECT_EQ(truncatePixel(c.value), c.pixel) << c.value;
}

}  // namespace
