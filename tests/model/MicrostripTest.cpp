/*
 * Checks the microstrip model. microstripLine works out impedance, effective permittivity and
 * inverse velocity from a strip width and board. analyseMicrostrip stores those results into an
 * element slot. synthesiseMicrostrip searches for the width that meets the slot's lineImpedance
 * target, can report its pass count, and sets the physical length. lineInSlot1 resets the global
 * circuit and puts a line in slot 1 on the Fr4 board, so each case starts from the same record.
 * The tests also cover unreachable targets, permittivity below one, and degenerate inputs that
 * must leave the record finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/Circuit.h"
#include "model/Microstrip.h"

namespace {

// This board is written into circuit.board by lineInSlot1 and also passed straight to
// microstripLine, so both paths see the same board.
constexpr BoardParameters Fr4{4.5, 31, 1.4};  // Er, H, T (mils)

// Every call resets the whole circuit, so a reference from an earlier call refers to the same
// slot, which now holds the new line.
Element& lineInSlot1(double zo, double length = 0.25, double fref = 100) {
    resetCircuit();
    circuit.board = Fr4;
    createElement(1);
    Element& e = circuit.elements[1];
    e.kindFlags = 0x1140;
    e.lineImpedance = zo;
    e.electricalLength = length;
    e.referenceFrequency = fref;
    return e;
}

// These five fields are the ones the analysis and synthesis routines write.
bool finiteRecord(const Element& e) {
    for (double v : {e.lineImpedance, e.inverseVelocity, e.stripWidth, e.physicalLength, e.electricalLength})
        if (!std::isfinite(v)) return false;
    return true;
}

TEST(Microstrip, AnalysisFromWidth) {
    struct Case {
        double width;
        BoardParameters board;
        double impedance, effectivePermittivity;
    };
    // A negative expected permittivity skips that check, as in the second case, whose thickness is
    // almost zero.
    const Case cases[] = {
        {60, Fr4, 48.39, 3.410},
        {31, {9.8, 31, 0.001}, 49.29, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const MicrostripLine line = microstripLine(c.width, c.board);
        EXPECT_NEAR(line.impedance, c.impedance, 0.005);
        if (c.effectivePermittivity > 0) {
            EXPECT_NEAR(line.effectivePermittivity, c.effectivePermittivity, 0.0005);
        }
    }
    // The stored fields must equal microstripLine's results exactly, not just closely.
    Element& e = lineInSlot1(0);
    e.stripWidth = 60;
    analyseMicrostrip(1);
    const MicrostripLine line = microstripLine(60, Fr4);
    EXPECT_EQ(e.lineImpedance, line.impedance);
    EXPECT_EQ(e.inverseVelocity, line.inverseVelocity);
}

TEST(Microstrip, SynthesisFindsTheWidth) {
    struct Case {
        double target, width, tolerance;
        int passes;  // 0: not checked
    };
    // The 5-ohm target needs a very wide strip, so its width is checked to half a unit only.
    const Case cases[] = {{50, 56.75, 0.005, 9}, {150, 2.05, 0.005, 0}, {5, 1019, 0.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Element& e = lineInSlot1(c.target, 0.25, 100);
        int passes = 0;
        ASSERT_TRUE(synthesiseMicrostrip(1, &passes));
        if (c.passes) {
            EXPECT_EQ(passes, c.passes);
        }
        EXPECT_NEAR(e.stripWidth, c.width, c.tolerance);
        EXPECT_NEAR(e.lineImpedance, c.target, 0.0001);
        // The line's impedance and speed are those of the width it ended on (or the one before).
        EXPECT_NEAR(microstripLine(e.stripWidth, Fr4).impedance, c.target, 0.001);
        // The physical length follows from the electrical length, the reference frequency and the
        // inverse velocity the synthesis settled on.
        EXPECT_DOUBLE_EQ(e.physicalLength, 0.25 / (100 * 2540 * e.inverseVelocity));
    }
    // With an electrical length of zero, the physical length comes out as exactly zero.
    Element& e = lineInSlot1(50, 0, 100);
    ASSERT_TRUE(synthesiseMicrostrip(1));
    EXPECT_EQ(e.physicalLength, 0);
}

TEST(Microstrip, UnreachableImpedanceIsOutOfRange) {
    // When the target cannot be reached, synthesis reports false and leaves the planted physical
    // length untouched. The rest of the record stays finite and the width stays positive.
    for (double target : {400.0, 1e4}) {
        SCOPED_TRACE(target);
        Element& e = lineInSlot1(target);
        e.physicalLength = 1234;
        EXPECT_FALSE(synthesiseMicrostrip(1));
        EXPECT_EQ(e.physicalLength, 1234);
        EXPECT_TRUE(finiteRecord(e));
        EXPECT_GT(e.stripWidth, 0);
    }
}

// Any permittivity below one gives the same impedance as one, and synthesis still reaches 50 ohms
// on such a board.
TEST(Microstrip, PermittivityBelowOneIsTakenAsAir) {
    const MicrostripLine air = microstripLine(60, {1, 31, 1.4});
    EXPECT_EQ(air.effectivePermittivity, 1);
    for (double er : {1e-9, 0.5, 0.9, 0.999}) {
        SCOPED_TRACE(er);
        const MicrostripLine line = microstripLine(60, {er, 31, 1.4});
        EXPECT_EQ(line.impedance, air.impedance);
        EXPECT_EQ(line.effectivePermittivity, 1);
        Element& e = lineInSlot1(50);
        circuit.board.relativePermittivity = er;
        EXPECT_TRUE(synthesiseMicrostrip(1));
        EXPECT_TRUE(finiteRecord(e));
        EXPECT_NEAR(e.lineImpedance, 50, 0.0001);
    }
}

TEST(Microstrip, DegenerateInputsNeverReachTheRecord) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double width;
        BoardParameters board;
    };
    const Case cases[] = {
        {"no width", 0, Fr4},
        {"tiny width", 1e-300, Fr4},
        {"huge width", 1e300, Fr4},
        {"no height", 60, {4.5, 0, 1.4}},
        {"no thickness", 60, {4.5, 31, 0}},
        {"huge permittivity", 60, {1e300, 31, 1.4}},
        {"infinite height", 60, {4.5, inf, 1.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element& e = lineInSlot1(50);
        circuit.board = c.board;
        e.stripWidth = c.width;
        e.inverseVelocity = 1e-10;
        // Analysis of each degenerate width or board must still store a positive, finite impedance
        // and inverse velocity.
        analyseMicrostrip(1);
        EXPECT_TRUE(finiteRecord(e));
        EXPECT_GT(e.lineImpedance, 0);
        EXPECT_GT(e.inverseVelocity, 0);
        e.lineImpedance = 50;
        // With the inverse velocity at zero, a length worked out from the old speed would not be
        // finite. finiteRecord then shows that synthesis did not store one, whatever it returns.
        e.inverseVelocity = 0;
        synthesiseMicrostrip(1);
        EXPECT_TRUE(finiteRecord(e));
    }
    // A strip of no thickness needs no correction: the limit of thin strips.
    EXPECT_NEAR(microstripLine(60, {4.5, 31, 0}).impedance, microstripLine(60, {4.5, 31, 1e-9}).impedance,
                1e-6);
    // No target at all cannot be synthesised.
    Element& e = lineInSlot1(0);
    // A target impedance of zero makes synthesis report false while leaving the record finite.
    EXPECT_FALSE(synthesiseMicrostrip(1));
    EXPECT_TRUE(finiteRecord(e));
}

}  // namespace
