// Traces, element arcs, the Q arcs, the return-loss circle and the chart markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "chart/Markers.h"
#include "chart/Overlays.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "model/Format.h"
#include "platform/Graphics.h"
#include "tests/chart/ChartPixels.h"
#include "tests/support/Snapshot.h"
#include "ui/MiniFont.h"

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// -- Circuits, built as the editor would leave them ----------------------------------------

// Zref 50 ohms, `count` frequencies of `megahertz`, every load sample r + jx (normalised) and a
// 50-ohm source.
void startCircuit(int count, double megahertz, double r, double x) {
    resetCircuit();
    createTerminations(count);
    circuit.referenceImpedance = circuit.storedReference = 50;
    for (int i = 0; i < count; ++i) {
        circuit.frequencies[i] = megahertz;
        circuit.nodes[0][i] = {r, x};
        circuit.sourceConjugate[i] = {1, 0};
    }
}

Element& append(uint16_t kindFlags) {
    const int slot = circuit.elementCount + 1;
    createElement(slot);
    circuit.elementCount = uint16_t(slot);
    Element& e = circuit.elements[slot];
    e.kindFlags = kindFlags;
    e.capacitance = 1e-30;  // an IND holds this; the other kinds set their own
    return e;
}

void appendInductor(uint16_t kindFlags, double henries) {
    append(kindFlags).inductance = henries;
}

void appendCapacitor(uint16_t kindFlags, double farads) {
    append(kindFlags).capacitance = farads;
}

void appendLine(double ohms, double wavelengths, double megahertz) {
    Element& e = append(0x1140);
    e.lineImpedance = ohms;
    e.electricalLength = wavelengths;
    e.referenceFrequency = megahertz;
}

// A DIST CAP pair: each capacitor with its parasitic inductance, on one line section.
void appendDistCapPair(double farads, double henries, double ohms, double wavelengths, double megahertz) {
    for (uint16_t flags : {DistCapFirst, DistCapSecond}) {
        Element& e = append(flags);
        e.capacitance = farads;
        e.inductance = henries;
        e.lineImpedance = ohms;
        e.electricalLength = wavelengths;
        e.referenceFrequency = megahertz;
    }
}

void analyse() {
    updateTraceFlags();
    analyseCircuit();
}

// The worked example: 100 MHz, Zref 50, a 10-ohm load; a series IND of 31.831 nH (+j20 ohms)
// takes it to 0.2 + j0.4, a shunt CAP of 63.662 pF to the matched point.
void buildWorkedExample() {
    startCircuit(1, 100, 0.2, 0);
    appendInductor(0x0104, 31.831e-9);
    appendCapacitor(0x0201, 63.662e-12);
    analyse();
}

// -- Pixels ---------------------------------------------------------------------------------

// A pixel of `colour` (any non-black one for -1) within `reach` pixels of (x, y).
bool litNear(double x, double y, int reach, int colour = -1) {
    const int cx = int(std::lround(x)), cy = int(std::lround(y));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int p = getPixel(cx + dx, cy + dy);
            if (colour < 0 ? p > 0 : p == colour) return true;
        }
    return false;
}

// A pixel of `colour` (any for -1) within `reach` of the point at `degrees` (counter-clockwise
// on screen) on the circle of `box`.
bool litOnCircle(const PixelBox& box, double degrees, int reach, int colour = -1) {
    const double a = degrees * std::numbers::pi / 180;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double radius = (box.right - box.left) / 2.0;
    return litNear(cx + radius * std::cos(a), cy - radius * std::sin(a), reach, colour);
}

int countColour(int colour) {
    int count = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) count += getPixel(x, y) == colour;
    return count;
}

// Every lit pixel lies inside the box.
bool onlyInside(const PixelBox& b) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (getPixel(x, y) != 0 && (x < b.left || x > b.right || y < b.top || y > b.bottom)) return false;
    return true;
}

class OverlaysTest : public PixelTest {
   protected:
    void SetUp() override {
        PixelTest::SetUp();
        resetCircuit();
    }
};

// -- Element arcs ---------------------------------------------------------------------------

TEST_F(OverlaysTest, WorkedExampleArcsFollowTheirGridCircles) {
    buildWorkedExample();
    const auto series = elementArc(1, 0);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->box, (PixelBox{296, 93, 630, 426}));
    EXPECT_EQ(series->start, (ScreenPoint{331, 160}));  // node 1: the reactance grew
    EXPECT_EQ(series->end, (ScreenPoint{297, 260}));    // node 0
    const auto shunt = elementArc(2, 0);
    ASSERT_TRUE(shunt);
    // The g = 1 circle's box: 31.831 nH is a hair above +j20 ohms, so g is a hair below 1 and
    // the top, 159.99997, is cut to 159.
    EXPECT_EQ(shunt->box, (PixelBox{230, 159, 430, 360}));
    EXPECT_EQ(shunt->start, (ScreenPoint{430, 260}));  // node 2, the matched point
    EXPECT_EQ(shunt->end, (ScreenPoint{331, 160}));

    drawTraces(1, 0, 0, 0);
    // Series arc: the stretch of the r = 0.2 circle from about 143 to 180 degrees, away from
    // the open point; the shunt arc: the upper right quarter of the g = 1 circle.
    for (double degrees : {150.0, 160.0, 170.0})
        EXPECT_TRUE(litOnCircle(series->box, degrees, 1, 9)) << degrees;
    for (double degrees : {10.0, 45.0, 80.0})
        EXPECT_TRUE(litOnCircle(shunt->box, degrees, 1, 9)) << degrees;
    for (double degrees : {0.0, 60.0, 120.0, 200.0, 270.0, 330.0})
        EXPECT_FALSE(litOnCircle(series->box, degrees, 2)) << degrees;
    for (double degrees : {110.0, 180.0, 225.0, 270.0, 315.0})
        EXPECT_FALSE(litOnCircle(shunt->box, degrees, 2)) << degrees;
    // The markers of the three nodes, over which the arcs run.
    for (ScreenPoint p : {ScreenPoint{297, 260}, ScreenPoint{331, 160}, ScreenPoint{430, 260}})
        EXPECT_TRUE(litNear(p.x, p.y, 0)) << p.x << "," << p.y;
}

TEST_F(OverlaysTest, LinesTraceTheirReflectionCircleClockwiseInColourOfTheFrequency) {
    // Eight 36-degree steps of 50-ohm line from a 10-ohm load: the nodes go round the circle
    // |G| = 2/3 and every node is shown (lines do not hide each other's nodes).
    startCircuit(8, 100, 0.2, 0);
    for (int i = 0; i < 8; ++i) appendLine(50, 0.05, 100);
    analyse();
    const PixelBox circle{296, 127, 563, 393};
    for (int i = 1; i <= 8; ++i) {
        const auto arc = elementArc(i, 0);
        ASSERT_TRUE(arc) << i;
        EXPECT_EQ(arc->box, circle) << i;
        EXPECT_EQ(arc->start, (ScreenPoint{circuit.nodes[i][0].screenX, circuit.nodes[i][0].screenY}));
        EXPECT_EQ(arc->end, (ScreenPoint{circuit.nodes[i - 1][0].screenX, circuit.nodes[i - 1][0].screenY}));
    }

    // Node k in colour k + 9, white from node 6 on; no arcs without connectNodes.
    drawTraces(0, 0, 0, 0);
    for (int k = 0; k <= 8; ++k)
        EXPECT_EQ(getPixel(circuit.nodes[k][0].screenX, circuit.nodes[k][0].screenY), std::min(k + 9, 15)) << k;
    EXPECT_FALSE(litOnCircle(circle, 162, 1));

    // Arcs in colour f + 9: 14 at frequency 5, white at 7 (16). Node 0 sits at 180 degrees
    // and each line turns the point 36 degrees clockwise.
    for (auto [frequency, colour] : {std::pair{5, 14}, std::pair{7, 15}}) {
        clearScreen();
        drawTraces(1, 0, 0, frequency);
        for (double degrees : {162.0, 126.0, 18.0, -54.0, -90.0})
            EXPECT_TRUE(litOnCircle(circle, degrees, 1, colour))
                << frequency << " at " << degrees;
    }
}

TEST_F(OverlaysTest, LastNodeOnlyShowsTheLoadAndTheLastNodeWithoutArcs) {
    buildWorkedExample();
    drawTraces(1, 1, 1, 0);
    EXPECT_EQ(getPixel(297, 260), 9);   // node 0
    EXPECT_EQ(getPixel(430, 260), 11);  // node 2
    EXPECT_FALSE(litNear(331, 160, 3));  // node 1, and the arcs through it
    EXPECT_FALSE(litOnCircle({230, 160, 430, 360}, 45, 2));

    // No elements: the load's markers once, and the drawing ends.
    startCircuit(2, 100, 0.2, 0);
    circuit.nodes[0][1] = {1, 1};
    analyse();
    clearScreen();
    drawTraces(1, 1, 1, 0);
    EXPECT_EQ(getPixel(297, 260), 9);
    EXPECT_EQ(getPixel(circuit.nodes[0][1].screenX, circuit.nodes[0][1].screenY), 9);
    // The line joining the two frequencies.
    EXPECT_TRUE(litNear((297 + circuit.nodes[0][1].screenX) / 2.0, (260 + circuit.nodes[0][1].screenY) / 2.0, 1, 9));
}

TEST_F(OverlaysTest, HiddenNodesHaveNoMarkersButTheirArcsAreDrawn) {
    // Series CAP then series IND: node 1 lies inside a run of plain series elements.
    startCircuit(1, 100, 0.2, 0);
    appendCapacitor(0x0101, 31.831e-12);  // -j50 ohms: to 0.2 - j1
    appendInductor(0x0104, 159.155e-9);   // +j100 ohms: to 0.2 + j1
    analyse();
    ASSERT_EQ(circuit.traceFlags[1], 0);
    drawTraces(0, 0, 0, 0);
    EXPECT_EQ(getPixel(297, 260), 9);
    EXPECT_EQ(getPixel(circuit.nodes[2][0].screenX, circuit.nodes[2][0].screenY), 11);
    EXPECT_EQ(countColour(10), 0);  // node 1's colour
    clearScreen();
    drawTraces(1, 0, 0, 0);
    EXPECT_EQ(countColour(10), 0);
    const ScreenPoint node1{circuit.nodes[1][0].screenX, circuit.nodes[1][0].screenY};
    EXPECT_TRUE(litNear(node1.x, node1.y, 1, 9));  // both arcs reach it
    // The capacitor's arc goes down from node 0, the inductor's all the way back up.
    const auto cap = elementArc(1, 0), ind = elementArc(2, 0);
    ASSERT_TRUE(cap && ind);
    EXPECT_EQ(cap->start, (ScreenPoint{297, 260}));
    EXPECT_EQ(ind->start, (ScreenPoint{circuit.nodes[2][0].screenX, circuit.nodes[2][0].screenY}));
    EXPECT_TRUE(litOnCircle(cap->box, 200, 1, 9));
    EXPECT_TRUE(litOnCircle(cap->box, 160, 1, 9));
    EXPECT_FALSE(litOnCircle(cap->box, 0, 2));
}

TEST_F(OverlaysTest, DistCapPairDrawsOneArcAtItsSecondHalf) {
    // A 50-ohm section of 0.1 wavelength with two 1 pF capacitors, on a 25-ohm load.
    startCircuit(1, 100, 0.5, 0);
    appendDistCapPair(1e-12, 0, 50, 0.1, 100);
    analyse();
    EXPECT_FALSE(elementArc(1, 0));
    const auto arc = elementArc(2, 0);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->start, (ScreenPoint{circuit.nodes[2][0].screenX, circuit.nodes[2][0].screenY}));
    EXPECT_EQ(arc->end, (ScreenPoint{364, 260}));  // the node between the halves: the input point
    EXPECT_NEAR(arc->box.left, 364, 1);             // where the circle meets the real axis
    drawTraces(1, 0, 0, 0);
    EXPECT_TRUE(litOnCircle(arc->box, 150, 1, 9));

    // A single DIST CAP whose slot behind the last element still reads 0x2480 (a partner that
    // was deleted): the slot is past the ladder and is not looked at.
    startCircuit(1, 100, 0.5, 0);
    appendDistCapPair(1e-12, 0, 50, 0.1, 100);
    circuit.elementCount = 1;
    analyse();
    EXPECT_TRUE(elementArc(1, 0));
}

// -- Faults: nothing undefined reaches the surface --------------------------------------------

TEST_F(OverlaysTest, DegenerateAndUndefinedArcsDrawSensiblyOrNotAtAll) {
    struct Case {
        const char* name;
        std::function<void()> build;  // the circuit, analysed afterwards
        std::optional<PixelBox> box;  // of the last element's arc; nothing when absent
        std::function<void()> tamper = [] {};  // results no analysis gives, set afterwards
    };
    const Case cases[] = {
        {"shunt C on an open load: the outer circle",
         [] {
             startCircuit(1, 100, 1e30, 1e30);
             appendCapacitor(0x0201, 10e-12);
         },
         PixelBox{230, 60, 630, 460}},
        {"series L on a short: the outer circle",
         [] {
             startCircuit(1, 100, 0, 0);
             appendInductor(0x0104, 10e-9);
         },
         PixelBox{230, 60, 630, 460}},
        {"shunt C on a real load",
         [] {
             startCircuit(1, 100, 0.2, 0);
             appendCapacitor(0x0401, 10e-12);
         },
         PixelBox{230, 226, 296, 293}},
        {"shunt C on a short: a circle under one pixel, drawn as one",
         [] {
             startCircuit(1, 100, 0, 0);
             appendCapacitor(0x0201, 10e-12);
         },
         PixelBox{230, 259, 230, 260}},
        {"50-ohm line on a 50-ohm load",
         [] {
             startCircuit(1, 100, 1, 0);
             appendLine(50, 0.1, 100);
         },
         std::nullopt},
        {"half-wave line",
         [] {
             startCircuit(1, 100, 0.2, 0.3);
             appendLine(50, 0.5, 100);
         },
         std::nullopt},
        {"line circle crossings out of order",
         [] {
             startCircuit(1, 100, 0.2, 0);
             appendLine(50, 0.1, 100);
         },
         std::nullopt,
         [] { std::swap(circuit.nodes[1][0].circleMinR, circuit.nodes[1][0].circleMaxR); }},
        {"line circle crossing of no number",
         [] {
             startCircuit(1, 100, 0.2, 0);
             appendLine(50, 0.1, 100);
         },
         std::nullopt, [] { circuit.nodes[1][0].circleMaxR = Nan; }},
        {"line circle crossing beyond the range of squares",
         [] {
             startCircuit(1, 100, 0.2, 0);
             appendLine(50, 0.1, 100);
         },
         PixelBox{296, 93, 630, 427}, [] { circuit.nodes[1][0].circleMaxR = 1e300; }},
        {"DIST CAP pair beyond its capacitors' self-resonance",
         [] {
             startCircuit(1, 600, 0.2, 0);
             appendDistCapPair(10e-12, 10e-9, 50, 0.1, 100);
         },
         PixelBox{230, 61, 629, 459}},
        {"DIST CAP pair at a frequency where the model gives NaN",
         [] {
             startCircuit(1, 1e300, 0.2, 0);
             appendDistCapPair(10e-12, 10e-9, 50, 0.1, 100);
         },
         std::nullopt},
        {"series L at a vanishing frequency",
         [] {
             startCircuit(1, 1e-300, 0.2, 0);
             appendInductor(0x0104, 10e-9);
         },
         std::nullopt},
        {"shunt L on a load beyond the range of squares",
         [] {
             startCircuit(1, 100, 1e200, 0);
             appendInductor(0x0204, 10e-9);
         },
         PixelBox{230, 60, 630, 460}},
        {"a kind code the chart does not know",
         [] {
             startCircuit(1, 100, 0.2, 0);
             append(0x4001);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build();
        analyse();
        c.tamper();
        const auto arc = elementArc(circuit.elementCount, 0);
        ASSERT_EQ(arc.has_value(), c.box.has_value());
        if (arc) {
            EXPECT_EQ(arc->box, *c.box);
        }
        clearScreen();
        drawTraces(1, 1, 0, 0);
        if (!arc) {
            // Only the node markers: nothing further than a marker's reach from a node.
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) {
                    if (getPixel(x, y) == 0) continue;
                    bool nearNode = false;
                    for (int k = 0; k <= circuit.elementCount; ++k)
                        nearNode |= std::abs(x - circuit.nodes[k][0].screenX) <= 2 &&
                                    std::abs(y - circuit.nodes[k][0].screenY) <= 2;
                    ASSERT_TRUE(nearNode) << x << "," << y;
                }
        }
    }
}

TEST_F(OverlaysTest, NodesTheAnalysisCouldNotComputeGetNoMarkers) {
    startCircuit(2, 100, 0.2, 0);
    appendInductor(0x0104, 31.831e-9);
    analyse();
    circuit.nodes[1][1] = {Nan, 0.3};
    circuit.nodes[1][1].screenX = 430;  // where the mapping puts NaN
    circuit.nodes[1][1].screenY = 260;
    drawTraces(1, 1, 0, 1);
    EXPECT_FALSE(litNear(430, 260, 3));
    EXPECT_EQ(getPixel(331, 160), 10);  // the sample that could be computed
}

TEST_F(OverlaysTest, FrequencyIndexOutsideTheListDrawsMarkersOnly) {
    buildWorkedExample();
    for (int f : {-1, 1, MaxFrequencies, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(elementArc(1, f));
        EXPECT_FALSE(returnLossCircleBox(-10, f));
        clearScreen();
        drawTraces(1, 1, 0, f);
        drawReturnLossCircle(-10, f);
        EXPECT_FALSE(litOnCircle({230, 160, 430, 360}, 45, 2));
        EXPECT_EQ(getPixel(297, 260), 9);
        EXPECT_EQ(getPixel(430, 260), 14);  // the source marker, over node 2
    }
    EXPECT_FALSE(elementArc(0, 0));
    EXPECT_FALSE(elementArc(3, 0));
}

// -- The Q overlay ----------------------------------------------------------------------------

TEST_F(OverlaysTest, ValueBoxesHoldTheirTextRightAligned) {
    struct Case {
        double value;
        bool q;
        int x;  // where the text starts
    } cases[] = {
        {1.0, true, 228},       // " 1.0": 4 characters in a field of 5
        {100.5, true, 223},     // " 100.5" is wider than the field
        {-20.0, false, 140},    // "-20.0": 5 in 6
        {0.0, false, 145},      // " 0.0"
        {-123.5, false, 135},   // "-123.5" fills the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const OverlayValueBox& v = c.q ? QValueBox : ReturnLossValueBox;
        const auto ink = inkOf(formatFixed(c.value, 1), c.x, v.box.top, 1);
        ASSERT_FALSE(ink.empty());
        clearScreen();
        startCircuit(1, 100, 1, 0);
        analyse();
        setColour(3);
        if (c.q)
            drawQOverlay(c.value);
        else
            drawReturnLossOverlay(c.value, 0);
        EXPECT_EQ(getColour(), c.q && c.value > 0.001 ? 12 : 7);
        for (int y = v.box.top; y <= v.box.bottom; ++y)
            for (int x = v.box.left; x <= v.box.right; ++x) {
                const bool isInk = std::find(ink.begin(), ink.end(), std::pair{x, y}) != ink.end();
                ASSERT_EQ(getPixel(x, y), isInk ? 1 : 7) << x << "," << y;
            }
    }
}

TEST_F(OverlaysTest, QArcsRunThroughTheShortAndOpenPoints) {
    drawQOverlay(1);
    EXPECT_EQ(getColour(), 12);
    // x / r = 1 passes 1 + j1 (G = 0.2 + j0.4) and its mirror 1 - j1.
    EXPECT_TRUE(litNear(470, 180, 1, 12));
    EXPECT_TRUE(litNear(470, 340, 1, 12));
    EXPECT_TRUE(litNear(430, 177, 1, 12));  // the top of the upper arc, 200 (sqrt 2 - 1) above the axis
    EXPECT_TRUE(litNear(230, 260, 1, 12));
    EXPECT_TRUE(litNear(630, 260, 1, 12));
    // Every red pixel lies on one of the two circles, on its own side of the real axis.
    const double radius = 200 * std::sqrt(2.0);
    int red = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            if (getPixel(x, y) != 12) continue;
            ++red;
            const double upper = std::hypot(x - 430.5, y - 459.5), lower = std::hypot(x - 430.5, y - 60);
            const bool onUpper = std::abs(upper - radius) <= 1.5 && y <= 261;
            const bool onLower = std::abs(lower - radius) <= 1.5 && y >= 259;
            ASSERT_TRUE(onUpper || onLower) << x << "," << y;
        }
    EXPECT_GT(red, 500);

    // A low Q: circles some 40000 pixels across, nearly flat on the chart, drawn all the same.
    clearScreen();
    drawQOverlay(0.01);
    EXPECT_TRUE(litNear(430, 259, 1, 12));
    EXPECT_TRUE(litNear(430, 261, 1, 12));

    // At or below 0.001 the box alone; a value that is no number draws no arcs either.
    for (double q : {0.001, 0.0, -3.0}) {
        SCOPED_TRACE(q);
        clearScreen();
        drawQOverlay(q);
        EXPECT_EQ(getColour(), 7);
        EXPECT_TRUE(onlyInside(QValueBox.box));
    }
    clearScreen();
    drawQOverlay(Nan);
    EXPECT_EQ(getColour(), 7);
    EXPECT_EQ(countColour(12), 0);
}

// -- The return-loss circle -------------------------------------------------------------------

TEST_F(OverlaysTest, ReturnLossCircleSurroundsTheSourceTarget) {
    startCircuit(2, 100, 1, 0);  // a 50-ohm source at both frequencies
    circuit.sourceConjugate[1] = {0, 1};  // at the second a pure reactance: G = j
    analyse();

    // 0 dB: the outer circle, a pixel right of and below the grid's (the box carries +1).
    EXPECT_EQ(returnLossCircleBox(0, 0), (PixelBox{231, 61, 631, 461}));
    // A purely reactive source: radius 0 at its point on the outer circle.
    EXPECT_EQ(returnLossCircleBox(-10, 1), (PixelBox{431, 61, 431, 61}));

    setColour(5);
    drawReturnLossCircle(0, 0);
    EXPECT_EQ(getColour(), 5);
    for (auto [x, y] : {std::pair{231, 261}, std::pair{431, 61}, std::pair{631, 261}, std::pair{431, 461}})
        EXPECT_EQ(getPixel(x, y), 14) << x << "," << y;
    EXPECT_EQ(getPixel(430, 260), 14);  // the source markers, at every frequency
    EXPECT_EQ(getPixel(430, 60), 14);

    clearScreen();
    drawReturnLossCircle(-10, 1);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (getPixel(x, y) != 0) {
                ASSERT_TRUE((std::abs(x - 430) <= 2 && std::abs(y - 60) <= 2) ||
                            (std::abs(x - 430) <= 2 && std::abs(y - 260) <= 2))
                    << x << "," << y;
            }

    // -20 dB at a matched source: |G| = 0.1, a circle of 20 pixels around the centre.
    clearScreen();
    drawReturnLossOverlay(-20, 0);
    for (double degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * std::numbers::pi / 180;
        EXPECT_TRUE(litNear(431 + 20 * std::cos(a), 261 - 20 * std::sin(a), 1, 14)) << degrees;
        EXPECT_FALSE(litNear(431 + 10 * std::cos(a), 261 - 10 * std::sin(a), 1)) << degrees;
        EXPECT_FALSE(litNear(431 + 30 * std::cos(a), 261 - 30 * std::sin(a), 1)) << degrees;
    }
}

TEST_F(OverlaysTest, ReturnLossCircleWithoutAFiniteCircleDrawsTheMarkersOnly) {
    startCircuit(1, 100, 1, 0);
    analyse();
    struct Case {
        const char* name;
        double target;
        NodeSample source;
    } cases[] = {
        {"target of no number", Nan, {1, 0}},
        {"target above 0 dB beyond any magnitude", 1e300, {1, 0}},
        {"source of no number", -10, {Nan, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        circuit.sourceConjugate[0].resistance = c.source.resistance;
        circuit.sourceConjugate[0].reactance = c.source.reactance;
        EXPECT_FALSE(returnLossCircleBox(c.target, 0));
        clearScreen();
        drawReturnLossCircle(c.target, 0);
        EXPECT_TRUE(onlyInside({428, 258, 432, 262}));
    }
}

// -- Markers ----------------------------------------------------------------------------------

TEST_F(OverlaysTest, SmallMarkerErasesItsFiveByFiveCrossAndKeepsTheColour) {
    setColour(4);
    drawRectangle(true, 90, 90, 110, 110);
    setColour(10);
    drawSmallMarker(100, 100);
    EXPECT_EQ(getColour(), 10);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const bool diagonal = std::abs(dx) == std::abs(dy);
            const int reach = std::abs(dx);
            const int want = diagonal && reach <= 1 ? 10 : diagonal && reach == 2 ? 0 : 4;
            EXPECT_EQ(getPixel(100 + dx, 100 + dy), want) << dx << "," << dy;
        }

    clearScreen();
    setColour(15);
    drawCrossMarker(50, 50);
    EXPECT_EQ(countColour(15), 9);
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(getPixel(50 + d, 50 + d), 15);
        EXPECT_EQ(getPixel(50 + d, 50 - d), 15);
    }
}

}  // namespace
