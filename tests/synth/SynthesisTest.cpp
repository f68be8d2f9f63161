// The matching networks zmatch-synth computes: the closed-form L-networks at one frequency, the
// optimised forms against an exhaustive grid over their values, the Bode-Fano limit, standard
// values, refining a design's own ladder, and the written designs as zmatch opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Commands.h"
#include "app/DesignSession.h"
#include "app/MainLoop.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "model/ShortestReal.h"
#include "model/Analysis.h"
#include "model/Microstrip.h"
#include "platform/Graphics.h"
#include "readouts/ReturnLossGraph.h"
#include "synth/Synthesis.h"
#include "tests/synth/TextbookWorst.h"
#include "tests/design/DesignFolder.h"
#include "model/AbcdCascade.h"
#include "tests/support/Session.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr double Pi = std::numbers::pi;

struct Termination {
    double frequency;  // MHz
    textbook::Complex load;
};

Design designOf(const std::vector<Termination>& terminations, double source = 50) {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = int(terminations.size());
    for (size_t i = 0; i < terminations.size(); ++i)
        d.frequencies[i] = {terminations[i].frequency, terminations[i].load.real(), terminations[i].load.imag(), source, 0};
    return d;
}

// A parallel R-C load at each frequency.
std::vector<Termination> parallelRc(double r, double c, std::vector<double> mhz) {
    std::vector<Termination> out;
    for (double f : mhz) {
        const textbook::Complex y = 1 / r + textbook::J * (2 * Pi * f * 1e6 * c);
        out.push_back({f, 1.0 / y});
    }
    return out;
}

std::vector<double> spread(double low, double high, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(count == 1 ? low : low + (high - low) * i / (count - 1));
    return out;
}

// "sC pL": each element's placement (series, parallel) and kind, from the load.
std::string topology(const std::vector<Element>& elements) {
    std::string text;
    for (const Element& e : elements) {
        if (!text.empty()) text += " ";
        text += placementOf(e.kindFlags) == Placement::Shunt ? "p" : "s";
        text += elementKind(e.kindFlags) == Cap ? "C" : elementKind(e.kindFlags) == Ind ? "L" : "?";
    }
    return text;
}

MatchProblem problemOf(const Design& d) {
    MatchProblem p;
    EXPECT_EQ(matchProblemOf(d, p), "");
    return p;
}

// The written design read back, put into the circuit and analysed as zmatch does: the return
// loss at every frequency at the network's input.
std::vector<double> analysedReturnLoss(const Design& base, const Candidate& c) {
    const DesignReading read = readDesign(writeDesign(candidateDesign(base, c.elements)));
    EXPECT_TRUE(read.ok) << read.problem;
    applyDesign(read.design);
    analyseCircuit();
    std::vector<double> out;
    for (int i = 0; i < circuit.frequencyCount; ++i)
        out.push_back(returnLossDb(circuit.nodes[circuit.elementCount][i], circuit.sourceConjugate[i]));
    return out;
}

// ---- One frequency: the L-networks in closed form ----

TEST(Synthesis, OneFrequencyGivesEveryLNetworkThatExistsAndNoOther) {
    // 100 MHz against 50 ohms. Which L forms reach each load: a load inside the unit-resistance
    // circle only with a shunt element first, inside the unit-conductance circle only with a
    // series one first, in neither both ways, and the reactive loads with kinds that follow
    // from where they lie.
    struct Case {
        double r, x;
        std::set<std::string> forms;
    };
    const Case cases[] = {
        {10, 0, {"sC pL", "sL pC"}},                           // below the source
        {200, 0, {"pC sL", "pL sC"}},                          // above
        {80, 30, {"pC sL", "pL sC"}},                          // inside r = 1
        {150, 150, {"pC sL", "pL sC"}},
        {100, -80, {"pC sL", "pL sC"}},
        {5, -10, {"sC pL", "sL pC"}},                          // inside g = 1
        {25, 40, {"pC sC", "pC sL", "sC pC", "sC pL"}},        // outside both, inductive
        {20, 120, {"pC sC", "pC sL", "sC pC", "sC pL"}},
        {30, -60, {"pL sC", "pL sL", "sL pC", "sL pL"}},       // outside both, capacitive
        {45, -20, {"pL sC", "pL sL", "sL pC", "sL pL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.r << " + j" << c.x);
        const Design d = designOf({{100, {c.r, c.x}}});
        std::set<std::string> found;
        for (const Candidate& candidate : synthesise(d, problemOf(d), {})) {
            if (candidate.form != "L") continue;
            found.insert(topology(candidate.elements));
            EXPECT_GE(analysedReturnLoss(d, candidate)[0], 60.0) << describeElements(candidate.elements);
            EXPECT_GE(textbookWorst(d, candidate.elements), 60.0) << describeElements(candidate.elements);
        }
        EXPECT_EQ(found, c.forms);
    }
}

TEST(Synthesis, ProgressCountsEveryLadderOnceUpToTheTotalAndChangesNoCandidate) {
    // One frequency (the closed L forms among the ladders), several with the line forms, and the
    // fewest parts.
    struct Case {
        const char* name;
        std::vector<Termination> load;
        bool lines;
        int mostParts;
    };
    const Case cases[] = {
        {"one frequency", {{100, {10, 0}}}, false, DefaultMostParts},
        {"two frequencies, lines", parallelRc(200, 10e-12, {90, 110}), true, DefaultMostParts},
        {"two parts", parallelRc(200, 10e-12, {90, 110}), false, LeastParts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Design d = designOf(c.load);
        SynthesisOptions options;
        options.lines = c.lines;
        options.mostParts = c.mostParts;
        const std::vector<Candidate> without = synthesise(d, problemOf(d), options);
        std::vector<std::pair<int, int>> calls;
        options.progress = [&](int done, int total) { calls.emplace_back(done, total); };
        const std::vector<Candidate> with = synthesise(d, problemOf(d), options);

        ASSERT_FALSE(calls.empty());
        const int total = calls.back().second;
        EXPECT_EQ(calls.back().first, total) << "the last call is the last ladder";
        for (size_t k = 0; k < calls.size(); ++k)
            EXPECT_EQ(calls[k], std::make_pair(int(k) + 1, total)) << "call " << k;
        ASSERT_EQ(with.size(), without.size());
        for (size_t k = 0; k < with.size(); ++k) {
            EXPECT_EQ(with[k].form, without[k].form);
            EXPECT_EQ(describeElements(with[k].elements), describeElements(without[k].elements));
            EXPECT_EQ(with[k].worst, without[k].worst);
        }
    }
}

TEST(Synthesis, EveryElementOfEveryCandidateCountsAndAMatchedLoadGivesNone) {
    // Loads on the source's resistance or conductance circle, where one exact L solution has a
    // part of nothing (a series L of 0 nH, a shunt C that is open), and one inside neither.
    for (const textbook::Complex load : {textbook::Complex{50, 30}, {50, -80}, {25, 25}, {10, 0}}) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        const Design d = designOf({{100, load}});
        const std::vector<Candidate> candidates = synthesise(d, problemOf(d), {});
        EXPECT_FALSE(candidates.empty());
        for (const Candidate& c : candidates)
            for (size_t k = 0; k < c.elements.size(); ++k) {
                std::vector<Element> without = c.elements;
                without.erase(without.begin() + long(k));
                // Without any one part the ladder does worse by more than a tenth of a decibel, or
                // no longer matches beyond 60 dB (the two analyses agree within a hundredth).
                EXPECT_LT(textbookWorst(d, without), std::min(c.worst, 60.0) - 0.09)
                    << "element " << k << " of " << describeElements(c.elements);
            }
    }
    // A load that already matches its source, at one frequency and at two (a complex source).
    EXPECT_TRUE(synthesise(designOf({{100, {50, 0}}}), problemOf(designOf({{100, {50, 0}}})), {}).empty());
    Design conjugate = designOf({{100, {30, -20}}, {120, {30, -20}}}, 30);
    for (int i = 0; i < 2; ++i) conjugate.frequencies[i].sourceReactance = 20;
    EXPECT_TRUE(synthesise(conjugate, problemOf(conjugate), {}).empty());
}

// ---- Several frequencies: against an exhaustive grid ----

// A lumped ladder's values as the independent searches below move them: each value's logarithm,
// within C 0.1 pF to 10 nF and L 0.1 nH to 1 uH (as far as the tuning steps allow), scored by the
// textbook cascade.
struct LumpedBox {
    const Design& d;
    std::vector<Element> ladder;
    std::vector<double> low, high;

    LumpedBox(const Design& design, std::vector<Element> elements) : d(design), ladder(std::move(elements)) {
        for (const Element& e : ladder) {
            const bool cap = elementKind(e.kindFlags) == Cap;
            low.push_back(std::log(cap ? 0.1e-12 : 0.1e-9));
            high.push_back(std::log(cap ? CapacitanceRange.greatest : InductanceRange.greatest));
        }
    }
    double operator()(const std::vector<double>& u) {
        for (size_t k = 0; k < ladder.size(); ++k)
            (elementKind(ladder[k].kindFlags) == Cap ? ladder[k].capacitance : ladder[k].inductance) = std::exp(u[k]);
        return textbookWorst(d, ladder);
    }
};

// The best worst case of one lumped topology found on a grid over its values (C 0.1 pF to
// 10 nF, L 0.1 nH to 1 uH, logarithmic, as far as the tuning steps allow), refined around the
// best cells by finer grids.
double gridBest(const Design& d, std::vector<Element> ladder, int points) {
    const size_t n = ladder.size();
    LumpedBox score(d, std::move(ladder));
    const std::vector<double>& low = score.low;
    const std::vector<double>& high = score.high;
    struct Cell {
        double score;
        std::vector<double> u;
    };
    // Every point of a grid of `count` per axis over centre +- half.
    auto sweep = [&](const std::vector<double>& centre, const std::vector<double>& half, int count) {
        std::vector<Cell> cells;
        std::vector<int> index(n, 0);
        for (;;) {
            std::vector<double> u(n);
            for (size_t k = 0; k < n; ++k)
                u[k] = std::min(centre[k] - half[k] + 2 * half[k] * index[k] / (count - 1), high[k]);
            cells.push_back({score(u), u});
            size_t k = 0;
            while (k < n && ++index[k] == count) index[k++] = 0;
            if (k == n) break;
        }
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.score > b.score; });
        cells.resize(std::min<size_t>(cells.size(), 3));
        return cells;
    };
    std::vector<double> centre(n), half(n);
    for (size_t k = 0; k < n; ++k) {
        centre[k] = (low[k] + high[k]) / 2;
        half[k] = (high[k] - low[k]) / 2;
    }
    std::vector<Cell> best = sweep(centre, half, points);
    double step = 2 * half[0] / (points - 1);
    // Each round a grid of `fine` points a side over the cells next to the best ones: the
    // spacing shrinks to step / (fine - 1) * 2 each round, to a thousandth of a decade at last.
    const int fine = n < 4 ? 9 : 5;
    while (step > 1e-3) {
        std::vector<Cell> next;
        for (const Cell& cell : best)
            for (const Cell& c : sweep(cell.u, std::vector<double>(n, step), fine)) next.push_back(c);
        std::sort(next.begin(), next.end(), [](const Cell& a, const Cell& b) { return a.score > b.score; });
        next.resize(3);
        best = next;
        step = step * 2 / (fine - 1);
    }
    return best[0].score;
}

std::vector<Element> ladderOf(const std::string& topologyText) {
    std::vector<Element> ladder;
    for (size_t k = 0; k + 1 < topologyText.size(); k += 3) {
        Element e{};
        e.kindFlags = uint16_t((topologyText[k] == 'p' ? ShuntBelow : Series) | (topologyText[k + 1] == 'C' ? Cap : Ind));
        if (elementKind(e.kindFlags) == Ind) e.capacitance = NearZero;
        ladder.push_back(e);
    }
    return ladder;
}

TEST(Synthesis, SeveralFrequenciesComeWithinATenthOfADecibelOfAnExhaustiveGrid) {
    struct Case {
        const char* name;
        std::vector<Termination> terminations;
    };
    std::vector<Termination> seriesRl;
    for (double f : spread(90, 110, 3)) seriesRl.push_back({f, {12, 2 * Pi * f * 1e6 * 20e-9}});
    const Case cases[] = {
        {"2 frequencies, 5 %", parallelRc(200, 5e-12, {97.5, 102.5})},
        {"3 frequencies, 20 %", seriesRl},
        {"11 frequencies, 40 %", parallelRc(150, 8e-12, spread(80, 120, 11))},
    };
    // Every lumped topology of 2 to 4 elements, series and shunt alternating.
    std::vector<std::string> topologies;
    for (size_t n = 2; n <= 4; ++n)
        for (bool shuntFirst : {false, true})
            for (unsigned kinds = 0; kinds < (1u << n); ++kinds) {
                std::string t;
                for (size_t k = 0; k < n; ++k)
                    t += std::string(k ? " " : "") + ((k % 2 == 0) == shuntFirst ? "p" : "s") + ((kinds >> k & 1) ? "L" : "C");
                topologies.push_back(t);
            }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Design d = designOf(c.terminations);
        const std::vector<Candidate> candidates = synthesise(d, problemOf(d), {});
        ASSERT_FALSE(candidates.empty());
        double overall = 0;
        for (const std::string& t : topologies) {
            const size_t n = (t.size() + 1) / 3;
            const double grid = gridBest(d, ladderOf(t), n == 2 ? 80 : n == 3 ? 24 : 10);
            overall = std::max(overall, grid);
            double found = 0;
            for (const Candidate& candidate : candidates)
                if (topology(candidate.elements) == t) found = std::max(found, candidate.worst);
            // A form the tool leaves out does no better than the load alone, or than a smaller form.
            if (found > 0) {
                EXPECT_GE(found, grid - 0.1) << t;
            }
        }
        double best = 0;  // the table's first is the smallest that meets the target, not always the best
        for (const Candidate& candidate : candidates) best = std::max(best, candidate.worst);
        EXPECT_GE(best, overall - 0.1);
        // What the table claims is what the textbook cascade gives.
        for (const Candidate& candidate : candidates)
            EXPECT_NEAR(textbookWorst(d, candidate.elements), candidate.worst, 0.01) << describeElements(candidate.elements);
    }
}

// Differential evolution (Storn and Price's DE/rand/1/bin, seeded) over the logarithms of a
// ladder's values, in the grid's box: an optimiser that shares nothing with the tool's search.
// Answers the best worst case it finds.
double evolvedBest(const Design& d, std::vector<Element> ladder, std::mt19937& random) {
    const size_t n = ladder.size();
    const size_t size = 12 * n;
    const int generations = 150;
    constexpr double Weight = 0.6, Crossover = 0.9;
    std::uniform_real_distribution<double> unit(0, 1);
    LumpedBox score(d, std::move(ladder));
    const std::vector<double>& low = score.low;
    const std::vector<double>& high = score.high;
    std::vector<std::vector<double>> members(size, std::vector<double>(n));
    std::vector<double> scores(size);
    for (size_t m = 0; m < size; ++m) {
        for (size_t k = 0; k < n; ++k) members[m][k] = low[k] + unit(random) * (high[k] - low[k]);
        scores[m] = score(members[m]);
    }
    std::uniform_int_distribution<size_t> pick(0, size - 1), dimension(0, n - 1);
    for (int g = 0; g < generations; ++g)
        for (size_t m = 0; m < size; ++m) {
            size_t a, b, c;
            do a = pick(random); while (a == m);
            do b = pick(random); while (b == m || b == a);
            do c = pick(random); while (c == m || c == a || c == b);
            std::vector<double> trial = members[m];
            const size_t forced = dimension(random);
            for (size_t k = 0; k < n; ++k)
                if (k == forced || unit(random) < Crossover)
                    trial[k] = std::clamp(members[a][k] + Weight * (members[b][k] - members[c][k]), low[k], high[k]);
            const double s = score(trial);
            if (s >= scores[m]) {
                members[m] = trial;
                scores[m] = s;
            }
        }
    return *std::max_element(scores.begin(), scores.end());
}

TEST(Synthesis, AnIndependentGlobalOptimiserDoesNoBetterOnRandomProblems) {
    // Seeded random loads: R || C, a series R-L, R || C behind a series L, a series R-L-C; 3 to 11
    // frequencies over 5 to 50 % bands; against 50 ohms or another resistance.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int problem = 0; problem < 4; ++problem) {
        const int count = 3 + int(unit(random) * 9);
        const double centre = 50 + 1000 * unit(random), band = 0.05 + 0.45 * unit(random);
        const double r = 5 + 300 * unit(random), c = (0.5 + 20 * unit(random)) * 1e-12 * 100 / centre;
        const double l = (2 + 50 * unit(random)) * 1e-9 * 100 / centre;
        const double source = unit(random) < 0.5 ? 50 : 10 + 100 * unit(random);
        std::vector<Termination> terminations;
        for (double f : spread(centre * (1 - band / 2), centre * (1 + band / 2), count)) {
            const double w = 2 * Pi * f * 1e6;
            const textbook::Complex loads[] = {1.0 / (1 / r + textbook::J * (w * c)), {r / 5, w * l},
                                               1.0 / (1 / r + textbook::J * (w * c)) + textbook::J * (w * l),
                                               {r, w * l - 1 / (w * c)}};
            terminations.push_back({f, loads[problem % 4]});
        }
        const Design d = designOf(terminations, source);
        SCOPED_TRACE("problem " + std::to_string(problem) + ": " + std::to_string(count) + " frequencies");
        double best = 0;
        for (const Candidate& candidate : synthesise(d, problemOf(d), {})) best = std::max(best, candidate.worst);
        // Every lumped ladder of 2 to 4 elements, series and shunt alternating.
        double evolved = 0;
        for (size_t n = 2; n <= 4; ++n)
            for (bool shuntFirst : {false, true})
                for (unsigned kinds = 0; kinds < (1u << n); ++kinds) {
                    std::string t;
                    for (size_t k = 0; k < n; ++k)
                        t += std::string(k ? " " : "") + ((k % 2 == 0) == shuntFirst ? "p" : "s") +
                             ((kinds >> k & 1) ? "L" : "C");
                    evolved = std::max(evolved, evolvedBest(d, ladderOf(t), random));
                }
        EXPECT_GE(best, evolved - 0.1);
    }
}

// ---- Physics ----

TEST(Synthesis, NoCandidateClaimsAFlatMatchBeyondTheBodeFanoLimit) {
    // 100 ohms in parallel with 50 pF over 80 to 120 MHz: bandwidth times ln(1 / |G|) is at
    // most pi / RC, so no network holds a return loss above about 21.7 dB over the band.
    const double r = 100, c = 50e-12;
    const Design d = designOf(parallelRc(r, c, spread(80, 120, 11)));
    SynthesisOptions options;
    options.lines = true;
    const std::vector<Candidate> candidates = synthesise(d, problemOf(d), options);
    ASSERT_FALSE(candidates.empty());
    const double bandwidth = 2 * Pi * 40e6;
    const double limit = Pi / (r * c);
    for (const Candidate& candidate : candidates) {
        const double g = std::pow(10.0, -candidate.worst / 20);
        EXPECT_LE(bandwidth * std::log(1 / g), limit) << describeElements(candidate.elements);
    }
    // The best comes well into the limit's reach, so the check is not idle.
    EXPECT_GE(bandwidth * std::log(1 / std::pow(10.0, -candidates[0].worst / 20)), 0.3 * limit);
}

TEST(Synthesis, LineFormsAreSearchedOverTheirWholeLength) {
    // Loads that a series line longer than half a wave with an open stub matches exactly at five
    // frequencies over 20 %: each the conjugate of what the source sees back through the
    // network (ideal lines, long at the middle frequency, 1000 MHz).
    struct Case {
        double lineImpedance, lineLength, stubImpedance, stubLength;
    };
    for (const Case c : {Case{80, 0.8, 40, 0.3}, Case{30, 0.65, 90, 0.2}}) {
        SCOPED_TRACE(testing::Message() << "line " << c.lineLength << " wl, stub " << c.stubLength << " wl");
        std::vector<Termination> load;
        for (double f : spread(900, 1100, 5)) {
            const double scale = 2 * Pi * f / 1000;
            const textbook::Complex stub = -textbook::J * c.stubImpedance / std::tan(scale * c.stubLength);
            const textbook::Complex back = 1.0 / (1.0 / 50.0 + 1.0 / stub);
            const textbook::Complex t = textbook::J * std::tan(scale * c.lineLength);
            const textbook::Complex z = c.lineImpedance * (back + c.lineImpedance * t) / (c.lineImpedance + back * t);
            load.push_back({f, std::conj(z)});
        }
        const Design d = designOf(load);
        SynthesisOptions options;
        options.lines = true;
        double best = 0;
        for (const Candidate& candidate : synthesise(d, problemOf(d), options))
            if (candidate.form == "stub") best = std::max(best, candidate.worst);
        EXPECT_GE(best, 40);
    }
}

TEST(Synthesis, QuarterWaveTransformersAreAQuarterWaveAndDoubleStubsMatchTheirLoads) {
    // 200 ohms over 5 % at 1000 MHz: the quarter-wave transformer of about 100 ohms, its return
    // loss at the band's edges by the textbook line equation.
    const std::vector<double> mhz = spread(975, 1025, 3);
    std::vector<Termination> resistive;
    for (double f : mhz) resistive.push_back({f, {200, 0}});
    const Design plain = designOf(resistive);
    SynthesisOptions options;
    options.lines = true;
    const std::vector<Candidate> transformers = synthesise(plain, problemOf(plain), options);
    const auto qw = std::find_if(transformers.begin(), transformers.end(), [](const Candidate& c) { return c.form == "qw"; });
    ASSERT_NE(qw, transformers.end());
    ASSERT_EQ(qw->elements.size(), 1u);
    EXPECT_EQ(qw->elements[0].electricalLength, 0.25);
    EXPECT_NEAR(qw->elements[0].lineImpedance, 100, 2);
    double edge = 1e9;
    for (double f : mhz) {
        const double zo = qw->elements[0].lineImpedance;
        const textbook::Complex t = textbook::J * std::tan(2 * Pi * f / 1000 * 0.25);
        const textbook::Complex z = zo * (200.0 + zo * t) / (zo + 200.0 * t);
        edge = std::min(edge, -20 * std::log10(std::abs((z - 50.0) / (z + 50.0))));
    }
    EXPECT_NEAR(qw->worst, edge, 0.01);
    for (const Candidate& c : transformers)
        if (c.form == "qw+stub") {
            EXPECT_EQ(c.elements[1].electricalLength, 0.25) << describeElements(c.elements);
        }

    // Loads that an open stub, an eighth of a wave of 60-ohm line and a shorted stub match
    // exactly at five frequencies over 20 %.
    std::vector<Termination> load;
    for (double f : spread(900, 1100, 5)) {
        const double scale = 2 * Pi * f / 1000;
        const textbook::Complex nearSource = textbook::J * 70.0 * std::tan(scale * 0.1);  // shorted
        const textbook::Complex nearLoad = -textbook::J * 40.0 / std::tan(scale * 0.35);  // open
        textbook::Complex z = 1.0 / (1.0 / 50.0 + 1.0 / nearSource);
        const textbook::Complex t = textbook::J * std::tan(scale * 0.125);
        z = 60.0 * (z + 60.0 * t) / (60.0 + z * t);
        z = 1.0 / (1.0 / z + 1.0 / nearLoad);
        load.push_back({f, std::conj(z)});
    }
    const Design d = designOf(load);
    double best = 0;
    for (const Candidate& c : synthesise(d, problemOf(d), options))
        if (c.form == "2stub") {
            EXPECT_EQ(c.elements[1].electricalLength, 0.125);
            best = std::max(best, c.worst);
        }
    EXPECT_GE(best, 40);
}

TEST(Synthesis, ResonatorArmsMatchWhatOnlyResonatorsMatch) {
    // Loads that a shunt L-C tank at the load and a series L-C arm towards the source match
    // exactly at five frequencies over 20 % around 100 MHz: each the conjugate of what the
    // source sees back through the arms. No ladder of two to four plain parts does as well.
    struct Case {
        double seriesL, seriesResonance, tankL, tankResonance;  // H, MHz
    };
    for (const Case c : {Case{400e-9, 92, 30e-9, 106}, Case{150e-9, 108, 60e-9, 95}}) {
        SCOPED_TRACE(testing::Message() << "arm " << c.seriesL << " H, tank " << c.tankL << " H");
        std::vector<Termination> load;
        for (double f : spread(90, 110, 5)) {
            const double w = 2 * Pi * f * 1e6;
            const double seriesC = 1 / std::pow(2 * Pi * c.seriesResonance * 1e6, 2) / c.seriesL;
            const double tankC = 1 / std::pow(2 * Pi * c.tankResonance * 1e6, 2) / c.tankL;
            const textbook::Complex z = 50.0 + textbook::J * (w * c.seriesL - 1 / (w * seriesC));
            const textbook::Complex back = 1.0 / (1.0 / z + textbook::J * (w * tankC - 1 / (w * c.tankL)));
            load.push_back({f, std::conj(back)});
        }
        const Design d = designOf(load);
        const std::vector<Candidate> candidates = synthesise(d, problemOf(d), {});
        ASSERT_FALSE(candidates.empty());
        // The best (a smaller ladder that meets the target comes before it).
        const Candidate& best = *std::max_element(candidates.begin(), candidates.end(),
                                                  [](const Candidate& a, const Candidate& b) { return a.worst < b.worst; });
        EXPECT_EQ(best.form, "arms") << describeElements(best.elements);
        EXPECT_GE(best.worst, 40);
        EXPECT_EQ(describeElements(best.elements).find("shunt PLC"), 0u);
        EXPECT_NE(describeElements(best.elements).find("series SLC"), std::string::npos);
        EXPECT_NEAR(textbookWorst(d, best.elements), best.worst, 0.01);

        // With a target every ladder meets, the fewest parts first: the arms are four parts, after
        // every ladder of two and three.
        Design anyMatch = d;
        anyMatch.tuning.returnLossTarget = 0;
        bool arms = false;
        int parts = 0;
        for (const Candidate& k : synthesise(anyMatch, problemOf(anyMatch), {})) {
            SCOPED_TRACE(k.form + ": " + describeElements(k.elements));
            const int own = partCount(k.elements);
            EXPECT_GE(own, parts);
            parts = own;
            arms = arms || k.form == "arms";
        }
        EXPECT_TRUE(arms);
    }
}

// ---- Standard values, refining, bad input ----

// The significant digits of the decimal a value is written as: 8.2e-09 has two.
int writtenDigits(double v) {
    std::string digits;
    for (char c : shortestRealText(v)) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return int(digits.size());
}

bool isStandard(double v, int series) {
    const double mantissa = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
    for (double s : seriesDecade(series))
        if (std::fabs(mantissa - s) < 1e-6) return true;
    return false;
}

TEST(Synthesis, StandardSeriesValuesAreTakenFromTheSeries) {
    const Design d = designOf(parallelRc(150, 8e-12, spread(90, 110, 3)));
    for (int series : {12, 96}) {
        SCOPED_TRACE(series);
        SynthesisOptions options;
        options.series = series;
        const std::vector<Candidate> candidates = synthesise(d, problemOf(d), options);
        ASSERT_FALSE(candidates.empty());
        ASSERT_EQ(seriesDecade(series).size(), size_t(series));
        for (const Candidate& candidate : candidates)
            for (const Element& e : candidate.elements) {
                const double v = elementKind(e.kindFlags) == Cap ? e.capacitance : e.inductance;
                EXPECT_TRUE(isStandard(v / (elementKind(e.kindFlags) == Cap ? Picofarad : Nanohenry), series))
                    << v << " in " << describeElements(candidate.elements);
                // Written as the part is labelled: 8.2e-09, not 8.199999999999999e-09.
                EXPECT_LE(writtenDigits(v), 3) << shortestRealText(v);
            }
    }
    EXPECT_EQ(seriesDecade(96)[95], 9.76);
    EXPECT_EQ(seriesDecade(48)[10], 1.62);
}

// The values of series E`series` from 1e-16 to 1e-5 (F or H), ascending: the test's own list.
std::vector<double> everyStandardValue(int series) {
    std::vector<double> out;
    for (int e = -16; e < -5; ++e)
        for (double m : seriesDecade(series)) out.push_back(m * std::pow(10.0, e));
    return out;
}

// The best worst case of every ladder whose capacitances and inductances are each within `steps`
// standard values of the ladder's own (and within the editor's range), by the textbook cascade.
double bestWithinSteps(const Design& d, std::vector<Element> ladder, int series, int steps) {
    const std::vector<double> all = everyStandardValue(series);
    std::vector<double*> slots;
    std::vector<std::vector<double>> windows;
    for (Element& e : ladder)
        for (double Element::*f : {&Element::capacitance, &Element::inductance}) {
            if ((f == &Element::capacitance) != (elementKind(e.kindFlags) == Cap)) continue;
            const double v = e.*f;
            size_t at = 0;
            for (size_t k = 1; k < all.size(); ++k)
                if (std::fabs(std::log(all[k] / v)) < std::fabs(std::log(all[at] / v))) at = k;
            EXPECT_LT(std::fabs(all[at] / v - 1), 1e-9) << v << " is not standard";
            slots.push_back(&(e.*f));
            // Within what the editor accepts.
            const ValueRange range = f == &Element::capacitance ? CapacitanceRange : InductanceRange;
            windows.emplace_back();
            for (size_t k = at - size_t(steps); k <= at + size_t(steps); ++k)
                if (all[k] >= range.least && all[k] <= range.greatest) windows.back().push_back(all[k]);
        }
    double best = 0;
    std::vector<size_t> pick(slots.size(), 0);
    for (;;) {
        for (size_t k = 0; k < slots.size(); ++k) *slots[k] = windows[k][pick[k]];
        best = std::max(best, textbookWorst(d, ladder));
        size_t k = 0;
        while (k < pick.size() && ++pick[k] == windows[k].size()) pick[k++] = 0;
        if (k == pick.size()) break;
    }
    return best;
}

TEST(Synthesis, NoStandardValuesWithinThreeStepsOfEachDoBetter) {
    // A seeded set of loads (R in parallel with C, or in series with L) over one frequency, a
    // band of 4 and one of 11, with E12 and E24 values: for every candidate, an exhaustive search
    // of the standard values within three steps of each of its values finds no set better by
    // more than a tenth of a decibel.
    std::mt19937 random(2612);
    std::uniform_real_distribution<double> unit(0, 1);
    auto logUniform = [&](double low, double high) { return low * std::pow(high / low, unit(random)); };
    for (int n = 0; n < 9; ++n) {
        const int count = std::array{1, 4, 11}[n % 3];
        const double centre = logUniform(30, 1000), width = count == 1 ? 0 : logUniform(0.05, 0.3);
        const std::vector<double> mhz = spread(centre * (1 - width / 2), centre * (1 + width / 2), count);
        const double r = logUniform(5, 500);
        std::vector<Termination> load;
        if (n % 2 == 0) {
            load = parallelRc(r, logUniform(0.2, 2) / (2 * Pi * centre * 1e6 * r), mhz);
        } else {
            const double l = logUniform(0.2, 2) * std::max(r, 20.0) / (2 * Pi * centre * 1e6);
            for (double f : mhz) load.push_back({f, {r, 2 * Pi * f * 1e6 * l}});
        }
        const Design d = designOf(load);
        SynthesisOptions options;
        options.series = n % 4 < 2 ? 12 : 24;
        SCOPED_TRACE(testing::Message() << "problem " << n << ", E" << options.series << ", " << count
                                        << " frequencies at " << centre << " MHz, R " << r);
        const std::vector<Candidate> candidates = synthesise(d, problemOf(d), options);
        ASSERT_FALSE(candidates.empty());
        for (const Candidate& c : candidates)
            EXPECT_LE(bestWithinSteps(d, c.elements, options.series, 3), c.worst + 0.1)
                << c.form << ": " << describeElements(c.elements);
    }
}

TEST(Synthesis, LinesOnABoardHaveStripsTheBoardCanMake) {
    // 2000 + j500 ohms against 50 asks for lines of a high impedance: on the first board a strip
    // a thousandth of an inch wide gives about 160 ohms, and 250 ohms no strip the calculator
    // finds; on the second (no dielectric height) the calculator has no strip at all.
    struct Case {
        BoardParameters board;
        bool lines;  // whether line forms can be made there
    };
    for (const Case& c : {Case{{4.5, 31, 1.4}, true}, Case{{4.5, 0, 0}, false}}) {
        SCOPED_TRACE(c.board.dielectricHeight);
        Design d = designOf({{100, {2000, 500}}});
        d.board = c.board;
        SynthesisOptions options;
        options.lines = true;
        int lines = 0;
        for (const Candidate& candidate : synthesise(d, problemOf(d), options))
            for (const Element& e : candidate.elements) {
                if (!(e.kindFlags & LineFamily)) continue;
                ++lines;
                SCOPED_TRACE(describeElements(candidate.elements));
                EXPECT_GE(e.stripWidth, 1.0);
                EXPECT_GT(e.physicalLength, 0);
                EXPECT_NEAR(microstripLine(e.stripWidth, d.board).impedance, e.lineImpedance, 1e-3);
            }
        EXPECT_EQ(lines > 0, c.lines);
    }

    // Refined, a design's own line that asks for more than the board's narrowest strip gives
    // is brought within what the board makes.
    Design d = designOf({{100, {2000, 500}}});
    d.board = {4.5, 31, 1.4};
    Element line{};
    line.kindFlags = 0x1140, line.lineImpedance = 240, line.electricalLength = 0.27, line.referenceFrequency = 100;
    Element stub{};
    stub.kindFlags = 0x1420, stub.lineImpedance = 170, stub.electricalLength = 0.2, stub.referenceFrequency = 100;
    d.elementCount = 2;
    d.elements[1] = line;
    d.elements[2] = stub;
    const Candidate refined = refineLadder(d, problemOf(d), {});
    for (const Element& e : refined.elements) {
        SCOPED_TRACE(describeElements(refined.elements));
        EXPECT_GE(e.stripWidth, 1.0);
        EXPECT_NEAR(microstripLine(e.stripWidth, d.board).impedance, e.lineImpedance, 1e-3);
    }
    EXPECT_GT(refined.worst, 20.0);
}

TEST(Synthesis, RefiningKeepsTheLadderAndImprovesItsValues) {
    // A ladder with every kind of value: a series line, a shunt L-C, a shorted stub and a
    // shunt capacitor, on a board, detuned from the match.
    Design d = designOf(parallelRc(150, 8e-12, spread(90, 110, 5)));
    d.board = {4.5, 31, 1.4};
    Element line{};
    line.kindFlags = 0x1140, line.lineImpedance = 60, line.electricalLength = 0.05, line.referenceFrequency = 100;
    Element slc{};
    slc.kindFlags = 0x0202, slc.capacitance = 20e-12, slc.inductance = 30e-9;
    Element stub{};
    stub.kindFlags = 0x1420, stub.lineImpedance = 40, stub.electricalLength = 0.2, stub.referenceFrequency = 100;
    Element cap{};
    cap.kindFlags = 0x0101, cap.capacitance = 30e-12;
    const Element ladder[] = {line, slc, stub, cap};
    d.elementCount = 4;
    std::copy(std::begin(ladder), std::end(ladder), d.elements + 1);

    const MatchProblem p = problemOf(d);
    const double before = ladderReturnLoss(p, d.elements + 1, 4);
    const Candidate refined = refineLadder(d, p, {});
    ASSERT_EQ(refined.elements.size(), 4u);
    EXPECT_GT(refined.worst, before + 3) << describeElements(refined.elements);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(refined.elements[k].kindFlags, ladder[k].kindFlags);
        EXPECT_EQ(refined.elements[k].schematicX, ladder[k].schematicX);
    }
    // The lines on the board keep strips that give their impedances.
    EXPECT_GT(refined.elements[0].stripWidth, 0);
    EXPECT_NEAR(analysedReturnLoss(d, refined).front(), refined.returnLoss[0], 1e-9);
    EXPECT_NEAR(textbookWorst(d, refined.elements), refined.worst, 0.01);

    // With a standard series the values are standard, even where that costs return loss.
    SynthesisOptions e24;
    e24.series = 24;
    const Candidate standard = refineLadder(d, p, e24);
    EXPECT_TRUE(isStandard(standard.elements[1].capacitance / Picofarad, 24));
    EXPECT_TRUE(isStandard(standard.elements[1].inductance / Nanohenry, 24));
    EXPECT_TRUE(isStandard(standard.elements[3].capacitance / Picofarad, 24));
}

TEST(Synthesis, RefiningADesignOfStandardValuesInItsSeriesNeverMakesItWorse) {
    // Designs of E12 and E24 values, the candidates of a seeded set of loads (4 and 11
    // frequencies over 10 to 40 %), refined in their own series: none comes out worse.
    std::mt19937 random(3207);
    std::uniform_real_distribution<double> unit(0, 1);
    auto logUniform = [&](double low, double high) { return low * std::pow(high / low, unit(random)); };
    int refined = 0;
    for (int n = 0; n < 4; ++n) {
        const double centre = logUniform(30, 1000), width = logUniform(0.1, 0.4);
        const std::vector<double> mhz = spread(centre * (1 - width / 2), centre * (1 + width / 2), n % 2 ? 11 : 4);
        const double r = logUniform(5, 500);
        const Design d = designOf(parallelRc(r, logUniform(0.2, 2) / (2 * Pi * centre * 1e6 * r), mhz));
        const MatchProblem p = problemOf(d);
        SynthesisOptions options;
        options.series = n < 2 ? 12 : 24;
        for (const Candidate& c : synthesise(d, p, options)) {
            SCOPED_TRACE(testing::Message() << "problem " << n << ", E" << options.series << ", " << c.form << ": "
                                            << describeElements(c.elements));
            Design design = candidateDesign(d, c.elements);
            const Candidate after = refineLadder(design, p, options);
            EXPECT_GE(after.worst, c.worst - 1e-9) << describeElements(after.elements);
            for (const Element& e : after.elements) {
                if (elementKind(e.kindFlags) != Ind) {
                    EXPECT_TRUE(isStandard(e.capacitance / Picofarad, options.series));
                }
                if (elementKind(e.kindFlags) != Cap) {
                    EXPECT_TRUE(isStandard(e.inductance / Nanohenry, options.series));
                }
            }
            ++refined;
        }
    }
    EXPECT_GT(refined, 20);
}

TEST(Synthesis, TerminationsNoLosslessNetworkMatchesAreRefused) {
    MatchProblem p;
    EXPECT_NE(matchProblemOf(Design{}, p), "");
    for (auto [load, source] : {std::pair{0.0, 50.0}, {-5.0, 50.0}, {10.0, 0.0}}) {
        Design d = designOf({{100, {25, 10}}, {110, {load, 10}}}, 50);
        d.frequencies[1].sourceResistance = source;
        EXPECT_NE(matchProblemOf(d, p), "") << load << " " << source;
    }
}

TEST(Synthesis, ExtremeTerminationsGiveOnlyFiniteValues) {
    const Termination extremes[][2] = {
        {{0.001, {1e-3, 0}}, {0.002, {1e-3, 1e-3}}},
        {{1e5, {1e6, -1e6}}, {2e5, {1e6, 1e6}}},
        {{100, {1e-6, 5e5}}, {100.5, {3e5, -1e-6}}},
    };
    for (const auto& pair : extremes) {
        const Design d = designOf({pair[0], pair[1]});
        SynthesisOptions options;
        options.lines = true;
        for (const Candidate& c : synthesise(d, problemOf(d), options)) {
            for (int i = 0; i < d.frequencyCount; ++i) EXPECT_TRUE(std::isfinite(c.returnLoss[i]));
            const std::string text = writeDesign(candidateDesign(d, c.elements)) + describeElements(c.elements);
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            EXPECT_TRUE(readDesign(writeDesign(candidateDesign(d, c.elements))).ok);
        }
    }
}

// ---- The written design in zmatch ----

// The circuit while the tuning screen ran, taken at a "p" (which does nothing else).
std::vector<Element> elementsShown;
std::vector<double> returnLossShown;
void watchedCommand(MainScreenState& state, int x, int y, int key) {
    dispatchCommand(state, x, y, key);
    if (key != 'p') return;
    elementsShown.assign(circuit.elements + 1, circuit.elements + 1 + circuit.elementCount);
    returnLossShown.clear();
    for (int i = 0; i < circuit.frequencyCount; ++i)
        returnLossShown.push_back(returnLossDb(circuit.nodes[state.selectedNode][i], circuit.sourceConjugate[i]));
}

class WrittenDesign : public DesignFolder {
   protected:
    WrittenDesign() : DesignFolder("zmatch-synth") {}
    void SetUp() override {
        DesignFolder::SetUp();
        if (HasFatalFailure()) return;
        stateHome.emplace("XDG_STATE_HOME", folder + "/state");
        useRealScreens();
    }
    void TearDown() override {
        snapshotIfFailed();
        stateHome.reset();
        DesignFolder::TearDown();
    }
    int run(std::vector<const char*> arguments, const Script& script) {
        arguments.insert(arguments.begin(), "zmatch");
        int status = -1;
        testing::internal::CaptureStderr();
        mainLoopScreens.dispatchCommand = watchedCommand;
        runScripted(script, [&] { status = runDesignSession(parseCommandLine(int(arguments.size()), arguments.data())); });
        useRealScreens();
        testing::internal::GetCapturedStderr();
        return status;
    }
    std::optional<ScopedVariable> stateHome;
};

TEST_F(WrittenDesign, ElementsAreTheEditorsOwnAndTheTuningScreenShowsTheTablesReturnLoss) {
    const Design d = designOf(parallelRc(150, 8e-12, {90, 100, 110}));
    std::vector<Candidate> candidates = synthesise(d, problemOf(d), {});
    const auto pi = std::find_if(candidates.begin(), candidates.end(),
                                 [](const Candidate& c) { return topology(c.elements) == "pC sL pC"; });
    ASSERT_NE(pi, candidates.end());

    // The editor makes the same ladder from the palette: shunt C, series L, shunt C.
    ASSERT_EQ(run({}, Script()
                          .keys("1").enter().keys("100").enter().keys("10").enter().keys("0").enter().enter().escape()
                          .keys("2").keys("1").enter().keys("3").keys("1").enter().keys("2").keys("1").enter()
                          .escape().keys("p").keys("X")),
              0);
    ASSERT_EQ(elementsShown.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pi->elements[k].kindFlags, elementsShown[k].kindFlags) << k;
        EXPECT_EQ(pi->elements[k].schematicX, elementsShown[k].schematicX) << k;
        EXPECT_EQ(pi->elements[k].schematicY, elementsShown[k].schematicY) << k;
        EXPECT_EQ(pi->elements[k].inductance == 0, elementKind(pi->elements[k].kindFlags) == Cap) << k;
    }

    // zmatch opens the written design on the tuning screen: the graph's curve passes through
    // the table's return loss at each frequency, and the node shown is the network's input,
    // whose impedances give the table's return losses.
    const std::string path = folder + "/1.zmatch";
    std::string problem;
    ASSERT_TRUE(saveDesignText(path, writeDesign(candidateDesign(d, pi->elements)), problem)) << problem;
    ASSERT_EQ(run({path.c_str()}, Script().keys("p").keys("X")), 0);
    EXPECT_EQ(lastMainScreenState.selectedNode, 3);
    ASSERT_EQ(returnLossShown.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(returnLossShown[i], pi->returnLoss[i], 1e-9);
        const int x = GraphLeft + int(180.0 / 20 * (d.frequencies[i].frequency - 90));
        const int y = std::min(GraphBottom, GraphTop + int(GraphPixelsPerDb * pi->returnLoss[i]));
        EXPECT_EQ(framebuffer()[y * ScreenWidth + x], GraphColours[0]) << "frequency " << i << " at " << x << ", " << y;
    }
}

}  // namespace
