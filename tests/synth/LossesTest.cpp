// Lossy parts: the transducer gain, return loss and dissipative loss of a ladder with finite-Q
// capacitors and inductors, against a cascade of ABCD matrices worked out here with each part's
// series resistance by hand; the search's quick gain against the full measure, its floor only
// cutting short what lies below it; and a search that ranks by the transducer gain choosing
// other parts than one that ranks by return loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "design/Design.h"
#include "model/AbcdCascade.h"
#include "model/ElementModels.h"
#include "synth/Candidates.h"
#include "synth/Ladders.h"
#include "synth/Losses.h"
#include "synth/Synthesis.h"

namespace {

using textbook::Complex;
using textbook::J;

constexpr double Pi = std::numbers::pi;

// The series resistances by hand: an inductor's ωL / (Q0·sqrt(f/f0)) (ωL / Q0 without f0); a
// capacitor's 1 / (2π f0 C Q0) (1 / (ωC Q0) without f0).
double handInductorR(const PartQ& q, double l, double mhz) {
    if (q.q == 0) return 0;
    const double w = 2 * Pi * mhz * 1e6;
    return q.frequency > 0 ? w * l / (q.q * std::sqrt(mhz / q.frequency)) : w * l / q.q;
}
double handCapacitorR(const PartQ& q, double c, double mhz) {
    if (q.q == 0) return 0;
    return 1 / (2 * Pi * (q.frequency > 0 ? q.frequency : mhz) * 1e6 * c * q.q);
}

// Each element as a two-port with its parts' resistances; lines lossless (the model's textbook
// matrix).
textbook::Abcd lossyMatrix(const Element& e, const Losses& losses, double mhz) {
    const double w = 2 * Pi * mhz * 1e6;
    const Complex zl = handInductorR(losses.inductor, e.inductance, mhz) + J * w * e.inductance;
    const Complex zc = handCapacitorR(losses.capacitor, e.capacitance, mhz) + 1.0 / (J * w * e.capacitance);
    Complex z;
    switch (elementKind(e.kindFlags)) {
        case Cap: z = zc; break;
        case Ind: z = zl; break;
        case Slc: z = zl + zc; break;
        case Plc: z = 1.0 / (1.0 / zl + 1.0 / zc); break;
        default: return textbook::elementMatrix(e, nullptr, mhz);
    }
    if (placementOf(e.kindFlags) == Placement::Series) return {1, z, 0, 1};
    return {1, 0, 1.0 / z, 1};
}

struct Expected {
    double gain, returnLoss, dissipation;  // dB
};

// From the source to the load, M = E(n-1)···E(0) (element 0 at the load):
//   G_T = 4 Rs RL / |A ZL + B + Zs (C ZL + D)|²,  Zin = (A ZL + B) / (C ZL + D),
//   Γ = (Zin - Zs*) / (Zin + Zs),  P_in / P_avail = 1 - |Γ|²,  dissipation = (1 - |Γ|²) / G_T.
Expected cascade(const std::vector<Element>& ladder, const Losses& losses, double mhz, Complex zl, Complex zs) {
    textbook::Abcd m{1, 0, 0, 1};
    for (const Element& e : ladder) m = lossyMatrix(e, losses, mhz) * m;
    const double gt = 4 * zs.real() * zl.real() / std::norm(m.a * zl + m.b + zs * (m.c * zl + m.d));
    const Complex zin = textbook::through(m, zl);
    const double g = std::abs((zin - std::conj(zs)) / (zin + zs));
    return {10 * std::log10(gt), -20 * std::log10(g), 10 * std::log10((1 - g * g) / gt)};
}

// One element of each lossy kind in each place, and a line between them.
std::vector<Element> everyKind() {
    std::vector<Element> ladder = editorLadder({SeriesInductor, ShuntCapacitor, SeriesResonator, ShuntTank, SeriesLine}, 500);
    ladder[0].inductance = 22e-9;
    ladder[1].capacitance = 6e-12;
    ladder[2].capacitance = 15e-12, ladder[2].inductance = 8e-9;
    ladder[3].capacitance = 3e-12, ladder[3].inductance = 40e-9;
    ladder[4].lineImpedance = 60, ladder[4].electricalLength = 0.1;
    return ladder;
}

TEST(Losses, GainReturnLossAndDissipationAreThoseOfTheHandWorkedSeriesResistances) {
    const Complex load(25, -20), source(40, 15);  // a reactive source: the direction counts
    const struct {
        const char* name;
        Losses losses;
    } cases[] = {
        {"both at a frequency", {{40, 500}, {300, 500}}},
        {"Q the same at every frequency", {{30, 0}, {200, 0}}},
        {"inductors alone, stated elsewhere", {{50, 1000}, {}}},
        {"capacitors alone", {{}, {20, 450}}},
        {"lossless", {}},
    };
    const std::vector<Element> ladder = everyKind();
    for (const auto& c : cases) {
        for (const double mhz : {400.0, 500.0, 650.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(mhz) + " MHz");
            Design d;
            d.referenceImpedance = 50;
            d.frequencyCount = 1;
            d.frequencies[0] = {mhz, load.real(), load.imag(), source.real(), source.imag()};
            MatchProblem p;
            ASSERT_EQ(matchProblemOf(d, p), "");
            const Expected want = cascade(ladder, c.losses, mhz, load, source);
            const LossyMeasure got = lossyMeasure(p, ladder.data(), int(ladder.size()), c.losses);
            EXPECT_NEAR(got.gain, want.gain, 1e-9);
            EXPECT_NEAR(got.returnLoss, want.returnLoss, 1e-9);
            EXPECT_NEAR(got.dissipation, want.dissipation, 1e-9);
            EXPECT_NEAR(lossyGain(p, ladder.data(), int(ladder.size()), c.losses), want.gain, 1e-9);
            if (!c.losses.any()) {
                // No loss: the gain is the mismatch alone, and the return loss the search's own.
                EXPECT_NEAR(got.dissipation, 0, 1e-9);
                EXPECT_NEAR(got.returnLoss, ladderReturnLoss(p, ladder.data(), int(ladder.size())), 1e-9);
            } else {
                EXPECT_GT(got.dissipation, 0.01);
            }
        }
    }
}

TEST(Losses, OverSeveralPointsTheWorstGainRulesAndTheDissipationIsThatOfItsPoint) {
    const std::vector<Element> ladder = everyKind();
    const Losses losses{{40, 500}, {300, 500}};
    const Complex load(25, -20), source(50, 0);
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 3;
    const double mhz[] = {400, 500, 650};
    for (int i = 0; i < 3; ++i) d.frequencies[i] = {mhz[i], load.real(), load.imag(), 50, 0};
    MatchProblem p;
    ASSERT_EQ(matchProblemOf(d, p), "");
    Expected worst{1e9, 1e9, 0};
    double worstGain = 1e9;
    for (double f : mhz) {
        const Expected e = cascade(ladder, losses, f, load, source);
        if (e.gain < worstGain) worstGain = e.gain, worst.gain = e.gain, worst.dissipation = e.dissipation;
        worst.returnLoss = std::min(worst.returnLoss, e.returnLoss);
    }
    const LossyMeasure got = lossyMeasure(p, ladder.data(), int(ladder.size()), losses);
    EXPECT_NEAR(got.gain, worst.gain, 1e-9);
    EXPECT_NEAR(got.returnLoss, worst.returnLoss, 1e-9);
    EXPECT_NEAR(got.dissipation, worst.dissipation, 1e-9);
}

// `count` points from 2 to 6 GHz, each load a random R + jX (R from 2 to 250 ohm), against 50
// ohm or a random complex source.
MatchProblem randomProblem(std::mt19937& random, int count, bool complexSource) {
    std::uniform_real_distribution<double> unit(0, 1);
    MatchProblem p;
    p.count = count;
    p.reference = 50;
    for (int i = 0; i < count; ++i) {
        p.frequencies.push_back(2000 + 4000.0 * i / std::max(count - 1, 1) + unit(random));
        p.load.push_back({(2 + 248 * unit(random)) / 50, (unit(random) - 0.5) * 4});
        p.target.push_back({complexSource ? 0.3 + 2 * unit(random) : 1.0, complexSource ? unit(random) - 0.5 : 0.0});
    }
    return p;
}

// The ladder of these palette entries with random values: capacitors 0.05 to 50 pF, inductors
// 0.1 to 100 nH, lines and stubs 20 to 120 ohm and up to half a wavelength at 4 GHz; a DIST CAP
// pair where the entries say -1.
std::vector<Element> randomLadder(std::mt19937& random, const std::vector<int>& entries) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Element> ladder;
    for (int entry : entries) {
        if (entry >= 0) {
            ladder.push_back(editorLadder({entry}, 4000).front());
        } else {
            ladder.resize(ladder.size() + 2);
            ladder[ladder.size() - 2].kindFlags = DistCapFirst;
            ladder.back().kindFlags = DistCapSecond;
        }
    }
    for (Element& e : ladder) {
        const ElementKind kind = elementKind(e.kindFlags);
        if (kind == Cap || kind == Slc || kind == Plc || kind == DistCap) e.capacitance = 5e-14 * std::pow(1e3, unit(random));
        if (kind == Ind || kind == Slc || kind == Plc) e.inductance = 1e-10 * std::pow(1e3, unit(random));
        e.lineImpedance = 20 + 100 * unit(random);
        e.electricalLength = 0.5 * unit(random);
        if (e.referenceFrequency == 0) e.referenceFrequency = 4000;
    }
    for (size_t j = 1; j < ladder.size(); ++j)
        if (ladder[j].kindFlags == DistCapSecond) {
            ladder[j].lineImpedance = ladder[j - 1].lineImpedance;
            ladder[j].electricalLength = ladder[j - 1].electricalLength;
        }
    return ladder;
}

constexpr double NoFloor = -std::numeric_limits<double>::infinity();

const Losses LossCases[] = {{{40, 2450}, {300, 2450}}, {{30, 0}, {200, 0}}, {{50, 1000}, {}}, {{}, {20, 450}}};

struct LadderCase {
    const char* name;
    std::vector<int> entries;
};
const LadderCase LadderCases[] = {
    {"L network", {ShuntCapacitor, SeriesInductor}},
    {"pi", {ShuntInductor, SeriesCapacitor, ShuntCapacitor}},
    {"two L sections", {SeriesCapacitor, ShuntInductor, SeriesInductor, ShuntCapacitor}},
    {"resonator arms", {ShuntTank, SeriesResonator}},
    {"arms the other way", {SeriesResonator, ShuntTank, SeriesInductor}},
    {"lines, stubs and parts", {SeriesLine, ShuntInductor, OpenStub, SeriesCapacitor, ShortedStub}},
    {"a DIST CAP pair between parts", {ShuntCapacitor, -1, SeriesInductor}},
};

double quickGain(const MatchProblem& p, const std::vector<Element>& ladder, const Losses& losses, double floor, int& first) {
    return lossyWorstAbove(p, ladder.data(), int(ladder.size()), losses, floor, first);
}
double quickGain(const MatchProblem& p, const std::vector<Element>& ladder, const Losses& losses) {
    int first = 0;
    return quickGain(p, ladder, losses, NoFloor, first);
}
double fullGain(const MatchProblem& p, const std::vector<Element>& ladder, const Losses& losses) {
    return lossyMeasure(p, ladder.data(), int(ladder.size()), losses).gain;
}

// The two measures work |Γ|² out in different order, so that they differ in its last bits: a
// few parts in 1e15 of the power, which is 1e-14 dB at 0 dB and 1e-12 dB at -20 dB, and grows as
// the gain falls (1 - |Γ|² is then the small difference of two numbers).
void expectSameGain(double quick, double full, const std::vector<Element>& ladder) {
    EXPECT_NEAR(quick, full, 1e-14 * std::pow(10, -full / 10)) << describeElements(ladder);
}

TEST(Losses, TheSearchsQuickGainIsTheFullMeasuresGain) {
    std::mt19937 random(26);
    for (const LadderCase& c : LadderCases)
        for (const Losses& losses : LossCases)
            for (int count : {1, 4, 11, 34}) {
                SCOPED_TRACE(std::string(c.name) + ", Q " + std::to_string(losses.inductor.q) + "/" +
                             std::to_string(losses.capacitor.q) + ", points: " + std::to_string(count));
                for (int draw = 0; draw < 25; ++draw) {
                    const MatchProblem p = randomProblem(random, count, draw % 2 == 1);
                    const std::vector<Element> ladder = randomLadder(random, c.entries);
                    int first = draw % count;
                    const double quick = quickGain(p, ladder, losses, NoFloor, first);
                    expectSameGain(quick, fullGain(p, ladder, losses), ladder);
                    EXPECT_EQ(lossyGain(p, ladder.data(), int(ladder.size()), losses), quick);
                }
            }
    // Values at the editor's ends (the models' near short and open), a ladder longer than the
    // quick arithmetic takes, and the bare load.
    std::mt19937 again(27);
    const MatchProblem p = randomProblem(again, 11, true);
    for (const Losses& losses : LossCases) {
        for (const std::vector<int>& entries :
             {std::vector<int>{ShuntCapacitor, SeriesCapacitor}, {ShuntInductor, SeriesInductor}, {ShuntTank, SeriesResonator}})
            for (double scale : {0.0, 1e-30, 1e30}) {
                std::vector<Element> ladder = randomLadder(again, entries);
                for (Element& e : ladder) {
                    if (elementKind(e.kindFlags) != Ind) e.capacitance = scale;
                    if (elementKind(e.kindFlags) != Cap) e.inductance = scale;
                }
                expectSameGain(quickGain(p, ladder, losses), fullGain(p, ladder, losses), ladder);
            }
        std::vector<Element> longLadder;
        for (int k = 0; k < 12; ++k)
            for (const Element& e : randomLadder(again, {ShuntCapacitor, SeriesInductor, SeriesLine})) longLadder.push_back(e);
        EXPECT_EQ(quickGain(p, longLadder, losses), fullGain(p, longLadder, losses));
        expectSameGain(quickGain(p, {}, losses), fullGain(p, {}, losses), {});
    }
}

TEST(Losses, TheQuickGainsFloorOnlyCutsShortWhatLiesBelowIt) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int draw = 0; draw < 400; ++draw) {
        const LadderCase& c = LadderCases[size_t(draw) % std::size(LadderCases)];
        const Losses& losses = LossCases[size_t(draw / 7) % std::size(LossCases)];
        const MatchProblem p = randomProblem(random, 1 + draw % 34, draw % 3 == 0);
        const std::vector<Element> ladder = randomLadder(random, c.entries);
        const double worst = quickGain(p, ladder, losses);
        // Floors around the worst, on it, and beyond either end of the scale.
        for (double floor : {worst - 1, worst - 1e-9, worst, worst + 1e-9, worst + 0.1 + 5 * unit(random), -200.0, 1.0}) {
            SCOPED_TRACE(std::string(c.name) + ", floor " + std::to_string(floor));
            const int start = int(unit(random) * p.count);
            int first = start;
            const double gain = quickGain(p, ladder, losses, floor, first);
            if (worst > floor) {
                EXPECT_EQ(gain, worst);
            } else {
                EXPECT_LE(gain, floor);
                EXPECT_GE(gain, worst);
            }
            // It ends on the point that gave the answer (the worst point, or the one below the
            // floor), so that the next call meets it first.
            ASSERT_GE(first, 0);
            ASSERT_LT(first, p.count);
            MatchProblem alone = p;
            alone.count = 1;
            alone.frequencies = {p.frequencies[size_t(first)]};
            alone.load = {p.load[size_t(first)]};
            alone.target = {p.target[size_t(first)]};
            EXPECT_EQ(quickGain(alone, ladder, losses), gain);
        }
    }
}

int inductors(const Candidate& c) {
    int n = 0;
    for (const Element& e : c.elements) {
        const ElementKind kind = elementKind(e.kindFlags);
        n += (kind == Ind || kind == Slc || kind == Plc) && e.inductance >= LeastPartInductance;
    }
    return n;
}

TEST(Losses, RankingByGainWithPoorInductorsChoosesFewerInductors) {
    // An inductive load: capacitors alone match it fairly; an inductor helps the lossless match.
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 3;
    d.frequencies[0] = {100, 10, 40, 50, 0};
    d.frequencies[1] = {105, 10, 42, 50, 0};
    d.frequencies[2] = {110, 10, 44, 50, 0};
    MatchProblem p;
    ASSERT_EQ(matchProblemOf(d, p), "");
    SynthesisOptions lossy;
    lossy.losses.inductor = {10, 0};
    const std::vector<Candidate> plain = synthesise(d, p, {});
    const std::vector<Candidate> ranked = synthesise(d, p, lossy);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(ranked.empty());
    EXPECT_FALSE(plain.front().lossy);
    SCOPED_TRACE("lossless first: " + describeElements(plain.front().elements) +
                 "; lossy first: " + describeElements(ranked.front().elements));
    EXPECT_GE(inductors(plain.front()), 1);
    EXPECT_LT(inductors(ranked.front()), inductors(plain.front()));
    // Best gain first; and no ladder the lossless search found does better with the losses.
    for (size_t k = 0; k < ranked.size(); ++k) {
        ASSERT_TRUE(ranked[k].lossy);
        if (k > 0) {
            EXPECT_GE(ranked[k - 1].withLosses.gain + 0.005, ranked[k].withLosses.gain);
        }
    }
    for (const Candidate& c : plain) {
        EXPECT_LE(lossyGain(p, c.elements.data(), int(c.elements.size()), lossy.losses),
                  ranked.front().withLosses.gain + 0.01)
            << describeElements(c.elements);
    }
}

TEST(Losses, ALadderThatDeliversLessThanTheBareLoadIsNoCandidate) {
    // 30 ohms against 50 at 100 MHz (the bare load delivers all but 0.28 dB), matched exactly by
    // a series 38.98 nH (24.49 ohms) and a shunt 25.99 pF (16.33 mS) towards the source.
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 30, 0, 50, 0};
    MatchProblem p;
    ASSERT_EQ(matchProblemOf(d, p), "");
    const std::vector<Element> exact = lumpedLadder({{SeriesInductor, 38.98e-9}, {ShuntCapacitor, 25.99e-12}});
    const struct {
        Losses losses;
        bool kept;
    } cases[] = {
        {{}, true},                // lossless: 100 dB against 12 dB
        {{{40, 100}, {300, 100}}, true},  // good parts: 0.1 dB lost against 0.28 dB
        {{{1, 0}, {}}, false},     // an inductor as resistive as it is reactive: more lost than won
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.losses.inductor.q);
        std::vector<Candidate> candidates{scored(p, "L", exact)};
        settleAndRank(d, p, candidates, c.losses);
        EXPECT_EQ(candidates.size(), c.kept ? 1u : 0u);
    }
}

}  // namespace
