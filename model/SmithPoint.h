// Where a normalised impedance lies on the Smith chart: radius 200 pixels around (430, 260).
#pragma once

#include <cstdint>

struct ScreenPoint {
    int16_t x;
    int16_t y;
    bool operator==(const ScreenPoint&) const = default;
};

constexpr int ChartCentreX = 430;
constexpr int ChartCentreY = 260;
constexpr int ChartRadius = 200;

// Every double that becomes a pixel goes through here. A plain cast of NaN, an infinity or a
// value beyond the int range is undefined, so NaN becomes 0 and magnitudes are held at 30000
// (far off any screen, yet a base of a few hundred plus it still fits 16 bits); the rest is cut
// toward zero like the cast.
constexpr double PixelLimit = 30000.0;
int truncatePixel(double value);

// Column 430 + trunc(200 Re G), row 260 - trunc(200 Im G) for G = (z - 1) / (z + 1): the cut
// is taken before the centre is added. NaN lands at the centre, any infinite or overflowing
// impedance at the open-circuit point (630, 260).
ScreenPoint smithPoint(double r, double x);
