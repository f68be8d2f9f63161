// The session's design: taken from the circuit and the tuning screen, kept saved in a design
// file as it changes, and opened from one at start-up.
#pragma once

#include <string>

#include "app/CommandLine.h"
#include "app/MainScreenState.h"
#include "design/Design.h"

// The design as it stands: the terminations back in ohms as entered (the source no longer
// conjugated), every element record, the board and the tuning state.
Design captureDesign(const MainScreenState& state);

// Puts a design into the circuit and answers the tuning state to start with. A design without
// elements is normalised to the first pass's ZO, for the entry screen that shows it.
MainScreenState applyDesign(const Design& design);

// Where the loop's changes go. The loop calls these at its saving points; without a session
// (as in the tests of the screens) nothing is saved.
struct DesignHooks {
    void (*changed)(const MainScreenState& state);   // a completed change
    void (*stepping)(const MainScreenState& state);  // one step of a held CONT repeat
    void (*closing)();                               // the program is ending, however
};
extern DesignHooks designHooks;
inline void designChanged(const MainScreenState& state) { designHooks.changed(state); }
inline void designStepping(const MainScreenState& state) { designHooks.stepping(state); }
inline void designClosing() { designHooks.closing(); }

// While CONT repeats a step, the design is saved at most this often.
constexpr double SteppingSaveInterval = 1.0;  // s

// The autosave: $XDG_STATE_HOME/zmatch/autosave.zmatch (or below ~/.local/state); "" when
// neither variable gives a folder. A run without arguments keeps the previous run's autosave
// once, beside it, as autosave.previous.zmatch, before its own first save.
std::string autosavePath();
std::string previousAutosavePath();

// Runs the program on the command line's design: DESIGN, the autosave (--resume), or a new
// design kept in the autosave. Answers the exit status: 2 for a design that cannot be opened.
int runDesignSession(const CommandLine& line);

// Saves written by the current or last session, for tests.
int designSavesWritten();
