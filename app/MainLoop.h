// The program's entry and its one event loop on the tuning screen.
#pragma once

#include "app/MainScreenState.h"

// Where the loop's changes go: its caller decides (the design session keeps them saved). A hook
// left null is not called.
struct LoopHooks {
    void (*changed)(const MainScreenState& state) = nullptr;   // a completed change
    void (*stepping)(const MainScreenState& state) = nullptr;  // one step of a held CONT repeat
    void (*closing)() = nullptr;                               // the program is ending, however
};

// Runs the whole program: start-up, the main loop, the end. Answers the exit status. With a
// design opened from a file, the circuit already holds it and `opened` is its tuning state: a
// design with elements starts on the tuning screen with that selection.
int runProgram(const MainScreenState* opened = nullptr, const LoopHooks& hooks = {});

// One step of a held CONT repeat, told to the running loop's caller.
void loopStepping(const MainScreenState& state);

// The tuning screen of a design opened with elements, as the program shows it before its first
// pass (which then draws the traces): analysed, drawn whole, and its own selection shown.
void drawOpenedDesign(MainScreenState& s, const MainScreenState& opened);

// The parts of the whole tuning screen. The first pass and the redraw after editing draw them
// all, each in its own order.
enum class ScreenPart {
    Layout,
    StepMode,
    Grid,
    ReferenceImpedance,
    QOverlay,
    ReturnLossOverlay,  // the target's readout and circle
    Element,            // the selected element's readout
    Frequency,
    Switches,           // the three Y/N indicators
    ReturnLossGraph,
    Node,               // selects the last node and shows its number and markers
    StepMarkers,
    NodeTable,
    Count
};
void drawScreenPart(MainScreenState& state, ScreenPart part);

// The editing screens, the command table and the screen's drawing that the loop runs. Tests
// replace them to look at the loop alone.
struct MainLoopScreens {
    void (*enterImpedances)();
    void (*editCircuit)();
    void (*dispatchCommand)(MainScreenState& state, int x, int y, int key);
    void (*drawScreenPart)(MainScreenState& state, ScreenPart part);
};
extern MainLoopScreens mainLoopScreens;
void useRealScreens();

// The state of the last run, for tests to look at after it ended.
extern MainScreenState lastMainScreenState;
