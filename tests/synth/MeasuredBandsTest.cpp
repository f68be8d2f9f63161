// A measured load over bands: which points the problem holds and which the written design holds,
// the refusals, and candidates whose worst case is that of every measured point in the bands,
// recomputed here by the textbook cascade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "design/Design.h"
#include "model/AbcdCascade.h"
#include "synth/BodeFano.h"
#include "synth/Candidates.h"
#include "synth/Ladders.h"
#include "synth/Synthesis.h"

namespace {

using Ohms = std::complex<double>;

// A dual-band antenna's model: two series R-L-C branches in parallel, resonant at 2450 and 5500
// MHz, behind a feed inductance; measured every `step` MHz from `first`.
struct Measured {
    std::vector<double> frequencies;
    std::vector<Ohms> loads;
};
Measured antenna(double first, double step, int count) {
    Measured m;
    for (int k = 0; k < count; ++k) {
        const double f = first + step * k;
        const double w = 2 * std::numbers::pi * f * 1e6;
        const auto branch = [w](double r, double resonance, double l) {
            const double c = 1 / std::pow(2 * std::numbers::pi * resonance * 1e6, 2) / l;
            return Ohms(r, w * l - 1 / (w * c));
        };
        const Ohms y = 1.0 / branch(20, 2450, 8e-9) + 1.0 / branch(35, 5500, 3e-9);
        m.frequencies.push_back(f);
        m.loads.push_back(1.0 / y + Ohms(0, w * 0.4e-9));
    }
    return m;
}

Design base() {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    return d;
}

bool inside(const std::vector<Band>& bands, double f) {
    return std::any_of(bands.begin(), bands.end(), [f](const Band& b) { return f >= b.low && f <= b.high; });
}

TEST(MeasuredBands, TheProblemHoldsEveryPointInTheBandsAndTheDesignElevenOfThemWithEachBandsEnds) {
    const Measured m = antenna(1000, 30, 201);
    struct Case {
        std::vector<Band> bands;
        int points;  // measured points inside the bands
    };
    const Case cases[] = {
        {{{2400, 2500}, {5150, 5850}}, 4 + 23},
        {{{2400, 2500}}, 4},                   // fewer than eleven: all of them
        {{{2000, 3000}, {2900, 3500}}, 50},    // overlapping bands: each point once
        {{{1000, 1010}, {6970, 7000}}, 3},     // a band at the file's first point; one at its last
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bands.front().low);
        MatchProblem p;
        Design written;
        bool usage = true;
        ASSERT_EQ(bandProblemOf(base(), m.frequencies, m.loads, k.bands, {50, 10}, p, written, usage), "");
        EXPECT_FALSE(usage);
        EXPECT_TRUE(p.measured);
        ASSERT_EQ(p.count, k.points);
        std::vector<double> expected;
        for (double f : m.frequencies)
            if (inside(k.bands, f)) expected.push_back(f);
        EXPECT_EQ(p.frequencies, expected);
        EXPECT_EQ(written.frequencyCount, std::min(k.points, MaxFrequencies));
        std::vector<double> held;
        for (int i = 0; i < written.frequencyCount; ++i) {
            const DesignFrequency& f = written.frequencies[i];
            held.push_back(f.frequency);
            const size_t at = size_t(std::find(m.frequencies.begin(), m.frequencies.end(), f.frequency) - m.frequencies.begin());
            ASSERT_LT(at, m.frequencies.size()) << f.frequency << " MHz is no measured point";
            EXPECT_EQ(Ohms(f.loadResistance, f.loadReactance), m.loads[at]);
            EXPECT_EQ(Ohms(f.sourceResistance, f.sourceReactance), Ohms(50, 10));
        }
        EXPECT_TRUE(std::is_sorted(held.begin(), held.end()));
        EXPECT_EQ(std::adjacent_find(held.begin(), held.end()), held.end());
        for (const Band& b : p.bands) {
            std::vector<double> mine;
            for (double f : expected)
                if (f >= b.low && f <= b.high) mine.push_back(f);
            EXPECT_NE(std::find(held.begin(), held.end(), mine.front()), held.end()) << b.low;
            EXPECT_NE(std::find(held.begin(), held.end(), mine.back()), held.end()) << b.high;
        }
    }
}

TEST(MeasuredBands, OverlappingBandsAreJoinedAndBandsPastTheFileHeldToIt) {
    const Measured m = antenna(900, 10, 261);  // 900 to 3500 MHz
    struct Case {
        std::vector<Band> bands;
        std::vector<Band> used;
        std::vector<std::string> notes;  // a piece of each note
    };
    const std::vector<Case> cases = {
        {{{1000, 2000}, {1000, 2000}}, {{1000, 2000}}, {"1000 to 2000 MHz and 1000 to 2000 MHz overlap"}},
        {{{1400, 2000}, {3000, 3100}, {1000, 1500}}, {{1000, 2000}, {3000, 3100}},
         {"1000 to 1500 MHz and 1400 to 2000 MHz overlap: taken as one, 1000 to 2000 MHz"}},
        {{{1000, 1500}, {1500, 2000}}, {{1000, 2000}}, {"overlap"}},
        {{{500, 2000}}, {{900, 2000}}, {"the band 500 to 2000 MHz has no measured point from 500 to 900 MHz: taken as 900 to 2000 MHz"}},
        {{{3000, 4000}, {400, 1000}}, {{900, 1000}, {3000, 3500}}, {"from 3500 to 4000 MHz", "from 400 to 900 MHz"}},
        {{{2000, 2100}, {3100, 3200}}, {{2000, 2100}, {3100, 3200}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bands.front().low);
        MatchProblem p;
        Design written;
        bool usage = true;
        std::vector<std::string> notes;
        ASSERT_EQ(bandProblemOf(base(), m.frequencies, m.loads, k.bands, {50, 0}, p, written, usage, &notes), "");
        ASSERT_EQ(p.bands.size(), k.used.size());
        for (size_t b = 0; b < k.used.size(); ++b) {
            EXPECT_EQ(p.bands[b].low, k.used[b].low);
            EXPECT_EQ(p.bands[b].high, k.used[b].high);
        }
        ASSERT_EQ(notes.size(), k.notes.size());
        for (size_t n = 0; n < notes.size(); ++n) EXPECT_NE(notes[n].find(k.notes[n]), std::string::npos) << notes[n];
    }
    // The limit is over the band once: 200 ohm with 4.343 pF across it over 1000 to 2000 MHz.
    MatchProblem p;
    Design written;
    bool usage = true;
    ASSERT_EQ(bandProblemOf(base(), m.frequencies, m.loads, {{1000, 2000}, {1000, 2000}}, {50, 0}, p, written, usage), "");
    EXPECT_NEAR(bodeFanoLimit({SimpleLoad::ParallelRC, 200, 4.343e-12}, bandsWidth(p.bands)), 5.0, 0.005);
}

TEST(MeasuredBands, ABandsEndsTakeThePointsThatRoundingPutsAUnitInTheLastPlaceAway) {
    // A file in GHz read in MHz: 1.001 GHz is 1000.9999999999999 MHz.
    for (const double ghz : {1.001, 1.005, 2.010, 2.030, 4.020, 32.3, 64.1}) {
        SCOPED_TRACE(ghz);
        const double read = ghz * 1000, named = std::round(read);
        ASSERT_NE(read, named) << "no rounding to show";
        Measured m;
        for (const double f : {named - 1, read, named + 1}) {
            m.frequencies.push_back(f);
            m.loads.push_back({10, 5});
        }
        for (const Band& band : {Band{named, named + 1}, Band{named - 1, named}}) {
            MatchProblem p;
            Design written;
            bool usage = true;
            ASSERT_EQ(bandProblemOf(base(), m.frequencies, m.loads, {band}, {50, 0}, p, written, usage), "");
            EXPECT_EQ(p.count, 2) << band.low << ":" << band.high;
            EXPECT_NE(std::find(p.frequencies.begin(), p.frequencies.end(), read), p.frequencies.end());
            EXPECT_NE(bandPointsText(p).find("(2 points, "), std::string::npos) << bandPointsText(p);
        }
    }
}

TEST(MeasuredBands, BandsWithoutPointsOrInsideOutAndLoadsNoNetworkMatchesAreRefused) {
    Measured m = antenna(1000, 30, 201);
    struct Case {
        std::vector<Band> bands;
        Ohms source;
        std::string said;
        bool usage;
    };
    const std::vector<Case> cases = {
        {{}, {50, 0}, "no band", true},
        {{{2500, 2400}}, {50, 0}, "inside out", true},
        {{{2400, 2400}}, {50, 0}, "inside out", true},
        {{{0, 2400}}, {50, 0}, "no band", true},
        {{{2401, 2409}}, {50, 0}, "no point of the load file lies in the band 2401 to 2409 MHz", true},
        {{{2400, 2500}, {8000, 9000}}, {50, 0}, "no point of the load file lies in the band 8000", true},
        {{{1e3, 2e3}, {3e3, 4e3}, {4.1e3, 4.2e3}, {4.3e3, 4.4e3}, {5e3, 6e3}, {6.1e3, 7e3}}, {50, 0}, "at most 5 bands", true},
        {{{2400, 2500}}, {0, 0}, "no lossless network can match it", false},
        {{{5000, 5100}}, {50, 0}, "at 5050 MHz is not above 0 ohm", false},
    };
    m.loads[135] = {0, 20};  // 5050 MHz
    for (const Case& k : cases) {
        SCOPED_TRACE(k.said);
        MatchProblem p;
        Design written;
        bool usage = !k.usage;
        const std::string said = bandProblemOf(base(), m.frequencies, m.loads, k.bands, k.source, p, written, usage);
        EXPECT_NE(said.find(k.said), std::string::npos) << said;
        EXPECT_EQ(usage, k.usage);
    }
}

// The textbook cascade's return loss of a ladder at each measured point: the power-wave
// reflection between the source and the network's input, held to MaxReturnLoss.
std::vector<double> textbookReturnLoss(const MatchProblem& p, const std::vector<Element>& ladder, Ohms source) {
    std::vector<double> out;
    for (int i = 0; i < p.count; ++i) {
        textbook::Abcd m{1, 0, 0, 1};
        for (const Element& e : ladder) m = textbook::elementMatrix(e, nullptr, p.frequencies[size_t(i)]) * m;
        const Ohms load(p.load[size_t(i)].resistance * p.reference, p.load[size_t(i)].reactance * p.reference);
        const Ohms zin = textbook::through(m, load);
        out.push_back(std::min(-20 * std::log10(std::abs((zin - std::conj(source)) / (zin + source))), MaxReturnLoss));
    }
    return out;
}

// Every candidate's worst case is that of every measured point in the bands, and its return
// losses at the design's frequencies those the written design shows there.
void expectJudgedOnEveryPoint(const MatchProblem& p, const Design& written, const std::vector<Candidate>& candidates,
                              Ohms source) {
    for (const Candidate& c : candidates) {
        SCOPED_TRACE(describeElements(c.elements));
        const std::vector<double> each = textbookReturnLoss(p, c.elements, source);
        EXPECT_NEAR(c.worst, *std::min_element(each.begin(), each.end()), 0.01);
        double design = MaxReturnLoss;
        for (int i = 0; i < written.frequencyCount; ++i) {
            const auto at = std::find(p.frequencies.begin(), p.frequencies.end(), written.frequencies[i].frequency);
            const double there = each[size_t(at - p.frequencies.begin())];
            EXPECT_NEAR(c.returnLoss[i], there, 0.01);
            design = std::min(design, there);
        }
        EXPECT_NEAR(c.designWorst, design, 0.01);
    }
}

double best(const std::vector<Candidate>& candidates) {
    double most = 0;
    for (const Candidate& c : candidates) most = std::max(most, c.worst);
    return most;
}

// One measured point between those the design holds is far off the antenna's curve. The search
// sees it: its best does better over every point than the best for the design's eleven
// frequencies alone. Those blind candidates, ranked against the measured load, are judged there.
// The antenna over 2400-2500 and 5150-5850 MHz against 50 ohms, one measured point between those
// the design holds far off the antenna's curve.
void withOddPoint(MatchProblem& p, Design& written) {
    Measured m = antenna(1000, 30, 201);
    const std::vector<Band> bands = {{2400, 2500}, {5150, 5850}};
    bool usage = false;
    ASSERT_EQ(bandProblemOf(base(), m.frequencies, m.loads, bands, {50, 0}, p, written, usage), "");
    size_t odd = 0;  // the first point of the wide band the design leaves out
    for (size_t k = 0; k < m.frequencies.size() && !odd; ++k) {
        const double f = m.frequencies[k];
        bool held = false;
        for (int i = 0; i < written.frequencyCount; ++i) held = held || written.frequencies[i].frequency == f;
        if (f > 5150 && f < 5850 && !held) odd = k;
    }
    ASSERT_GT(odd, 0u);
    m.loads[odd] = {4, -6};
    ASSERT_EQ(bandProblemOf(base(), m.frequencies, m.loads, bands, {50, 0}, p, written, usage), "");
}

TEST(MeasuredBands, EveryCandidatesWorstIsThatOfEveryMeasuredPointInTheBands) {
    const Ohms source(50, 0);
    MatchProblem p;
    Design written;
    ASSERT_NO_FATAL_FAILURE(withOddPoint(p, written));

    const std::vector<Candidate> candidates = synthesise(written, p, {});
    ASSERT_FALSE(candidates.empty());
    expectJudgedOnEveryPoint(p, written, candidates, source);

    MatchProblem eleven;
    ASSERT_EQ(matchProblemOf(written, eleven), "");
    std::vector<Candidate> blind = synthesise(written, eleven, {});
    ASSERT_FALSE(blind.empty());
    const std::vector<double> each = textbookReturnLoss(p, blind.front().elements, source);
    EXPECT_GT(best(candidates), *std::min_element(each.begin(), each.end()) + 1);

    settleAndRank(written, p, blind);
    ASSERT_FALSE(blind.empty());
    expectJudgedOnEveryPoint(p, written, blind, source);
    EXPECT_TRUE(std::any_of(blind.begin(), blind.end(), [](const Candidate& c) { return c.worst < c.designWorst - 1; }));
}

// A design's own ladder refined over the measured load: judged, before and after, on every point
// in the bands; refined for them all, it does better there than refined for its eleven alone.
TEST(MeasuredBands, RefiningOverAMeasuredLoadJudgesAndRefinesOnEveryPointInTheBands) {
    MatchProblem p;
    Design written;
    ASSERT_NO_FATAL_FAILURE(withOddPoint(p, written));
    const std::vector<Element> ladder =
        lumpedLadder({{ShuntCapacitor, 1e-12}, {SeriesInductor, 3e-9}, {ShuntCapacitor, 1.5e-12}});
    written.elementCount = int(ladder.size());
    std::copy(ladder.begin(), ladder.end(), written.elements + 1);
    const std::vector<double> before = textbookReturnLoss(p, ladder, {50, 0});

    const Candidate refined = refineLadder(written, p, {});
    expectJudgedOnEveryPoint(p, written, {refined}, {50, 0});
    EXPECT_GT(refined.worst, *std::min_element(before.begin(), before.end()) + 1);

    MatchProblem eleven;
    ASSERT_EQ(matchProblemOf(written, eleven), "");
    const std::vector<double> blind = textbookReturnLoss(p, refineLadder(written, eleven, {}).elements, {50, 0});
    EXPECT_GT(refined.worst, *std::min_element(blind.begin(), blind.end()) + 0.5);
}

}  // namespace
