// Shapes that the schematic and the palette's icons share: the three humps of a coil and the
// three bars of a ground mark, as offsets from the point where they start. Both draw them in
// the current colour; the schematic chooses the colour around them.
#pragma once

#include "platform/Graphics.h"

// One arc of the surface: box corners, then the points whose rays start and end the
// counter-clockwise sweep.
struct ArcShape {
    int x1, y1, x2, y2;
    int xStart, yStart, xEnd, yEnd;
};

// Three overlapping humps, 20 pixels long, bulging above a horizontal wire that runs on from
// the point to the right.
constexpr ArcShape CoilHumpsH[] = {
    {0, -7, 8, 5, 8, 3, 0, 0},
    {5, -7, 15, 5, 15, 2, 5, 2},
    {12, -7, 20, 5, 20, 0, 12, 3},
};
// The same humps bulging to the right of a vertical wire that runs on from the point downwards.
constexpr ArcShape CoilHumpsV[] = {
    {-5, 0, 7, 8, -3, 8, 0, 0},
    {-5, 5, 7, 15, -2, 15, -2, 5},
    {-5, 12, 7, 20, 0, 20, -3, 12},
};
constexpr int CoilLength = 20;  // pixels along the wire

// A ground mark: three bars, each shorter and 2 pixels further from the wire than the last.
struct GroundBar {
    int halfWidth;
    int distance;  // from the point, away from the wire
};
constexpr GroundBar GroundBars[] = {{6, 0}, {4, 2}, {2, 4}};

inline void drawArcShape(const ArcShape& a, int x, int y) {
    drawArc(x + a.x1, y + a.y1, x + a.x2, y + a.y2, x + a.xStart, y + a.yStart, x + a.xEnd, y + a.yEnd);
}

template <int N>
void drawCoilHumps(const ArcShape (&humps)[N], int x, int y) {
    for (const ArcShape& a : humps) drawArcShape(a, x, y);
}

// direction +1 hangs the mark below the point, -1 stands it above.
inline void drawGroundMark(int x, int y, int direction) {
    for (const GroundBar& bar : GroundBars) {
        const int barY = y + direction * bar.distance;
        drawLine(x - bar.halfWidth, barY, x + bar.halfWidth, barY);
    }
}
