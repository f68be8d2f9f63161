// The session's design: taken from the circuit and the tuning screen, kept saved in a design
// file as it changes, and opened from one at start-up.
#pragma once

#include <string>

#include "app/CommandLine.h"
#include "app/MainScreenState.h"
#include "design/Design.h"
#include "model/Circuit.h"
#include "platform/Paths.h"  // the autosave

// The design as it stands: the terminations back in ohms as entered (the source no longer
// conjugated), every element record, the board and the tuning state.
Design captureDesign(const MainScreenState& state);

// The same, for a moment when a screen is building the circuit: only what `progress` says is
// complete, with the terminations as that screen holds them.
Design captureDesign(const MainScreenState& state, const CircuitProgress& progress);

// Puts a design into the circuit and answers the tuning state to start with. A design without
// elements is normalised to the first pass's ZO, for the entry screen that shows it.
MainScreenState applyDesign(const Design& design);

// While CONT repeats a step, and while the entry screen or the editor completes one value or
// element after another, the design is saved at most this often.
constexpr double SavingInterval = 1.0;  // s

// Runs the program on the command line's design: DESIGN, the autosave (--resume), or a new
// design kept in the autosave. Answers the exit status: 2 for a design that cannot be opened
// or that another run holds, 1 when the last save failed (the window's title says so while it
// lasts). A design file that another program changed meanwhile is moved aside before the next
// save, as NAME.changed-YYYYMMDD-HHMMSS, and the title says so.
int runDesignSession(const CommandLine& line);

// Saves written by the current or last session, for tests.
int designSavesWritten();
