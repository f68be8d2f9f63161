// What every output of the export tool shares: the design in the circuit, its title, the
// listing's lines, and numbers and texts as the outputs write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/Design.h"
#include "model/Circuit.h"

// Puts the design into the circuit as `zmatch DESIGN` opens it and analyses it.
void analyseDesign(const Design& design);

// The impedance in ohms at node `node` (0: the load; elementCount: the input seen from the
// source end) and frequency index `frequency`, after analyseDesign.
Impedance nodeImpedance(int node, int frequency);

// What a design is called in the outputs: the file's name, with anything but printable ASCII
// replaced, so that no name can break a comment line of a netlist or a Touchstone file.
std::string designTitle(std::string_view path);

// The numbers of the outputs: the shortest text that reads back to the same double.
std::string shortestText(double value);

// A text as a JSON string: quotes and backslashes escaped (titles hold printable ASCII only).
std::string jsonString(const std::string& text);

// The listing's entry for element `slot` of the circuit, one text per listing line (a DIST CAP
// has two), after putDesignInCircuit.
std::vector<std::string> listingLines(int slot);

// Whether element j is the first half of a DIST CAP pair, its second half right after it: the
// two are one section of the ladder.
bool startsPair(const Design& design, int j);
