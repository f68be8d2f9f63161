// The tuning screen's fixed layout: panels, captions, the graph frame and the arrow buttons.
#pragma once

#include <cstdint>
#include <iterator>

// Top-left corner of a pair of arrow boxes: the upper box (x, y)-(x + 16, y + 16) steps up, the
// lower box (x, y + 16)-(x + 16, y + 32) steps down. The commands' click rectangles lie inside
// these boxes, so they are derived from the same anchors.
struct ArrowAnchor {
    int16_t x;
    int16_t y;
};

constexpr int ArrowBoxSize = 16;

// A rectangle by its two inclusive corners.
struct ScreenBox {
    int16_t left, top, right, bottom;
};

// The two buttons at the chart's top left, as drawn by the layout and again by the readouts.
inline constexpr ScreenBox UpdateButtonBox{210, 48, 250, 74};
inline constexpr ScreenBox StepModeButtonBox{210, 85, 250, 105};  // pixels, each of the two boxes

// The Y/N indicators of the three switches (connect nodes, connect frequencies, last node only),
// one per switch row: painted by the readouts, hit by the commands.
inline constexpr ScreenBox SwitchBoxes[] = {{624, 1, 638, 15}, {624, 17, 638, 31}, {624, 33, 638, 47}};

enum ArrowPairIndex : int {
    ElementArrows,      // selected element
    FirstValueArrows,   // first element value
    SecondValueArrows,  // second element value
    QArrows,
    ZoArrows,
    FrequencyArrows,
    NodeArrows,        // shown node
    ReturnLossArrows,  // return-loss target
    ArrowPairCount,
};

inline constexpr ArrowAnchor ArrowPairs[] = {
    {50, 0},     // ElementArrows
    {120, 0},    // FirstValueArrows
    {195, 0},    // SecondValueArrows
    {253, 0},    // QArrows
    {439, 0},    // ZoArrows
    {522, 0},    // FrequencyArrows
    {184, 48},   // NodeArrows
    {184, 278},  // ReturnLossArrows
};
static_assert(std::size(ArrowPairs) == ArrowPairCount);

// One pair of arrow boxes with its top left corner at (x, y); the current colour is kept.
void drawArrowPair(int x, int y);
