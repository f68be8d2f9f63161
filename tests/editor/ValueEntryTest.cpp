// The value dialogs under scripted keys: what they store, which fields they ask, and what the
// prompt strip and the field window show.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

#include "editor/Schematic.h"
#include "editor/ValueEntry.h"
#include "model/Circuit.h"
#include "model/Microstrip.h"
#include "platform/Graphics.h"
#include "tests/editor/CountPixels.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr BoardParameters Fr4{4.5, 31, 1.4};  // Er, H, T (mils)

// The number field's window under the editor's keypad: the last reading stays shown there.
int fieldPixels(int colour) { return countPixels(493, 12, 622, 42, colour); }
// The first prompt line.
int promptLinePixels(int colour) { return countPixels(10, 5, 480, 22, colour); }

class ValueEntry : public ::testing::Test {
   protected:
    void SetUp() override {
        inductorColour = 12;
        capacitorColour = 13;
        lineColour = 11;
        forgetPromptNotice();
    }
    void TearDown() override { snapshotIfFailed(); }

    // Runs the dialogs on element 1 (element 0 the empty placeholder) and checks that they
    // read exactly the script: a field asked too many or too few would leave keys or run out.
    void run(const Script& script, const std::function<void()>& dialogs) {
        const auto outcome = runScripted(script, [&] {
            setGraphicsMode();
            createElement(1);
            if (prepare) prepare();
            dialogs();
        });
        EXPECT_TRUE(outcome.backend->scriptFinished()) << "keys left over: a field was not asked";
    }
    std::function<void()> prepare;
    Element& element(int i) { return circuit.elements[i]; }
};

// ---- Capacitance and inductance, typed or as a reactance ----

TEST_F(ValueEntry, ComponentValuesAndTheirReactanceForms) {
    struct Case {
        const char* what;
        const char* keys;  // "\r" is ENTER
        bool capacitor;
        double expected;
    };
    // C = 1 / (2 pi f XC) and L = XL / (2 pi f), f in Hz.
    const Case cases[] = {
        {"2.2 pF", "2.2\r", true, 2.2e-12},
        {"100 ohms at 100 MHz", "\r100\r100\r", true, 1 / (2 * Pi * 100e6 * 100)},
        // A reactance of 0 is a short at every frequency: 1e-30 ohm stands in for it.
        {"0 ohms at 100 MHz", "\r\r100\r", true, 1 / (2 * Pi * 100e6 * 1e-30)},
        {"10 nH", "10\r", false, 1e-8},
        {"50 ohms at 100 MHz", "\r50\r100\r", false, 50 / (2 * Pi * 100e6)},
        {"0 ohms at 100 MHz (no inductance)", "\r\r100\r", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(Script().keys(c.keys), [&] { c.capacitor ? enterCapacitance(1) : enterInductance(1); });
        const double stored = c.capacitor ? element(1).capacitance : element(1).inductance;
        EXPECT_NEAR(stored, c.expected, 1e-12 * c.expected);
    }
    EXPECT_NEAR(1 / (2 * Pi * 100e6 * 1e-30), 1.5915e21, 0.0001e21);  // shown as "INF CAP"
}

TEST_F(ValueEntry, ARefusedValueIsAskedAgainInItsColourOrInWhite) {
    // "-" toggles the sign: -5 breaks "at least 0". The inductance field keeps its colour for
    // the first reading only; the capacitance field sets it for every reading.
    run(Script().keys("-5\r10\r"), [] { enterInductance(1); });
    EXPECT_DOUBLE_EQ(element(1).inductance, 1e-8);
    EXPECT_GT(fieldPixels(15), 0);
    EXPECT_EQ(fieldPixels(12), 0);

    run(Script().keys("-5\r2.2\r"), [] { enterCapacitance(1); });
    EXPECT_DOUBLE_EQ(element(1).capacitance, 2.2e-12);
    EXPECT_GT(fieldPixels(13), 0);
    EXPECT_EQ(fieldPixels(15), 0);

    // A reactance frequency must be above 0: "-0" and 0 are both asked again.
    run(Script().keys("\r50\r-\r\r100\r"), [] { enterInductance(1); });
    EXPECT_NEAR(element(1).inductance, 50 / (2 * Pi * 100e6), 1e-20);
}

// ---- Lines and the board ----

TEST_F(ValueEntry, TheFirstLineAsksTheBoardAndTheSecondDoesNot) {
    auto line = [](int i) {
        enterLineImpedance(i);
        enterLineLength(i);
        enterLineFrequency(i);
    };
    // Zo 50, then H, T, Er of the board, then 0.25 wavelengths at 900 MHz.
    run(Script().keys("50\r31\r1.4\r4.5\r0.25\r900\r"), [&] { line(1); });
    EXPECT_EQ(circuit.board.dielectricHeight, 31);
    EXPECT_EQ(circuit.board.conductorThickness, 1.4);
    EXPECT_EQ(circuit.board.relativePermittivity, 4.5);
    EXPECT_NEAR(element(1).lineImpedance, 50, 0.0001);
    EXPECT_NEAR(element(1).stripWidth, 56.75, 0.005);
    EXPECT_EQ(element(1).electricalLength, 0.25);
    EXPECT_EQ(element(1).referenceFrequency, 900);
    EXPECT_DOUBLE_EQ(element(1).physicalLength, 0.25 / (900 * 2540 * element(1).inverseVelocity));
    EXPECT_GT(countPixels(570, 239, 638, 269, lineColour), 0) << "board labels";

    // The second line of the same board: Zo, length and frequency only.
    prepare = [] {
        circuit.board = Fr4;
        createElement(2);
    };
    run(Script().keys("75\r0.1\r900\r"), [&] { line(2); });
    EXPECT_NEAR(element(2).lineImpedance, 75, 0.0001);
    EXPECT_EQ(circuit.board.relativePermittivity, 4.5);
}

TEST_F(ValueEntry, ALineByItsDimensions) {
    // ENTER at Zo: the width in mils, the board, then the length in inches at 900 MHz.
    run(Script().keys("\r20\r31\r1.4\r4.5\r1.5\r900\r"), [] {
        enterLineImpedance(1);
        EXPECT_EQ(circuit.dimensionEntry, 1);
        enterLineLength(1);
        enterLineFrequency(1);
    });
    const MicrostripLine expected = microstripLine(20, Fr4);
    EXPECT_EQ(element(1).stripWidth, 20);
    EXPECT_EQ(element(1).physicalLength, 1500);
    EXPECT_EQ(element(1).lineImpedance, expected.impedance);
    EXPECT_EQ(element(1).inverseVelocity, expected.inverseVelocity);
    EXPECT_DOUBLE_EQ(element(1).electricalLength, 1500.0 * 900 * 2540 * expected.inverseVelocity);
    EXPECT_EQ(circuit.dimensionEntry, 0);
}

TEST_F(ValueEntry, APermittivityBelowOneIsAskedAgain) {
    run(Script().keys("50\r31\r1.4\r0.5\r4.5\r"), [] { enterLineImpedance(1); });
    EXPECT_EQ(circuit.board.relativePermittivity, 4.5);
}

TEST_F(ValueEntry, TheSecondDistCapOfAPairSharesTheFirstOnesLine) {
    prepare = [] {
        circuit.board = Fr4;
        createElement(2);
        Element& first = circuit.elements[1];
        first.kindFlags = DistCapFirst;
        first.lineImpedance = 50;
        first.electricalLength = 0.1;
        first.referenceFrequency = 900;
        first.stripWidth = 56.75;
        first.physicalLength = 300;
    };
    // Only C and L: no line field is asked.
    run(Script().keys("2.2\r10\r"), [] { enterDistCapValues(2); });
    EXPECT_DOUBLE_EQ(element(2).capacitance, 2.2e-12);
    EXPECT_DOUBLE_EQ(element(2).inductance, 1e-8);
    EXPECT_EQ(element(2).lineImpedance, 50);
    EXPECT_EQ(element(2).electricalLength, 0.1);
    EXPECT_EQ(element(2).referenceFrequency, 900);
    EXPECT_EQ(element(2).stripWidth, 0);  // nothing else is copied
    EXPECT_EQ(element(2).physicalLength, 0);

    // After anything else a DIST CAP asks for its own line.
    prepare = [] { circuit.board = Fr4; };
    run(Script().keys("2.2\r10\r50\r0.1\r900\r"), [] { enterDistCapValues(1); });
    EXPECT_NEAR(element(1).lineImpedance, 50, 0.0001);
}

TEST_F(ValueEntry, TheOutOfRangeNoticeStaysUntilTheNextPrompt) {
    prepare = [] {
        circuit.board = Fr4;
        circuit.elements[1].physicalLength = 1234;
    };
    // No width on this board reaches 400 ohms.
    run(Script().keys("400\r0.25\r900\r"), [] {
        enterLineImpedance(1);
        enterLineLength(1);
        enterLineFrequency(1);
        EXPECT_EQ(getColour(), 15) << "the element's wires are drawn next";
        showSelectPrompt();  // the editor's next pass: the notice is still there
        EXPECT_GT(promptLinePixels(14), 0);
        EXPECT_EQ(promptLinePixels(15), 0);
        showSelectPrompt();  // the pass after the user's next key or click
        EXPECT_GT(promptLinePixels(15), 0);
        EXPECT_EQ(promptLinePixels(14), 0);
    });
    EXPECT_EQ(element(1).physicalLength, 1234);
    EXPECT_EQ(circuit.dimensionEntry, 0);
}

}  // namespace
