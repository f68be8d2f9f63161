// The tuning screen's state for timing one step on the largest circuit: the circuit analysed
// and drawn into, the graph's curves from the start, the scripted backend unless the caller
// runs a window. Shared by the native benchmark and the browser's timing page.
#pragma once

#include <memory>

#include "bench/LargestCircuit.h"
#ifdef __EMSCRIPTEN__
#include "fonttable/FontTable.h"
#else
#include "desktop/Desktop.h"
#endif
#include "model/Analysis.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/ScriptedBackend.h"
#include "readouts/Readouts.h"

constexpr int CapacitorSlot = 1;  // series CAP
constexpr int LineSlot = 3;       // series TX LINE

// The fonts the program draws with where it runs: the table the page is built with, or the
// desktop's font files.
inline void useProgramFonts() {
#ifdef __EMSCRIPTEN__
    useGlyphSource(tableGlyphSource());
#else
    useDesktop();
#endif
}

inline void prepareLargestCircuit(bool scripted) {
    useProgramFonts();
    if (scripted) installBackend(std::make_unique<ScriptedBackend>(Script{}));
    registerFonts("*.FON");
    buildLargestCircuit();
    circuit.board = {4.5, 31, 1.4};
    updateTraceFlags();
    analyseCircuit();
    setGraphicsMode();
    graphCycle = 0;
}
