// Drawing the chart's traces for the largest circuit, analysed: the node markers at every
// frequency, with and without the element arcs; and the Q arcs of a low Q, whose circles are
// tens of thousands of pixels across.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/LargestCircuit.h"
#include "chart/Overlays.h"
#include "model/Analysis.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/ScriptedBackend.h"

namespace {

void prepare() {
    installBackend(std::make_unique<ScriptedBackend>(Script{}));  // drawing needs no window
    buildLargestCircuit();
    updateTraceFlags();
    analyseCircuit();
    clearScreen();
}

// Arguments: connectNodes, connectFreqs.
void BM_DrawTraces(benchmark::State& state) {
    prepare();
    const int connectNodes = int(state.range(0)), connectFreqs = int(state.range(1));
    for (auto _ : state) {
        drawTraces(connectNodes, connectFreqs, 0, 5);
        benchmark::DoNotOptimize(framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTraces)->ArgNames({"connectNodes", "connectFreqs"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// Argument: Q in hundredths.
void BM_DrawQOverlay(benchmark::State& state) {
    prepare();
    const double q = double(state.range(0)) / 100;
    for (auto _ : state) {
        drawQOverlay(q);
        benchmark::DoNotOptimize(framebuffer());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawQOverlay)->ArgName("hundredthsOfQ")->Arg(1)->Arg(100);

}  // namespace
