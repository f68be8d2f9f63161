/*
 * Pixel tests for the return loss graph. Each test fills the global circuit through the shared
 * helpers and calls drawReturnLossGraph with a target in dB. It then reads pixels at rows from
 * rowOfLoad or from the 4-pixels-per-dB scale below row 320, and at columns along the 20..200
 * frame. The graph's colour state lives in the global graphCycle, which the fixture's SetUp zeroes
 * and some tests reset by hand between draws. Loops that draw several cases call resetDrawingState
 * first, so pixels from one case cannot satisfy the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "readouts/Readouts.h"
#include "readouts/ReturnLossGraph.h"
#include "tests/readouts/TuningScreen.h"

namespace {

class ReturnLossGraphTest : public TuningScreenTest {};

// A load of r ohms (normalised) against a 1 + j0 target: g = (r - 1) / (r + 1), and the curve
// stands at 320 + 4 |20 log10 g|.
int rowOfLoad(double r) {
    // Worked example: r = 3 gives g = 0.5 and 20 log10 0.5 ≈ -6.02 dB, so 320 + 24.08 truncates to
    // row 344. Any r > 1 gives a positive g, and the fabs makes the row grow with return loss.
    return int(320 + 4 * std::fabs(20 * std::log10((r - 1) / (r + 1))));
}

void setLoad(double r, double x = 0) {
    // Writes node 0 at every frequency, so frequencyCount must already be set, for example by
    // useFrequencies; the reactance defaults to 0.
    for (int i = 0; i < circuit.frequencyCount; ++i) circuit.nodes[0][i] = {r, x};
}

TEST_F(ReturnLossGraphTest, NineCurvesCycleThroughEightColoursThenClear) {
    useFrequencies({100, 200});
    const double loads[] = {2, 3, 4, 5, 6, 7, 8, 9};
    // The expected pixel colour of curve k + 1 in drawing order. The loads 2..9 all map to
    // different rows, so no curve covers another at column 30.
    const int colours[] = {2, 3, 4, 5, 10, 11, 12, 13};
    for (int k = 0; k < 8; ++k) {
        setLoad(loads[k]);
        drawReturnLossGraph(-20);
        // graphCycle counts the curves drawn since the last clear: 1 after the first draw, 8 after
        // the eighth.
        EXPECT_EQ(graphCycle, k + 1);
    }
    // All eight curves stay, each on its own row, in the colours of the cycle.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(getPixel(30, rowOfLoad(loads[k])), colours[k]) << "curve " << k + 1;

    // The ninth draw wraps the cycle. graphCycle falls back to 1, the earlier curves are erased,
    // and the new curve takes the first colour, 2.
    setLoad(loads[1]);
    drawReturnLossGraph(-20);
    EXPECT_EQ(graphCycle, 1);
    EXPECT_EQ(getPixel(30, rowOfLoad(loads[1])), 2);
    for (int k : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(getPixel(30, rowOfLoad(loads[k])), 0) << "curve " << k + 1;
    // The clear keeps the frame and its grid.
    EXPECT_EQ(getPixel(20, 390), 9);
    EXPECT_EQ(getPixel(24, 380), 9);
    EXPECT_EQ(getPixel(25, 380), 0);

    // A reset (a new target, a chart refresh) starts again in green.
    graphCycle = 0;
    setLoad(loads[5]);
    drawReturnLossGraph(-20);
    EXPECT_EQ(getPixel(30, rowOfLoad(loads[5])), 2);
    EXPECT_EQ(getPixel(30, rowOfLoad(loads[1])), 0);
}

TEST_F(ReturnLossGraphTest, TargetLineStandsAtFourPixelsPerDbAndStopsAtTheBottom) {
    struct Case {
        double target;
        int y;
    };
    // Expected rows are 320 + 4 |target| capped at 460: -20 gives 400, -35 gives 460, -40 and -99
    // would give 480 and 716 and stop at 460, and -12.6 gives 370.4, which truncates to 370.
    for (Case c :
         {Case{-20, 400}, Case{0, 320}, Case{-35, 460}, Case{-40, 460}, Case{-99, 460}, Case{-12.6, 370}}) {
        SCOPED_TRACE(c.target);
        resetDrawingState();
        useFrequencies({100, 200});
        setLoad(3);  // the curve at 344, away from every target here
        graphCycle = 0;
        drawReturnLossGraph(c.target);
        // The target line runs from column 21 to 199 inclusive, so the frame column 20 and column
        // 200 hold other colours.
        EXPECT_EQ(getPixel(21, c.y), 14);
        EXPECT_EQ(getPixel(150, c.y), 14);
        EXPECT_EQ(getPixel(199, c.y), 14);
        EXPECT_NE(getPixel(200, c.y), 14);
        EXPECT_NE(getPixel(20, c.y), 14);
    }
}

TEST_F(ReturnLossGraphTest, PointsWithoutAFiniteReturnLossLieOnTheBottomEdge) {
    struct Case {
        const char* name;
        NodeSample node, target;
        int y;
    };
    // With target 1 + j0, r = 1 gives g = 0, whose logarithm is not finite, and the point goes to
    // the bottom edge. An open circuit, an overflowing one and a short all have |g| = 1, 0 dB, row
    // 320. r = 1.0202 gives g ≈ 0.0101, about -40 dB, so row 480 is capped at 460.
    const Case cases[] = {
        {"perfect match", {1, 0}, {1, 0}, 460},
        {"lossless, equal reactances", {0, 0.5}, {0, 0.5}, 460},
        {"open circuit held as 1e30", {1e30, 1e30}, {1, 0}, 320},
        {"beyond the squares' range", {1e200, -1e200}, {1, 0}, 320},
        {"short circuit", {0, 0}, {1, 0}, 320},
        {"40 dB", {1.0202, 0}, {1, 0}, 460},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDrawingState();
        useFrequencies({100, 200});
        // The comma operator sets both the load and the target for each of the two frequencies.
        for (int i = 0; i < 2; ++i) circuit.nodes[0][i] = c.node, circuit.sourceConjugate[i] = c.target;
        graphCycle = 0;
        drawReturnLossGraph(-20);
        EXPECT_EQ(getPixel(30, c.y), 2);
        EXPECT_EQ(getPixel(190, c.y), 2);
    }
}

TEST_F(ReturnLossGraphTest, AValueThatIsNotANumberBreaksTheCurveAndNothingElse) {
    useFrequencies({100, 200, 300});
    setLoad(3);
    circuit.nodes[0][1].resistance = std::numeric_limits<double>::quiet_NaN();
    // Both the middle load and the target are NaN. The curve should lose only the segments that
    // touch the missing point, and neither the target line nor anything else should be drawn above
    // row 320.
    drawReturnLossGraph(std::numeric_limits<double>::quiet_NaN());
    // No segment reaches the missing point, and nothing was drawn above the graph.
    for (int x = 21; x <= 199; ++x) EXPECT_NE(getPixel(x, 344), 2) << x;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(getPixel(x, y), 0) << x << ", " << y;
}

// The span counts from the first frequency to the last, with its sign, and at least 1 MHz.
TEST_F(ReturnLossGraphTest, SpanCasesKeepTheCurveOnItsColumns) {
    struct Case {
        const char* name;
        std::vector<double> frequencies;
        std::vector<int> drawn, empty;  // columns on the curve's row
    };
    // The expected columns follow x = 20 + 180 (f - first) / span. Ascending 100..300 maps 200 MHz
    // to 110. A 0.5 MHz span counts as 1 MHz, so 100.5 lands at 110. In the unsorted case the span
    // is 0.2, counted as 1, so 100.2 lands at 56 and 5000 lies far right, clipped at column 639.
    const Case cases[] = {
        {"ascending", {100, 200, 300}, {20, 110, 199, 200}, {201, 10}},
        {"0.5 MHz apart: counts as 1 MHz", {100, 100.5}, {20, 60, 110}, {111, 150}},
        {"equal", {100, 100}, {20}, {21, 100}},
        {"descending: the first at the left, the last at the right",
         {300, 200, 100},
         {20, 110, 200},
         {10, 201}},
        {"descending, 0.5 MHz apart", {100.5, 100}, {20, 110}, {10, 111}},
        {"unsorted: outside the frame, clipped at the screen edge",
         {100, 5000, 100.2},
         {20, 56, 300, 639},
         {10}},
        {"one frequency: a line across", {100}, {20, 100, 200}, {201}},
    };
    // Every case uses a load of 3 against a 1 + j0 target, so the curve lies on row 344.
    const int row = rowOfLoad(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDrawingState();
        resetCircuit();
        // createTerminations sizes the circuit to the case's count. useFrequencies is not used
        // here because it takes an initializer list, not a vector.
        createTerminations(int(c.frequencies.size()));
        for (size_t i = 0; i < c.frequencies.size(); ++i) {
            circuit.frequencies[i] = c.frequencies[i];
            circuit.nodes[0][i] = {3, 0};
            circuit.sourceConjugate[i] = {1, 0};
        }
        graphCycle = 0;
        drawReturnLossGraph(-20);
        for (int x : c.drawn) EXPECT_EQ(getPixel(x, row), 2) << x;
        for (int x : c.empty) EXPECT_NE(getPixel(x, row), 2) << x;
    }
}

// The fixture's fresh circuit has no frequencies: the target line still stands at row 400 for -20
// dB, and colour 2 appears in no column of the whole 640 by 480 screen.
TEST_F(ReturnLossGraphTest, NoFrequenciesDrawsTheTargetLineOnly) {
    drawReturnLossGraph(-20);
    EXPECT_EQ(getPixel(100, 400), 14);
    EXPECT_EQ(firstColumnOf(2, {0, 0, 639, 479}), -1);
}

}  // namespace
