#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/Schematic.h"
#include "model/Circuit.h"
#include "platform/Graphics.h"
#include "tests/editor/ReferencePicture.h"
#include "tests/support/Snapshot.h"
#include "ui/MiniFont.h"
#include "ui/Theme.h"

namespace {

// Colours while the editor draws: wires in the current colour, the rest by role.
constexpr int W = White;         // wire, ground
constexpr int C = LightMagenta;  // capacitor
constexpr int L = LightRed;      // inductor
constexpr int T = LightCyan;     // line
constexpr int Off = Black;

constexpr int PenX = 300, PenY = 240;
constexpr int Slot = 1;

class SchematicTest : public PixelTest {
   protected:
    void SetUp() override {
        PixelTest::SetUp();
        resetCircuit();
        normalColours();
        Element& e = circuit.elements[Slot];
        e.capacitance = 47e-12;
        e.inductance = 22e-9;
        e.lineImpedance = 50;
        e.electricalLength = 0.25;
        e.referenceFrequency = 900;
        e.stripWidth = 25;
        e.physicalLength = 1234;
    }
    void TearDown() override {
        PixelTest::TearDown();
        normalColours();
    }

    static void normalColours() {
        inductorColour = L;
        capacitorColour = C;
        lineColour = T;
        setColour(W);
    }

    static void eraseColours() {
        inductorColour = capacitorColour = lineColour = 0;
        setColour(0);
    }

    static std::vector<uint8_t> screen() {
        return {framebuffer(), framebuffer() + ScreenWidth * ScreenHeight};
    }
};

int countInk() {
    int n = 0;
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) n += framebuffer()[i] != 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Reference pictures of the area around the pen.

constexpr PictureArea AroundPen = {PenX - 30, PenY - 115, 160, 230};

std::string referenceName(int drawing) {
    char name[32];
    std::snprintf(name, sizeof name, "drawing-%02d", drawing);
    return name;
}

// Every drawing as a whole, labels included, against its picture; nothing strays outside it.
TEST_F(SchematicTest, EveryDrawingMatchesItsReferencePicture) {
    for (int d = 0; d < 25; ++d) {
        SCOPED_TRACE(d);
        clearScreen();
        drawSchematicElement(d, PenX, PenY, Slot);
        expectMatchesReference(referenceName(d), AroundPen);
        const std::vector<uint8_t> crop = cropFramebuffer(AroundPen);
        EXPECT_EQ(countInk(), std::count_if(crop.begin(), crop.end(), [](uint8_t p) { return p != 0; }))
            << "pixels outside the area around the pen";
    }
}

// ---------------------------------------------------------------------------------------------
// Probes at the points the drawings are built from: ends of wires, plates, box corners, ground
// bars, a hump of each coil. Offsets from the pen.

struct Probe {
    int dx, dy, colour;
};
struct DrawingProbes {
    int drawing;
    std::vector<Probe> probes;
};

// clang-format off
const DrawingProbes Probes[] = {
    {0,  // series CAP: wire, plate, curved plate, wire; nothing beyond the 74 pixels
     {{0, 0, W}, {34, 0, W}, {35, -6, C}, {35, 0, C}, {35, 6, C}, {39, 0, C}, {40, 0, W}, {74, 0, W},
      {75, 0, Off}, {-1, 0, Off}}},
    {1,  // shunt CAP below: plate, curved plate, ground bars 84 pixels down
     {{0, 0, W}, {0, 39, W}, {-6, 40, C}, {6, 40, C}, {0, 44, C}, {0, 45, W}, {-6, 84, W}, {6, 84, W},
      {-4, 86, W}, {4, 86, W}, {-2, 88, W}, {2, 88, W}, {-3, 88, Off}, {0, 89, Off}}},
    {2,  // shunt CAP above
     {{0, 0, W}, {0, -39, W}, {-6, -40, C}, {6, -40, C}, {0, -44, C}, {0, -45, W}, {-6, -84, W},
      {4, -86, W}, {-2, -88, W}, {0, -89, Off}}},
    {4,  // series SLC, 90 pixels
     {{0, 0, W}, {21, 0, W}, {22, -6, C}, {22, 6, C}, {26, 0, C}, {27, 0, W}, {47, 0, W}, {52, -7, L},
      {69, 0, W}, {90, 0, W}, {91, 0, Off}}},
    {5,  // shunt SLC below
     {{0, 19, W}, {-6, 20, C}, {6, 20, C}, {0, 24, C}, {0, 25, W}, {7, 48, L}, {0, 65, W}, {-6, 84, W},
      {2, 88, W}}},
    {6,  // shunt SLC above: its coil hangs from y - 64
     {{0, -19, W}, {-6, -20, C}, {0, -24, C}, {0, -25, W}, {7, -60, L}, {0, -65, W}, {6, -84, W},
      {-2, -88, W}}},
    {8,  // series IND
     {{0, 0, W}, {26, 0, W}, {31, -7, L}, {48, 0, W}, {74, 0, W}, {75, 0, Off}}},
    {9,  // shunt IND below
     {{0, 31, W}, {7, 36, L}, {0, 53, W}, {-6, 84, W}, {2, 88, W}}},
    {10,  // shunt IND above
     {{0, -31, W}, {7, -48, L}, {0, -53, W}, {-6, -84, W}, {2, -88, W}}},
    {12,  // series PLC: coil on the line, capacitor on a bridge 22 pixels above
     {{0, 0, W}, {31, -7, L}, {74, 0, W}, {21, -1, W}, {21, -22, W}, {33, -22, W}, {34, -28, C},
      {34, -16, C}, {39, -22, W}, {52, -22, W}, {52, -1, W}, {75, 0, Off}}},
    {13,  // shunt PLC below, with its 10-pixel lead-in
     {{10, 0, W}, {11, 0, Off}, {0, 31, W}, {7, 36, L}, {19, 24, W}, {19, 39, W}, {13, 40, C},
      {25, 40, C}, {19, 45, W}, {19, 61, W}, {1, 61, W}, {-6, 84, W}, {2, 88, W}}},
    {14,  // shunt PLC above: no lead-in, ground at 86
     {{1, 0, Off}, {0, -31, W}, {7, -48, L}, {19, -24, W}, {13, -40, C}, {19, -61, W}, {1, -61, W},
      {-6, -86, W}, {-4, -88, W}, {2, -90, W}, {0, -91, Off}}},
    {16,  // TX OPEN below: lead-in, box from 15 to 69, no ground
     {{10, 0, W}, {0, 14, W}, {-6, 15, T}, {6, 15, T}, {-6, 69, T}, {6, 69, T}, {0, 70, Off}}},
    {17,  // TX OPEN above
     {{1, 0, Off}, {0, -14, W}, {-6, -15, T}, {6, -69, T}, {0, -70, Off}}},
    {19,  // TX SHRT below
     {{10, 0, W}, {0, 14, W}, {-6, 15, T}, {6, 68, T}, {0, 69, W}, {0, 83, W}, {-6, 84, W}, {2, 88, W}}},
    {20,  // TX SHRT above
     {{0, -14, W}, {6, -15, T}, {-6, -68, T}, {0, -69, W}, {6, -84, W}, {-2, -88, W}}},
    {22,  // TX LINE: 75 pixels
     {{0, 0, W}, {14, 0, W}, {15, -6, T}, {59, 6, T}, {15, 6, T}, {60, 0, W}, {75, 0, W}, {76, 0, Off}}},
    {23,  // DIST CAP: line box, the plate under it, coil and ground 71 below
     {{0, 0, W}, {15, -6, T}, {59, 6, T}, {75, 0, W}, {15, 11, C}, {59, 11, C}, {37, 12, W}, {37, 29, W},
      {44, 34, L}, {37, 51, W}, {31, 71, W}, {43, 71, W}, {35, 75, W}, {37, -11, Off}}},
    {24,  // DIST CAP, second: plate, coil and ground above; no line of its own
     {{0, 0, Off}, {15, -11, C}, {59, -11, C}, {37, -12, W}, {37, -29, W}, {44, -46, L}, {37, -51, W},
      {31, -71, W}, {35, -75, W}, {15, 6, Off}}},
};
// clang-format on

TEST_F(SchematicTest, DrawingsPutTheirPiecesWhereTheTableSays) {
    for (const DrawingProbes& d : Probes) {
        clearScreen();
        drawSchematicElement(d.drawing, PenX, PenY, Slot);
        for (const Probe& p : d.probes)
            EXPECT_EQ(getPixel(PenX + p.dx, PenY + p.dy), p.colour)
                << "drawing " << d.drawing << " at (" << p.dx << ", " << p.dy << ")";
    }
}

// A shifted form is its stretch of main line and the plain drawing at the same pen.
TEST_F(SchematicTest, ShiftedFormsAreAStretchOfLineAndThePlainDrawing) {
    const struct {
        int shifted, plain, stretch;
    } cases[] = {{3, 1, 52}, {7, 5, 52}, {11, 9, 52}, {15, 13, 52}, {18, 16, 62}, {21, 19, 62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shifted);
        clearScreen();
        drawSchematicElement(c.shifted, PenX, PenY, Slot);
        EXPECT_EQ(getPixel(PenX + c.stretch, PenY), W);
        EXPECT_EQ(getPixel(PenX + c.stretch + 1, PenY), Off);
        const std::vector<uint8_t> shifted = screen();

        clearScreen();
        drawLine(PenX, PenY, PenX + c.stretch, PenY);
        drawSchematicElement(c.plain, PenX, PenY, Slot);
        EXPECT_TRUE(screen() == shifted);
    }
}

// The second DIST CAP of a pair shares the first one's line box: plates above and below it.
TEST_F(SchematicTest, DistCapPairHangsAboveAndBelowOneLineBox) {
    Element& second = circuit.elements[Slot + 1];
    second = circuit.elements[Slot];
    second.capacitance = 3.3e-12;
    second.inductance = 1.5e-9;
    drawSchematicElement(23, PenX, PenY, Slot);
    drawSchematicElement(24, PenX, PenY, Slot + 1);
    expectMatchesReference("distcap-pair", AroundPen);
    for (const Probe& p : {Probe{15, 11, C}, Probe{59, -11, C}, Probe{15, -6, T}, Probe{59, 6, T},
                           Probe{37, 71, W}, Probe{37, -71, W}, Probe{0, 0, W}, Probe{75, 0, W}})
        EXPECT_EQ(getPixel(PenX + p.dx, PenY + p.dy), p.colour) << p.dx << ", " << p.dy;
}

// ---------------------------------------------------------------------------------------------
// Erasing: the same drawing with every colour 0.

TEST_F(SchematicTest, ErasingLeavesOnlyTheLeadInOfThePlainStubsAndShuntPlc) {
    for (int d = 0; d < 25; ++d) {
        SCOPED_TRACE(d);
        clearScreen();
        drawSchematicElement(d, PenX, PenY, Slot);
        eraseColours();
        drawSchematicElement(d, PenX, PenY, Slot);
        EXPECT_EQ(getColour(), 0);
        const bool keepsLeadIn = d == 13 || d == 16 || d == 19;
        if (keepsLeadIn) {
            for (int x = 1; x <= 10; ++x) EXPECT_EQ(getPixel(PenX + x, PenY), W) << x;
            EXPECT_EQ(countInk(), 10);
        } else {
            EXPECT_EQ(countInk(), 0);
        }
        normalColours();
    }
}

// ---------------------------------------------------------------------------------------------
// Labels: each is the text below in its colour, exactly as the mini-font draws that text.

struct LabelCase {
    const char* what;
    void (*set)(Element&);
    void (*label)(int x, int y, int i);
    const char* text;
    int colour;
};

// clang-format off
const LabelCase LabelCases[] = {
    {"47 nH, 2 decimals", [](Element& e) { e.inductance = 47e-9; }, labelInductance, " 47.00NH", L},
    {"150 nH, 1 decimal", [](Element& e) { e.inductance = 150e-9; }, labelInductance, " 150.0NH", L},
    {"3.3 nH, 3 decimals", [](Element& e) { e.inductance = 3.3e-9; }, labelInductance, " 3.300NH", L},
    {"10000 nH", [](Element& e) { e.inductance = 1e-5; }, labelInductance, " 10000.0NH", L},
    {"99999 pF, no decimals", [](Element& e) { e.capacitance = 99999e-12; }, labelCapacitance, " 99999.PF", C},
    {"1e-7 F", [](Element& e) { e.capacitance = 1e-7; }, labelCapacitance, "INF CAP", C},
    {"2.2 pF", [](Element& e) { e.capacitance = 2.2e-12; }, labelCapacitance, " 2.200PF", C},
    {"too wide for the field", [](Element& e) { e.capacitance = -1.0; }, labelCapacitance, "-*********PF", C},
    {"Zo 50", [](Element& e) { e.lineImpedance = 50; }, labelLineImpedance, " 50.00$", T},
    {"Zo 120", [](Element& e) { e.lineImpedance = 120; }, labelLineImpedance, " 120.0$", T},
    {"0.25 wavelengths", [](Element& e) { e.electricalLength = 0.25; }, labelElectricalLength, " 0.2500!", T},
    {"900 MHz", [](Element& e) { e.referenceFrequency = 900; }, labelReferenceFrequency, " 900.MHZ", T},
    {"25-mil strip", [](Element& e) { e.stripWidth = 25; }, labelStripWidth, "W: 0.0250\"", T},
    {"1e8-mil strip", [](Element& e) { e.stripWidth = 1e8; }, labelStripWidth, "W: *********\"", T},
    {"1.5-inch line", [](Element& e) { e.physicalLength = 1500; }, labelPhysicalLength, "L_: 1.500\"", T},
    {"12-inch line", [](Element& e) { e.physicalLength = 12000; }, labelPhysicalLength, "L_: 12.00\"", T},
    // At each rule's threshold the value as typed or stepped decides, not the rounding of its
    // conversion to farads or henries and back, nor that of the steps that reached it.
    {"999.9 pF typed", [](Element& e) { e.capacitance = 999.9 * Picofarad; }, labelCapacitance, " 999.9PF", C},
    {"1000 pF", [](Element& e) { e.capacitance = 1000 * Picofarad; }, labelCapacitance, " 1000.PF", C},
    {"99.9 pF in steps of 0.1 from 9", [](Element& e) {
         e.capacitance = 9 * Picofarad;
         for (int k = 0; k < 909; ++k) e.capacitance += 0.1 * Picofarad;
     }, labelCapacitance, " 99.90PF", C},
    {"9.9 pF in steps of 0.01 from 9", [](Element& e) {
         e.capacitance = 9 * Picofarad;
         for (int k = 0; k < 90; ++k) e.capacitance += 0.01 * Picofarad;
     }, labelCapacitance, " 9.900PF", C},
    {"99.99 nH, one step of 0.01 down from 100", [](Element& e) { e.inductance = 100 * Nanohenry - 0.01 * Nanohenry; },
     labelInductance, " 99.99NH", L},
    {"9.99 nH in steps of 0.001 down from 10", [](Element& e) {
         e.inductance = 10 * Nanohenry;
         for (int k = 0; k < 10; ++k) e.inductance -= 0.001 * Nanohenry;
     }, labelInductance, " 9.990NH", L},
    {"Zo 99.9 in steps of 0.1 down from 100.5", [](Element& e) {
         e.lineImpedance = 100.5;
         for (int k = 0; k < 6; ++k) e.lineImpedance -= 0.1;
     }, labelLineImpedance, " 99.90$", T},
    {"9999-mil strip", [](Element& e) { e.stripWidth = 9999; }, labelStripWidth, "W: 9.9990\"", T},
    {"9.999-inch line", [](Element& e) { e.physicalLength = 9.999 * 1000; }, labelPhysicalLength, "L_: 9.999\"", T},
};
// clang-format on

TEST_F(SchematicTest, LabelsFollowTheirDecimalRules) {
    constexpr int X = 100, Y = 100;
    for (const LabelCase& c : LabelCases) {
        SCOPED_TRACE(c.what);
        clearScreen();
        int x = X, y = Y;
        drawMiniText(c.text, c.colour, x, y);
        const std::vector<uint8_t> expected = screen();

        clearScreen();
        c.set(circuit.elements[Slot]);
        c.label(X, Y, Slot);
        EXPECT_TRUE(screen() == expected) << "expected \"" << c.text << '"';
    }
}

TEST_F(SchematicTest, BoardLabelsInTheLowerRightCorner) {
    circuit.board = {4.5, 62, 1.4};
    drawBoardLabels();
    const std::vector<uint8_t> drawn = screen();

    clearScreen();
    const struct {
        const char* text;
        int y;
    } lines[] = {{"Er= 4.50", 259}, {"H_= 62.0MIL", 249}, {"T= 1.4MIL", 239}};
    for (const auto& l : lines) {
        int x = 570, y = l.y;
        drawMiniText(l.text, T, x, y);
    }
    EXPECT_TRUE(screen() == drawn);
}

// ---------------------------------------------------------------------------------------------

// Neither the pen nor the current colour moves; the coloured pieces put the colour back.
TEST_F(SchematicTest, LeavesTheColourAndPositionAsTheyWere) {
    setColour(W);
    moveTo(7, 9);
    for (int d = 0; d < 25; ++d) drawSchematicElement(d, PenX, PenY, Slot);
    drawCapH(10, 10);
    drawCapDown(10, 10);
    drawCapUp(10, 10);
    drawCoilH(10, 10);
    drawCoilV(10, 10);
    EXPECT_EQ(getColour(), W);
    EXPECT_EQ(currentX(), 7);
    EXPECT_EQ(currentY(), 9);
}

// Past about eight series elements the pen is off the left edge: what is off screen is simply
// not drawn, labels included, and what is on screen is drawn as usual.
TEST_F(SchematicTest, DrawingOffTheLeftEdgeIsClipped) {
    circuit.elements[Slot].stripWidth = 1e8;
    for (int x : {-200, -30000, -32768})
        for (int d = 0; d < 25; ++d) drawSchematicElement(d, x, PenY, Slot);
    EXPECT_EQ(countInk(), 0);

    drawSchematicElement(0, -40, PenY, Slot);  // a series CAP half off the screen
    EXPECT_EQ(getPixel(0, PenY), W);
    EXPECT_EQ(getPixel(34, PenY), W);
    EXPECT_EQ(getPixel(35, PenY), Off);
    EXPECT_EQ(getPixel(-5, 6), -1);
    // Its label starts off screen at x -20 and runs on: the top bar of its last letter, "F".
    EXPECT_EQ(getPixel(-20 + miniTextWidth(" 47.00PF") - 2, PenY - 18), C);
}

// Drawing indices and element slots outside the tables draw nothing.
TEST_F(SchematicTest, OutOfRangeIndicesDrawNothing) {
    for (int d : {-1, 25, 1000}) drawSchematicElement(d, PenX, PenY, Slot);
    for (int i : {-1, MaxElements + 1}) {
        labelCapacitance(PenX, PenY, i);
        labelPhysicalLength(PenX, PenY, i);
    }
    EXPECT_EQ(countInk(), 0);
}

}  // namespace
