// The parts of the tuning screen that do not depend on the values: borders, faces, captions,
// the graph's frame and axis labels, and the arrow buttons.
#include "readouts/MainLayout.h"

#include <iterator>

#include "platform/Graphics.h"
#include "readouts/Readouts.h"
#include "readouts/ReturnLossGraph.h"
#include "readouts/TuningColours.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

namespace {

using Box = ScreenBox;
struct Point {
    int16_t x, y;
};

// Drawn first, then given their light grey faces by the fills below.
constexpr Box PanelBorders[] = {
    {0, 0, 269, 32},     // top-left panel: element and its two values
    {382, 0, 639, 32},   // top-right panel: ZO, frequency and the switches
    {275, 0, 375, 33},   // title box
    {538, 32, 639, 48},  // third switch row
    UpdateButtonBox,     StepModeButtonBox, {0, 48, 200, 260},  // node panel
    {20, 278, 200, 310},                                        // return-loss panel
};
constexpr Point FaceSeeds[] = {
    {2, 5}, {383, 5}, {283, 5}, {540, 33}, {211, 49}, {211, 86}, {21, 280}, {1, 50},
};
static_assert(std::size(FaceSeeds) == std::size(PanelBorders));

// Drawn over the faces: the divisions inside the panels.
constexpr Box DividerBoxes[] = {
    {538, 0, 639, 16},   // first switch row
    {538, 16, 639, 32},  // second switch row
    {623, 0, 639, 48},   // column of Y/N indicators
    {0, 48, 112, 80},    // node panel heading
    {0, 48, 200, 80},
};
constexpr Box DividerLines[] = {
    {112, 278, 112, 310},  // divides the return-loss panel
    {5, 113, 40, 113},     // underlines of the table's three columns
    {50, 113, 85, 113},
    {95, 113, 130, 113},
};

struct Caption {
    int16_t x, y;
    const char* text;  // "" draws nothing; "$" is an omega in the mini-font
};
constexpr Caption Captions[] = {
    {20, 12, ""},
    {65, 12, ""},
    {220, 92, "STEP"},
    {215, 12, "Q:"},
    {390, 12, "ZO:"},
    {465, 12, "FREQ:"},
    {543, 4, "CONNECT NODES?"},
    {543, 20, "CONNECT FREQS?"},
    {543, 36, "LAST NODE ONLY?"},
    {300, 2, "TERVANE'S"},
    {280, 12, "IMPEDANCE MATCHING"},
    {307, 22, "PROGRAM"},
    {18, 60, "NODE IMPEDANCES"},
    {10, 68, ""},
    {120, 60, "ELEMENT:"},
    {53, 284, "INPUT"},
    {38, 296, "RETURN LOSS"},
    {120, 290, "RL:"},
    {165, 290, "DB"},
    {215, 52, "UPDATE"},
    {217, 62, "SMITH"},
    {14, 90, "FREQ"},
    {65, 90, "RS"},
    {110, 90, "XS"},
    {14, 102, "(MHZ)"},
    {63, 102, "($)"},
    {109, 102, "($)"},
    {145, 90, ""},
    {185, 90, ""},
    {141, 102, ""},
    {182, 102, ""},
};
static_assert(std::size(Captions) == 31);

// dB labels, one per grid line from the top, 20 pixels apart from y 316.
constexpr const char* DbLabels[] = {"  0", "- 5", "-10", "-15", "-20", "-25", "-30", "-35"};
constexpr int DbLabelTop = GraphTop - 4;
static_assert(std::size(DbLabels) == (GraphBottom - GraphTop) / GraphGridStep + 1);

// The arrow outlines as offsets from the pair's corner, each closed back on its first point.
constexpr Point UpArrow[] = {{8, 2}, {2, 8}, {5, 8}, {5, 14}, {11, 14}, {11, 8}, {14, 8}, {8, 2}};
constexpr Point DownArrow[] = {{8, 30}, {2, 24}, {5, 24}, {5, 18}, {11, 18}, {11, 24}, {14, 24}, {8, 30}};
constexpr Point ArrowFillSeeds[] = {{8, 8}, {8, 24}};

void drawOutline(int x, int y, const Point (&points)[8]) {
    moveTo(x + points[0].x, y + points[0].y);
    for (const Point& p : points) lineTo(x + p.x, y + p.y);
}

}  // namespace

void drawArrowPair(int x, int y) {
    const int caller = getColour();
    setColour(PanelBorder);
    drawRectangle(false, x, y, x + ArrowBoxSize, y + ArrowBoxSize);
    drawRectangle(false, x, y + ArrowBoxSize, x + ArrowBoxSize, y + 2 * ArrowBoxSize);
    setColour(ArrowOutline);
    drawOutline(x, y, UpArrow);
    drawOutline(x, y, DownArrow);
    setColour(ArrowFill);
    for (const Point& seed : ArrowFillSeeds) floodFill(x + seed.x, y + seed.y, ArrowOutline);
    setColour(caller);
}

void drawMainLayout() {
    setGraphicsMode();  // clears the screen to black

    setColour(PanelBorder);
    for (const Box& b : PanelBorders) drawRectangle(false, b.left, b.top, b.right, b.bottom);
    setColour(PanelFace);
    for (const Point& seed : FaceSeeds) floodFill(seed.x, seed.y, PanelBorder);
    setColour(PanelBorder);
    for (const Box& b : DividerBoxes) drawRectangle(false, b.left, b.top, b.right, b.bottom);
    for (const Box& l : DividerLines) drawLine(l.left, l.top, l.right, l.bottom);

    drawGraphFrame();
    for (int k = 0; k < int(std::size(DbLabels)); ++k) {
        int x = 0, y = DbLabelTop + GraphGridStep * k;
        drawMiniText(DbLabels[k], AxisLabelColour, x, y);
    }
    drawFirstFrequencyLabel();
    drawLastFrequencyLabel();

    for (const Caption& c : Captions) {
        int x = c.x, y = c.y;
        drawMiniText(c.text, CaptionColour, x, y);
    }

    for (const ArrowAnchor& a : ArrowPairs) drawArrowPair(a.x, a.y);
}
