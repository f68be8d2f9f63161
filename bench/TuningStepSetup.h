// The tuning screen's state for timing one step on the largest circuit: the circuit analysed
// and drawn into, the graph's curves from the start, the scripted backend unless the caller
// runs a window. Shared by the native benchmark and the browser's timing page.
#pragma once

#include <memory>

#include "bench/LargestCircuit.h"
#include "model/Analysis.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/ScriptedBackend.h"
#include "readouts/Readouts.h"

constexpr int CapacitorSlot = 1;  // series CAP
constexpr int LineSlot = 3;       // series TX LINE

inline void prepareLargestCircuit(bool scripted) {
    if (scripted) installBackend(std::make_unique<ScriptedBackend>(Script{}));
    registerFonts("*.FON");
    buildLargestCircuit();
    circuit.board = {4.5, 31, 1.4};
    updateTraceFlags();
    analyseCircuit();
    setGraphicsMode();
    graphCycle = 0;
}
