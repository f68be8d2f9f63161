/*
 * Checks the title panel drawn by drawTitlePanel(500, 52): pixels of its two frames and emblem,
 * nothing of the emblem outside its square, and ink of colour 15 in the title and credit rows.
 */
#include <gtest/gtest.h>

#include "entry/TitlePanel.h"
#include "platform/Graphics.h"
#include "tests/entry/LibraryFiles.h"
#include "tests/support/Snapshot.h"

namespace {

class TitlePanel : public PixelTest {
   protected:
    // Fonts are registered and selected before drawing, so the panel's text lines come out in the
    // table font.
    void SetUp() override {
        PixelTest::SetUp();
        registerFonts("*.FON");
        selectFont("t'helv'h12w7b");
        drawTitlePanel(500, 52);
    }
};

TEST_F(TitlePanel, FramesAndEmblemStayInTheirPlaces) {
    struct Probe {
        int x, y, colour;
    };
    // Each probe pairs a pixel with the colour it must hold.
    const Probe probes[] = {
        {497, 222, 9}, {638, 477, 9}, {497, 477, 9}, {638, 222, 9},  // outer frame
        {499, 224, 9}, {636, 475, 9},                                // inner frame
        {498, 223, 0}, {496, 221, 0}, {639, 478, 0},                 // between and beyond
        {567, 236, 9}, {567, 348, 9}, {511, 292, 9},                 // the filled rim
        {567, 292, 9},                                               // the match point
        {537, 262, 0}, {540, 320, 0},                                // black inside the chart
    };
    for (const Probe& p : probes) EXPECT_EQ(getPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;

    // Nothing of the emblem outside its square (505, 230)-(630, 355).
    for (int y = 225; y <= 365; ++y)
        for (int x = 500; x <= 635; ++x) {
            // The square itself is skipped; only the band around it must stay 0.
            if (x >= 505 && x <= 630 && y >= 230 && y <= 355) continue;
            ASSERT_EQ(getPixel(x, y), 0) << x << ", " << y;
        }
}

TEST_F(TitlePanel, TitleAndCreditLines) {
    // Four rows 15 pixels apart, each needing one pixel of colour 15.
    for (int y : {370, 385, 400, 415}) EXPECT_TRUE(anyPixel(528, y, 635, y + 12, 15)) << y;
    EXPECT_TRUE(anyPixel(510, 440, 635, 450, 15));
    EXPECT_TRUE(anyPixel(550, 453, 635, 463, 15));
}

}  // namespace
