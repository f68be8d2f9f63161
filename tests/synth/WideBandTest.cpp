// Wide bands: the Chebyshev prototypes the wide-band ladders start from, the Bode-Fano limit of an
// R‖C or R+L load and that no candidate claims more, and a six-part ladder over an octave that
// comes near it; the return losses recomputed here by the textbook cascade over a fine sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "model/AbcdCascade.h"
#include "synth/BodeFano.h"
#include "synth/FilterStarts.h"
#include "synth/Ladders.h"
#include "synth/Synthesis.h"

namespace {

constexpr double Pi = std::numbers::pi;
using Ohms = std::complex<double>;

// A load of R with C across it (or L in series), measured at `count` points over low .. high MHz.
struct Sweep {
    std::vector<double> frequencies;
    std::vector<Ohms> loads;
};
Sweep sweep(SimpleLoad load, double low, double high, int count) {
    Sweep s;
    for (int k = 0; k < count; ++k) {
        const double f = low + (high - low) * k / (count - 1);
        const double w = 2 * Pi * f * 1e6;
        s.frequencies.push_back(f);
        s.loads.push_back(load.kind == SimpleLoad::ParallelRC ? 1.0 / Ohms(1 / load.resistance, w * load.reactive)
                                                              : Ohms(load.resistance, w * load.reactive));
    }
    return s;
}

Design base(double source = 50) {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 10, 0, source, 0};
    return d;
}

// The worst return loss of the ladder over `count` points of the band by the textbook cascade of
// ABCD matrices, against a resistive source.
double textbookWorst(const std::vector<Element>& ladder, SimpleLoad load, double low, double high, double source,
                     int count) {
    const Sweep s = sweep(load, low, high, count);
    double worst = 1e9;
    for (size_t i = 0; i < s.frequencies.size(); ++i) {
        textbook::Abcd m{1, 0, 0, 1};
        for (const Element& e : ladder) m = textbook::elementMatrix(e, nullptr, s.frequencies[i]) * m;
        const Ohms zin = textbook::through(m, s.loads[i]);
        worst = std::min(worst, -20 * std::log10(std::abs((zin - source) / (zin + source))));
    }
    return worst;
}

// The return loss the limit allows for a load over one band.
double limitOver(SimpleLoad load, double low, double high) { return bodeFanoLimit(load, bandsWidth({{low, high}})); }

// The problem of a load measured at `count` points over low .. high MHz against a source.
MatchProblem measuredProblem(SimpleLoad load, double low, double high, int count, double source) {
    const Sweep s = sweep(load, low, high, count);
    MatchProblem p;
    Design written;
    bool usage = false;
    EXPECT_EQ(bandProblemOf(base(source), s.frequencies, s.loads, {{low, high}}, source, p, written, usage), "");
    return p;
}

TEST(WideBand, ChebyshevPrototypesAreTheTabledOnes) {
    // Matthaei, Young and Jones, table 4.05-2(a): g1 .. gn for 0.1 and 0.5 dB of ripple.
    struct Case {
        int order;
        double ripple;
        std::vector<double> g;
    };
    const Case cases[] = {
        {3, 0.5, {1.5963, 1.0967, 1.5963}},
        {4, 0.5, {1.6703, 1.1926, 2.3661, 0.8419}},
        {5, 0.1, {1.1468, 1.3712, 1.9750, 1.3712, 1.1468}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const std::vector<double> g = chebyshevPrototype(c.order, c.ripple);
        ASSERT_EQ(g.size(), c.g.size());
        for (size_t k = 0; k < g.size(); ++k) EXPECT_NEAR(g[k], c.g[k], 2e-4) << k;
        // Fano's prototype for that g1 keeps it, and its floor lowers the worst reflection below
        // the plain filter's: |Γ| = sqrt(1 - 10^(-ripple / 10)).
        double worst = 0;
        const std::vector<double> fano = fanoPrototype(c.order, g[0], worst);
        EXPECT_DOUBLE_EQ(fano[0], g[0]);
        EXPECT_LT(worst, std::sqrt(1 - std::pow(10.0, -c.ripple / 10)));
    }
}

TEST(WideBand, FanosFilterTakesTheLoadInAndGivesItsFigureUnsearched) {
    // 200 ohm with 4.343 pF across it, 1000 to 2000 MHz: Fano's best third-order band-pass holds
    // 3.826 dB with its far end at 50.75 ohm (worked out apart: the floor b = 0.4297 of
    // cosh(3b) / cosh(3a), sinh a = sinh b + sin(30°) / (R C Δω), and R (1 - |Γ0|) / (1 + |Γ0|)
    // with |Γ0| = sinh(3b) / sinh(3a) = 0.5952). A shunt inductor, a series and a shunt
    // resonator, given the start's values and no search, hold it over a fine sweep.
    const SimpleLoad load{SimpleLoad::ParallelRC, 200, 20 / std::numbers::ln10 * Pi / (200 * 2 * Pi * 1e9 * 5)};
    const MatchProblem p = measuredProblem(load, 1000, 2000, 201, 50.75);
    const std::vector<std::vector<Element>> starts =
        filterStarts(p, Response::BandPass, editorLadder({ShuntInductor, SeriesResonator, ShuntTank}, 0));
    ASSERT_FALSE(starts.empty());
    EXPECT_NEAR(textbookWorst(starts[0], load, 1000, 2000, 50.75, 401), 3.826, 0.01) << describeElements(starts[0]);
}

TEST(WideBand, TheLimitSpeaksOfRcAndRlLoadsAgainstAResistanceOnly) {
    const SimpleLoad rc{SimpleLoad::ParallelRC, 100, 50e-12}, rl{SimpleLoad::SeriesRL, 25, 20e-9};
    // π / (R C Δω) nepers: 100 ohm, 50 pF over 80 to 120 MHz give 2.5, 21.71 dB; π R / (L Δω):
    // 25 ohm, 20 nH over 900 to 1100 MHz give 3.125, 27.14 dB.
    EXPECT_NEAR(limitOver(rc, 80, 120), 21.715, 1e-3);
    EXPECT_NEAR(limitOver(rl, 900, 1100), 27.144, 1e-3);
    EXPECT_TRUE(std::isinf(bodeFanoLimit({}, 1e9)));

    struct Case {
        const char* what;
        std::vector<Ohms> loads;
        double sourceReactance;
        SimpleLoad::Kind kind;
    };
    const Sweep rcSweep = sweep(rc, 80, 120, 5), rlSweep = sweep(rl, 80, 120, 5);
    std::vector<Ohms> seriesRc, bent = rcSweep.loads;
    for (double f : rcSweep.frequencies) seriesRc.push_back(Ohms(30, -1 / (2 * Pi * f * 1e6 * 10e-12)));
    bent[2] *= 1.01;
    const Case cases[] = {
        {"R parallel C", rcSweep.loads, 0, SimpleLoad::ParallelRC},
        {"R series L", rlSweep.loads, 0, SimpleLoad::SeriesRL},
        {"R series C", seriesRc, 0, SimpleLoad::None},
        {"one point off by a percent", bent, 0, SimpleLoad::None},
        {"a source with reactance", rcSweep.loads, 5, SimpleLoad::None},
        {"one frequency", {rcSweep.loads[0]}, 0, SimpleLoad::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchProblem p;
        Design written;
        bool usage = false;
        const std::vector<double> f(rcSweep.frequencies.begin(), rcSweep.frequencies.begin() + long(c.loads.size()));
        ASSERT_EQ(bandProblemOf(base(), f, c.loads, {{80, 120}}, Ohms(50, c.sourceReactance), p, written, usage), "");
        const SimpleLoad found = simpleLoadOf(p);
        EXPECT_EQ(found.kind, c.kind);
        if (c.kind == SimpleLoad::None) continue;
        const SimpleLoad& made = c.kind == SimpleLoad::ParallelRC ? rc : rl;
        EXPECT_NEAR(found.resistance, made.resistance, 1e-9);
        EXPECT_NEAR(found.reactive, made.reactive, 1e-6 * made.reactive);
    }
}

TEST(WideBand, NoCandidateClaimsMoreThanTheBodeFanoLimit) {
    // Every form up to six parts, on loads whose limits the best comes near; every candidate
    // recomputed by the textbook cascade over a sweep ten times as fine.
    struct Case {
        SimpleLoad load;
        double low, high, source;
    };
    const Case cases[] = {
        {{SimpleLoad::ParallelRC, 100, 5e-12}, 700, 1300, 50},
        {{SimpleLoad::SeriesRL, 20, 8e-9}, 400, 600, 50},
    };
    SynthesisOptions options;
    options.mostParts = MostParts;
    for (const Case& c : cases) {
        const double limit = limitOver(c.load, c.low, c.high);
        SCOPED_TRACE(limit);
        const MatchProblem p = measuredProblem(c.load, c.low, c.high, 11, c.source);
        ASSERT_EQ(simpleLoadOf(p).kind, c.load.kind);
        const std::vector<Candidate> candidates = synthesise(base(c.source), p, options);
        ASSERT_FALSE(candidates.empty());
        double best = 0;
        for (const Candidate& candidate : candidates) {
            SCOPED_TRACE(describeElements(candidate.elements));
            EXPECT_LE(candidate.worst, limit + 0.01);
            const double fine = textbookWorst(candidate.elements, c.load, c.low, c.high, c.source, 141);
            EXPECT_LE(fine, limit + 0.01);
            best = std::max(best, fine);
        }
        // The best comes well into the limit's reach, so the check is not idle.
        EXPECT_GE(best, 0.5 * limit);
    }
}

TEST(WideBand, SixPartsOverAnOctaveComeWithinOneAndAHalfDecibelsOfTheLimit) {
    // 200 ohm with 4.343 pF across it over 1000 to 2000 MHz against 50 ohm: the limit is 5 dB. The
    // ladders are judged at 21 points and recomputed at 201.
    const SimpleLoad load{SimpleLoad::ParallelRC, 200, 20 / std::numbers::ln10 * Pi / (200 * 2 * Pi * 1e9 * 5)};
    const double limit = limitOver(load, 1000, 2000);
    ASSERT_NEAR(limit, 5.0, 1e-9);
    const MatchProblem p = measuredProblem(load, 1000, 2000, 21, 50);
    const auto bestOf = [&](int parts) {
        SynthesisOptions options;
        options.mostParts = parts;
        const std::vector<Candidate> candidates = synthesise(base(), p, options);
        double best = 0;
        for (const Candidate& c : candidates) {
            const double fine = textbookWorst(c.elements, load, 1000, 2000, 50, 201);
            best = std::max(best, fine);
        }
        return best;
    };
    const double wide = bestOf(MostParts), few = bestOf(DefaultMostParts);
    // Fano's best third-order band-pass for this load gives 3.83 dB; the search reaches it.
    EXPECT_GE(wide, limit - 1.5);
    EXPECT_LE(wide, limit);
    EXPECT_GT(wide, few + 0.2);
}

}  // namespace
