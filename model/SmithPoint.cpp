#include "model/SmithPoint.h"

#include <algorithm>
#include <cmath>

int truncatePixel(double value) {
    if (std::isnan(value)) return 0;
    return int(std::clamp(value, -PixelLimit, PixelLimit));  // the cast cuts toward zero
}

ScreenPoint smithPoint(double r, double x) {
    if (std::isnan(r) || std::isnan(x)) return {int16_t(ChartCentreX), int16_t(ChartCentreY)};
    double d = (r + 1) * (r + 1) + x * x;
    double column = (r * r - 1 + x * x) / d;
    double row = 2 * x / d;
    if (!std::isfinite(d)) {
        // Squares overflowed: G -> 1 for every impedance this large, so work on the scaled
        // values (z - 1) / (z + 1) = (a - 1/s + jb) / (a + 1/s + jb) with a = r/s, b = x/s.
        if (std::isinf(r) || std::isinf(x))
            return {int16_t(ChartCentreX + ChartRadius), int16_t(ChartCentreY)};
        const double s = std::max(std::fabs(r), std::fabs(x));
        const double a = r / s, b = x / s, e = 1 / s;
        d = (a + e) * (a + e) + b * b;
        column = (a * a - e * e + b * b) / d;
        row = 2 * b * e / d;
    }
    return {int16_t(ChartCentreX + truncatePixel(ChartRadius * column)),
            int16_t(ChartCentreY - truncatePixel(ChartRadius * row))};
}
