// The largest circuit the program holds: 99 elements of every kind and placement (DIST CAP
// pairs among them) at 11 frequencies, for the benchmarks.
#pragma once

#include <iterator>

#include "model/Circuit.h"
#include "model/ElementModels.h"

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
    const uint16_t pattern[] = {Series | Cap,
                                ShuntBelow | Ind,
                                LineFamily | Series | TxLine,
                                ShuntAbove | Slc,
                                Series | Plc,
                                LineFamily | ShuntBelowShifted | TxOpen,
                                LineFamily | ShuntAbove | TxShrt,
                                DistCapFirst,
                                DistCapSecond,
                                Series | Ind,
                                ShuntBelow | Cap,
                                Series | Slc,
                                ShuntBelowShifted | Plc,
                                DistCapFirst};
    for (int slot = 1; slot <= MaxElements; ++slot) {
        createElement(slot);
        Element& e = circuit.elements[slot];
        e.kindFlags = pattern[(slot - 1) % std::size(pattern)];
        e.capacitance = (1 + slot % 7) * 1e-12;
        e.inductance = elementKind(e.kindFlags) == Cap ? 0 : (2 + slot % 5) * 1e-9;
        if (elementKind(e.kindFlags) == Ind) e.capacitance = NearZero;  // as the editor stores an IND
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
