// Drawing the tuning screen on the largest circuit: the whole screen as the first pass and the
// redraw after editing draw it, and the parts a tuning step redraws.
// Run from the run directory, where the font files are.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/MainScreenState.h"
#include "bench/LargestCircuit.h"
#include "chart/Overlays.h"
#include "chart/SmithGrid.h"
#include "desktop/Desktop.h"
#include "model/Analysis.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/ScriptedBackend.h"
#include "readouts/Readouts.h"

namespace {

class TuningScreen : public benchmark::Fixture {
   public:
    void SetUp(benchmark::State&) override {
        static const bool ready = [] {
            useDesktop();
            installBackend(std::make_unique<ScriptedBackend>(Script{}));
            registerFonts("*.FON");
            return true;
        }();
        (void)ready;
        buildLargestCircuit();
        updateTraceFlags();
        analyseCircuit();
        graphCycle = 0;
    }
};

// The tuning screen in the order of the main loop's full redraw, with the initial settings.
void drawTuningScreen(const MainScreenState& s) {
    drawMainLayout();
    showStepMode(s.continuousStep);
    drawSmithGrid();
    showReferenceImpedance();
    drawQOverlay(s.qValue);
    showElement(s.selectedElement);
    showFrequency(s.frequencyIndex);
    showConnectNodes(s.connectNodes);
    showConnectFreqs(s.connectFreqs);
    showLastNodeOnly(s.lastNodeOnly);
    drawReturnLossOverlay(s.returnLossTarget, s.frequencyIndex);
    drawReturnLossGraph(s.returnLossTarget);
    showNode(circuit.elementCount);
    markFirstStep(firstMarkerX[s.firstStepDigit]);
    markSecondStep(secondMarkerX[s.secondStepDigit]);
    markZoStep(zoMarkerX[s.zoStepDigit]);
    markQStep(qMarkerX[s.qStepDigit]);
    markRlStep(rlMarkerX[s.rlStepDigit]);
    showNodeTable(circuit.elementCount);
    drawTraces(s.connectNodes, s.connectFreqs, s.lastNodeOnly, s.frequencyIndex);
}

BENCHMARK_F(TuningScreen, WholeScreen)(benchmark::State& state) {
    MainScreenState s;
    s.qValue = 2;
    for (auto _ : state) {
        drawTuningScreen(s);
        benchmark::DoNotOptimize(framebuffer());
        benchmark::ClobberMemory();
    }
}

BENCHMARK_F(TuningScreen, Layout)(benchmark::State& state) {
    for (auto _ : state) {
        drawMainLayout();
        benchmark::ClobberMemory();
    }
}

// One curve of the history per call; every eighth call clears the graph too.
BENCHMARK_F(TuningScreen, ReturnLossCurve)(benchmark::State& state) {
    for (auto _ : state) {
        drawReturnLossGraph(-20);
        benchmark::ClobberMemory();
    }
}

// What a tuning step redraws besides the chart: the value, the graph's curve and the table.
BENCHMARK_F(TuningScreen, TuningStepReadouts)(benchmark::State& state) {
    for (auto _ : state) {
        showCapacitance(circuit.elements[1].capacitance);
        drawReturnLossGraph(-20);
        showNodeTable(circuit.elementCount);
        benchmark::ClobberMemory();
    }
}

}  // namespace
