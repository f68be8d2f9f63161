// The order of the table: what meets the design's return-loss target with the fewest parts, then
// by worst-case return loss; the values no one can buy or place, with the limit that binds; and
// design frequencies too sparse to stand for a band.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "design/Design.h"
#include "model/AbcdCascade.h"
#include "model/ElementModels.h"
#include "synth/Candidates.h"
#include "synth/Synthesis.h"
#include "tests/synth/TextbookWorst.h"

namespace {

// A 10-ohm load that turns inductive, matched to 50 ohms over 100 to 115 MHz: every form of two
// to four parts does better than 10 dB, the larger ones better than the L-networks.
Design amplifier(double target) {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 3;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    d.frequencies[1] = {107.5, 11, 4, 50, 0};
    d.frequencies[2] = {115, 12, 8, 50, 0};
    d.tuning.returnLossTarget = -target;
    return d;
}

TEST(Ranking, WhatMeetsTheTargetComesFirstFewestPartsFirstThenTheBest) {
    // 0 dB: every candidate meets it; 99 dB: none does, the best first.
    for (const double target : {0.0, 15.0, 99.0}) {
        SCOPED_TRACE(target);
        const Design d = amplifier(target);
        MatchProblem p;
        ASSERT_EQ(matchProblemOf(d, p), "");
        const std::vector<Candidate> candidates = synthesise(d, p, {});
        ASSERT_GT(candidates.size(), 3u);
        const auto meets = [&](const Candidate& c) { return std::round(c.worst * 100) >= std::round(target * 100); };
        bool largerBetter = false;  // a larger ladder that meets the target does better than one before it
        for (size_t k = 1; k < candidates.size(); ++k) {
            const Candidate &a = candidates[k - 1], &b = candidates[k];
            SCOPED_TRACE(describeElements(a.elements) + " before " + describeElements(b.elements));
            EXPECT_TRUE(meets(a) || !meets(b));
            if (meets(a) && meets(b)) {
                EXPECT_LE(partCount(a.elements), partCount(b.elements));
                if (partCount(a.elements) == partCount(b.elements)) {
                    EXPECT_GE(a.worst + 0.005, b.worst);
                }
                largerBetter = largerBetter || b.worst > a.worst + 1;
            } else if (!meets(a)) {
                EXPECT_GE(a.worst + 0.005, b.worst);
            }
        }
        // The cases show the rule: below the best, met by the smallest and the largest alike.
        EXPECT_TRUE(largerBetter || target != 15.0);
        EXPECT_TRUE(!meets(candidates.front()) || target != 99.0);
        EXPECT_TRUE(partCount(candidates.front().elements) == 2 || target != 0.0);
    }
}

// The ladder's placements and kinds, from the load: "sC pPLC".
std::string kindsOf(const std::vector<Element>& ladder) {
    std::string text;
    for (const Element& e : ladder) {
        text += placementOf(e.kindFlags) == Placement::Shunt ? " p" : " s";
        const ElementKind kind = elementKind(e.kindFlags);
        text += kind == Cap ? "C" : kind == Ind ? "L" : kind == Slc ? "SLC" : kind == Plc ? "PLC" : "?";
    }
    return text;
}

// Whether `small`'s kinds are `large`'s with some left out.
bool within(const std::string& small, const std::string& large) {
    std::vector<std::string> a, b;
    for (auto [text, out] : {std::pair{&small, &a}, {&large, &b}}) {
        std::istringstream words(*text);
        for (std::string w; words >> w;) out->push_back(w);
    }
    size_t k = 0;
    for (const std::string& w : b)
        if (k < a.size() && a[k] == w) ++k;
    return k == a.size() && a.size() < b.size();
}

TEST(Ranking, EveryRowIsItsLaddersOwnOptimumWithEveryPartCounted) {
    // An R-C load and an R-L one, and two with standard values: no row is the same ladder as
    // another; none does as well with a part of a resonator arm left out (its L of nothing, its
    // C open or shorted); and none of continuous values falls short of a smaller ladder within
    // it, which it holds by leaving its other parts out (at these frequencies the values' limits
    // leave a part out: 1 uH to ground, 10 nF in series).
    struct Case {
        double low, high, r, c, l;  // MHz, ohm, F, H
        int series, mostParts;
    };
    const Case cases[] = {
        {2400, 2500, 20, 2e-12, 0, 0, 4},
        {900, 1300, 10, 0, 12e-9, 0, 4},
        {400, 550, 200, 6e-12, 0, 12, 4},
        {800, 1200, 15, 0, 4e-9, 24, 6},
    };
    for (const Case& k : cases) {
        Design d;
        d.referenceImpedance = 50;
        d.frequencyCount = 6;
        for (int i = 0; i < d.frequencyCount; ++i) {
            const double f = k.low + (k.high - k.low) * i / (d.frequencyCount - 1), w = 2 * std::numbers::pi * f * 1e6;
            const textbook::Complex z = k.c > 0 ? 1.0 / textbook::Complex(1 / k.r, w * k.c) : textbook::Complex(k.r, w * k.l);
            d.frequencies[i] = {f, z.real(), z.imag(), 50, 0};
        }
        MatchProblem p;
        ASSERT_EQ(matchProblemOf(d, p), "");
        SynthesisOptions options;
        options.series = k.series;
        options.mostParts = k.mostParts;
        const std::vector<Candidate> candidates = synthesise(d, p, options);
        ASSERT_FALSE(candidates.empty());
        for (const Candidate& c : candidates) {
            SCOPED_TRACE(testing::Message() << k.low << " MHz, E" << k.series << ": " << c.form << " "
                                            << describeElements(c.elements) << " " << c.worst);
            for (size_t j = 0; j < c.elements.size(); ++j) {
                const ElementKind kind = elementKind(c.elements[j].kindFlags);
                if (kind != Slc && kind != Plc) continue;
                for (int half = 0; half < 2; ++half) {
                    std::vector<Element> without = c.elements;
                    Element& e = without[j];
                    if (kind == Slc) (half ? e.capacitance : e.inductance) = half ? 1.0 : 0.0;  // shorted C, no L
                    else (half ? e.inductance : e.capacitance) = half ? 1.0 : 0.0;  // open L, no C
                    EXPECT_LT(textbookWorst(d, without), std::min(c.worst, 60.0) - 0.09) << "arm " << j << " half " << half;
                }
            }
            for (const Candidate& other : candidates) {
                if (&other == &c) continue;
                EXPECT_NE(kindsOf(other.elements), kindsOf(c.elements)) << describeElements(other.elements);
                if (k.series == 0 && within(kindsOf(other.elements), kindsOf(c.elements))) {
                    EXPECT_GE(c.worst, other.worst - 0.1) << "within: " << describeElements(other.elements) << " "
                                                          << other.worst;
                }
            }
        }
    }
}

Element part(uint16_t kindFlags, double capacitance, double inductance) {
    Element e{};
    e.kindFlags = kindFlags;
    e.capacitance = capacitance;
    e.inductance = inductance;
    return e;
}

TEST(Ranking, ValuesNoOneCanBuyOrPlaceAreToldWithTheLimitThatBinds) {
    struct Case {
        Element element;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {part(0x0101, 0.05e-12, 0), {"element 1's capacitance 0.05 pF below 0.1 pF, the least capacitor made"}},
        {part(0x0204, NearZero, 0.3e-9), {"element 1's inductance 0.3 nH below 0.5 nH, the least inductor made"}},
        {part(0x0202, 0.05e-12, 0.2e-9),
         {"element 1's capacitance 0.05 pF below 0.1 pF, the least capacitor made",
          "element 1's inductance 0.2 nH below 0.5 nH, the least inductor made"}},
        {part(0x0101, 0.1e-12, 0), {}},  // the least made is made
        {part(0x0104, NearZero, 0.5e-9), {}},
        {part(0x0208, 100e-12, 20e-9), {}},
    };
    for (const Case& k : cases) {
        Candidate c;
        c.elements = {k.element};
        EXPECT_EQ(valueWarnings(c), k.said) << describeElements(c.elements);
    }

    // A search's values at its limits, and one between them.
    const MatchProblem p;
    LadderSearch search{p, {part(0x0101, 1e-15, 0), part(0x0204, NearZero, 2e-6), part(0x0101, 5e-12, 0)}, {}};
    search.parameters = {{0, &Element::capacitance, 1e-15, 1e-9, 1e-13, 1e-10},
                         {1, &Element::inductance, 1e-15, 2e-6, 1e-9, 1e-7},
                         {2, &Element::capacitance, 1e-15, 1e-9, 1e-13, 1e-10}};
    Candidate held;
    held.elements = search.ladder;
    held.heldAtLimits = heldAtLimits(search);
    EXPECT_EQ(held.heldAtLimits, (std::vector<std::string>{"element 1's capacitance at the search's least, 0.001 pF",
                                                           "element 2's inductance at the search's greatest, 2000 nH"}));
    const std::vector<std::string> said = valueWarnings(held);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "element 1's capacitance 0.001 pF below 0.1 pF, the least capacitor made");
    EXPECT_EQ(said[2], held.heldAtLimits[1]);
}

// Two frequencies 18 % apart: four parts match both exactly, and fall far between them, which
// the textbook cascade shows half way, the load and source as straight lines between the two.
TEST(Ranking, FrequenciesTooSparseForABandAreToldWhereALadderFallsBetweenThem) {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 2;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    d.frequencies[1] = {118, 12, 5, 50, 0};
    MatchProblem p;
    ASSERT_EQ(matchProblemOf(d, p), "");
    const std::vector<Candidate> candidates = synthesise(d, p, {});
    int falling = 0;
    for (const Candidate& c : candidates) {
        SCOPED_TRACE(describeElements(c.elements));
        textbook::Abcd m{1, 0, 0, 1};
        for (const Element& e : c.elements) m = textbook::elementMatrix(e, nullptr, 109) * m;
        const textbook::Complex zin = textbook::through(m, {11, 2.5});
        const double middle = -20 * std::log10(std::abs((zin - 50.0) / (zin + 50.0)));
        SparsePoint point;
        const bool sparse = sparseBetween(d, c, point);
        EXPECT_EQ(sparse, middle < c.worst - SparseFall) << middle << " " << c.worst;
        if (!sparse) continue;
        ++falling;
        EXPECT_EQ(point.frequency, 109);
        EXPECT_EQ(point.below, 100);
        EXPECT_EQ(point.above, 118);
        EXPECT_NEAR(point.returnLoss, middle, 0.01);
    }
    EXPECT_GT(falling, 0);  // the exact four-part matches
    Design one = d;
    one.frequencyCount = 1;
    SparsePoint point;
    for (const Candidate& c : candidates) EXPECT_FALSE(sparseBetween(one, c, point));
}

}  // namespace
