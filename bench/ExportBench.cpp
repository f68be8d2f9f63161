// zmatch-export's verbs on the largest circuit (99 elements of every kind, 11 frequencies), and
// a 10,001-point Touchstone sweep of it. Run from the run folder, where the picture's font lies.
#include <benchmark/benchmark.h>

#include <string>

#include "app/DesignSession.h"
#include "bench/LargestCircuit.h"
#include "export/Export.h"

namespace {

const Design& largestDesign() {
    static const Design design = [] {
        buildLargestCircuit();
        return captureDesign(MainScreenState{});
    }();
    return design;
}

void BM_Spice(benchmark::State& state) {
    const Design& d = largestDesign();
    for (auto _ : state) {
        std::string problem;
        benchmark::DoNotOptimize(spiceNetlist(d, "largest", "largest", problem));
    }
}
BENCHMARK(BM_Spice)->Unit(benchmark::kMillisecond);

void BM_TouchstoneDesignFrequencies(benchmark::State& state) {
    const Design& d = largestDesign();
    std::string problem;
    for (auto _ : state)
        benchmark::DoNotOptimize(touchstoneText(d, "largest", 50, designFrequenciesAscending(d), problem));
}
BENCHMARK(BM_TouchstoneDesignFrequencies)->Unit(benchmark::kMillisecond);

void BM_TouchstoneSweep10001(benchmark::State& state) {
    const Design& d = largestDesign();
    std::string problem;
    for (auto _ : state)
        benchmark::DoNotOptimize(touchstoneText(d, "largest", 50, sweepFrequencies(10, 1000, 10001), problem));
}
BENCHMARK(BM_TouchstoneSweep10001)->Unit(benchmark::kMillisecond);

void BM_TableCsv(benchmark::State& state) {
    const Design& d = largestDesign();
    std::string problem;
    for (auto _ : state) benchmark::DoNotOptimize(tableCsv(d, TableKind::Nodes, problem));
}
BENCHMARK(BM_TableCsv)->Unit(benchmark::kMillisecond);

void BM_TableJson(benchmark::State& state) {
    const Design& d = largestDesign();
    std::string problem;
    for (auto _ : state) benchmark::DoNotOptimize(tableJson(d, "largest", TableKind::Nodes, problem));
}
BENCHMARK(BM_TableJson)->Unit(benchmark::kMillisecond);

void BM_PictureTuning(benchmark::State& state) {
    const Design& d = largestDesign();
    for (auto _ : state) {
        if (!drawPicture(d, PictureScreen::Tuning).empty()) state.SkipWithError("no fonts: run from the run folder");
        benchmark::DoNotOptimize(framebufferPng(1));
    }
}
BENCHMARK(BM_PictureTuning)->Unit(benchmark::kMillisecond);

void BM_StandardE96(benchmark::State& state) {
    const Design& d = largestDesign();
    const ESeriesRow& series = *findSeries("E96");
    for (auto _ : state) benchmark::DoNotOptimize(standardReport(roundToSeries(d, series.series), series, "largest"));
}
BENCHMARK(BM_StandardE96)->Unit(benchmark::kMillisecond);

}  // namespace
