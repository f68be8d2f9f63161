// The design file's text: writing a design, and reading one back with every value checked.
// The format is described at the top of DesignFormat.cpp.
#pragma once

#include <string>
#include <string_view>

#include "design/Design.h"

constexpr int DesignVersion = 1;
constexpr std::string_view DesignFirstLinePrefix = "# zmatch design ";
// Far above the largest design (99 elements, 11 frequencies: about 40 KB).
constexpr size_t MaxDesignBytes = 1 << 20;

// The whole file. Numbers are written in the shortest form that reads back to the same double.
std::string writeDesign(const Design& design);

// A termination at the edge of the file's range (a load of 1e39 ohms, say) comes back from the
// circuit's normalised form a rounding past it (1.0000000000000001e+39 at a ZO of 0.01): such a
// value is put back on the edge, so that every design the reader took can be saved and read again.
void holdToFileRange(DesignFrequency& frequency);

// A refusal names the line (1-based) and the problem.
struct DesignReading {
    bool ok = false;
    Design design;
    int line = 0;
    std::string problem;
};

// Reads a design and checks it: a text that is not a design, of a newer version, damaged, or
// holding values the program could never have made is refused.
DesignReading readDesign(std::string_view text);

// The design's version that a text's first line declares, as readDesign reads it (a byte-order
// mark before it skipped, spaces and a carriage return after it allowed): 0 when the text does
// not begin as a design. A version newer than this program reads still marks a design.
int declaredDesignVersion(std::string_view text);
