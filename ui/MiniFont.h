// The 8-pixel-high bitmap font of the small labels (schematic, chart, graph, readouts).
// It sets pixels directly and leaves the surface's colour, position and font alone.
#pragma once

#include <cstdint>

struct MiniGlyph {
    uint8_t width;    // 0..8 pixels
    uint8_t rows[8];  // top row first; bit (width - 1) is the leftmost pixel
    uint8_t spare;    // not drawn
};

constexpr int MiniFontFirst = 32;
constexpr int MiniFontLast = 127;
constexpr int MiniFontHeight = 8;

// Indexed by code - MiniFontFirst. "!" is a lambda, "$" an omega and "%" an infinity sign.
extern const MiniGlyph MiniFont[MiniFontLast - MiniFontFirst + 1];

// Draws the ink pixels of text with its top row at y, starting at column x; x moves past the
// text (each glyph advances its width + 1), y is left unchanged.
void drawMiniText(const char* text, int colour, int& x, int& y);
int miniTextWidth(const char* text);

// An inclusive rectangle of the screen that a text may not leave.
struct MiniTextClip {
    int left, top, right, bottom;
};
// As drawMiniText from (x, y), but sets only the pixels inside `clip`: a readout writes no
// further than the box it paints, whatever the width of its text.
void drawMiniTextClipped(const char* text, int colour, int x, int y, const MiniTextClip& clip);

// Pixels per character when numbers and labels are right-aligned in a field of characters.
constexpr int MiniCharWidth = 5;
