#include "chart/Markers.h"

#include "platform/Graphics.h"
#include "ui/Theme.h"

namespace {
constexpr int EraseColour = Black;

// The two diagonals of a cross of half-size `reach` around (x, y).
void drawCross(int x, int y, int reach) {
    drawLine(x - reach, y - reach, x + reach, y + reach);
    drawLine(x + reach, y - reach, x - reach, y + reach);
}
}  // namespace

void drawCrossMarker(int x, int y) {
    drawCross(x, y, 2);
}

void drawSmallMarker(int x, int y) {
    const int remembered = getColour();
    setColour(EraseColour);
    drawCross(x, y, 2);
    setColour(remembered);
    drawCross(x, y, 1);
}
