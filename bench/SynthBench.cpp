// zmatch-synth's work: the whole search of an 11-frequency design (every lumped form of 2 to 4
// elements, with the line forms, and with the wide-band forms of 5 and 6 parts), and refining a
// 10-element ladder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>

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

void search(benchmark::State& state, bool lines) {
    const Design d = bandDesign();
    MatchProblem p;
    matchProblemOf(d, p);
    SynthesisOptions options;
    options.lines = lines;
    for (auto _ : state) benchmark::DoNotOptimize(synthesise(d, p, options));
}

void BM_SearchLumped(benchmark::State& state) { search(state, false); }
void BM_SearchWithLines(benchmark::State& state) { search(state, true); }

// With the wide-band ladders of five and six parts (--elements 6).
void BM_SearchSixParts(benchmark::State& state) {
    const Design d = bandDesign();
    MatchProblem p;
    matchProblemOf(d, p);
    SynthesisOptions options;
    options.mostParts = MostParts;
    for (auto _ : state) benchmark::DoNotOptimize(synthesise(d, p, options));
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
BENCHMARK(BM_SearchSixParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefineTenElements)->Unit(benchmark::kMillisecond);
