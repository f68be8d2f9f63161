// Standard values: every capacitance and inductance a search found moved to a value of the E12,
// E24, E48 or E96 series (IEC 60063), the standard values themselves searched for the best worst
// case around the continuous optimum.
#pragma once

#include <vector>

#include "synth/LadderSearch.h"

// How many steps of the series the search looks to each side of a value.
constexpr int StandardSteps = 3;

// The standard values of series E`series` within [least, greatest], ascending, around v (> 0):
// the `steps` below the one nearest to v (by ratio), that one, and the `steps` above; in F or H.
std::vector<double> standardWindow(double v, int series, int steps, double least, double greatest);

// Moves every capacitance and inductance the search optimises to the series: every combination of
// the values within StandardSteps of each (the search's values at first, then the best set found,
// until the best set is the middle of its own windows). A ladder with too many values for every
// combination changes one value at a time instead. Answers the ladder's worst return loss; the
// ladder holds the values.
double snapToSeries(LadderSearch& search, int series);
