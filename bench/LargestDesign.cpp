// Writes the largest circuit (bench/LargestCircuit.h) as a design file, set for CONT on its
// first element, a series capacitor, stepped by 1 pF: the design that bench/cont-rate.sh holds.
//   largest_design PATH
#include <cstdio>
#include <string>

#include "app/DesignSession.h"
#include "bench/LargestCircuit.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: largest_design PATH\n");
        return 2;
    }
    buildLargestCircuit();
    circuit.board = {4.5, 31, 1.4};
    MainScreenState state;
    state.continuousStep = 1;
    state.selectedElement = 1;
    state.selectedNode = MaxElements;
    state.firstStepDigit = 3;  // 1 pF
    const std::string text = writeDesign(captureDesign(state));
    const DesignReading check = readDesign(text);
    if (!check.ok) {
        std::fprintf(stderr, "largest_design: the design does not read back: line %d: %s\n", check.line,
                     check.problem.c_str());
        return 1;
    }
    std::string problem;
    if (!saveDesignText(argv[1], text, problem)) {
        std::fprintf(stderr, "largest_design: %s: %s\n", argv[1], problem.c_str());
        return 1;
    }
    return 0;
}
