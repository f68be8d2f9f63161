// The fixed Smith chart grid: real axis, reactance arcs, resistance circles and their labels.
#pragma once

#include "model/SmithPoint.h"

// Chart geometry in pixels: the short-circuit and open-circuit points on the real axis.
constexpr int ShortX = ChartCentreX - ChartRadius;
constexpr int OpenX = ChartCentreX + ChartRadius;
constexpr int HalfRadius = ChartRadius / 2;

constexpr int ChartGridSize = 6;
// Index 0 is the outer circle (r = 0); 1..5 serve both the resistance circles and the arcs.
extern const float ChartGridValues[ChartGridSize];

struct PixelBox {
    int left, top, right, bottom;
    bool operator==(const PixelBox&) const = default;
};

// Where one grid value draws. The reactance arc box is the whole circle of +-jv (the upper arc
// uses top..260, the lower 260..bottom); arcs and label boxes do not exist for v = 0.
struct ChartGridLine {
    float value;
    const char* label;
    PixelBox arcBox;
    ScreenPoint upperUnit, lowerUnit;  // where the arcs meet the outer circle
    ScreenPoint upperEnd, lowerEnd;    // where they stop, short of the open-circuit point
    ScreenPoint upperLabel, lowerLabel;
    PixelBox circleBox;  // the resistance circle
    PixelBox labelBox;   // cleared under the resistance circle's label
    ScreenPoint circleLabel;
};

struct ChartGridGeometry {
    ChartGridLine lines[ChartGridSize];
};

ChartGridGeometry chartGridGeometry();

// Draws the grid and the notice lines under the chart; the current colour is kept.
void drawSmithGrid();
