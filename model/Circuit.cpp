/*
 * Holds the one global circuit and the steps that clear, fill and annotate it. Elements and node
 * arrays sit in fixed slots, so releasing one only resets it to default values. Slot 0 holds the
 * load's samples and a placeholder element. createTerminations sets the frequency count, load and
 * source together, and discardTerminations clears them while leaving the elements in place.
 */
#include "model/Circuit.h"

Circuit circuit;
void (*circuitProgressMade)(const CircuitProgress&) = nullptr;

namespace {
constexpr Impedance DefaultTermination{50.0, 0.0};

// 0x2E00 is the three shunt bits plus Distributed: shunt lumped elements, TX OPEN, TX SHRT and
// DIST CAP count, TX LINE (0x1140) does not.
bool shuntOrDistributed(uint16_t kindFlags) { return (kindFlags & 0x2E00) != 0; }
// TX LINE also carries Series; LineFamily keeps it out of a series run.
bool plainSeries(uint16_t kindFlags) { return (kindFlags & Series) && !(kindFlags & LineFamily); }
}  // namespace

void resetCircuit() { circuit = Circuit{}; }

void createElement(int slot) {
    circuit.elements[slot] = Element{};
    for (NodeSample& s : circuit.nodes[slot]) s = NodeSample{};
}

void releaseElement(int slot) { createElement(slot); }

void releaseElements() {
    for (int i = 1; i <= circuit.elementCount; ++i) releaseElement(i);
    circuit.elementCount = 0;
}

void discardTerminations() {
    circuit.frequencyCount = 0;
    for (double& f : circuit.frequencies) f = 0.0;
    for (NodeSample& s : circuit.nodes[0]) s = NodeSample{};
    for (NodeSample& s : circuit.sourceConjugate) s = NodeSample{};
    circuit.elements[0] = Element{};
}

namespace {
// Only the first `count` samples get the default, so a count above MaxFrequencies fills every one
// and a count of zero or less fills none.
void fillDefault(NodeSample (&samples)[MaxFrequencies], int count) {
    for (int i = 0; i < MaxFrequencies; ++i) {
        samples[i] = NodeSample{};
        if (i < count) {
            samples[i].resistance = DefaultTermination.resistance;
            samples[i].reactance = DefaultTermination.reactance;
        }
    }
}
}  // namespace

void createLoad(int count) {
    circuit.frequencyCount = int16_t(count);
    for (double& f : circuit.frequencies) f = 0.0;
    fillDefault(circuit.nodes[0], count);
}

void createSource(int count) { fillDefault(circuit.sourceConjugate, count); }

void createTerminations(int count) {
    createLoad(count);
    createSource(count);
}

// Successive shunt elements run below, above, shifted, above, shifted; a previous value without a
// shunt bit, including 0, restarts at below.
uint16_t nextShuntBit(uint16_t previous) {
    if (previous & (ShuntBelow | ShuntBelowShifted)) return ShuntAbove;
    if (previous & ShuntAbove) return ShuntBelowShifted;
    return ShuntBelow;
}

uint16_t nextDistCapFlags(uint16_t previous) {
    return previous == DistCapFirst ? DistCapSecond : DistCapFirst;
}

void updateTraceFlags() {
    const int n = circuit.elementCount;
    for (int k = 1; k <= n; ++k) circuit.traceFlags[k] = 1;
    // Hides node k-1 when k continues its run: shunt, shunt, series gives flags 1, 0, 1, 1 for
    // nodes 0..3.
    for (int k = 1; k <= n; ++k) {
        const uint16_t before = circuit.elements[k - 1].kindFlags;
        const uint16_t here = circuit.elements[k].kindFlags;
        if ((shuntOrDistributed(before) && shuntOrDistributed(here)) ||
            (plainSeries(before) && plainSeries(here)))
            circuit.traceFlags[k - 1] = 0;
    }
    // Also covers an empty circuit, where the loop never runs.
    circuit.traceFlags[0] = 1;
}
