#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "export/Export.h"
#include "model/Analysis.h"
#include "readouts/ReturnLossGraph.h"
#include "tests/export/RandomDesign.h"

namespace {

// The sweep's input impedance, ended in the design's own load at its frequencies, is the
// analysis's input node there: random designs of every kind, DIST CAP pairs and parasitics too.
// Its return loss against the source is the tuning screen's.
TEST(ExportMeasuredLoad, TheSweepIsTheAnalysisAtTheDesignsOwnLoad) {
    randomdesign::Random random(2512);
    for (int k = 0; k < 120; ++k) {
        const Design d = randomdesign::randomDesign(random, 1 + random.pick(40), k % 2 == 1);
        std::vector<double> frequencies;
        std::vector<ComplexOhms> loads;
        for (int i = 0; i < d.frequencyCount; ++i) {
            frequencies.push_back(d.frequencies[i].frequency);
            loads.push_back({d.frequencies[i].loadResistance, d.frequencies[i].loadReactance});
        }
        const std::vector<ComplexOhms> inputs = inputImpedances(d, frequencies, loads);
        analyseDesign(d);
        for (int i = 0; i < d.frequencyCount; ++i) {
            const Impedance want = nodeImpedance(d.elementCount, i);
            const ComplexOhms w(want.resistance, want.reactance);
            EXPECT_LT(std::abs(inputs[size_t(i)] - w) / std::abs(w), 1e-9)
                << "design " << k << " at " << frequencies[size_t(i)] << " MHz: " << inputs[size_t(i)];
            const DesignFrequency& f = d.frequencies[i];
            const double screen = returnLossDb(circuit.nodes[d.elementCount][i], circuit.sourceConjugate[i]);
            const double loss = -20 * std::log10(std::abs(sourceReflection(w, {f.sourceResistance, f.sourceReactance})));
            if (std::isfinite(screen) && screen < 100) {
                EXPECT_NEAR(loss, screen, 1e-9 * std::max(1.0, screen));
            }
        }
    }
}

// The default sweep: margins on both sides, hundreds of points ascending, every design
// frequency itself; one frequency, and a low one, included.
TEST(ExportTouchstone, TheDefaultSweepHoldsEachDesignFrequencyWithMargins) {
    const std::vector<std::vector<double>> cases = {{100}, {0.01}, {100, 150, 200}, {433.92, 433.92, 1e-3, 5800}};
    for (const std::vector<double>& own : cases) {
        Design d;
        for (double f : own) d.frequencies[d.frequencyCount++].frequency = f;
        const std::vector<double> sweep = defaultSweep(d);
        const std::vector<double> ascending = designFrequenciesAscending(d);
        SCOPED_TRACE(testing::PrintToString(own));
        EXPECT_GE(sweep.size(), size_t(DefaultSweepPoints));
        EXPECT_GT(sweep.front(), 0);
        EXPECT_LT(sweep.front(), ascending.front());
        EXPECT_GT(sweep.back(), ascending.back());
        for (size_t k = 1; k < sweep.size(); ++k) EXPECT_LT(sweep[k - 1], sweep[k]);
        for (double f : ascending) EXPECT_NE(std::find(sweep.begin(), sweep.end(), f), sweep.end()) << f;
    }
}

}  // namespace
