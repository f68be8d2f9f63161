// One tuning step of the largest circuit in the browser: the loop of bench_tuningstep's
// BM_CapacitorStep (the capacitor stepped up and down in turn), built for the web as the page
// is and timed with the browser's clock. bench/browser.sh loads it in headless Chromium and sets
// the median beside the native benchmark's.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/Commands.h"
#include "bench/TuningStepSetup.h"

namespace {
constexpr int Repetitions = 30;
constexpr int PairsPerRepetition = 50;
}  // namespace

int main() {
    prepareLargestCircuit(true);
    MainScreenState s;
    s.selectedElement = CapacitorSlot;
    s.selectedNode = int16_t(circuit.elementCount);
    std::vector<double> perStep;
    for (int r = 0; r < Repetitions; ++r) {
        const double start = emscripten_get_now();
        for (int i = 0; i < PairsPerRepetition; ++i) {
            dispatchCommand(s, 0, 0, '!');
            dispatchCommand(s, 0, 0, '1');
        }
        perStep.push_back((emscripten_get_now() - start) * 1000 / (2 * PairsPerRepetition));
        emscripten_sleep(0);  // back to the browser between repetitions, as the page's loop goes
    }
    std::nth_element(perStep.begin(), perStep.begin() + Repetitions / 2, perStep.end());
    const double median = perStep[Repetitions / 2];
    std::printf("browser step: %.1f us (median of %d)\n", median, Repetitions);
    EM_ASM({ window.stepMicroseconds = $0; }, median);
    return 0;
}
