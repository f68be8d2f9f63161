// The tuning screen's commands: one key or left click becomes one command.
#pragma once

#include "app/MainScreenState.h"
#include "model/ElementModels.h"  // the value ranges of the tuning steps

// Runs the first row of the command table that matches the position or the key. x, y is the
// pointer position last read (also when a key ended the wait); key is 0 after a click.
void dispatchCommand(MainScreenState& state, int x, int y, int key);

// UPDATE / SMITH: clears and redraws the chart area with its grid and overlays, and restarts
// the return-loss graph. It does not analyse; the traces come back at the next pass.
void refreshChart(double qValue, double returnLossTarget, int frequencyIndex, int continuousStep);

// Whether the selection names an element of the circuit (an emptied circuit has none).
bool hasSelectedElement(const MainScreenState& state);

// The markers under the selected element's value fields, for the fields its kind has.
void markElementSteps(const MainScreenState& state);

// The text that stands over the top panels when a line's recalculated strip is out of reach.
void showOutOfRange();

// One row of the command table, as tests and messages name it.
struct CommandRect {
    int left, top, right, bottom;  // inclusive
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr int CommandRowCount = 32;
const char* commandName(int row);
// The row's rectangle for the current step digits; empty (left > right) for a row without one.
CommandRect commandRect(int row, const MainScreenState& state);
// The row that a position or key would run now, or -1.
int matchingCommand(const MainScreenState& state, int x, int y, int key);
