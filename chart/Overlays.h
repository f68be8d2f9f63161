// What the chart shows over its grid: node traces, element arcs, the Q arcs and the
// return-loss circle. All of them read the last analysis and draw over the screen as it is.
#pragma once

#include <optional>

#include "chart/SmithGrid.h"

// The overlays' value readouts: the box painted before the text, the column where a
// right-aligned text of `fieldChars` characters (5 pixels each) starts, and the text row.
struct OverlayValueBox {
    PixelBox box;
    int fieldLeft;
    int fieldChars;
};
constexpr OverlayValueBox QValueBox{{223, 12, 248, 21}, 223, 5};
constexpr OverlayValueBox ReturnLossValueBox{{134, 290, 164, 299}, 135, 6};

// The stretch of grid curve that element i moves the impedance along at one frequency: an
// arc of the ellipse in `box`, counter-clockwise from `start` to `end`.
struct ElementArc {
    PixelBox box;
    ScreenPoint start;
    ScreenPoint end;
};

// The arc of element `element` (1..n) at frequency `frequencyIndex`, or nothing: for the
// first half of a DIST CAP pair (the pair's arc belongs to its second half), for kinds that
// trace no curve, for an element that does not move the point, and when the samples give no
// finite circle.
std::optional<ElementArc> elementArc(int element, int frequencyIndex);

// The box of the return-loss circle around the source target at frequency `frequencyIndex`,
// or nothing when the target and source give no finite circle.
std::optional<PixelBox> returnLossCircleBox(double returnLossTarget, int frequencyIndex);

// Markers of every shown node at every frequency (colour k + 9 for node k, optionally joined
// across frequencies) and, when connectNodes is set and lastNodeOnly is not, the element arcs
// at the selected frequency in colour frequencyIndex + 9. Leaves the colour last set.
void drawTraces(int connectNodes, int connectFreqs, int lastNodeOnly, int frequencyIndex);
// The Q value box and, for Q above 0.001, the arcs of x / r = +-Q in light red. Leaves
// colour 12 current, or 7 (the box's) when no arcs are drawn.
void drawQOverlay(double qValue);
// The return-loss value box, then drawReturnLossCircle. Leaves colour 7 (the box's) current.
void drawReturnLossOverlay(double returnLossTarget, int frequencyIndex);
// The source target markers at every frequency and, at the selected frequency, the circle of
// impedances whose return loss against the source equals the target. Keeps the colour.
void drawReturnLossCircle(double returnLossTarget, int frequencyIndex);
