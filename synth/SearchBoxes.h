// Where the searches look for values: boxes of capacitance, inductance and line impedance drawn
// from the terminations' size at the middle frequency, held to what the board can etch, and the
// parameters each element gives a search.
#pragma once

#include <cmath>

#include "model/Circuit.h"
#include "synth/LadderSearch.h"
#include "synth/Objective.h"

struct Boxes {
    double capacitanceLow, capacitanceHigh;  // F
    double inductanceLow, inductanceHigh;    // H
    double impedanceLow, impedanceHigh;      // ohm
    double boardImpedance = INFINITY;        // ohm: the most a strip on the board gives
};

// Reactances from a tenth of the smallest termination to ten times the largest, at the middle
// frequency; line impedances from half the smallest termination to twice the largest, within
// what a strip on a board can be.
Boxes searchBoxes(const MatchProblem& problem);

// The boxes held to what the board can make (no board: ideal lines, no limit).
Boxes withinBoard(Boxes boxes, const BoardParameters& board);

// Element j's capacitance and inductance, whichever it has, as parameters of the search.
void addLumpedParameters(LadderSearch& search, int j, const Boxes& boxes);

// Element j's line impedance and electrical length (in that order, the length last) as parameters
// of the search: held to the
// boxes (`withinBox`, the line forms) or to what the editor and a strip allow (a design's own
// line, refined).
void addLineParameters(LadderSearch& search, int j, const Boxes& boxes, bool withinBox);
