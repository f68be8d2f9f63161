// One tuning step on the largest circuit, as the command runs it: the value changed and
// clamped, its readout, the analysis, the traces, the next curve of the graph and the node
// table. And one CONT step in the window backend, where each step waits for its frame.
// Run from the run directory, where the font files are.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/Commands.h"
#include "bench/TuningStepSetup.h"
#include "desktop/Desktop.h"
#include "platform/Backend.h"
#include "platform/ScriptedBackend.h"
#include "ui/Pointer.h"

namespace {

// Up and down in turn, so the value stays where it was.
void stepUpAndDown(benchmark::State& state, int slot) {
    MainScreenState s;
    s.selectedElement = int16_t(slot);
    s.selectedNode = int16_t(circuit.elementCount);
    for (auto _ : state) {
        dispatchCommand(s, 0, 0, '!');
        dispatchCommand(s, 0, 0, '1');
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(2 * state.iterations());  // steps
}

void BM_CapacitorStep(benchmark::State& state) {
    prepareLargestCircuit(true);
    stepUpAndDown(state, CapacitorSlot);
}
BENCHMARK(BM_CapacitorStep);

// A line's step also finds the strip for the new impedance.
void BM_LineImpedanceStep(benchmark::State& state) {
    prepareLargestCircuit(true);
    stepUpAndDown(state, LineSlot);
}
BENCHMARK(BM_LineImpedanceStep);

// CONT in the window backend (SDL's dummy video driver: no display needed): a step, then the
// pointer read that shows its picture at the next refresh. The button is not held, so each
// command is exactly one step and its frame.
void BM_ContinuousStepWithFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    installBackend(makeSdlBackend());
    prepareLargestCircuit(false);
    if (!inGraphicsMode()) {
        state.SkipWithError("no window in the dummy video driver");
        return;
    }
    startPointer();
    MainScreenState s;
    s.continuousStep = 1;
    s.selectedElement = CapacitorSlot;
    s.selectedNode = int16_t(circuit.elementCount);
    int key = '!';
    for (auto _ : state) {
        dispatchCommand(s, 0, 0, key);
        key = key == '!' ? '1' : '!';
    }
    state.SetItemsProcessed(state.iterations());
    restoreStartupMode();
    installBackend(std::make_unique<ScriptedBackend>(Script{}));
}
BENCHMARK(BM_ContinuousStepWithFrame)->UseRealTime()->MinTime(1.0);

}  // namespace
