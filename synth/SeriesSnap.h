// Standard values: every capacitance and inductance a search found moved to a value of the E12,
// E24, E48 or E96 series (IEC 60063), choosing among each value's standard neighbours the
// combination with the best worst case.
#pragma once

#include <vector>

#include "synth/LadderSearch.h"

// Up to two standard values of series E`series` on each side of v (within [least, greatest]), in
// F or H: the nearest below, the next below, the nearest above, the next above.
std::vector<double> standardNeighbours(double v, int series, double least, double greatest);

// Snaps every capacitance and inductance the search optimises to the series. Answers the ladder's
// worst return loss; the ladder holds the values.
double snapToSeries(LadderSearch& search, int series);
