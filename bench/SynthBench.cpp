// zmatch-synth's work: the whole search of an 11-frequency design (every lumped form of 2 to 4
// elements, with the line forms, and with the wide-band forms of 5 and 6 parts), the same over a
// measured load of 201 points in two bands, and refining a 10-element ladder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "model/ElementModels.h"
#include "synth/Synthesis.h"

namespace {

// 150 ohms in parallel with 8 pF, 80 to 120 MHz, against 50 ohms.
Design bandDesign() {
    Design d;
    d.referenceImpedance = 50;
    d.frequencyCount = 11;
    for (int i = 0; i < 11; ++i) {
        const double f = 80 + 4 * i;
        const std::complex<double> z = 1.0 / std::complex<double>(1 / 150.0, 2 * std::numbers::pi * f * 1e6 * 8e-12);
        d.frequencies[i] = {f, z.real(), z.imag(), 50, 0};
    }
    return d;
}

void search(benchmark::State& state, const SynthesisOptions& options) {
    const Design d = bandDesign();
    MatchProblem p;
    matchProblemOf(d, p);
    for (auto _ : state) benchmark::DoNotOptimize(synthesise(d, p, options));
}

SynthesisOptions withLines() {
    SynthesisOptions options;
    options.lines = true;
    return options;
}

void BM_SearchLumped(benchmark::State& state) { search(state, {}); }
void BM_SearchWithLines(benchmark::State& state) { search(state, withLines()); }

// A dual-band antenna measured every 30 MHz from 1 to 7 GHz (201 points): two series R-L-C
// branches in parallel, resonant at 2450 and 5500 MHz, behind a feed inductance; matched to
// 50 ohms over 2400 to 2500 and 5150 to 5850 MHz (27 of its points).
void measured(benchmark::State& state, bool lines, const Losses& losses = {}) {
    std::vector<double> frequencies;
    std::vector<std::complex<double>> loads;
    for (int k = 0; k < 201; ++k) {
        const double f = 1000 + 30.0 * k;
        const double w = 2 * std::numbers::pi * f * 1e6;
        const auto branch = [w](double r, double resonance, double l) {
            const double c = 1 / std::pow(2 * std::numbers::pi * resonance * 1e6, 2) / l;
            return std::complex<double>(r, w * l - 1 / (w * c));
        };
        const std::complex<double> y = 1.0 / branch(20, 2450, 8e-9) + 1.0 / branch(35, 5500, 3e-9);
        frequencies.push_back(f);
        loads.push_back(1.0 / y + std::complex<double>(0, w * 0.4e-9));
    }
    Design base;
    base.referenceImpedance = 50;
    MatchProblem p;
    Design written;
    bool usage = false;
    const std::string problem =
        bandProblemOf(base, frequencies, loads, {{2400, 2500}, {5150, 5850}}, 50, p, written, usage);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    SynthesisOptions options;
    options.lines = lines;
    options.losses = losses;
    for (auto _ : state) benchmark::DoNotOptimize(synthesise(written, p, options));
}

void BM_SearchMeasuredBands(benchmark::State& state) { measured(state, false); }
void BM_SearchMeasuredBandsWithLines(benchmark::State& state) { measured(state, true); }
// The same lumped search with lossy 0402 parts (--q-l 40@2450 --q-c 300@2450), ranked by the
// worst transducer gain.
void BM_SearchMeasuredBandsLossy(benchmark::State& state) {
    measured(state, false, Losses{{40, 2450}, {300, 2450}});
}

// With the wide-band ladders of five and six parts (--elements 6).
void BM_SearchSixParts(benchmark::State& state) {
    SynthesisOptions options;
    options.mostParts = MostParts;
    search(state, options);
}

// Ten elements: capacitors and inductors in series and shunt, a series L-C and a shunt
// parallel L-C, detuned.
void BM_RefineTenElements(benchmark::State& state) {
    Design d = bandDesign();
    const uint16_t kinds[] = {0x0201, 0x0104, 0x0401, 0x0101, 0x0204, 0x0102, 0x0208, 0x0104, 0x0201, 0x0101};
    d.elementCount = 10;
    for (int k = 0; k < 10; ++k) {
        Element& e = d.elements[k + 1];
        e.kindFlags = kinds[k];
        e.capacitance = (elementKind(kinds[k]) == Ind) ? NearZero : (5 + k) * Picofarad;
        e.inductance = (elementKind(kinds[k]) == Cap) ? 0 : (20 + 3 * k) * 1e-9;
    }
    MatchProblem p;
    matchProblemOf(d, p);
    for (auto _ : state) benchmark::DoNotOptimize(refineLadder(d, p, {}));
}

}  // namespace

BENCHMARK(BM_SearchLumped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWithLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMeasuredBands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMeasuredBandsWithLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMeasuredBandsLossy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchSixParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefineTenElements)->Unit(benchmark::kMillisecond);
