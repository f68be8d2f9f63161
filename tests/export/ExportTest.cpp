#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "export/Export.h"
#include "library/Touchstone.h"
#include "model/Analysis.h"
#include "platform/Graphics.h"
#include "readouts/ReturnLossGraph.h"
#include "tests/export/RandomDesign.h"

namespace {

using C = std::complex<double>;
constexpr C J(0, 1);

double relativeError(C got, C want) { return std::abs(got - want) / std::abs(want); }

// The 10-ohm example: 10 ohms to 50 at 100 MHz, a series inductor by the load and a shunt
// capacitor at the source end.
Design tenOhm(double inductance = 31.831e-9, double capacitance = 64.662e-12) {
    Design d;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    d.referenceImpedance = 50;
    d.elementCount = 2;
    d.elements[1] = Element{.kindFlags = Series | Ind, .capacitance = NearZero, .inductance = inductance};
    d.elements[2] = Element{.kindFlags = ShuntBelow | Cap, .capacitance = capacitance};
    return d;
}

// The input impedance of the two-port read back, with a load at port 2.
C inputImpedance(const ScatteringPoint& p, double z0, C load) {
    const C gl = (load - z0) / (load + z0);
    const C gin = p.s11 + p.s12 * p.s21 * gl / (1.0 - p.s22 * gl);
    return z0 * (1.0 + gin) / (1.0 - gin);
}

TEST(ExportTouchstone, ReadBackAndLoadedGivesTheAnalysisInputImpedance) {
    randomdesign::Random random(4711);
    for (int k = 0; k < 120; ++k) {
        const Design d = randomdesign::randomDesign(random, k % 10 == 0 ? 0 : 1 + random.pick(40), k % 2 == 1);
        const double reference = k % 3 == 0 ? 50.0 : d.referenceImpedance;
        std::string problem;
        const std::string text = touchstoneText(d, "random", reference, designFrequenciesAscending(d), problem);
        ASSERT_EQ(problem, "");
        const TouchstoneRead read = readTouchstone(text, 2);
        ASSERT_EQ(read.error, "") << text;
        ASSERT_EQ(read.network.reference[0], reference);
        analyseDesign(d);
        for (int i = 0; i < d.frequencyCount; ++i) {
            const DesignFrequency& f = d.frequencies[i];
            const ScatteringPoint* point = nullptr;
            for (const ScatteringPoint& p : read.network.points)
                if (p.frequency == f.frequency) point = &p;
            ASSERT_NE(point, nullptr);
            const Impedance want = nodeImpedance(d.elementCount, i);
            const C zin = inputImpedance(*point, reference, C(f.loadResistance, f.loadReactance));
            EXPECT_LT(relativeError(zin, C(want.resistance, want.reactance)), 1e-9)
                << "design " << k << " at " << f.frequency << " MHz: " << zin;
        }
    }
}

// One element against its S-parameters worked out by hand: a series impedance Z gives
// S11 = S22 = Z / (Z + 2 Z0), S21 = S12 = 2 Z0 / (Z + 2 Z0); a shunt admittance Y gives
// S11 = S22 = -Y Z0 / (2 + Y Z0), S21 = S12 = 2 / (2 + Y Z0).
TEST(ExportTouchstone, OneElementAsWorkedOutByHand) {
    const double w = 2 * std::numbers::pi * 100e6, z0 = 50;
    struct Case {
        Element element;
        C s11, s21;
    };
    const C zc = 1.0 / (J * w * 10e-12), yl = 1.0 / (J * w * 40e-9);
    const Case cases[] = {
        {{.kindFlags = Series | Cap, .capacitance = 10e-12}, zc / (zc + 2 * z0), 2 * z0 / (zc + 2 * z0)},
        {{.kindFlags = ShuntBelow | Ind, .capacitance = NearZero, .inductance = 40e-9}, -yl * z0 / (2.0 + yl * z0),
         2.0 / (2.0 + yl * z0)},
    };
    for (const Case& c : cases) {
        Design d = tenOhm();
        d.elementCount = 1;
        d.elements[1] = c.element;
        std::string problem;
        const TouchstoneRead read = readTouchstone(touchstoneText(d, "one", z0, {100}, problem), 2);
        ASSERT_EQ(read.error, "");
        const ScatteringPoint& p = read.network.points.at(0);
        EXPECT_LT(relativeError(p.s11, c.s11), 1e-12);
        EXPECT_LT(relativeError(p.s21, c.s21), 1e-12);
        EXPECT_LT(relativeError(p.s12, c.s21), 1e-12);
        EXPECT_LT(relativeError(p.s22, c.s11), 1e-12);
    }
}

TEST(ExportTouchstone, AnEmptyCircuitIsAThroughConnection) {
    Design d = tenOhm();
    d.elementCount = 0;
    std::string problem;
    const TouchstoneRead read = readTouchstone(touchstoneText(d, "empty", 50, sweepFrequencies(10, 20, 3), problem), 2);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.network.points.size(), 3u);
    for (const ScatteringPoint& p : read.network.points) {
        EXPECT_EQ(p.s11, C(0));
        EXPECT_EQ(p.s21, C(1));
    }
    EXPECT_NE(spiceNetlist(d, "empty", problem).find("Vthrough src load"), std::string::npos);
    EXPECT_EQ(problem, "");
}

// A shunt inductor of 0 H shorts the ports: no S-parameters, and no NaN written.
TEST(ExportTouchstone, AnIdealShortIsRefusedNotWrittenAsNaN) {
    Design d = tenOhm();
    d.elementCount = 1;
    d.elements[1] = Element{.kindFlags = ShuntBelow | Ind, .capacitance = NearZero, .inductance = 0};
    std::string problem;
    EXPECT_EQ(touchstoneText(d, "short", 50, {100}, problem), "");
    EXPECT_NE(problem.find("at 100 MHz"), std::string::npos) << problem;
}

TEST(ExportTouchstone, ImpossibleSweepsAreRefused) {
    struct Case {
        double from, to;
        long long points;
        bool ok;
    };
    const Case cases[] = {{10, 20, 1, true},   {10, 20, MaxSweepPoints, true}, {20, 10, 5, false},
                          {10, 10, 5, false},  {0, 10, 5, false},              {-5, 10, 5, false},
                          {10, 20, 0, false},  {10, 20, MaxSweepPoints + 1, false}, {10, INFINITY, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(sweepProblem(c.from, c.to, c.points).empty(), c.ok) << c.from << " " << c.to << " " << c.points;
    const std::vector<double> f = sweepFrequencies(100, 200, 5);
    EXPECT_EQ(f, (std::vector<double>{100, 125, 150, 175, 200}));
}

TEST(ExportStandard, NearestValuesByRatio) {
    struct Case {
        double value;
        ESeries series;
        double want;
    };
    const Case cases[] = {
        {31.831e-9, ESeries::E24, 33e-9},  {64.662e-12, ESeries::E24, 62e-12}, {9.6e-12, ESeries::E12, 10e-12},
        {1.04e-9, ESeries::E12, 1e-9},     {4.99e-9, ESeries::E96, 4.99e-9},   {5.05e-9, ESeries::E48, 5.11e-9},
        {0.98e-12, ESeries::E96, 0.976e-12}, {8.6e-12, ESeries::E24, 8.2e-12},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(nearestStandard(c.value, c.series), c.want) << c.value;
    EXPECT_EQ(findSeries("E48")->values.size(), 48u);
    EXPECT_EQ(findSeries("E6"), nullptr);
}

// The 10-ohm example at E24: 33 nH and 62 pF, and the return loss they give worked out by hand.
TEST(ExportStandard, TenOhmExampleAtE24) {
    const StandardResult r = roundToSeries(tenOhm(), ESeries::E24);
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].standard, 33e-9);
    EXPECT_FALSE(r.parts[0].capacitor);
    EXPECT_EQ(r.parts[1].standard, 62e-12);
    EXPECT_EQ(r.rounded.elements[1].inductance, 33e-9);
    EXPECT_EQ(r.rounded.elements[2].capacitance, 62e-12);

    const double w = 2 * std::numbers::pi * 100e6;
    const C zin = 1.0 / (1.0 / (10.0 + J * w * 33e-9) + J * w * 62e-12);
    const double byHand = -20 * std::log10(std::abs((zin - 50.0) / (zin + 50.0)));
    ASSERT_EQ(r.standardLoss.size(), 1u);
    EXPECT_NEAR(r.standardLoss[0], byHand, 1e-9);
    EXPECT_NEAR(byHand, 30.637, 0.001);
    EXPECT_NEAR(r.designLoss[0], 36.078, 0.001);  // 64.662 pF: a little off the exact match
    const std::string report = standardReport(r, *findSeries("E24"), "ten-ohm");
    EXPECT_NE(report.find("33 nH"), std::string::npos) << report;
    EXPECT_NE(report.find("62 pF"), std::string::npos) << report;
}

TEST(ExportTable, RowsHoldTheAnalysisNumbersAndReadBack) {
    const Design d = tenOhm();
    const std::string csv = tableCsv(d);
    // Node 0 is the 10-ohm load against ZO 50: reflection -2/3, VSWR 5, return loss against the
    // 50-ohm source 20 log10(1.5).
    const size_t row = csv.find("\n0,1,100,10,0,");
    ASSERT_NE(row, std::string::npos) << csv;
    double magnitude, angle, vswr, loss;
    ASSERT_EQ(std::sscanf(csv.c_str() + row, "\n0,1,100,10,0,%lf,%lf,%lf,%lf", &magnitude, &angle, &vswr, &loss), 4);
    EXPECT_NEAR(magnitude, 2.0 / 3, 1e-15);
    EXPECT_NEAR(std::fabs(angle), 180, 1e-12);
    EXPECT_NEAR(vswr, 5, 1e-12);
    EXPECT_NEAR(loss, 20 * std::log10(1.5), 1e-12);
    // The input node's R and X, to the last bit.
    analyseDesign(d);
    const Impedance zin = nodeImpedance(2, 0);
    EXPECT_NE(csv.find("\n2,1,100," + shortestText(zin.resistance) + "," + shortestText(zin.reactance) + ","),
              std::string::npos);
    EXPECT_NE(csv.find("1,\"SERIES IND:  31.831nH\",inductance,3.1831e-08,H"), std::string::npos) << csv;
    const std::string json = tableJson(d, "ten \"ohm\"");
    EXPECT_NE(json.find("\"design\": \"ten \\\"ohm\\\"\""), std::string::npos) << json;
    EXPECT_EQ(json.find("nan"), std::string::npos);
}

TEST(ExportPicture, TheScreensDrawWithoutAWindow) {
    Design d = tenOhm();
    d.elementCount = 0;
    EXPECT_NE(drawPicture(d, PictureScreen::Tuning), "");
    d = tenOhm();
    for (PictureScreen screen : {PictureScreen::Tuning, PictureScreen::Editor}) {
        ASSERT_EQ(drawPicture(d, screen), "");
        int lit = 0;
        for (int k = 0; k < ScreenWidth * ScreenHeight; ++k) lit += framebuffer()[k] != 0;
        EXPECT_GT(lit, 10000);
        const std::string png = framebufferPng(2);
        EXPECT_EQ(png.substr(1, 3), "PNG");
    }
    EXPECT_EQ(framebufferPng(4), "");
}

// A line SPICE cannot hold is refused with its element named, not written.
TEST(ExportSpice, ALineWithoutImpedanceIsRefused) {
    Design d = tenOhm();
    d.elementCount = 3;
    d.elements[3] = Element{.kindFlags = LineFamily | Series | TxLine, .lineImpedance = 0, .electricalLength = 0.1,
                            .referenceFrequency = 100};
    std::string problem;
    EXPECT_EQ(spiceNetlist(d, "bad", problem), "");
    EXPECT_NE(problem.find("element 3: a line needs an impedance"), std::string::npos) << problem;
}

TEST(ExportNames, TitlesKeepToPrintableText) {
    EXPECT_EQ(designTitle("/a/b/ten-ohm.zmatch"), "ten-ohm.zmatch");
    EXPECT_EQ(designTitle("x\n.end\nV1.zmatch"), "x?.end?V1.zmatch");
}

}  // namespace
