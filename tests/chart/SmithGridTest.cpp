/*
 * Checks the Smith chart grid in two ways: chartGridGeometry is compared row by row with a fixed
 * table of boxes and points, and drawSmithGrid's pixels are read back from the screen. The drawing
 * test first records each label's ink with inkOf, which draws the text alone on a cleared screen.
 * It then clears the screen again, draws the grid and requires that ink to be white. It also
 * requires each label box to hold only black or white, and each notice region to contain light
 * blue. A second drawing test requires every light-grey pixel to lie within the outer circle.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "chart/SmithGrid.h"
#include "platform/Graphics.h"
#include "tests/chart/ChartPixels.h"
#include "tests/support/Snapshot.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

namespace {

// Row 0 is the outer circle alone: only its circleBox is compared, and its other fields stay
// empty.
TEST(ChartGridGeometry, MatchesTheGridTable) {
    struct Row {
        PixelBox arc;
        ScreenPoint upperUnit, lowerUnit, upperEnd, lowerEnd;
        PixelBox circle, label;
    };
    // In the rows for indices 4 and 5, both arc ends sit at (630, 260), the right edge of the
    // outer circle's box on the real axis.
    const Row rows[ChartGridSize] = {
        {{}, {}, {}, {}, {}, {230, 60, 630, 460}, {}},
        {{-370, -1740, 1630, 2260},
         {246, 183},
         {246, 335},
         {495, 253},
         {495, 267},
         {296, 93, 630, 426},
         {281, 255, 295, 265}},
        {{230, -540, 1030, 1060},
         {310, 99},
         {310, 419},
         {562, 256},
         {562, 264},
         {363, 126, 630, 393},
         {348, 255, 362, 265}},
        {{430, -140, 830, 660},
         {430, 59},
         {430, 459},
         {564, 251},
         {564, 269},
         {430, 160, 630, 360},
         {415, 255, 429, 265}},
        {{530, 60, 730, 460},
         {550, 99},
         {550, 419},
         {630, 260},
         {630, 260},
         {496, 193, 630, 326},
         {481, 255, 495, 265}},
        {{590, 180, 670, 340},
         {614, 183},
         {614, 335},
         {630, 260},
         {630, 260},
         {563, 226, 630, 293},
         {548, 255, 562, 265}},
    };
    // Upper and lower label positions for each line; row 0 has none.
    const ScreenPoint labels[ChartGridSize][2] = {{},
                                                  {{232, 175}, {232, 336}},
                                                  {{298, 89}, {298, 422}},
                                                  {{425, 49}, {425, 462}},
                                                  {{550, 89}, {550, 422}},
                                                  {{618, 175}, {618, 336}}};
    const ChartGridGeometry g = chartGridGeometry();
    for (int i = 0; i < ChartGridSize; ++i) {
        SCOPED_TRACE(testing::Message() << "v = " << ChartGridValues[i]);
        const ChartGridLine& line = g.lines[i];
        const Row& want = rows[i];
        EXPECT_EQ(line.circleBox, want.circle);
        if (i == 0) continue;
        EXPECT_EQ(line.arcBox, want.arc);
        EXPECT_EQ(line.upperUnit, want.upperUnit);
        EXPECT_EQ(line.lowerUnit, want.lowerUnit);
        EXPECT_EQ(line.upperEnd, want.upperEnd);
        EXPECT_EQ(line.lowerEnd, want.lowerEnd);
        EXPECT_EQ(line.labelBox, want.label);
        // For every line from index 1 on, the circle label starts one pixel right of the label
        // box's left edge, at row 256.
        EXPECT_EQ(line.circleLabel, (ScreenPoint{int16_t(want.label.left + 1), 256}));
        EXPECT_EQ(line.upperLabel, labels[i][0]);
        EXPECT_EQ(line.lowerLabel, labels[i][1]);
    }
    // Only row 3's label text is compared.
    EXPECT_STREQ(g.lines[3].label, "1.0");
}

class SmithGridTest : public PixelTest {
   protected:
    void SetUp() override {
        PixelTest::SetUp();
        registerFonts("*.FON");
    }
};

TEST_F(SmithGridTest, DrawsTheGridLabelsAndNotice) {
    struct Label {
        const char* text;
        int x, y;
    };
    // Besides each line's three labels, two labels on row 256 at x = 224 and x = 631.
    std::vector<Label> labels = {{"0", 224, 256}, {"%", 631, 256}};
    const ChartGridGeometry g = chartGridGeometry();
    for (int i = 1; i < ChartGridSize; ++i) {
        const ChartGridLine& line = g.lines[i];
        labels.push_back({line.label, line.upperLabel.x, line.upperLabel.y});
        labels.push_back({line.label, line.lowerLabel.x, line.lowerLabel.y});
        labels.push_back({line.label, line.circleLabel.x, line.circleLabel.y});
    }
    std::vector<std::vector<std::pair<int, int>>> inks;
    // The ink is collected before the grid is drawn because inkOf clears the screen and would wipe
    // the grid.
    for (const Label& l : labels) inks.push_back(inkOf(l.text, l.x, l.y, White));

    clearScreen();
    setColour(4);
    drawSmithGrid();
    // drawSmithGrid must leave the current colour as it found it.
    EXPECT_EQ(getColour(), 4);

    // Real axis, and the circles crossing it, in grey.
    for (int x : {231, 240, 300, 380, 440, 520, 600, 629}) EXPECT_EQ(getPixel(x, 260), 7) << x;
    // The circle of 0.2 starts at column 296, right of its label box.
    EXPECT_EQ(getPixel(296, 259), 7);
    // Ten rows below the top of the 0.2 circle's box, column 296 lies outside that circle and
    // stays black.
    EXPECT_EQ(getPixel(296, 93 + 10), 0);
    // Each label box is cleared: only black and label white inside it.
    for (int i = 1; i < ChartGridSize; ++i) {
        const PixelBox& b = g.lines[i].labelBox;
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) {
                const int p = getPixel(x, y);
                EXPECT_TRUE(p == 0 || p == 15) << "(" << x << ", " << y << ") is " << p;
            }
    }
    for (size_t k = 0; k < labels.size(); ++k) {
        ASSERT_FALSE(inks[k].empty()) << labels[k].text;
        for (auto [x, y] : inks[k])
            EXPECT_EQ(getPixel(x, y), 15)
                << labels[k].text << " at (" << labels[k].x << ", " << labels[k].y << ")";
    }
    // Arcs: the unit circle at +-j1 is where the arc of 1.0 begins; it is drawn off screen too.
    EXPECT_EQ(getPixel(430, 60), 7);
    // Row 459 rather than 460: this is the lower unit point (430, 459) from the table's row for
    // index 3.
    EXPECT_EQ(getPixel(430, 459), 7);
    // The notice lines, in light blue, under the chart.
    for (auto [x0, y0, x1, y1] :
         {std::array{230, 470, 300, 479}, std::array{475, 470, 560, 479}, std::array{540, 460, 600, 469}}) {
        // A region passes as soon as any one of its pixels is colour 9.
        bool found = false;
        for (int y = y0; y <= y1 && !found; ++y)
            for (int x = x0; x <= x1 && !found; ++x) found = getPixel(x, y) == 9;
        EXPECT_TRUE(found) << "notice at (" << x0 << ", " << y0 << ")";
    }
}

// Every grid line lies on or inside the outer circle; an arc that starts from the wrong end
// sweeps the long way round its box, far outside the chart. Labels and the notice lie outside
// in other colours.
TEST_F(SmithGridTest, GridLinesStayInsideTheChart) {
    // Taken from the outer circle's box, 230..630 by 60..460.
    constexpr int CentreX = 430, CentreY = 260, Radius = 200;  // pixels
    drawSmithGrid();
    int gridPixels = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            if (getPixel(x, y) != LightGrey) continue;
            const int dx = x - CentreX, dy = y - CentreY;
            // One pixel of slack absorbs rounding at the edge: for example, (631, 260) gives 201²
            // = 40401, exactly the limit.
            ASSERT_LE(dx * dx + dy * dy, (Radius + 1) * (Radius + 1))
                << "grid pixel at (" << x << ", " << y << ")";
            ++gridPixels;
        }
    // Guards against a pass on a screen where nothing was drawn.
    EXPECT_GT(gridPixels, 2000);  // the grid was drawn at all
}

}  // namespace
