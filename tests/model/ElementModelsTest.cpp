#include <gtest/gtest.h>

#include <cmath>

#include "model/ElementModels.h"

namespace {

Element element(uint16_t kindFlags) {
    Element e;
    e.kindFlags = kindFlags;
    return e;
}

Element line(uint16_t kindFlags, double zo, double length, double fref) {
    Element e = element(kindFlags);
    e.lineImpedance = zo;
    e.electricalLength = length;
    e.referenceFrequency = fref;
    return e;
}

Element distCap(uint16_t kindFlags, double c, double l) {
    Element e = line(kindFlags, 50, 0.1, 100);
    e.capacitance = c;
    e.inductance = l;
    return e;
}

TEST(ElementModels, ZeroComponentsAreGuarded) {
    EXPECT_EQ(inductiveReactance(0, 100), 1e-30);
    EXPECT_EQ(capacitiveReactance(0, 100), -1e30);
    EXPECT_DOUBLE_EQ(inductiveReactance(31.831e-9, 100), 6.283185307179586 * 31.831e-9 * 100e6);
    EXPECT_DOUBLE_EQ(capacitiveReactance(63.662e-12, 100), -1 / (6.283185307179586 * 63.662e-12 * 100e6));
    EXPECT_EQ(guardedMagnitude(0, 0), std::sqrt(2e-60));
    EXPECT_EQ(guardedMagnitude(3, -4), 5);
}

TEST(ElementModels, ReflectionConversions) {
    struct Case {
        double r, x, magnitude, angle;
    };
    const Case cases[] = {
        {1, 0, 0, 90},   // matched: magnitude 1e-30 / 2, angle of the guarded zero
        {0, 0, 1, 180},  // short circuit
        {0, 1, 1, 90},   // +j1 on the outer circle
        {0, -1, 1, -90}, {1, 1, 1 / std::sqrt(5.0), 90 - std::atan2(1, 2) * 180 / 3.141592653589793},
        {3, 0, 0.5, 0},  {1.0 / 3, 0, 0.5, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z = " << c.r << " + j" << c.x);
        const Reflection g = impedanceToReflection(c.r, c.x);
        EXPECT_NEAR(g.magnitude, c.magnitude, 1e-15);
        EXPECT_NEAR(g.angle, c.angle, 1e-12);
        if (c.magnitude > 0 && c.magnitude < 1) {
            const NormalisedImpedance z = reflectionToImpedance(g.magnitude, g.angle);
            EXPECT_NEAR(z.resistance, c.r, 1e-14);
            EXPECT_NEAR(z.reactance, c.x, 1e-14);
        }
    }
    // 180 degrees is pi exactly, so the short circuit takes its own branch; 0 and -0 are open.
    ASSERT_EQ(180 * 0.017453292519943295, 3.141592653589793);
    const NormalisedImpedance shortCircuit = reflectionToImpedance(1, 180);
    EXPECT_NEAR(shortCircuit.resistance, 0, 1e-15);
    EXPECT_NEAR(shortCircuit.reactance, 0, 1e-15);
    for (double angle : {0.0, -0.0}) {
        const NormalisedImpedance open = reflectionToImpedance(1, angle);
        EXPECT_EQ(open.resistance, 1e30);
        EXPECT_EQ(open.reactance, 1e30);
    }
}

TEST(ElementModels, LinesRotateTheReflection) {
    struct Case {
        const char* what;
        double r0, x0, zref, length, f, fref, r, x, cmin, cmax;
    };
    const Case cases[] = {
        // 100 ohms through a quarter-wave 50-ohm line: 25 ohms; the circle spans 25..100 ohms.
        {"quarter wave, Zref 50", 2, 0, 50, 0.25, 100, 100, 0.5, 0, 0.5, 2},
        {"quarter wave, Zref 10", 10, 0, 10, 0.25, 100, 100, 2.5, 0, 2.5, 10},
        {"quarter wave at twice fref", 2, 0, 50, 0.125, 200, 100, 0.5, 0, 0.5, 2},
        // On the line's own r = 1 circle: (50 - j25) ohms over an eighth wave.
        {"50 - j25 over an eighth wave", 1, -0.5, 50, 0.125, 100, 100, 2 / 3.25, -0.25 / 3.25,
         (std::sqrt(17.0) - 1) / (std::sqrt(17.0) + 1), (std::sqrt(17.0) + 1) / (std::sqrt(17.0) - 1)},
        // Half a wave turns the reflection a full turn: the node does not move.
        {"half wave", 0.3, 0.7, 50, 0.5, 100, 100, 0.3, 0.7, -1, -1},
        {"one and a half waves", 0.3, 0.7, 50, 0.75, 200, 100, 0.3, 0.7, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineResult out = transmissionLine(line(0x1140, 50, c.length, c.fref), c.r0, c.x0, c.f, c.zref);
        EXPECT_NEAR(out.resistance, c.r, 1e-12);
        EXPECT_NEAR(out.reactance, c.x, 1e-12);
        if (c.cmin >= 0) {
            EXPECT_NEAR(out.circleMinR, c.cmin, 1e-12);
            EXPECT_NEAR(out.circleMaxR, c.cmax, 1e-12);
        }
    }
    // The figures as an engineer reads them: 50 * (0.6154 - j0.0769).
    const LineResult eighth = rotateOnLine(1, -0.5, 50, 90, 50);
    EXPECT_NEAR(eighth.resistance, 0.6154, 5e-5);
    EXPECT_NEAR(eighth.reactance, -0.0769, 5e-5);
}

TEST(ElementModels, CircleCrossingsAreTheReflectionAtHalfAndNoTurn) {
    // A line on its own impedance leaves a node on the outer circle: the high crossing is open.
    const LineResult lossless = rotateOnLine(0, 0.4, 50, 33, 50);
    EXPECT_EQ(lossless.circleMaxR, 1e30);
    for (double r0 : {0.05, 0.4, 1.0, 2.5, 17.0}) {
        for (double x0 : {-3.0, 0.0, 0.2, 5.0}) {
            const LineResult out = rotateOnLine(r0, x0, 75, 47, 50);
            const double m = impedanceToReflection(r0 * 50 / 75, x0 * 50 / 75).magnitude;
            EXPECT_EQ(out.circleMinR, reflectionToImpedance(m, 180).resistance * 75 / 50);
            EXPECT_EQ(out.circleMaxR, reflectionToImpedance(m, 0).resistance * 75 / 50);
        }
    }
}

TEST(ElementModels, Stubs) {
    struct Case {
        uint16_t kindFlags;
        double length, zo, reactance;
    };
    const Case cases[] = {
        {0x1210, 0.125, 50, -1},  // open eighth wave: -j Zo
        {0x1420, 0.125, 50, 1},   // shorted eighth wave: +j Zo
        {0x1810, 0.125, 100, -2},
        {0x1220, 0.0625, 50, std::tan(3.141592653589793 / 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindFlags);
        const ElementImmittance im = elementImmittance(line(c.kindFlags, c.zo, c.length, 100), 100, 50);
        EXPECT_NEAR(im.reactance, c.reactance, 1e-12);
        EXPECT_DOUBLE_EQ(im.susceptance, -1 / im.reactance);
    }
    // An open stub of no length is an open circuit: the node stays where it was.
    const ElementImmittance open = elementImmittance(line(0x1210, 50, 0, 100), 100, 50);
    EXPECT_EQ(open.reactance, 1e30);
    EXPECT_NEAR(open.susceptance, -1e-30, 1e-45);
    const NormalisedImpedance kept = placeShunt(0.3, -0.8, open.susceptance);
    EXPECT_DOUBLE_EQ(kept.resistance, 0.3);
    EXPECT_DOUBLE_EQ(kept.reactance, -0.8);
    // A shorted stub of no length shorts the node.
    const ElementImmittance shorted = elementImmittance(line(0x1220, 50, 0, 100), 100, 50);
    const NormalisedImpedance shortCircuit = placeShunt(0.3, -0.8, shorted.susceptance);
    EXPECT_LT(std::hypot(shortCircuit.resistance, shortCircuit.reactance), 1e-15);
}

TEST(ElementModels, ParallelResonanceIsAnOpenCircuit) {
    // Search for an inductor and capacitor whose reactances cancel exactly in double precision.
    Element plc = element(0x0108);
    bool found = false;
    for (int n = 1; n <= 200 && !found; ++n) {
        plc.inductance = n * 1e-9;
        const double xl = inductiveReactance(plc.inductance, 100);
        const double c = 1 / (6.283185307179586 * xl * 100e6);
        for (double candidate : {c, std::nextafter(c, 0.0), std::nextafter(c, 1.0)}) {
            if (1 / xl + 1 / capacitiveReactance(candidate, 100) == 0) {
                plc.capacitance = candidate;
                found = true;
                break;
            }
        }
    }
    ASSERT_TRUE(found);
    const ElementImmittance im = elementImmittance(plc, 100, 50);
    EXPECT_EQ(im.susceptance, 1e-30);
    EXPECT_DOUBLE_EQ(im.reactance, -1e30);
}

TEST(ElementModels, DistributedCapacitor) {
    // 50-ohm section of 0.1 wavelength at 100 MHz behind a matched load, Zref 50.
    const Element first = distCap(0x2280, 1e-12, 0);
    const Element second = distCap(0x2480, 1e-12, 0);
    struct Case {
        const char* what;
        const Element* second;
        double zd, r, x;
    };
    const Case cases[] = {
        {"pair", &second, 47.673, 0.96386, -0.04449},
        {"single", nullptr, 48.795, 0.98230, -0.02301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineResult out = distributedCapacitor(first, c.second, 1, 0, 100, 50);
        EXPECT_NEAR(out.resistance, c.r, 5e-6);
        EXPECT_NEAR(out.reactance, c.x, 5e-6);
        // The load sits on the high crossing, so the low one is Zd^2 / 50 (normalised).
        EXPECT_NEAR(out.circleMaxR, 1.0, 5e-6);
        EXPECT_NEAR(std::sqrt(out.circleMinR) * 50, c.zd, 5e-4);
    }
    EXPECT_NEAR(distributedCapacitor(first, &second, 1, 0, 100, 50).circleMinR, 0.90909, 5e-6);
}

TEST(ElementModels, DistributedCapacitorAboveItsResonanceStaysFinite) {
    // 10 pF with 10 nH resonates near 503 MHz; above it the capacitor is inductive, and at 1 GHz
    // it outweighs the line's own capacitance, so the section no longer propagates. At exact
    // resonance the guarded divisor stands for a short.
    Element resonant = distCap(0x2280, 10e-12, 10e-9);
    for (double f : {1000.0, 2000.0, 1e5}) {
        SCOPED_TRACE(f);
        const LineResult out = distributedCapacitor(resonant, nullptr, 0.7, 0.3, f, 50);
        for (double v : {out.resistance, out.reactance, out.circleMinR, out.circleMaxR})
            EXPECT_TRUE(std::isfinite(v));
        // A lossless section keeps a passive load passive.
        EXPECT_GT(out.resistance, 0);
    }
}

}  // namespace
