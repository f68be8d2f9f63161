#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "editor/Palette.h"
#include "platform/Graphics.h"
#include "tests/editor/ReferencePicture.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"
#include "ui/Theme.h"

namespace {

constexpr int Border = White, Face = Blue, Notice = LightBlue;

int boxX(int entry) {
    return 10 + 80 * (entry % 6);
}
int boxY(int entry) {
    return 55 + 90 * (entry / 6);
}

// The editor's static screen, drawn as the editor draws it: under the scripted backend with the
// fonts registered.
class PaletteScreen : public ::testing::Test {
   protected:
    void SetUp() override {
        runScripted(Script(), [] { drawElementPalette(); });
    }
    void TearDown() override { snapshotIfFailed(); }
};

TEST_F(PaletteScreen, TwelveBoxesWithTabsAndLabels) {
    for (int e = 0; e < PaletteEntries; ++e) {
        SCOPED_TRACE(e);
        const int bx = boxX(e), by = boxY(e);
        for (auto [x, y] : {std::pair{bx, by}, {bx + 72, by}, {bx, by + 82}, {bx + 72, by + 82}})
            EXPECT_EQ(getPixel(x, y), Border) << x << ", " << y;
        EXPECT_EQ(getPixel(bx + 73, by + 40), 0);
        EXPECT_EQ(getPixel(bx + 40, by + 83), 0);
        EXPECT_EQ(getPixel(bx + 71, by + 81), Face);
        EXPECT_EQ(getPixel(bx + 11, by + 1), Face);
        // The tab: its far corner, its edges, and a face pixel inside it.
        EXPECT_EQ(getPixel(bx + 10, by + 12), Border);
        EXPECT_EQ(getPixel(bx + 10, by + 6), Border);
        EXPECT_EQ(getPixel(bx + 5, by + 12), Border);
        EXPECT_EQ(getPixel(bx + 11, by + 13), Face);
    }
    // Labels in the mini-font: "1" has its stem in column 2 of the glyph; "A" is a capital
    // even though "a" selects it too: its top row is two pixels, its fourth row the full bar.
    EXPECT_EQ(getPixel(10 + 3 + 2, 55 + 2 + 7), Border);
    EXPECT_EQ(getPixel(10 + 3 + 0, 55 + 2 + 7), Face);
    const int ax = boxX(9) + 3, ay = boxY(9) + 2;
    EXPECT_EQ(getPixel(ax, ay), Face);
    EXPECT_EQ(getPixel(ax + 1, ay), Border);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(getPixel(ax + k, ay + 3), Border) << k;
}

// A few points of the icons, relative to their origins in the boxes.
TEST_F(PaletteScreen, IconsSitAtTheirOrigins) {
    const struct {
        int entry, ox, oy, dx, dy;
    } ink[] = {
        // clang-format off
        {0, 8, 30, 0, 0},     {0, 8, 30, 25, 0},    {0, 8, 30, 25, -6},  {0, 8, 30, 30, 0},  {0, 8, 30, 55, 0},
        {1, 35, 15, 0, 0},    {1, 35, 15, -6, 25},  {1, 35, 15, 0, 30},  {1, 35, 15, -6, 55}, {1, 35, 15, 2, 59},
        {2, 8, 30, 18, 0},    {2, 8, 30, 22, -7},   {2, 8, 30, 55, 0},   {3, 35, 15, 7, 22},  {3, 35, 15, 6, 55},
        {6, 8, 30, 12, -17},  {6, 8, 30, 45, -17},  {6, 8, 30, 26, -22}, {7, 35, 15, 17, 12}, {7, 35, 15, 0, 45},
        {8, 35, 15, -6, 10},  {8, 35, 15, 6, 45},   {9, 35, 15, 0, 50},  {9, 35, 15, 4, 57},  {10, 8, 30, 10, -6},
        {10, 8, 30, 45, 6},   {10, 8, 30, 55, 0},   {11, 8, 30, 44, 6},  {11, 8, 30, 10, 10}, {11, 8, 30, 27, 43},
        {11, 8, 30, -2 + 27, 47},
        // clang-format on
    };
    for (const auto& p : ink) {
        const int x = boxX(p.entry) + p.ox + p.dx, y = boxY(p.entry) + p.oy + p.dy;
        EXPECT_EQ(getPixel(x, y), Border) << "entry " << p.entry << " at (" << p.dx << ", " << p.dy << ")";
    }
    // The open stub has no ground below its box.
    EXPECT_EQ(getPixel(boxX(8) + 35, boxY(8) + 15 + 50), Face);
}

// The palette region as a whole; the notice lines below it are vector text and stay out.
TEST_F(PaletteScreen, MatchesItsReferencePicture) {
    expectMatchesReference("palette", {0, 50, 492, 180});
}

TEST_F(PaletteScreen, FrameAndNoticeLines) {
    for (auto [x, y] : {std::pair{0, 234}, {639, 234}, {0, 479}, {639, 479}, {320, 234}, {0, 400}})
        EXPECT_EQ(getPixel(x, y), Border) << x << ", " << y;
    EXPECT_EQ(getPixel(1, 235), 0);
    // Both notice lines are there, and stay clear of the board labels at x 570.
    int inkTop = 0, inkBottom = 0, inkRight = 0;
    for (int y = 236; y < 262; ++y)
        for (int x = 1; x < 639; ++x) {
            if (getPixel(x, y) != Notice) continue;
            (y < 247 ? inkTop : inkBottom)++;
            inkRight = std::max(inkRight, x);
        }
    EXPECT_GT(inkTop, 0);
    EXPECT_GT(inkBottom, 0);
    EXPECT_LT(inkRight, 565);
    // Left for the caller: colour 9 and the notice font.
    EXPECT_EQ(getColour(), Notice);
    const int width = textWidth("ESC OR THE RIGHT BUTTON");
    selectFont(NoticeFont);
    EXPECT_EQ(textWidth("ESC OR THE RIGHT BUTTON"), width);
    selectFont(TextFont);
    EXPECT_NE(textWidth("ESC OR THE RIGHT BUTTON"), width);
}

using PaletteIcon = PixelTest;

// An icon draws in the current colour and leaves the colour and the position alone.
TEST_F(PaletteIcon, DrawsInTheCurrentColourAndLeavesTheState) {
    setColour(5);
    moveTo(3, 4);
    for (int e = 0; e < PaletteEntries; ++e) drawPaletteIcon(e, 100, 200);
    drawPaletteIcon(-1, 300, 200);
    drawPaletteIcon(PaletteEntries, 300, 200);
    EXPECT_EQ(getColour(), 5);
    EXPECT_EQ(currentX(), 3);
    EXPECT_EQ(currentY(), 4);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const int p = getPixel(x, y);
            ASSERT_TRUE(p == 0 || p == 5) << x << ", " << y;
            ASSERT_TRUE(p == 0 || x < 250) << "out-of-range entry drew at " << x << ", " << y;
        }
}

// ---------------------------------------------------------------------------------------------
// Hit rectangles and keys.

TEST(PaletteHitTest, EdgeCases) {
    const struct {
        int x, y, entry;
    } cases[] = {
        // clang-format off
        {85, 100, -1},      // between the first two boxes
        {81, 100, -1},      // inside the first box, right of its hit rectangle
        {80, 100, -1},      // the bounds are strict
        {79, 100, 0},
        {40, 52, 0},        // above the first box's top edge, still in its rectangle
        {40, 50, -1},
        {40, 134, -1},      // on the lower part of the first box
        {40, 130, -1},
        {40, 129, 0},
        {11, 51, 0},
        {10, 100, -1},
        {91, 100, 1},
        {479, 219, 11},
        {480, 200, -1},
        {450, 220, -1},
        {450, 140, -1},
        {450, 141, 11},
        {-5, -5, -1},
        {-100000, 100, -1},
        // clang-format on
    };
    for (const auto& c : cases) EXPECT_EQ(paletteEntryAt(c.x, c.y), c.entry) << c.x << ", " << c.y;
}

// Over the whole screen the hit test agrees with the editor's list of rectangles: entries 1-6
// at 50 < y < 130, 7-C at 140 < y < 220, columns 10 + 80j < x < 80 + 80j.
TEST(PaletteHitTest, AgreesWithTheEditorsRectanglesEverywhere) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            int expected = -1;
            for (int j = 0; j < 6; ++j)
                if (10 + 80 * j < x && x < 80 + 80 * j) {
                    if (50 < y && y < 130) expected = j;
                    if (140 < y && y < 220) expected = 6 + j;
                }
            ASSERT_EQ(paletteEntryAt(x, y), expected) << x << ", " << y;
        }
}

TEST(PaletteKeys, EveryKey) {
    const struct {
        int key, entry;
    } cases[] = {
        {'1', 0},  {'2', 1},  {'3', 2},  {'4', 3},        {'5', 4},  {'6', 5},  {'7', 6},
        {'8', 7},  {'9', 8},  {'A', 9},  {'a', 9},        {'B', 10}, {'b', 10}, {'C', 11},
        {'c', 11}, {'0', -1}, {'D', -1}, {'d', -1},       {'X', -1}, {'x', -1}, {27, -1},
        {8, -1},   {0, -1},   {-1, -1},  {'1' + 256, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(paletteEntryForKey(c.key), c.entry) << c.key;
}

}  // namespace
