// What every output of the export tool shares: the design put into the circuit and analysed, its
// title, the listing's lines and the way numbers and texts are written.
#include "export/Common.h"

#include <cstdio>

#include "design/DesignCircuit.h"
#include "library/MeasuredLoad.h"
#include "model/Analysis.h"
#include "model/Listing.h"
#include "model/ShortestReal.h"

// Splits the listing text at each "\n\r" pair, skipping both characters; for example "A\n\rB"
// gives {"A", "B"}, a trailing pair adds no empty line, and an empty text gives no lines.
std::vector<std::string> listingLines(int slot) {
    const std::string text = listingText(circuit.elements[slot], SeriesWord, ShuntWord);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\n\r", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The design in the circuit.

void analyseDesign(const Design& design) {
    // The analysis reads the circuit, so the design must be put into it first.
    putDesignInCircuit(design);
    analyseCircuit();
}

Impedance nodeImpedance(int node, int frequency) {
    // Samples are kept normalised to the reference impedance; for example 1.2 at ZO 50 gives 60
    // ohms.
    const NodeSample& s = circuit.nodes[node][frequency];
    return {s.resistance * circuit.referenceImpedance, s.reactance * circuit.referenceImpedance};
}

// The j < elementCount test ensures that element j + 1 is a real element, so the last element
// never starts a pair.
bool startsPair(const Design& d, int j) {
    return d.elements[j].kindFlags == DistCapFirst && j < d.elementCount &&
           d.elements[j + 1].kindFlags == DistCapSecond;
}

std::string designTitle(std::string_view path) { return printableFileName(path, "design"); }

std::string shortestText(double value) { return shortestRealText(value); }

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
