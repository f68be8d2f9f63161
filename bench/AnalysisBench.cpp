// The analysis against the plain complex ABCD cascade of the same ladder, on the largest
// circuit: 99 elements of mixed kinds at 11 frequencies.
#include <benchmark/benchmark.h>

#include <complex>

#include "bench/LargestCircuit.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "model/AbcdCascade.h"

namespace {

using textbook::Abcd;
using textbook::Complex;

// Normalised impedance per node and frequency, indexed like circuit.nodes; row 0 is never written,
// so it stays zero.
Complex cascadeNodes[MaxElements + 1][MaxFrequencies];

// For each frequency, the load at node 0 is scaled back to ohms and each element's matrix is
// multiplied on the left, so the product runs from the load to node j.
void cascade() {
    const double reference = circuit.referenceImpedance;
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        const double f = circuit.frequencies[i];
        const Complex load(circuit.nodes[0][i].resistance * reference,
                           circuit.nodes[0][i].reactance * reference);
        Abcd product{1, 0, 0, 1};
        for (int j = 1; j <= circuit.elementCount; ++j) {
            const Element& e = circuit.elements[j];
            // A DistCapFirst followed by DistCapSecond makes one matrix: at slots 3 and 4, for
            // example, node 3 copies node 2 and only node 4 is computed.
            const bool pair = e.kindFlags == DistCapFirst && j < circuit.elementCount &&
                              circuit.elements[j + 1].kindFlags == DistCapSecond;
            if (pair) {
                cascadeNodes[j][i] = cascadeNodes[j - 1][i];
                ++j;
            }
            product = textbook::elementMatrix(e, pair ? &circuit.elements[j] : nullptr, f) * product;
            // Divided back to the reference-normalised form that circuit.nodes holds.
            cascadeNodes[j][i] = textbook::through(product, load) / reference;
        }
    }
}

void BM_AnalyseCircuit(benchmark::State& state) {
    // The circuit is built once, outside the timed loop; the two barriers keep each pass's nodes
    // from being optimised away.
    buildLargestCircuit();
    for (auto _ : state) {
        analyseCircuit();
        benchmark::DoNotOptimize(circuit.nodes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AnalyseCircuit);

void BM_AbcdCascade(benchmark::State& state) {
    buildLargestCircuit();
    for (auto _ : state) {
        cascade();
        benchmark::DoNotOptimize(cascadeNodes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AbcdCascade);

}  // namespace
