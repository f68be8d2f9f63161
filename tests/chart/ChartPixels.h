// What the chart's tests share: readable failures for boxes and points, and the ink of a
// mini-font text drawn alone.
#pragma once

#include <ostream>
#include <utility>
#include <vector>

#include "chart/SmithGrid.h"
#include "platform/Graphics.h"
#include "ui/MiniFont.h"

inline void PrintTo(const PixelBox& b, std::ostream* os) {
    *os << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}
inline void PrintTo(const ScreenPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

// The text drawn in the mini-font at (x0, y0) in `colour`, over a cleared screen: its ink.
inline std::vector<std::pair<int, int>> inkOf(const char* text, int x0, int y0, int colour) {
    clearScreen();
    int x = x0, y = y0;
    drawMiniText(text, colour, x, y);
    std::vector<std::pair<int, int>> ink;
    for (int py = y0; py < y0 + MiniFontHeight; ++py)
        for (int px = x0; px < x; ++px)
            if (getPixel(px, py) == colour) ink.push_back({px, py});
    return ink;
}
