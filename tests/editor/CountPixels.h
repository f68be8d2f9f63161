// Counting pixels of one colour in a screen rectangle, for the editor's pixel tests.
#pragma once

#include "platform/Graphics.h"

// The pixels of `colour` in the rectangle (x1, y1)..(x2, y2), both corners included.
inline int countPixels(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += getPixel(x, y) == colour;
    return n;
}
