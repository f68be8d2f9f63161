// The largest circuit the program holds: 99 elements of every kind and placement (DIST CAP
// pairs among them) at 11 frequencies, for the benchmarks.
#pragma once

#include <iterator>

#include "model/Circuit.h"

inline void buildLargestCircuit() {
    resetCircuit();
    createTerminations(MaxFrequencies);
    circuit.referenceImpedance = circuit.storedReference = 50;
    for (int i = 0; i < MaxFrequencies; ++i) {
        circuit.frequencies[i] = 100 + 40 * i;
        circuit.nodes[0][i].resistance = 0.3 + 0.05 * i;
        circuit.nodes[0][i].reactance = -0.4 + 0.08 * i;
    }
    // One of every kind and placement in turn; DIST CAPs come in pairs.
    const uint16_t pattern[] = {0x0101, 0x0204, 0x1140, 0x0402, 0x0108, 0x1810, 0x1420,
                                0x2280, 0x2480, 0x0104, 0x0201, 0x0102, 0x0808, 0x2280};
    for (int slot = 1; slot <= MaxElements; ++slot) {
        createElement(slot);
        Element& e = circuit.elements[slot];
        e.kindFlags = pattern[(slot - 1) % std::size(pattern)];
        e.capacitance = (1 + slot % 7) * 1e-12;
        e.inductance = elementKind(e.kindFlags) == Cap ? 0 : (2 + slot % 5) * 1e-9;
        if (elementKind(e.kindFlags) == Ind) e.capacitance = 1e-30;
        e.lineImpedance = 30 + slot % 50;
        e.electricalLength = 0.02 + 0.01 * (slot % 9);
        e.referenceFrequency = 300;
        if (e.kindFlags == DistCapSecond) {
            e.lineImpedance = circuit.elements[slot - 1].lineImpedance;
            e.electricalLength = circuit.elements[slot - 1].electricalLength;
        }
    }
    circuit.elementCount = MaxElements;
}
