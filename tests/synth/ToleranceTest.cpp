// Tolerances: the corners recomputed through the program's analysis of the ladder as written,
// and the option's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "synth/Synthesis.h"
#include "synth/Tolerance.h"

namespace {

// Three frequencies; each row fills the first three fields of a DesignFrequency, and the last two
// are 50 and 0 at every frequency.
Design threeFrequencies() {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 3;
    const double loads[3][3] = {{90, 12, -30}, {100, 15, -22}, {110, 19, -15}};
    for (int i = 0; i < 3; ++i) d.frequencies[i] = {loads[i][0], loads[i][1], loads[i][2], 50, 0};
    return d;
}

TEST(Tolerance, TheWorstCornerIsTheWorstOfEveryCornerAsTheAnalysisGivesIt) {
    // The best candidates for the load, close matches that tolerances spoil.
    const Design d = threeFrequencies();
    MatchProblem p;
    ASSERT_EQ(matchProblemOf(d, p), "");
    const std::vector<Candidate> candidates = synthesise(d, p, {});
    ASSERT_GE(candidates.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        const Candidate& nominal = candidates[n];
        SCOPED_TRACE(describeElements(nominal.elements));
        // Each of the three best candidates must exceed 20 dB nominally, so a drop of more than 1
        // dB at the corners can be seen.
        ASSERT_GT(nominal.worst, 20);
        for (const Tolerance t : {Tolerance{0.05, 0.02}, Tolerance{0.1, 0}, Tolerance{0, 0}}) {
            SCOPED_TRACE(testing::Message() << "C " << t.capacitance << ", L " << t.inductance);
            // Every value at either end of its tolerance, each corner analysed as zmatch shows it.
            const size_t count = nominal.elements.size();
            // Starts far above any return loss, so the first corner's figure replaces it.
            double worst = 1e9;
            // Bit k of highs sets element k high (1 + t) or low (1 - t), giving 2^count corners.
            // For three elements, highs = 5 (binary 101) raises elements 0 and 2 and lowers
            // element 1.
            for (unsigned highs = 0; highs < (1u << count); ++highs) {
                Candidate corner = nominal;
                for (size_t k = 0; k < count; ++k) {
                    Element& e = corner.elements[k];
                    const double sign = (highs >> k & 1) ? 1 : -1;
                    // Elements that are neither Cap nor Ind keep their values at every corner.
                    if (elementKind(e.kindFlags) == Cap) e.capacitance *= 1 + sign * t.capacitance;
                    if (elementKind(e.kindFlags) == Ind) e.inductance *= 1 + sign * t.inductance;
                }
                // Recomputes the corner's worst from its changed values, since the copy still
                // carries the nominal figure.
                settleThroughCircuit(d, corner);
                worst = std::min(worst, corner.worst);
            }
            EXPECT_NEAR(cornerReturnLoss(p, nominal.elements, t), worst, 1e-6);
            // Tolerance{0.1, 0} also counts as having a capacitance tolerance. Only {0, 0} leaves
            // every corner equal to the nominal, so only it must match within 1e-9.
            if (t.capacitance > 0) {
                EXPECT_LT(worst, nominal.worst - 1) << "the tolerance costs nothing here";
            } else {
                EXPECT_NEAR(worst, nominal.worst, 1e-9);
            }
        }
    }
}

TEST(Tolerance, TheTextGivesOneForBothKindsOrOnePerKind) {
    struct Case {
        const char* text;
        bool good;
        double capacitance, inductance;
    };
    // A bare number is a percent ("2" gives 0.02). Kinds may come in either order and either case,
    // and a kind left out gets 0. Text is rejected above 50%, below zero, when a kind repeats, on
    // a trailing comma, an unknown letter, non-finite values, or untagged text mixed with tagged.
    const Case cases[] = {
        {"2%", true, 0.02, 0.02},   {"2", true, 0.02, 0.02},    {"0", true, 0, 0},
        {"50%", true, 0.5, 0.5},    {"C5%,L2%", true, 0.05, 0.02}, {"l2,c0.5%", true, 0.005, 0.02},
        {"C10%", true, 0.1, 0},     {"50.1%", false, 0, 0},     {"-1%", false, 0, 0},
        {"", false, 0, 0},          {"%", false, 0, 0},         {"2%%", false, 0, 0},
        {"C5%,C2%", false, 0, 0},   {"C5%,", false, 0, 0},      {"X5%", false, 0, 0},
        {"nan", false, 0, 0},       {"inf", false, 0, 0},       {"5%,L2%", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tolerance t;
        const std::string problem = parseTolerance(c.text, t);
        EXPECT_EQ(problem.empty(), c.good) << problem;
        // Rejected text leaves t unchecked.
        if (!c.good) continue;
        EXPECT_DOUBLE_EQ(t.capacitance, c.capacitance);
        EXPECT_DOUBLE_EQ(t.inductance, c.inductance);
    }
}

}  // namespace
