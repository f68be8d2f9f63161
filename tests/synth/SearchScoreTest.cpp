// The search's quick score against the program's own: the same numbers to the bit for ladders of
// every kind, and a floor that only ever spares work on points the simplex would not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/Analysis.h"
#include "model/ElementModels.h"
#include "synth/Ladders.h"
#include "synth/NelderMead.h"
#include "synth/Objective.h"

namespace {

// `count` frequencies from 80 MHz, each load a random R + jX (R from 1 to 500 ohm), against 50
// ohm or a random complex source.
MatchProblem randomProblem(std::mt19937& random, int count, bool complexSource) {
    std::uniform_real_distribution<double> unit(0, 1);
    MatchProblem p;
    p.count = count;
    p.reference = 50;
    for (int i = 0; i < count; ++i) {
        p.frequencies.push_back(80 + 40.0 * i / std::max(count - 1, 1) + unit(random));
        p.load.push_back({(1 + 499 * unit(random)) / 50, (unit(random) - 0.5) * 20});
        p.target.push_back({complexSource ? 0.2 + 3 * unit(random) : 1.0, complexSource ? unit(random) - 0.5 : 0.0});
    }
    return p;
}

// The ladder of these palette entries with random values: capacitors 0.01 pF to 10 nF,
// inductors 0.01 nH to 10 uH, lines and stubs 10 to 200 ohm and up to a wavelength at 100 MHz.
std::vector<Element> randomLadder(std::mt19937& random, const std::vector<int>& entries) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Element> ladder = editorLadder(entries, 100);
    for (Element& e : ladder) {
        const ElementKind kind = elementKind(e.kindFlags);
        if (kind == Cap || kind == Slc || kind == Plc) e.capacitance = 1e-14 * std::pow(1e6, unit(random));
        if (kind == Ind || kind == Slc || kind == Plc) e.inductance = 1e-11 * std::pow(1e6, unit(random));
        e.lineImpedance = 10 + 190 * unit(random);
        e.electricalLength = unit(random);
    }
    return ladder;
}

// A DIST CAP pair: a line section loaded with a capacitor at each end.
std::vector<Element> distCapPair(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Element> pair(2);
    pair[0].kindFlags = DistCapFirst;
    pair[1].kindFlags = DistCapSecond;
    for (Element& e : pair) {
        e.capacitance = 1e-12 * (1 + 20 * unit(random));
        e.lineImpedance = 70;
        e.electricalLength = 0.1;
        e.referenceFrequency = 100;
    }
    return pair;
}

double quickScore(const MatchProblem& p, const std::vector<Element>& ladder, double floor, int first) {
    return ladderWorstAbove(p, ladder.data(), int(ladder.size()), floor, first);
}

// The worst return loss as the analysis steps through the ladder (elementStep, a DIST CAP pair
// as one) and as the tuning screen measures it.
double analysedWorst(const MatchProblem& p, const std::vector<Element>& ladder) {
    double worst = MaxReturnLoss;
    for (int i = 0; i < p.count; ++i) {
        double r = p.load[size_t(i)].resistance, x = p.load[size_t(i)].reactance;
        for (size_t j = 0; j < ladder.size(); ++j) {
            const bool pair = ladder[j].kindFlags == DistCapFirst && j + 1 < ladder.size() &&
                              ladder[j + 1].kindFlags == DistCapSecond;
            const LineResult step = elementStep(ladder[j], pair ? &ladder[j + 1] : nullptr, r, x, p.frequencies[size_t(i)], p.reference);
            r = step.resistance;
            x = step.reactance;
            if (pair) ++j;
        }
        worst = std::min(worst, heldReturnLoss({r, x}, p.target[size_t(i)]));
    }
    return worst;
}

constexpr double NoFloor = -std::numeric_limits<double>::infinity();

TEST(SearchScore, IsTheModelsWorstReturnLossToTheBit) {
    struct Case {
        const char* name;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {"L networks", {ShuntCapacitor, SeriesInductor}},
        {"series first", {SeriesCapacitor, ShuntInductor, SeriesInductor, ShuntCapacitor}},
        {"resonator arms", {ShuntTank, SeriesResonator}},
        {"arms the other way", {SeriesResonator, ShuntTank, ShuntCapacitor}},
        {"line and stubs", {OpenStub, SeriesLine, ShortedStub}},
        {"stub and lumped", {SeriesLine, ShuntInductor, OpenStub, SeriesCapacitor}},
    };
    std::mt19937 random(26);
    for (const Case& c : cases)
        for (int count : {1, 4, 11, 27}) {
            SCOPED_TRACE(std::string(c.name) + ", frequencies: " + std::to_string(count));
            for (int draw = 0; draw < 40; ++draw) {
                const MatchProblem p = randomProblem(random, count, draw % 2 == 1);
                const std::vector<Element> ladder = randomLadder(random, c.entries);
                const double model = analysedWorst(p, ladder);
                EXPECT_EQ(quickScore(p, ladder, NoFloor, draw % count), model);
                EXPECT_EQ(ladderReturnLoss(p, ladder.data(), int(ladder.size())), model);
            }
        }
    // Values the editor allows at their ends, a DIST CAP pair, and the bare load.
    std::mt19937 again(27);
    const MatchProblem p = randomProblem(again, 11, true);
    for (const std::vector<int>& entries :
         {std::vector<int>{ShuntCapacitor, SeriesCapacitor}, {ShuntInductor, SeriesInductor}, {ShuntTank, SeriesResonator}})
        for (double scale : {0.0, 1e-30, 1e30}) {
            std::vector<Element> ladder = randomLadder(again, entries);
            for (Element& e : ladder) {
                if (elementKind(e.kindFlags) != Ind) e.capacitance = scale;
                if (elementKind(e.kindFlags) != Cap) e.inductance = scale;
            }
            EXPECT_EQ(quickScore(p, ladder, NoFloor, 0), analysedWorst(p, ladder)) << scale;
        }
    std::vector<Element> withPair = randomLadder(again, {ShuntCapacitor});
    for (const Element& e : distCapPair(again)) withPair.push_back(e);
    EXPECT_EQ(quickScore(p, withPair, NoFloor, 3), analysedWorst(p, withPair));
    EXPECT_EQ(quickScore(p, {}, NoFloor, 0), analysedWorst(p, {}));
    // A load that is already what the input must be is held to MaxReturnLoss, as the table shows it.
    MatchProblem matched = p;
    matched.load = matched.target;
    EXPECT_EQ(quickScore(matched, {}, NoFloor, 0), MaxReturnLoss);
}

TEST(SearchScore, AFloorOnlyCutsShortWhatLiesBelowIt) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int draw = 0; draw < 400; ++draw) {
        const MatchProblem p = randomProblem(random, 1 + draw % 27, draw % 3 == 0);
        const std::vector<Element> ladder =
            randomLadder(random, {ShuntCapacitor, SeriesInductor, ShuntTank, draw % 2 ? SeriesLine : SeriesCapacitor});
        const double worst = analysedWorst(p, ladder);
        // Floors around the worst, on it, and beyond either end of the scale.
        for (double floor : {worst - 1, worst - 1e-9, worst, worst + 1e-9, worst + 0.5 + 10 * unit(random), -1.0, 200.0}) {
            int first = int(unit(random) * p.count);
            const double score = quickScore(p, ladder, floor, first);
            if (worst > floor) {
                EXPECT_EQ(score, worst) << floor;
            } else {
                EXPECT_LE(score, floor);
                EXPECT_GE(score, worst);
            }
        }
    }
}

// The simplex asked for floors takes every step it takes without them: on a score with kinks
// and a ridge (as a worst case over frequencies has), a floored score answering far below its
// floor ends at the same point, with the same score, as the exact one.
TEST(SearchScore, TheSimplexWithFloorsTakesTheSameSteps) {
    const auto exact = [](const std::vector<double>& u) {
        double worst = 1e9;
        for (size_t k = 0; k < u.size(); ++k)
            worst = std::min({worst, 30 - std::pow(u[k] - 0.3 * double(k), 2) * 40, 25 - std::fabs(u[0] + u[k] - 1) * 9});
        return worst;
    };
    long cut = 0;
    const BoxedObjective plain{[&](const std::vector<double>& u, double) { return exact(u); },
                               std::vector<double>(3, -4.0), std::vector<double>(3, 4.0), 100};
    const BoxedObjective floored{[&](const std::vector<double>& u, double floor) {
                                     const double s = exact(u);
                                     if (s > floor) return s;
                                     ++cut;
                                     return floor - 1e6;
                                 },
                                 std::vector<double>(3, -4.0), std::vector<double>(3, 4.0), 100};
    for (const std::vector<double>& start : {std::vector<double>{3, -3, 2}, {-1, 0.5, 3.9}, {0, 0, 0}}) {
        std::vector<double> a = start, b = start;
        const double sa = restartedNelderMead(plain, a, 0.5, 400, -1e9);
        const double sb = restartedNelderMead(floored, b, 0.5, 400, -1e9);
        EXPECT_EQ(sa, sb);
        EXPECT_EQ(a, b);
    }
    EXPECT_GT(cut, 0);  // the floors were used
}

}  // namespace
