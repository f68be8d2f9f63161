#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "model/Format.h"
#include "readouts/MainLayout.h"
#include "readouts/Readouts.h"
#include "readouts/ReturnLossGraph.h"
#include "tests/readouts/TuningScreen.h"

namespace {

class MainLayoutTest : public TuningScreenTest {
   protected:
    void SetUp() override {
        TuningScreenTest::SetUp();
        useFrequencies({100, 1000});
    }
};

struct Probe {
    int x, y, colour;
    const char* what;
};

TEST_F(MainLayoutTest, PanelsHaveRedBordersAndGreyFacesOnBlack) {
    drawMainLayout();
    const Probe probes[] = {
        {0, 16, 4, "top-left panel, left edge"},
        {269, 16, 4, "top-left panel, right edge"},
        {382, 16, 4, "top-right panel, left edge"},
        {639, 24, 4, "top-right panel, right edge"},
        {275, 20, 4, "title box, left edge"},
        {375, 33, 4, "title box, bottom right"},
        {538, 40, 4, "third switch row"},
        {580, 16, 4, "between the first two switch rows"},
        {623, 40, 4, "Y/N column"},
        {210, 60, 4, "UPDATE button"},
        {230, 105, 4, "STEP button, bottom edge"},
        {0, 150, 4, "node panel, left edge"},
        {200, 150, 4, "node panel, right edge"},
        {50, 80, 4, "node panel heading"},
        {112, 70, 4, "node panel heading, division"},
        {20, 300, 4, "return-loss panel"},
        {112, 300, 4, "return-loss panel, division"},
        {20, 113, 4, "first column underline"},
        {130, 113, 4, "third column underline"},
        {30, 25, 7, "top-left face"},
        {400, 28, 7, "top-right face"},
        {290, 30, 7, "title face"},
        {580, 46, 7, "third switch row face"},
        {630, 40, 7, "Y/N face"},
        {245, 70, 7, "UPDATE face"},
        {245, 100, 7, "STEP face"},
        {100, 200, 7, "node panel face"},
        {150, 75, 7, "node heading face"},
        {150, 305, 7, "return-loss panel face"},
        {400, 300, 0, "chart area"},
        {205, 80, 0, "between the buttons"},
        {140, 113, 7, "past the underlines"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(getPixel(p.x, p.y), p.colour) << p.what << " at " << p.x << ", " << p.y;
}

TEST_F(MainLayoutTest, CaptionsAreBlueOverTheFaces) {
    drawMainLayout();
    // "STEP" at (220, 92): the S's top row has ink in its middle two columns only.
    EXPECT_EQ(getPixel(220, 92), 7);
    EXPECT_EQ(getPixel(221, 92), 1);
    EXPECT_EQ(getPixel(222, 92), 1);
    EXPECT_EQ(getPixel(223, 92), 7);
    // "TERVANE'S" at (300, 2): the T's bar.
    for (int x = 300; x <= 304; ++x) EXPECT_EQ(getPixel(x, 2), 1) << x;
    // "($)" at (63, 102): the bracket's top pixel.
    EXPECT_EQ(getPixel(64, 102), 1);
    // The empty captions (20, 12) and (145, 90) leave the face alone.
    EXPECT_EQ(firstColumnOf(1, {20, 12, 40, 19}), -1);
    EXPECT_EQ(firstColumnOf(1, {145, 90, 175, 97}), -1);
}

TEST_F(MainLayoutTest, ArrowPairsHaveBlueOutlinesCyanFillsAndRedBoxes) {
    drawMainLayout();
    for (const ArrowAnchor& a : ArrowPairs) {
        SCOPED_TRACE(testing::Message() << "anchor " << a.x << ", " << a.y);
        const int x = a.x, y = a.y;
        EXPECT_EQ(getPixel(x + 8, y + 2), 1);   // up arrow's point
        EXPECT_EQ(getPixel(x + 5, y + 14), 1);  // its stem
        EXPECT_EQ(getPixel(x + 8, y + 8), 11);  // filled
        EXPECT_EQ(getPixel(x + 8, y + 12), 11);
        EXPECT_EQ(getPixel(x + 8, y + 30), 1);  // down arrow's point
        EXPECT_EQ(getPixel(x + 8, y + 24), 11);
        EXPECT_EQ(getPixel(x + 8, y + 20), 11);
        EXPECT_EQ(getPixel(x, y + 16), 4);  // the shared line of the two boxes
        EXPECT_EQ(getPixel(x + 16, y + 32), 4);
        EXPECT_EQ(getPixel(x + 1, y + 1), 7);  // outside the arrow, the face
        EXPECT_EQ(getPixel(x + 14, y + 14), 7);
    }
}

TEST_F(MainLayoutTest, ArrowPairKeepsTheCurrentColour) {
    setColour(13);
    drawArrowPair(300, 300);
    EXPECT_EQ(getColour(), 13);
    EXPECT_EQ(getPixel(308, 308), 11);
}

TEST_F(MainLayoutTest, GraphFrameIsSolidWithADottedGrid) {
    drawMainLayout();
    EXPECT_EQ(getPixel(20, 330), 9);  // frame, solid
    EXPECT_EQ(getPixel(21, 460), 9);
    EXPECT_EQ(getPixel(200, 457), 9);
    // Horizontal grid lines from x 20: one pixel in four.
    for (int x = 20; x <= 36; ++x) EXPECT_EQ(getPixel(x, 340), x % 4 == 0 ? 9 : 0) << x;
    EXPECT_EQ(getPixel(24, 440), 9);
    EXPECT_EQ(getPixel(24, 450), 0);
    // Vertical ones from y 320.
    for (int y = 321; y <= 337; ++y) EXPECT_EQ(getPixel(60, y), y % 4 == 0 ? 9 : 0) << y;
    EXPECT_EQ(getPixel(180, 456), 9);
    EXPECT_EQ(getPixel(190, 456), 0);
    // The dB labels in light cyan: "-35" ends the column at the bottom line.
    EXPECT_EQ(getPixel(0, 460), 11);
    EXPECT_EQ(getPixel(11, 316), 11);  // the 0 of "  0"
    // Solid again afterwards.
    setColour(15);
    drawLine(300, 470, 307, 470);
    for (int x = 300; x <= 307; ++x) EXPECT_EQ(getPixel(x, 470), 15) << x;
}

// The last frequency's label starts at x 180 and moves 5 pixels left for every character
// beyond 8; the graph draws it again on the same pixels, so the two drawings never smear.
TEST_F(MainLayoutTest, LastFrequencyLabelStandsWhereTheGraphRedrawsIt) {
    struct Case {
        double first, last;
        const char* label;
        int x;
    };
    const Case cases[] = {
        {100, 100, " 100.MHZ", 180},  // one frequency: both labels the same
        {50, 1000, " 1000.MHZ", 175},
        {10, 50, " 50.MHZ", 180},  // shorter labels start at 180 too
        {1, 10000, " 10000.MHZ", 170},
    };
    const ScreenBox lastLabel{120, 466, 260, 479};
    const ScreenBox firstLabel{0, 466, 60, 479};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.first == c.last)
            useFrequencies({c.first});
        else
            useFrequencies({c.first, c.last});
        drawMainLayout();
        const std::vector<int> byLayout = pixelsOf(lastLabel);
        EXPECT_EQ(byLayout, referenceOf(lastLabel, 0, {{c.label, c.x, 470}}, 11));
        char first[16];
        std::snprintf(first, sizeof first, "%sMHZ", formatFixed(c.first, 0));
        EXPECT_EQ(pixelsOf(firstLabel), referenceOf(firstLabel, 0, {{first, 0, 470}}, 11));
        // The chart refresh clears right of x 200; the graph puts the label back whole.
        fillBox({201, 466, 260, 479}, 0);
        drawReturnLossGraph(-20);
        EXPECT_EQ(pixelsOf(lastLabel), byLayout);
    }
}

}  // namespace
