#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/DeviceImport.h"

namespace {

// ---- Reflection to impedance ----

TEST(DeviceImport, ImpedanceOfReflectionMatchesHandWorkedValues) {
    // Z = Zref (1 + S)/(1 - S).
    struct Case {
        Complex s;
        double reference;
        Complex z;
    };
    const Case cases[] = {
        {0.5, 50, 150},             // 50 x 1.5 / 0.5
        {0.0, 50, 50},              // matched
        {0.5, 75, 225},             // 75 x 1.5 / 0.5
        {-1.0, 50, 0},              // a short
        {{0, 1}, 50, {0, 50}},      // 50 (1 + j)/(1 - j) = 50j
        {{0.2, -0.4}, 75, {0, 0}},  // worked below
    };
    for (const Case& k : cases) {
        Complex z;
        ASSERT_TRUE(impedanceOfReflection(k.s, k.reference, z));
        // (1.2 - 0.4j)/(0.8 + 0.4j) = (0.8 - 0.8j)/0.8 = 1 - j: 75 - 75j.
        const Complex expected = k.s == Complex(0.2, -0.4) ? Complex(75, -75) : k.z;
        EXPECT_NEAR(z.real(), expected.real(), 1e-12) << k.s;
        EXPECT_NEAR(z.imag(), expected.imag(), 1e-12) << k.s;
    }
    Complex z;
    EXPECT_FALSE(impedanceOfReflection(1.0, 50, z)) << "an open circuit";
}

// ---- Networks to devices ----

ScatteringPoint at(double frequency, Complex s11, Complex s22 = 0.0) { return {frequency, s11, 0.0, 0.0, s22}; }

TouchstoneNetwork network(int ports, std::vector<ScatteringPoint> points, double r1 = 50, double r2 = 50) {
    TouchstoneNetwork n;
    n.ports = ports;
    n.reference[0] = r1;
    n.reference[1] = r2;
    n.points = std::move(points);
    return n;
}

TEST(DeviceImport, TakesInputFromS11AndOutputFromS22AtEachPortsReference) {
    // S11 = 0.5 at 50 ohms: 150 + j0. S22 = 0 at 75 ohms: 75 + j0. S21, S12 play no part.
    const ImportedDevice twoPort = importNetwork(network(2, {{100, 0.5, 0.9, 0.1, 0.0}}, 50, 75), {});
    ASSERT_EQ(twoPort.error, "");
    ASSERT_EQ(twoPort.points.size(), 1u);
    const DevicePoint& p = twoPort.points[0];
    EXPECT_EQ(p.frequency, 100);
    EXPECT_EQ(p.inputResistance, 150);
    EXPECT_EQ(p.inputReactance, 0);
    EXPECT_EQ(p.outputResistance, 75);
    EXPECT_EQ(p.outputReactance, 0);
    EXPECT_FALSE(twoPort.interpolated);

    // A 1-port's S11 is both.
    const ImportedDevice onePort = importNetwork(network(1, {at(100, {0, 1})}), {});
    ASSERT_EQ(onePort.error, "");
    EXPECT_EQ(onePort.points[0].inputReactance, 50);
    EXPECT_EQ(onePort.points[0].outputReactance, 50);
    EXPECT_EQ(onePort.points[0].outputResistance, onePort.points[0].inputResistance);
}

TEST(DeviceImport, InterpolatesSLinearlyBetweenTheFilesPoints) {
    // S11 from 0 at 100 MHz to 0.5 at 200 MHz; at 150 MHz S11 = 0.25: Z = 50 x 1.25/0.75 = 83.33.
    // S22 from j0 to j1 (0.5j at 150): Z = 50 (1 + 0.5j)/(1 - 0.5j) = 50 (0.6 + 0.8j) = 30 + 40j.
    const TouchstoneNetwork n = network(2, {at(100, 0.0), at(200, 0.5, {0, 1})});
    const ImportedDevice d = importNetwork(n, {100, 150, 200});
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_TRUE(d.interpolated);
    EXPECT_EQ(d.points[0].inputResistance, 50);
    EXPECT_EQ(d.points[1].frequency, 150);
    EXPECT_EQ(d.points[1].inputResistance, float(50 * 1.25 / 0.75));
    EXPECT_EQ(d.points[1].outputResistance, 30);
    EXPECT_EQ(d.points[1].outputReactance, 40);
    EXPECT_EQ(d.points[2].inputResistance, 150);
    EXPECT_NE(d.note.find("interpolated"), std::string::npos) << d.note;

    // Frequencies that are the file's own are taken as they are, within rounding of the unit.
    const ImportedDevice own = importNetwork(n, {100, 200.0000000001});
    ASSERT_EQ(own.error, "");
    EXPECT_FALSE(own.interpolated);
    EXPECT_EQ(own.points[1].frequency, 200);
}

// The tool shows a frequency as the shortest text of its single-precision value; that text typed
// back into --freqs is the file's point, even where it lies just outside the range in double.
TEST(DeviceImport, AFrequencyAsTheToolPrintsItIsTheFilesPoint) {
    // "100" below the first point, "150.12346" between points, "200" above the last.
    const TouchstoneNetwork n = network(1, {at(100.000003, 0.1), at(150.123456789, 0.2), at(199.999995, 0.3)});
    std::vector<double> typed;
    for (const ScatteringPoint& p : n.points) typed.push_back(std::stod(megahertzText(p.frequency)));
    ASSERT_EQ(typed, (std::vector<double>{100, 150.12346, 200}));
    const ImportedDevice d = importNetwork(n, typed);
    ASSERT_EQ(d.error, "");
    EXPECT_FALSE(d.interpolated) << d.note;
    ASSERT_EQ(d.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d.points[i].frequency, float(n.points[i].frequency)) << i;
        const double s = n.points[i].s11.real();
        EXPECT_NEAR(d.points[i].inputResistance, 50 * (1 + s) / (1 - s), 1e-4) << i;
    }
}

TEST(DeviceImport, SpreadsElevenOfALongFilesPointsOverItsRange) {
    std::vector<ScatteringPoint> points;
    points.push_back(at(0.0, 0.3));  // DC: no place in the library
    for (int i = 1; i <= 21; ++i) points.push_back(at(10.0 * i, 0.0));
    const ImportedDevice d = importNetwork(network(1, points), {});
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.points.size(), 11u);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(d.points[size_t(k)].frequency, 10.0 + 20.0 * k) << k;
    EXPECT_EQ(d.note,
              "the file has 22 points, 0 to 210 MHz; took 11: 10, 30, 50, 70, 90, 110, 130, 150, 170, 190, 210 MHz "
              "(0 Hz cannot be stored)");

    const ImportedDevice whole = importNetwork(network(1, {points.begin() + 1, points.begin() + 12}), {});
    EXPECT_EQ(whole.points.size(), 11u);
    EXPECT_EQ(whole.note, "took all 11 points of the file, 10 to 110 MHz");
}

TEST(DeviceImport, RefusesWhatCannotBeStored) {
    const TouchstoneNetwork n = network(2, {at(100, 0.0), at(200, 0.0), at(300, 1.0)});
    struct Case {
        const char* what;
        std::vector<double> wanted;
        std::string error;
    };
    const Case cases[] = {
        {"12 frequencies", std::vector<double>(12, 150), "12 frequencies given; a device holds at most 11"},
        {"below the range", {99}, "99 MHz lies outside the file's range, 100 to 300 MHz"},
        {"above the range", {150, 301}, "301 MHz lies outside the file's range, 100 to 300 MHz"},
        {"not ascending", {200, 150}, "the frequencies must ascend"},
        {"an open circuit", {300}, "at 300 MHz S11 = 1: an open circuit has no finite impedance"},
        {"one frequency in single precision", {150, 150.000001}, "150 and 150 MHz are one frequency in single precision"},
    };
    for (const Case& k : cases) EXPECT_EQ(importNetwork(n, k.wanted).error, k.error) << k.what;
    EXPECT_EQ(importNetwork(network(1, {at(0.0, 0.1)}), {}).error, "the file has no frequency above 0 Hz");
}

}  // namespace
