// The return-loss graph at the bottom left of the tuning screen: input return loss against
// frequency, kept as a history of up to eight curves, and the target line.
#pragma once

#include <cstdint>
#include <iterator>

#include "model/Analysis.h"  // returnLossDb, which the graph draws
#include "model/Circuit.h"

// The frame, inclusive: frequency runs over 180 pixels from the first analysis frequency at
// the left to the last at the right; return loss runs down from 0 dB at the top at 4 pixels
// per dB, so 35 dB and more lie on the bottom edge.
constexpr int GraphLeft = 20;
constexpr int GraphTop = 320;
constexpr int GraphRight = 200;
constexpr int GraphBottom = 460;
constexpr double GraphPixelsPerDb = 4.0;
constexpr int GraphGridStep = 20;  // pixels between grid lines, both ways

// Curve colours 1 to 8 of the history.
inline constexpr int GraphColours[] = {2, 3, 4, 5, 10, 11, 12, 13};
constexpr int GraphCurves = int(std::size(GraphColours));
static_assert(GraphCurves == 8);

// The frame and its dotted grid; the line style is solid again afterwards.
void drawGraphFrame();

// Where the frequency axis labels stand, y 470. The last frequency's label starts at x 180
// and moves 5 pixels left for every character beyond 8, so a long label never reaches further
// into the chart than an 8-character one; the layout and every graph drawing use this one rule.
constexpr int FrequencyLabelY = 470;
int lastFrequencyLabelX(int length);
// The labels of the first (at x 0) and the last analysis frequency; nothing when there is none.
void drawFirstFrequencyLabel();
void drawLastFrequencyLabel();
