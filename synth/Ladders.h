// The ladders the candidates are: made from the editor's palette entries, as the editor makes
// them, so that a written candidate is what a user would have built.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Circuit.h"

// The palette entries the candidates are made of.
enum PaletteEntry : int {
    SeriesCapacitor = 0,
    ShuntCapacitor = 1,
    SeriesInductor = 2,
    ShuntInductor = 3,
    SeriesResonator = 4,  // an L-C pair in series, in the series path
    ShuntTank = 7,        // an L-C pair in parallel, to ground
    OpenStub = 8,
    ShortedStub = 9,
    SeriesLine = 10,
};

// The narrowest strip a line is given: a thousandth of an inch, about the finest a board is
// etched with.
constexpr double LeastStripWidth = 1.0;  // mil

// A stub or a line (not a DIST CAP).
bool inLineFamily(uint16_t kindFlags);

// The ladder the editor would make from these palette choices, values still 0; its lines
// referred to `lineFrequency` (MHz).
std::vector<Element> editorLadder(const std::vector<int>& entries, double lineFrequency);

// A capacitor or an inductor with its value.
struct Placed {
    int entry;
    double value;  // F or H
};

// A capacitor's or an inductor's value, held to what the editor accepts.
void setValue(Element& e, double value);

// The ladder of these capacitors and inductors, from the load.
std::vector<Element> lumpedLadder(const std::vector<Placed>& placed);
