// The tuning screen's commands: one key or left click becomes one command.
#pragma once

#include "app/MainScreenState.h"

// Runs the first row of the command table that matches the position or the key.
void dispatchCommand(MainScreenState& state, int x, int y, int key);

// UPDATE / SMITH: clears and redraws the chart area with its grid and overlays.
void refreshChart(double qValue, double returnLossTarget, int frequencyIndex, int continuousStep);
