/*
 * Tests the readouts, which paint a field's box grey (colour 7) and draw their text in blue
 * (colour 1) inside it. Most tests first fill the area with Magenta and run one show function.
 * They then compare every pixel of the box with a reference: the same box painted and the expected
 * texts drawn by the fixture's helpers. Any pixel a readout leaves unpainted, or paints outside
 * its box, therefore shows up as a difference. Cases run in loops and reset the circuit or
 * frequencies before each, so no case sees another's leftovers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chart/Overlays.h"
#include "readouts/Readouts.h"
#include "tests/readouts/TuningScreen.h"

namespace {

// Adds nothing to TuningScreenTest; the drawing and reference helpers all come from that fixture.
class ReadoutsTest : public TuningScreenTest {};

constexpr int Magenta = 13;  // what a box held before its readout painted it

// One readout: the call that shows it, the box it must repaint and the single text expected inside
// that box.
struct ValueCase {
    const char* name;
    std::function<void()> show;
    ScreenBox box;
    TextAt text;
};

// Right-aligned at 5 pixels a character: a text of n characters in a field of m starts at
// left + max(0, 5 (m - n)).
TEST_F(ReadoutsTest, ValueReadoutsPaintTheirBoxAndRightAlignTheText) {
    // Worked example of the rule above: the inductance box spans x 155..194, 40 pixels or 8
    // characters, and " 2.5000" has 7, so it starts at 155 + 5 = 160. " 9999.99" is expected from
    // x 80, left of its box, and only the box's pixels are compared.
    const ValueCase cases[] = {
        {"10 pF", [] { showCapacitance(10e-12); }, {85, 12, 119, 21}, {" 10.00", 90, 12}},
        {"9999.99 pF", [] { showCapacitance(9.99999e-9); }, {85, 12, 119, 21}, {" 9999.99", 80, 12}},
        {"2.5 nH", [] { showInductance(2.5e-9); }, {155, 12, 194, 21}, {" 2.5000", 160, 12}},
        {"50 ohm line", [] { showLineImpedance(50); }, {85, 12, 119, 21}, {" 50.00", 90, 12}},
        {"quarter wave", [] { showLineLength(0.25); }, {155, 12, 194, 21}, {" 0.2500", 160, 12}},
        {"ZO 10",
         [] {
             // showReferenceImpedance takes no argument and reads the value from the circuit, so
             // it is set inside the callback, after the loop's reset.
             circuit.referenceImpedance = 10;
             showReferenceImpedance();
         },
         {400, 12, 438, 21},
         {" 10.0", 410, 12}},
        {"ZO 999",
         [] {
             circuit.referenceImpedance = 999;
             showReferenceImpedance();
         },
         {400, 12, 438, 21},
         {" 999.0", 405, 12}},
        // The frequency's box reaches to its arrows at x 522: a four-digit frequency's point
        // stands at x 513.
        {"frequency 435.7", [] { showFrequency(1); }, {487, 12, 521, 21}, {" 436.", 492, 12}},
        {"frequency 2400",
         [] {
             // This runs after useFrequencies in the loop, so it overrides the 435.7 for this case
             // only. That 435.7 shows as " 436." because the frequency is printed with no
             // decimals.
             circuit.frequencies[1] = 2400;
             showFrequency(1);
         },
         {487, 12, 521, 21},
         {" 2400.", 487, 12}},
        {"node 0", [] { showNode(0); }, {160, 60, 183, 69}, {" 0.", 165, 60}},
        {"CONNECT NODES? yes", [] { showConnectNodes(1); }, {624, 1, 638, 15}, {"Y", 629, 4}},
        {"CONNECT FREQS? no", [] { showConnectFreqs(0); }, {624, 17, 638, 31}, {"N", 629, 20}},
        {"LAST NODE ONLY? yes", [] { showLastNodeOnly(1); }, {624, 33, 638, 47}, {"Y", 629, 36}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Called every case, so the 2400 written by the frequency case does not reach the next
        // one.
        useFrequencies({100, 435.7});
        circuit.nodes[0][0].screenX = circuit.nodes[0][1].screenX = 20;  // the crosses, off the box
        // Magenta differs from the grey face, so any pixel of the box the readout fails to paint
        // breaks the comparison.
        fillBox(c.box, Magenta);
        c.show();
        EXPECT_EQ(pixelsOf(c.box), referenceOf(c.box, 7, {c.text}));
    }
}

// A text too wide for its field (stars for a value past ten characters, or a value of more
// digits than the field has) is cut at the box: the arrows and captions beside it keep their
// pixels, and the next value shown leaves nothing of it.
TEST_F(ReadoutsTest, NoReadoutDrawsOutsideItsBox) {
    // A readout whose text overflows its field; only the box is given, since the text may be stars
    // or clipped digits.
    struct WideCase {
        const char* name;
        std::function<void()> show;
        ScreenBox box;
    };
    const ScreenBox capacitanceBox{85, 12, 119, 21}, inductanceBox{155, 12, 194, 21};
    // Converts a PixelBox to a ScreenBox by narrowing each edge to int16_t.
    const auto box = [](const PixelBox& b) { return ScreenBox{int16_t(b.left), int16_t(b.top), int16_t(b.right), int16_t(b.bottom)}; };
    const WideCase cases[] = {
        {"an INF CAP's capacitance, in stars", [] { showCapacitance(1e-3); }, capacitanceBox},
        {"123456 pF", [] { showCapacitance(123456e-12); }, capacitanceBox},
        {"line impedance", [] { showLineImpedance(1e12); }, capacitanceBox},
        {"inductance", [] { showInductance(1.0); }, inductanceBox},
        {"line length", [] { showLineLength(1e7); }, inductanceBox},
        {"ZO",
         [] {
             circuit.referenceImpedance = 1e12;
             showReferenceImpedance();
         },
         {400, 12, 438, 21}},
        {"frequency",
         [] {
             // useFrequencies({100}) runs just before this callback, so this overwrites the single
             // frequency it set.
             circuit.frequencies[0] = 1e12;
             showFrequency(0);
         },
         {487, 12, 521, 21}},
        {"Q", [] { drawQOverlay(-1e12); }, box(QValueBox.box)},
        {"return-loss target", [] { drawReturnLossOverlay(-1e12, -1); }, box(ReturnLossValueBox.box)},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        useFrequencies({100});
        // The box's rows and the two rows about it, from well left of the box to well right.
        const ScreenBox band{int16_t(std::max(0, c.box.left - 40)), int16_t(std::max(0, c.box.top - 2)),
                             int16_t(std::min(639, c.box.right + 80)), int16_t(c.box.bottom + 2)};
        fillBox(band, Magenta);
        const std::vector<int> before = pixelsOf(band);
        c.show();
        const std::vector<int> after = pixelsOf(band);
        // k walks the band row by row in the order pixelsOf is taken to return the pixels; outside
        // counts band pixels beyond the box.
        size_t k = 0, outside = 0, changed = 0, inkInside = 0;
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x, ++k) {
                const bool inBox = x >= c.box.left && x <= c.box.right && y >= c.box.top && y <= c.box.bottom;
                if (inBox) {
                    // Only blue ink counts, so the readout must draw part of its text inside the
                    // box.
                    inkInside += after[k] == 1;
                } else {
                    ++outside;
                    changed += after[k] != before[k];
                }
            }
        // Ensures the band reaches beyond the box; otherwise a zero count of changed pixels would
        // prove nothing.
        EXPECT_GT(outside, 0u);
        EXPECT_EQ(changed, 0u) << "pixels changed outside the box";
        EXPECT_GT(inkInside, 0u) << "the text, as far as the box holds it";
    }
}

// ---- Element readout ------------------------------------------------------------------------

const ScreenBox ElementArea{0, 0, 200, 32};
// The three boxes the element readout paints grey: the element word box, then the first and second
// value fields.
const ScreenBox ElementBoxes[] = {{1, 1, 49, 31}, {67, 1, 119, 31}, {137, 1, 194, 31}};

void paintElementBoxes() {
    for (const ScreenBox& b : ElementBoxes) fillBox(b, 7);
}

// Every element gets the same capacitance, inductance, line impedance and length, so each kind's
// expected field texts are the same strings.
void addElement(int slot, uint16_t kindFlags) {
    createElement(slot);
    Element& e = circuit.elements[slot];
    e.kindFlags = kindFlags;
    e.capacitance = 10e-12;
    e.inductance = 2.5e-9;
    e.lineImpedance = 50;
    e.electricalLength = 0.25;
    // The count becomes the larger of its current value and slot, so adding slots 1 to 3 leaves it
    // at 3.
    circuit.elementCount = uint16_t(std::max<int>(circuit.elementCount, slot));
}

TEST_F(ReadoutsTest, ElementReadoutShowsEveryKindWithItsWordsAndFields) {
    struct Case {
        uint16_t kindFlags;
        std::vector<TextAt> texts;
    };
    const TextAt series{"SERIES", 13, 7}, shunt{"SHUNT", 15, 7};
    const TextAt c3{"C3", 68, 12}, pf{" 10.00", 90, 12}, l3{"L3", 138, 12}, nh{" 2.5000", 160, 12};
    const TextAt z3{"Z3", 68, 12}, ohm{" 50.00", 90, 12}, lambda3{"!3", 138, 12}, wl{" 0.2500", 160, 12};
    // Each case lists every text expected in the area: the connection word, the kind's name and
    // the labelled fields. A kind shows only the fields listed here; the rest of its boxes stay
    // blank grey.
    const Case cases[] = {
        {0x0101, {series, {"CAP", 20, 17}, c3, pf}},
        {0x0202, {shunt, {"SLC", 20, 17}, c3, pf, l3, nh}},
        {0x0104, {series, {"IND", 20, 17}, l3, nh}},
        {0x0808, {shunt, {"PLC", 20, 17}, c3, pf, l3, nh}},
        {0x1410, {shunt, {"TX OPEN", 8, 17}, z3, ohm, lambda3, wl}},
        {0x1220, {shunt, {"TX SHRT", 8, 17}, z3, ohm, lambda3, wl}},
        {0x1140, {series, {"TX LINE", 9, 17}, z3, ohm, lambda3, wl}},
        {0x2480, {shunt, {"DIST CAP", 8, 17}, c3, pf, l3, nh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kindFlags);
        resetDrawingState();
        resetCircuit();
        // Three elements make element 3 valid, so its field labels read "C3", "L3", "Z3" or "!3".
        for (int slot = 1; slot <= 3; ++slot) addElement(slot, c.kindFlags);
        fillBox(ElementArea, Magenta);
        showElement(3);
        const std::vector<int> reference = drawnBy(ElementArea, [&] {
            paintElementBoxes();
            for (TextAt t : c.texts) drawMiniText(t.text, 1, t.x, t.y);
        });
        EXPECT_EQ(pixelsOf(ElementArea), reference);
    }
}

// Showing an inductor after a capacitor must leave the first field wholly grey, including row 22,
// where the step marker stood.
TEST_F(ReadoutsTest, SwitchingFromCapToIndClearsTheFirstFieldAndItsMarker) {
    useFrequencies({100});
    addElement(1, Series | Cap);
    addElement(2, ShuntBelow | Ind);
    showElement(1);
    // Each marker draws a red (colour 4) underline on row 22, checked at x 102 before the switch.
    markFirstStep(102);
    markSecondStep(167);
    ASSERT_EQ(getPixel(102, 22), 4);
    showElement(2);
    for (int y = 1; y <= 31; ++y)
        for (int x = 67; x <= 119; ++x) ASSERT_EQ(getPixel(x, y), 7) << x << ", " << y;
    EXPECT_EQ(getPixel(167, 22), 7);  // the second marker goes too, until it is drawn again
}

TEST_F(ReadoutsTest, WithoutSuchAnElementOnlyTheBoxesArePainted) {
    const ScreenBox boxes{0, 0, 200, 32};
    // Covers the first slot, zero, a negative index, one past a small count and a far out-of-range
    // value, each with an empty circuit.
    for (int element : {1, 0, -1, 5, 1000}) {
        SCOPED_TRACE(element);
        resetCircuit();  // no elements at all
        fillBox(boxes, Magenta);
        showElement(element);
        const std::vector<int> reference = drawnBy(boxes, paintElementBoxes);
        EXPECT_EQ(pixelsOf(boxes), reference);
    }
    // An element code the readout does not know shows the boxes only as well.
    addElement(1, 0x0100 | 3);
    fillBox(boxes, Magenta);
    showElement(1);
    // A result of -1 means no blue pixel lies in the area, so nothing but the boxes was drawn.
    EXPECT_EQ(firstColumnOf(1, boxes), -1);
}

// ---- Node table and node number -------------------------------------------------------------

TEST_F(ReadoutsTest, NodeTableShowsOhmsAndMarksValuesBeyondTheColumn) {
    // Three frequencies make three table rows, 12 pixels apart at y 122, 134 and 146.
    useFrequencies({100, 2000, 0.5});
    circuit.referenceImpedance = 2;  // exact in binary, so -9999.99 survives the round trip
    // Stored values are divided by the reference impedance of 2, so the table's ohms come back as
    // 25.00 and -9999.99. Magnitudes of 10000 or more, including the open circuit, show as
    // ">9999.99".
    circuit.nodes[0][0] = {25 / 2.0, -9999.99 / 2};
    circuit.nodes[0][1] = {12345.0 / 2, -10000.0 / 2};
    circuit.nodes[0][2] = {1e30, 1e30};  // an open circuit
    const ScreenBox rows{0, 122, 199, 250};
    fillBox(rows, Magenta);
    showNodeTable(0);
    const std::vector<int> reference = drawnBy(rows, [] {
        fillBox({0, 122, 34, 250}, Magenta);  // the frequency column is drawn over, not repainted
        fillBox({35, 122, 199, 250}, 7);
        drawTexts({{" 100.0", 10, 122},
                   {" 25.00", 55, 122},
                   {"-9999.99", 90, 122},
                   {" 2000.0", 5, 134},
                   {">9999.99", 45, 134},
                   {">9999.99", 90, 134},
                   {" 0.5", 20, 146},
                   {">9999.99", 45, 146},
                   {">9999.99", 90, 146}});
    });
    EXPECT_EQ(pixelsOf(rows), reference);
}

TEST_F(ReadoutsTest, NodeTableOfANodeWithoutSamplesPaintsItsBoxOnly) {
    const ScreenBox rows{0, 122, 199, 250};
    for (int node : {0, 1, -3, 500}) {
        SCOPED_TRACE(node);
        resetCircuit();  // no frequencies, no elements
        fillBox(rows, Magenta);
        showNodeTable(node);
        showNode(node);
        // The table's box starts at x 35; column 34, the frequency column, keeps its Magenta.
        EXPECT_EQ(getPixel(35, 122), 7);
        EXPECT_EQ(getPixel(34, 122), Magenta);
        EXPECT_EQ(firstColumnOf(1, {35, 122, 199, 250}), -1);
        // The load (node 0) exists even without elements; other nodes show an empty box.
        EXPECT_EQ(firstColumnOf(1, {160, 60, 183, 69}) != -1, node == 0);
        EXPECT_EQ(getPixel(160, 60), 7);
    }
}

// showNode marks the node's point at each frequency with a white cross and leaves the drawing
// colour at 15.
TEST_F(ReadoutsTest, ShownNodeIsMarkedWhiteOnTheChart) {
    useFrequencies({100, 200});
    circuit.nodes[0][0].screenX = 300, circuit.nodes[0][0].screenY = 200;
    circuit.nodes[0][1].screenX = 500, circuit.nodes[0][1].screenY = 300;
    setColour(3);
    showNode(0);
    EXPECT_EQ(getColour(), 15);
    for (auto [x, y] : {std::pair{300, 200}, std::pair{500, 300}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(getPixel(x, y), 15);
        EXPECT_EQ(getPixel(x - 2, y - 2), 15);
        EXPECT_EQ(getPixel(x + 2, y - 2), 15);
        // The corners are white and the pixel right of the centre stays black, so the cross is
        // diagonal.
        EXPECT_EQ(getPixel(x + 1, y), 0);
    }
}

// ---- Step markers and buttons ---------------------------------------------------------------

TEST_F(ReadoutsTest, StepMarkersEraseTheirRowAndUnderlineTheDigit) {
    struct Case {
        const char* name;
        void (*mark)(int);
        int eraseLeft, eraseRight, y, from, to;
    };
    // For example the first marker erases row 22 from x 70 to 119 to grey, then underlines x
    // 85..89 in red around position 87.
    const Case cases[] = {
        {"first", markFirstStep, 70, 119, 22, 102, 87}, {"second", markSecondStep, 140, 194, 22, 190, 152},
        {"ZO", markZoStep, 400, 438, 22, 422, 407},     {"Q", markQStep, 220, 252, 22, 235, 225},
        {"RL", markRlStep, 120, 183, 300, 152, 142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDrawingState();
        setColour(Magenta);
        drawLine(0, c.y, 639, c.y);
        // Marking twice checks that the second call erases the first underline at from, not just
        // draws the new one.
        c.mark(c.from);
        c.mark(c.to);
        EXPECT_EQ(getColour(), 4);
        for (int x = c.eraseLeft - 1; x <= c.eraseRight + 1; ++x) {
            // Just outside the erased span the Magenta line must survive; inside it, only the five
            // pixels around to are red.
            int want = x < c.eraseLeft || x > c.eraseRight ? Magenta : 7;
            if (x >= c.to - 2 && x <= c.to + 2) want = 4;
            EXPECT_EQ(getPixel(x, c.y), want) << x;
        }
    }
}

TEST_F(ReadoutsTest, StepModeRepaintsTheButtonSoNoTraceOfTheOtherWordRemains) {
    const ScreenBox button{210, 85, 250, 105};
    showStepMode(0);
    const std::vector<int> step = pixelsOf(button);
    EXPECT_EQ(getPixel(210, 85), 4);
    EXPECT_EQ(getPixel(245, 100), 7);
    EXPECT_EQ(getPixel(225, 92), 1);  // the bar of STEP's T
    // CONT's O leaves x 225 grey where STEP's T had ink, so the button must be repainted, not
    // drawn over.
    showStepMode(1);
    EXPECT_EQ(getPixel(225, 92), 7);  // CONT's O is round at the top
    EXPECT_EQ(getPixel(226, 92), 1);
    showStepMode(0);
    EXPECT_EQ(pixelsOf(button), step);
}

TEST_F(ReadoutsTest, UpdateButtonIsTheLayoutsButton) {
    const ScreenBox button{205, 44, 255, 78};
    useFrequencies({100});
    drawMainLayout();
    const std::vector<int> byLayout = pixelsOf(button);
    // Clearing the button to black first ensures drawUpdateButton itself recreates every pixel the
    // layout drew.
    fillBox(button, 0);
    drawUpdateButton();
    EXPECT_EQ(pixelsOf(button), byLayout);
}

}  // namespace
