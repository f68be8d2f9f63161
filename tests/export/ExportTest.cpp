#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "export/Export.h"
#include "library/Touchstone.h"
#include "model/AbcdCascade.h"
#include "model/Analysis.h"
#include "platform/Graphics.h"
#include "readouts/ReturnLossGraph.h"
#include "tests/export/RandomDesign.h"
#include "ui/Theme.h"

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
    EXPECT_NE(spiceNetlist(d, "empty", "empty", problem).find("Vthrough src load"), std::string::npos);
    EXPECT_EQ(problem, "");
}

// An ideal open in series (a CAP of 0 F) or short to ground (an IND of 0 H) lets nothing through:
// S21 = S12 = 0, and each port sees its own side ended by the open or the short.
TEST(ExportTouchstone, IdealShortsAndOpensHaveTheirExactSParameters) {
    const double w = 2 * std::numbers::pi * 100e6, z0 = 50;
    const Element shortToGround{.kindFlags = ShuntBelow | Ind, .capacitance = NearZero, .inductance = 0};
    const Element openInSeries{.kindFlags = Series | Cap, .capacitance = 0};
    const Element seriesCap{.kindFlags = Series | Cap, .capacitance = 10e-12};
    const C zc = 1.0 / (J * w * 10e-12);
    const C capThenShort = (zc - z0) / (zc + z0);  // a series impedance Zc ended by a short
    struct Case {
        const char* what;
        std::vector<Element> fromLoad;
        C s11, s22;
    };
    const Case cases[] = {
        {"a short alone", {shortToGround}, -1, -1},
        {"an open alone", {openInSeries}, 1, 1},
        {"a capacitor on the source side of a short", {shortToGround, seriesCap}, capThenShort, -1},
        {"a capacitor on the load side of a short", {seriesCap, shortToGround}, -1, capThenShort},
        {"a short between two opens", {openInSeries, shortToGround, openInSeries}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design d = tenOhm();
        d.elementCount = int(c.fromLoad.size());
        for (size_t k = 0; k < c.fromLoad.size(); ++k) d.elements[k + 1] = c.fromLoad[k];
        std::string problem;
        const std::string text = touchstoneText(d, "ideal", z0, {100}, problem);
        ASSERT_EQ(problem, "");
        const TouchstoneRead read = readTouchstone(text, 2);
        ASSERT_EQ(read.error, "") << text;
        const ScatteringPoint& p = read.network.points.at(0);
        EXPECT_LT(std::abs(p.s11 - c.s11), 1e-15) << p.s11;
        EXPECT_LT(std::abs(p.s22 - c.s22), 1e-15) << p.s22;
        EXPECT_EQ(p.s21, C(0));
        EXPECT_EQ(p.s12, C(0));
    }
}

// A capacitor of a DIST CAP met exactly at its resonance gives its line no value at all.
TEST(ExportTouchstone, AnUndefinedElementIsRefusedByNumber) {
    Design d = tenOhm();
    const double hz = 100e6, w = 2 * std::numbers::pi * hz;
    d.elementCount = 3;
    d.elements[3] = Element{.kindFlags = DistCapFirst, .capacitance = 1 / (w * w * 1e-9), .inductance = 1e-9,
                            .lineImpedance = 50, .electricalLength = 0.1, .referenceFrequency = 100};
    std::string problem;
    EXPECT_EQ(touchstoneText(d, "resonant", 50, {100}, problem), "");
    EXPECT_NE(problem.find("element 3 has no finite two-port at 100 MHz"), std::string::npos) << problem;
}

TEST(ExportTouchstone, ImpossibleSweepsAreRefused) {
    struct Case {
        double from, to;
        long long points;
        bool ok;
    };
    const Case cases[] = {{10, 20, 1, true},   {10, 20, MaxSweepPoints, true}, {20, 10, 5, false},
                          {10, 10, 5, false},  {0, 10, 5, false},              {-5, 10, 5, false},
                          {10, 20, 0, false},  {10, 20, MaxSweepPoints + 1, false}, {10, INFINITY, 5, false},
                          // Closer than the doubles tell apart: the same frequency written twice.
                          {1000, 1000.0000000001, 1001, false}, {1000, 1000.0000000001, 3, true}};
    for (const Case& c : cases)
        EXPECT_EQ(sweepProblem(c.from, c.to, c.points).empty(), c.ok) << c.from << " " << c.to << " " << c.points;
    const std::vector<double> f = sweepFrequencies(100, 200, 5);
    EXPECT_EQ(f, (std::vector<double>{100, 125, 150, 175, 200}));
}

// A frequency in another unit is its decimal with the point moved, never a product's rounding.
TEST(ExportSweeps, FrequenciesInAnyUnitAreTheirDecimal) {
    struct Case {
        double megahertz;
        FrequencyUnit unit;
        const char* text;
    };
    const Case cases[] = {
        {72.46, FrequencyUnit::Hz, "72460000"},      {72.46, FrequencyUnit::KHz, "72460"},
        {72.46, FrequencyUnit::GHz, "0.07246"},      {72.46, FrequencyUnit::MHz, "72.46"},
        {0.1, FrequencyUnit::Hz, "100000"},          {1e-5, FrequencyUnit::Hz, "10"},
        {1e-5, FrequencyUnit::GHz, "0.00000001"},    {123456.789, FrequencyUnit::GHz, "123.456789"},
        {2.5e-30, FrequencyUnit::GHz, "2.5e-33"},    {1e20, FrequencyUnit::Hz, "1e26"},
        {5800, FrequencyUnit::GHz, "5.8"},           {1.0000000000000002, FrequencyUnit::KHz, "1000.0000000000002"},
    };
    for (const Case& c : cases) EXPECT_EQ(frequencyText(c.megahertz, c.unit), c.text) << c.megahertz;
}

// The default sweep's points are whole steps of a round size, each the double nearest its
// decimal (written in few digits, as typed), with the design's frequencies in exactly and no
// point a rounding away from one of them.
TEST(ExportSweeps, TheDefaultSweepIsRoundStepsWithTheDesignFrequenciesIn) {
    struct Case {
        std::vector<double> own;
        double step;  // MHz
    };
    const Case cases[] = {
        {{100}, 0.1},                             // 80 to 120
        {{72.46, 100, 150}, 0.25},                // 53.1 to 169.4: 0.25 MHz steps
        {{2400, 2500, 5150, 5850}, 10},           // the dual band: 1537.5 to 6712.5 in 10 MHz
        {{0.0123456}, 0.00001},                   // below a megahertz
        {{100.00000000000001}, 0.1},              // a rounding off a step's point
        {{100, 2e5}, 50},                         // steps wider than the margin below
    };
    for (const Case& c : cases) {
        Design d = tenOhm();
        d.frequencyCount = int(c.own.size());
        for (size_t i = 0; i < c.own.size(); ++i) d.frequencies[i] = {c.own[i], 10, 0, 50, 0};
        const std::vector<double> f = defaultSweep(d);
        SCOPED_TRACE(shortestText(c.own.front()));
        ASSERT_FALSE(f.empty());
        EXPECT_LT(f.front(), c.own.front());
        EXPECT_GT(f.back(), c.own.back());
        EXPECT_GE(f.size(), size_t(DefaultSweepPoints));
        EXPECT_LE(f.size(), 2 * (DefaultSweepPoints - 1) + 1 + c.own.size());  // steps at most 2 apart
        for (double own : c.own) EXPECT_TRUE(std::binary_search(f.begin(), f.end(), own)) << own;
        for (size_t k = 0; k < f.size(); ++k) {
            if (k > 0) {
                EXPECT_GT(f[k] - f[k - 1], c.step * 1e-6) << f[k];
            }
            if (std::binary_search(c.own.begin(), c.own.end(), f[k])) continue;
            // A point of the steps: a whole number of steps, and that number's decimal exactly
            // (in few digits, where a product of the step would end in ...00000001).
            const double steps = std::round(f[k] / c.step);
            EXPECT_NEAR(f[k] / c.step, steps, 1e-9) << shortestText(f[k]);
            EXPECT_LE(shortestText(f[k]).size(), 10u) << shortestText(f[k]);
        }
    }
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

// The cells of a CSV row, split at its commas (the node table holds no quoted text).
std::vector<std::string> csvCells(const std::string& csv, const std::string& rowStart) {
    const size_t at = csv.find("\n" + rowStart);
    std::vector<std::string> cells;
    if (at == std::string::npos) return cells;
    const std::string row = csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
    size_t start = 0;
    for (size_t comma; (comma = row.find(',', start)) != std::string::npos; start = comma + 1)
        cells.push_back(row.substr(start, comma - start));
    cells.push_back(row.substr(start));
    return cells;
}

// The reflection is taken against the source, G = (Z - Zs*) / (Z + Zs), whatever ZO is (10 ohms
// here, which once gave a perfect match VSWR 5). Expected values worked out by hand: a 10-ohm
// load on 50: G = -40 / 60; -10 on 50: G = -60 / 40 (a negative resistance reflects more than it
// receives: no VSWR, a negative return loss); j30 on 50: |G| = 1; -50 on 50: no bound at all.
TEST(ExportTable, ReflectionAgainstTheSourceAsWorkedOutByHand) {
    struct Case {
        const char* what;
        C load, source;
        double magnitude;
        const char *angle, *vswr, *loss;  // as written, where not a number to compare
        double angleDeg, vswrValue, lossDb;
    };
    const double rl10 = 20 * std::log10(1.5);
    const Case cases[] = {
        {"a match", 50, 50, 0, nullptr, nullptr, "inf", 0, 1, 0},
        {"a conjugate match", C(30, -20), C(30, 20), 0, nullptr, nullptr, "inf", 0, 1, 0},
        {"10 ohms on 50", 10, 50, 2.0 / 3, nullptr, nullptr, nullptr, 180, 5, rl10},
        {"a negative resistance", -10, 50, 1.5, nullptr, "", nullptr, 180, 0, -rl10},
        {"a reactance", C(0, 50), 50, 1, nullptr, "inf", nullptr, 90, 0, 0},
        {"the source's negative", -50, 50, INFINITY, "", "", "-inf", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design d = tenOhm();
        d.referenceImpedance = 10;
        d.elementCount = 0;
        d.frequencies[0] = {100, c.load.real(), c.load.imag(), c.source.real(), c.source.imag()};
        std::string problem;
        const std::string csv = tableCsv(d, TableKind::Nodes, problem);
        ASSERT_EQ(problem, "");
        const std::vector<std::string> cells = csvCells(csv, "0,100,");
        ASSERT_EQ(cells.size(), 10u) << csv;
        EXPECT_EQ(cells[4], shortestText(c.source.real()));
        EXPECT_EQ(cells[5], shortestText(c.source.imag()));
        if (std::isinf(c.magnitude)) {
            EXPECT_EQ(cells[6], "inf");
        } else {
            EXPECT_NEAR(std::stod(cells[6]), c.magnitude, 1e-15);
        }
        if (c.angle) {
            EXPECT_EQ(cells[7], c.angle);
        } else if (c.magnitude > 0) {
            EXPECT_NEAR(std::stod(cells[7]), c.angleDeg, 1e-12);
        }
        if (c.vswr) {
            EXPECT_EQ(cells[8], c.vswr);
        } else {
            EXPECT_NEAR(std::stod(cells[8]), c.vswrValue, 1e-12);
        }
        if (c.loss) {
            EXPECT_EQ(cells[9], c.loss);
        } else {
            EXPECT_NEAR(std::stod(cells[9]), c.lossDb, 1e-12);
        }
        const std::string json = tableJson(d, "d", TableKind::Nodes, problem);
        EXPECT_EQ(json.find("inf"), std::string::npos) << json;
        EXPECT_EQ(json.find("nan"), std::string::npos) << json;
    }
}

TEST(ExportTable, EachTableStandsInItsOwnFile) {
    const Design d = tenOhm();
    std::string problem;
    const std::string nodes = tableCsv(d, TableKind::Nodes, problem);
    EXPECT_EQ(problem, "");
    // The input node's R and X, to the last bit, and no element rows after the nodes.
    analyseDesign(d);
    const Impedance zin = nodeImpedance(2, 0);
    EXPECT_NE(nodes.find("\n2,100," + shortestText(zin.resistance) + "," + shortestText(zin.reactance) + ","),
              std::string::npos);
    EXPECT_EQ(nodes.find("inductance"), std::string::npos) << nodes;
    EXPECT_EQ(nodes.find("\n\n"), std::string::npos) << nodes;
    const std::string elements = tableCsv(d, TableKind::Elements, problem);
    EXPECT_EQ(elements.rfind("element,kind,placement,kind_flags,listing,quantity,value,unit\n", 0), 0u) << elements;
    EXPECT_NE(elements.find("\n1,IND,series,0x0104,\"SERIES IND:  31.831nH\",inductance,3.1831e-08,H\n"), std::string::npos)
        << elements;
    EXPECT_EQ(elements.find("R_ohm"), std::string::npos);
    const std::string json = tableJson(d, "ten \"ohm\"", TableKind::Elements, problem);
    EXPECT_NE(json.find("\"design\": \"ten \\\"ohm\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"table\": \"elements\""), std::string::npos) << json;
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

// The SVG's circles of one class, as (cx, cy).
std::vector<std::pair<double, double>> svgMarkers(const std::string& svg, const std::string& role) {
    std::vector<std::pair<double, double>> found;
    const std::string opening = "<circle class=\"" + role + "\"";
    for (size_t at = svg.find(opening); at != std::string::npos; at = svg.find(opening, at + 1)) {
        const size_t cx = svg.find(" cx=\"", at) + 5, cy = svg.find(" cy=\"", at) + 5;
        found.emplace_back(std::stod(svg.substr(cx)), std::stod(svg.substr(cy)));
    }
    return found;
}

// Without a measured load the plot knows the design's frequencies alone: marks there, no line
// between them; a lone frequency stands in the middle of the graph, however high it is.
TEST(ExportPlot, TheDesignsOwnFrequenciesAreMarkedWhereverTheyAre) {
    constexpr double GraphMiddle = (40 + 215) / 2.0;
    for (double mhz : {100.0, 5e15, 1e39}) {
        SCOPED_TRACE(mhz);
        Design d = tenOhm();
        d.frequencies[0].frequency = mhz;
        const std::string svg = plotSvg(d, "high", designPlotSweep(d));
        EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
        const auto marks = svgMarkers(svg, "design-frequency return-loss");
        ASSERT_EQ(marks.size(), 1u) << svg;
        EXPECT_EQ(marks[0].first, GraphMiddle);
        ASSERT_EQ(drawPlot(d, "high", designPlotSweep(d)), "");
        EXPECT_EQ(getPixel(int(marks[0].first) + 3, int(marks[0].second)), LightRed);
    }
    // 2.4 and 5.5 GHz, both matched: a line between them would claim the match all the way.
    Design two = tenOhm();
    two.frequencyCount = 2;
    two.frequencies[0].frequency = 2400;
    two.frequencies[1] = two.frequencies[0];
    two.frequencies[1].frequency = 5500;
    const std::string svg = plotSvg(two, "two", designPlotSweep(two));
    EXPECT_EQ(svgMarkers(svg, "design-frequency return-loss").size(), 2u) << svg;
    EXPECT_EQ(svg.find("curve"), std::string::npos) << svg;
}

// A line SPICE cannot hold is refused with its element named, not written.
TEST(ExportSpice, ALineWithoutImpedanceIsRefused) {
    Design d = tenOhm();
    d.elementCount = 3;
    d.elements[3] = Element{.kindFlags = LineFamily | Series | TxLine, .lineImpedance = 0, .electricalLength = 0.1,
                            .referenceFrequency = 100};
    std::string problem;
    EXPECT_EQ(spiceNetlist(d, "bad", "bad", problem), "");
    EXPECT_NE(problem.find("element 3: a line needs an impedance"), std::string::npos) << problem;
}

// The ladder of n sections as the netlist writes it, cascaded section by section: the line's
// L / 2n, at the joint its C / n and each capacitor's C / n in series with its L n, L / 2n again.
textbook::Abcd writtenLadder(const Element& first, const Element* second, int n, double mhz) {
    const double w = 2 * std::numbers::pi * mhz * 1e6;
    const double delay = first.electricalLength / (first.referenceFrequency * 1e6);
    const C halfSeries = J * w * first.lineImpedance * delay / (2.0 * n);
    C shunt = J * w * delay / first.lineImpedance / double(n);
    for (const Element* e : {&first, second})
        if (e) shunt += 1.0 / (J * w * e->inductance * double(n) + 1.0 / (J * w * e->capacitance / double(n)));
    const textbook::Abcd half{1, halfSeries, 0, 1}, joint{1, 0, shunt, 1};
    const textbook::Abcd section = half * joint * half;
    textbook::Abcd ladder{1, 0, 0, 1};
    for (int k = 0; k < n; ++k) ladder = section * ladder;
    return ladder;
}

// The largest |dS11| or |dS21| between two symmetric reciprocal two-ports against z0 (Pozar,
// Microwave Engineering, 4th ed., Table 4.2).
double scatteringDifference(const textbook::Abcd& p, const textbook::Abcd& q, double z0) {
    const auto s = [&](const textbook::Abcd& m) {
        const C b = m.b / z0, c = m.c * z0, delta = m.a + b + c + m.d;
        return std::pair<C, C>{(m.a + b - c - m.d) / delta, 2.0 / delta};
    };
    const auto [p11, p21] = s(p);
    const auto [q11, q21] = s(q);
    return std::max(std::abs(p11 - q11), std::abs(p21 - q21));
}

// The 10-ohm example with a DIST CAP of C and its parasitic L on a 50-ohm line (or a pair of
// them) at the given frequencies.
Design withDistCap(double capacitance, double inductance, double wavelengths, double referenceMhz,
                   const std::vector<double>& mhz, bool pair = false) {
    Design d = tenOhm();
    d.frequencyCount = int(mhz.size());
    for (size_t i = 0; i < mhz.size(); ++i) {
        d.frequencies[i] = d.frequencies[0];
        d.frequencies[i].frequency = mhz[i];
    }
    d.elementCount = pair ? 4 : 3;
    for (int j = 3; j <= d.elementCount; ++j)
        d.elements[j] = Element{.kindFlags = j == 3 ? DistCapFirst : DistCapSecond, .capacitance = capacitance,
                                .inductance = inductance, .lineImpedance = 50, .electricalLength = wavelengths,
                                .referenceFrequency = referenceMhz};
    return d;
}

// A DIST CAP with parasitic inductance is written as as many sections as bring the ladder within
// 1e-6 of the model at every frequency it is made for (the design's, and a sweep asked for),
// checked here against the ladder cascaded as written; the netlist says where it holds.
TEST(ExportSpice, DistCapSectionsHoldTheirBoundWhereTheNetlistSays) {
    struct Case {
        const char* what;
        Design design;
        std::vector<double> sweep;
        const char* where;
    };
    const Case cases[] = {
        {"a pair at three frequencies", withDistCap(2e-12, 0.5e-9, 0.1, 100, {100, 150, 200}, true), {},
         "at the design's frequencies (100 150 200 MHz), and unchecked elsewhere."},
        {"above the capacitors' self-resonance (1.6 GHz), the line no longer propagating",
         withDistCap(10e-12, 1e-9, 0.02, 1000, {2000}), {}, "(2000 MHz)"},
        {"above the self-resonance (7.1 GHz), the line still propagating", withDistCap(0.5e-12, 1e-9, 0.1, 1000, {8000}),
         {}, "(8000 MHz)"},
        {"a sweep far beyond the design band", withDistCap(1e-12, 0.5e-9, 0.05, 1000, {1000}),
         sweepFrequencies(100, 5000, 41), "(1000 MHz) and the 41 frequencies of the sweep from 100 to 5000 MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        const std::string netlist = spiceNetlist(c.design, "d", "d", problem, c.sweep);
        ASSERT_EQ(problem, "");
        EXPECT_NE(netlist.find(c.where), std::string::npos) << netlist.substr(0, 1500);
        const size_t at = netlist.find("* the loaded line as ");
        ASSERT_NE(at, std::string::npos);
        const int n = std::stoi(netlist.substr(at + 21));
        std::vector<double> frequencies = designFrequenciesAscending(c.design);
        frequencies.insert(frequencies.end(), c.sweep.begin(), c.sweep.end());
        const Element& first = c.design.elements[3];
        const Element* second = c.design.elementCount == 4 ? &c.design.elements[4] : nullptr;
        double worst = 0;
        for (double f : frequencies) {
            const double difference =
                scatteringDifference(writtenLadder(first, second, n, f), textbook::loadedLine(first, second, f), 50);
            worst = std::max(worst, difference);
            // The closed form that chose n agrees with the cascade.
            EXPECT_NEAR(distCapError(first, second, n, {f}, 50).worst, difference, 1e-10) << f;
        }
        EXPECT_LE(worst, 1.001e-6) << n << " sections";
    }
}

// A DIST CAP that no count of sections up to the most brings within the bound is refused with
// its number: a line of 100 loaded wavelengths, and a capacitor met exactly at its resonance.
TEST(ExportSpice, DistCapsBeyondTheSectionsAreRefused) {
    Design resonant = withDistCap(100e-12, 0.5e-9, 0.1, 100, {500});
    const double w = 2 * std::numbers::pi * 500e6;
    resonant.elements[3].capacitance = 1 / (w * w * resonant.elements[3].inductance);
    for (const Design& d : {withDistCap(100e-12, 0.5e-9, 20, 100, {500}), resonant}) {
        std::string problem;
        EXPECT_EQ(spiceNetlist(d, "too long", "too_long", problem), "");
        EXPECT_EQ(problem.rfind("element 3: no count of sections up to 10000 brings the DIST CAP's loaded line within", 0), 0u)
            << problem;
        EXPECT_NE(problem.find(" at 500 MHz"), std::string::npos) << problem;
    }
}

TEST(ExportGuards, NumbersThatAreNotFiniteAreNeverWritten) {
    Design d = tenOhm();
    d.elements[2].capacitance = INFINITY;
    std::string problem;
    EXPECT_EQ(tableCsv(d, TableKind::Elements, problem), "");
    EXPECT_EQ(problem, "element 2: capacitance is not finite (inf)");
    EXPECT_EQ(tableJson(d, "inf", TableKind::Elements, problem), "");
    EXPECT_NE(problem, "");
    EXPECT_EQ(spiceNetlist(d, "inf", "inf", problem), "");
    EXPECT_EQ(problem, "element 2: a value of its netlist is not finite (inf)");

    d = tenOhm();
    d.frequencies[0].loadResistance = NAN;
    EXPECT_EQ(tableCsv(d, TableKind::Nodes, problem), "");
    EXPECT_EQ(problem.rfind("node 0 at frequency 1: ", 0), 0u) << problem;
    EXPECT_EQ(spiceNetlist(d, "nan", "nan", problem), "");
    EXPECT_NE(problem.find("the load at frequency 1"), std::string::npos) << problem;
    EXPECT_NE(standardProblem(roundToSeries(d, ESeries::E24)), "");

    // A perfect match: an infinite return loss is the true number, written as inf.
    d = tenOhm();
    d.elementCount = 0;
    d.frequencies[0].loadResistance = 50;
    EXPECT_NE(tableCsv(d, TableKind::Nodes, problem).find(",inf\n"), std::string::npos);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(standardProblem(roundToSeries(d, ESeries::E24)), "");
}

// A subcircuit's name: the user's, when SPICE can read it as one; otherwise the design's file
// name made one.
TEST(ExportNames, SubcircuitNamesAreWordsBeginningWithALetter) {
    EXPECT_EQ(subcircuitName("ten-ohm.zmatch"), "ten_ohm");
    EXPECT_EQ(subcircuitName("10 ohm.v2.zmatch"), "zm_10_ohm_v2");
    EXPECT_EQ(subcircuitName(".zmatch"), "zm__zmatch");
    EXPECT_EQ(subcircuitName(std::string(300, 'a')), std::string(MaxSubcircuitName, 'a'));
    for (const char* good : {"input_match", "M2", "a"}) EXPECT_EQ(subcircuitNameProblem(good), "") << good;
    for (const char* bad : {"", "2nd", "_x", "in-match", "a b", "x\n.end"}) EXPECT_NE(subcircuitNameProblem(bad), "") << bad;
    EXPECT_NE(subcircuitNameProblem(std::string(MaxSubcircuitName + 1, 'a')), "");
    std::string problem;
    EXPECT_EQ(spiceSubcircuit(tenOhm(), "t", "bad name", problem), "");
    EXPECT_NE(problem, "");
}

TEST(ExportNames, TitlesKeepToPrintableText) {
    EXPECT_EQ(designTitle("/a/b/ten-ohm.zmatch"), "ten-ohm.zmatch");
    EXPECT_EQ(designTitle("x\n.end\nV1.zmatch"), "x?.end?V1.zmatch");
}

}  // namespace
