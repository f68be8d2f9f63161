// The program's entry and its one event loop on the tuning screen.
#pragma once

#include "app/MainScreenState.h"

// Runs the whole program: start-up, the main loop, the end. Answers the exit status.
int runProgram();

// The editing screens and the command table the loop runs. Tests replace them to look at
// the loop alone.
struct MainLoopScreens {
    void (*enterImpedances)();
    void (*editCircuit)();
    void (*dispatchCommand)(MainScreenState& state, int x, int y, int key);
};
extern MainLoopScreens mainLoopScreens;
void useRealScreens();

// The state of the last run, for tests to look at after it ended.
extern MainScreenState lastMainScreenState;
