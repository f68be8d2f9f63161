#include <gtest/gtest.h>

#include <cstring>

#include "platform/Graphics.h"
#include "tests/support/Snapshot.h"
#include "ui/MiniFont.h"

namespace {
using MiniFontTest = PixelTest;

// Every glyph, at a column that is not a multiple of 8 so most glyphs cross a byte boundary:
// exactly its ink pixels in the colour, the rest of its cell and the next column untouched.
TEST_F(MiniFontTest, EveryGlyphDrawsExactlyItsRows) {
    constexpr int X = 13, Y = 21, Colour = 14;
    for (int code = MiniFontFirst; code <= MiniFontLast; ++code) {
        clearScreen();
        const MiniGlyph& g = MiniFont[code - MiniFontFirst];
        const char text[2] = {char(code), 0};
        int x = X, y = Y;
        drawMiniText(text, Colour, x, y);
        EXPECT_EQ(x, X + g.width + 1) << code;
        EXPECT_EQ(y, Y) << code;
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k <= 8; ++k) {
                const bool ink = k < g.width && (g.rows[r] >> (g.width - 1 - k)) & 1;
                ASSERT_EQ(getPixel(X + k, Y + r), ink ? Colour : 0)
                    << "code " << code << " row " << r << " column " << k;
            }
        EXPECT_EQ(getPixel(X, Y - 1), 0) << code;
        EXPECT_EQ(getPixel(X, Y + 8), 0) << code;
    }
}

// The leftmost pixel is the glyph's highest bit: "7" has its full top bar and its stroke
// running down the right; lambda "!" starts at the top left.
TEST_F(MiniFontTest, HighBitIsTheLeftmostPixel) {
    const char* const seven[8] = {"####", "#..#", "...#", "...#", "..#.", ".#..", ".#..", ".#.."};
    const char* const lambda[8] = {"#....", ".#...", "..#..", "...#.", "..#.#", ".#..#", "#...#", "#...#"};
    struct Art {
        const char* text;
        const char* const* rows;
    };
    for (const Art& art : {Art{"7", seven}, Art{"!", lambda}}) {
        clearScreen();
        int x = 101, y = 40;
        drawMiniText(art.text, 15, x, y);
        for (int r = 0; r < 8; ++r)
            for (int k = 0; art.rows[r][k]; ++k)
                EXPECT_EQ(getPixel(101 + k, 40 + r), art.rows[r][k] == '#' ? 15 : 0)
                    << art.text << " row " << r << " column " << k;
    }
    EXPECT_EQ(MiniFont[',' - MiniFontFirst].spare, 0x02);
    EXPECT_EQ(MiniFont['Q' - MiniFontFirst].spare, 0x01);
}

TEST_F(MiniFontTest, AdvanceIsWidthPlusOnePerCharacter) {
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},    {" ", 5},    {"a", 1}, {"_", 1},        {"Er=", 11},
        {"L_:", 9}, {"($)", 13}, {"M", 6}, {"\x80\xff", 2},  // outside the table
    };
    for (const auto& c : cases) {
        int x = 200, y = 100;
        drawMiniText(c.text, 15, x, y);
        EXPECT_EQ(x - 200, c.width) << '"' << c.text << '"';
        EXPECT_EQ(miniTextWidth(c.text), c.width) << '"' << c.text << '"';
    }
    // Chained calls go on from where the last one ended.
    int x = 10, y = 10;
    drawMiniText("AB", 15, x, y);
    drawMiniText("C", 15, x, y);
    EXPECT_EQ(x, 10 + miniTextWidth("ABC"));
}

// A lower-case letter leaves a second blank column between "E" and "=".
TEST_F(MiniFontTest, LowerCaseLeavesTwoBlankColumns) {
    int x = 50, y = 60;
    drawMiniText("Er=", 15, x, y);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(getPixel(54, 60 + r), 0) << r;
        EXPECT_EQ(getPixel(55, 60 + r), 0) << r;
    }
    EXPECT_EQ(getPixel(53, 60), 15);  // top bar of E
    EXPECT_EQ(getPixel(56, 62), 15);  // upper bar of =
}

// Drawing sets ink only: the fill shows between the strokes, and the surface's colour,
// position and font stay as they were.
TEST_F(MiniFontTest, DrawsOverAFillAndLeavesTheSurfaceState) {
    setColour(7);
    drawRectangle(true, 90, 90, 130, 110);
    setColour(5);
    moveTo(3, 4);
    selectFont("t'helv'h10w5b");
    const int fontWidth = textWidth("WIDTH");

    int x = 99, y = 95;
    drawMiniText("8$", 1, x, y);
    EXPECT_EQ(getPixel(99, 95), 7);  // "8" has no ink in its top-left corner
    EXPECT_EQ(getPixel(100, 95), 1);
    EXPECT_EQ(getPixel(101, 96), 7);  // its hollow upper loop
    EXPECT_EQ(getPixel(103, 95), 7);  // the gap column
    EXPECT_EQ(getPixel(89, 95), 0);   // nothing outside the fill was touched
    EXPECT_EQ(getColour(), 5);
    EXPECT_EQ(currentX(), 3);
    EXPECT_EQ(currentY(), 4);
    EXPECT_EQ(textWidth("WIDTH"), fontWidth);
    selectFont("t'helv'h12w7b");
}

TEST_F(MiniFontTest, ClipsAtTheScreenEdge) {
    int x = ScreenWidth - 3, y = ScreenHeight - 4;
    drawMiniText("W8", 12, x, y);
    EXPECT_EQ(x, ScreenWidth - 3 + 6 + 5);
    EXPECT_EQ(getPixel(ScreenWidth - 3, ScreenHeight - 4), 12);  // W's top-left ink
    x = -3, y = -5;
    drawMiniText("H", 12, x, y);
    EXPECT_EQ(getPixel(0, 0), 12);  // column 3, row 6 of the H
}
}  // namespace
