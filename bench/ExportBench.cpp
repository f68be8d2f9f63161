// zmatch-export's verbs on the largest circuit (99 elements of every kind, 11 frequencies), a
// 10,001-point Touchstone sweep of it, and the circuit ended in a measured load of 100,000 points
// (read, tabled, written as Touchstone and plotted). Run from the run folder, where the fonts lie.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/DesignSession.h"
#include "bench/LargestCircuit.h"
#include "export/Export.h"

namespace {

// Built once, on the first call, and shared by every benchmark here. buildLargestCircuit fills the
// global circuit, and captureDesign with default screen settings copies it into a Design. Each
// benchmark calls this before its timed loop, so the build is never timed.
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
        // The problem string is made fresh on each pass, so a message from one pass never carries
        // into the next; it is not checked.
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

// The largest sweep the tool writes, against C's printf("%.17g") of as many numbers (nine a line):
// what writing the numbers costs beside what computing them costs.
constexpr int LargestSweepPoints = MaxSweepPoints;
// The frequency followed by eight numbers, as the baseline below fills each line.
constexpr int NumbersPerTouchstoneLine = 9;

// The README's 10-ohm example: a series 31.831 nH by the 10-ohm load, a shunt 63.662 pF at the
// 50-ohm source end, at 100 MHz. Its few sections leave the writing of the numbers to be timed.
Design tenOhmDesign() {
    Design d;
    d.frequencyCount = 1;
    // Frequency, load resistance and reactance, source resistance and reactance: a 10 + j0 ohm
    // load and a 50 + j0 ohm source at 100 MHz.
    d.frequencies[0] = {100, 10, 0, 50, 0};
    d.referenceImpedance = 50;
    d.elementCount = 2;
    // Slot 1 sits at the load. At 100 MHz, 2π·1e8·31.831e-9 ≈ 20 ohms of series reactance, and
    // 1/(2π·1e8·63.662e-12) ≈ 25 ohms of shunt reactance: the L match with Q = sqrt(50/10 − 1) = 2
    // (20 = 2·10, 25 = 50/2).
    d.elements[1] = Element{.kindFlags = Series | Ind, .capacitance = NearZero, .inductance = 31.831e-9};
    d.elements[2] = Element{.kindFlags = ShuntBelow | Cap, .capacitance = 63.662e-12};
    return d;
}

void BM_TouchstoneSweep1000001(benchmark::State& state) {
    const Design d = tenOhmDesign();
    // Built once, outside the loop, so only the writing of the text is timed.
    const std::vector<double> frequencies = sweepFrequencies(10, 1000, LargestSweepPoints);
    std::string problem;
    for (auto _ : state) benchmark::DoNotOptimize(touchstoneText(d, "largest", 50, frequencies, problem));
}
BENCHMARK(BM_TouchstoneSweep1000001)->Unit(benchmark::kMillisecond);

void BM_Printf17gOfAsManyNumbers(benchmark::State& state) {
    // Numbers of the sweep's kinds: frequencies in MHz and S-parameters within the unit circle.
    const std::vector<double> frequencies = sweepFrequencies(10, 1000, LargestSweepPoints);
    std::vector<double> numbers;
    numbers.reserve(frequencies.size() * NumbersPerTouchstoneLine);
    for (size_t k = 0; k < frequencies.size(); ++k) {
        numbers.push_back(frequencies[k]);
        // Multiplying by 0.999 keeps every value strictly inside (−1, 1). For k = 0, n = 1 this
        // gives sin(1)·0.999 ≈ 0.8406.
        for (int n = 1; n < NumbersPerTouchstoneLine; ++n) numbers.push_back(std::sin(double(k) * 0.001 + n) * 0.999);
    }
    for (auto _ : state) {
        std::string out;
        // %.17g takes at most 24 characters, for example a sign, 17 digits, a point and "e-308",
        // plus one separator.
        out.reserve(numbers.size() * 25);
        char text[32];
        for (size_t i = 0; i < numbers.size(); ++i) {
            // snprintf returns the characters written, not counting the terminator. The 32-byte
            // buffer holds any %.17g double, so that count is what gets appended.
            out.append(text, size_t(std::snprintf(text, sizeof text, "%.17g", numbers[i])));
            // A newline follows every ninth number. For example, i = 8 gives (8 + 1) % 9 == 0.
            out += (i + 1) % NumbersPerTouchstoneLine != 0 ? ' ' : '\n';
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Printf17gOfAsManyNumbers)->Unit(benchmark::kMillisecond);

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
        // A non-empty result is drawPicture's failure message, here taken as missing fonts. The
        // PNG encoding of the drawn frame is timed together with the drawing.
        if (!drawPicture(d, PictureScreen::Tuning).empty()) state.SkipWithError("no fonts: run from the run folder");
        benchmark::DoNotOptimize(framebufferPng(1));
    }
}
BENCHMARK(BM_PictureTuning)->Unit(benchmark::kMillisecond);

void BM_StandardE96(benchmark::State& state) {
    const Design& d = largestDesign();
    const ESeriesRow& series = *findSeries("E96");
    // Rounding every value to E96 and writing the report are timed together.
    for (auto _ : state) benchmark::DoNotOptimize(standardReport(roundToSeries(d, series.series), series, "largest"));
}
BENCHMARK(BM_StandardE96)->Unit(benchmark::kMillisecond);

// The largest circuit with one source at every frequency, as a measured load's sweep needs, and a
// load of 100,000 points from 10 to 1000 MHz.
const Design& oneSourceDesign() {
    static const Design design = [] {
        Design d = largestDesign();
        for (int i = 0; i < d.frequencyCount; ++i) {
            d.frequencies[i].sourceResistance = 50;
            d.frequencies[i].sourceReactance = 0;
        }
        return d;
    }();
    return design;
}

constexpr int MeasuredPoints = 100000;

const std::string& measuredFile() {
    static const std::string path = [] {
        const std::string name = "bench-measured-load.s1p";
        std::ofstream out(name);
        // The Touchstone option line: frequencies in MHz, S-parameters as real and imaginary
        // parts, 50-ohm reference.
        out << "# MHZ S RI R 50\n";
        for (int k = 0; k < MeasuredPoints; ++k) {
            // The points are evenly spaced: k = 0 gives 10 MHz and k = 99,999 gives 1000 MHz.
            const double f = 10 + 990.0 * k / (MeasuredPoints - 1);
            // At f = 500 the impedance is z = 13 + j0, so s = (13 − 50)/(13 + 50) ≈ −0.587.
            const ComplexOhms z(8 + 0.01 * f, 0.05 * (f - 500)), s = (z - 50.0) / (z + 50.0);
            out << shortestText(f) << ' ' << shortestText(s.real()) << ' ' << shortestText(s.imag()) << '\n';
        }
        return name;
    }();
    return path;
}

const MeasuredLoad& measuredLoad() {
    static const MeasuredLoad load = [] {
        MeasuredLoad l;
        int status = 0;
        // The returned problem and the status are ignored here; BM_ReadMeasuredLoad100000 reports
        // a failed read.
        readMeasuredLoad(measuredFile(), 1, l, status);
        return l;
    }();
    return load;
}

void BM_ReadMeasuredLoad100000(benchmark::State& state) {
    const std::string& path = measuredFile();
    for (auto _ : state) {
        // A new load and status on each pass, so every read starts from empty.
        MeasuredLoad load;
        int status = 0;
        if (!readMeasuredLoad(path, 1, load, status).empty()) state.SkipWithError("the load file was not read");
        benchmark::DoNotOptimize(load);
    }
}
BENCHMARK(BM_ReadMeasuredLoad100000)->Unit(benchmark::kMillisecond);

void BM_LoadedTable100000(benchmark::State& state) {
    const MeasuredLoad& load = measuredLoad();
    std::string problem;
    for (auto _ : state) benchmark::DoNotOptimize(loadedTable(oneSourceDesign(), "largest", load, false, problem));
    // Checked only after the loop, so the last pass's problem is reported.
    if (!problem.empty()) state.SkipWithError(problem.c_str());
}
BENCHMARK(BM_LoadedTable100000)->Unit(benchmark::kMillisecond);

void BM_LoadedTouchstone100000(benchmark::State& state) {
    const MeasuredLoad& load = measuredLoad();
    std::string problem;
    for (auto _ : state) benchmark::DoNotOptimize(loadedTouchstone(oneSourceDesign(), "largest", load, 50, problem));
    if (!problem.empty()) state.SkipWithError(problem.c_str());
}
BENCHMARK(BM_LoadedTouchstone100000)->Unit(benchmark::kMillisecond);

void BM_PlotSvgAndPng100000(benchmark::State& state) {
    const MeasuredLoad& load = measuredLoad();
    for (auto _ : state) {
        PlotSweep sweep;
        // Each pass builds the sweep, then writes the SVG, then draws the raster and encodes it as
        // PNG.
        if (!measuredPlotSweep(oneSourceDesign(), load, sweep).empty()) state.SkipWithError("no sweep");
        benchmark::DoNotOptimize(plotSvg(oneSourceDesign(), "largest", sweep));
        if (!drawPlot(oneSourceDesign(), "largest", sweep).empty()) state.SkipWithError("no fonts: run from the run folder");
        benchmark::DoNotOptimize(framebufferPng(1));
    }
}
BENCHMARK(BM_PlotSvgAndPng100000)->Unit(benchmark::kMillisecond);

}  // namespace
