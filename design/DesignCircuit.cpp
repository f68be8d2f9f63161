/*
 * Moves a design between the global circuit and a Design record, in both directions.
 * designFromCircuit copies the frequencies, terminations, element records and board out of the
 * circuit, turning terminations back into ohms with the source unconjugated, and holds the tuning
 * selection within what was copied. putDesignInCircuit clears the circuit and rebuilds it from a
 * design, normalising terminations to the ZO it will be shown at. sweepSource asks whether one
 * source holds at every design frequency.
 */
#include "design/DesignCircuit.h"

#include <algorithm>

#include "design/DesignFormat.h"
#include "model/ShortestReal.h"

Design designFromCircuit(const DesignTuning& tuning) {
    // Treats the whole circuit as complete, with terminations normalised rather than in ohms.
    return designFromCircuit(tuning, {circuit.frequencyCount, false, circuit.elementCount});
}

Design designFromCircuit(const DesignTuning& tuning, const CircuitProgress& progress) {
    Design d;
    d.frequencyCount = std::clamp(progress.frequencies, 0, int(circuit.frequencyCount));
    // The entry screen holds ohms, the source not conjugated; everywhere else they are
    // normalised to the stored reference, the source conjugated.
    const double zref = progress.terminationsInOhms ? 1.0 : circuit.storedReference;
    // Normalised sources are stored conjugated, so the reactance flips: stored 0.5+j0.2 at a
    // stored reference of 50 gives 25 ohm and -10 ohm.
    const double sourceSign = progress.terminationsInOhms ? 1.0 : -1.0;
    for (int i = 0; i < d.frequencyCount; ++i) {
        const NodeSample& load = circuit.nodes[0][i];
        const NodeSample& source = circuit.sourceConjugate[i];
        d.frequencies[i] = {circuit.frequencies[i], load.resistance * zref, load.reactance * zref,
                            source.resistance * zref, source.reactance * sourceSign * zref};
        // Rounding through the normalised form can land a hair outside the file's limits; this
        // pulls it back so the saved file reads again.
        holdToFileRange(d.frequencies[i]);
    }
    d.referenceImpedance = circuit.referenceImpedance;
    d.elementCount = std::clamp(progress.elements, 0, int(MaxElements));
    std::copy(circuit.elements + 1, circuit.elements + 1 + d.elementCount, d.elements + 1);
    d.board = circuit.board;

    DesignTuning& t = d.tuning;
    t = tuning;
    const int elements = d.elementCount;
    // Without elements the range is 1 to 1, as the reader demands.
    t.selectedElement = int16_t(std::clamp<int>(tuning.selectedElement, 1, std::max(1, elements)));
    t.selectedNode = int16_t(std::clamp<int>(tuning.selectedNode, 0, elements));
    t.frequencyIndex = int16_t(std::clamp<int>(tuning.frequencyIndex, 0, std::max(0, d.frequencyCount - 1)));
    return d;
}

void putDesignInCircuit(const Design& d) {
    releaseElements();
    discardTerminations();
    createTerminations(d.frequencyCount);
    // The entry screen's own normalisation, to the ZO the design will be shown at.
    const double zref = d.elementCount > 0 ? d.referenceImpedance : FirstPassReference;
    for (int i = 0; i < d.frequencyCount; ++i) {
        const DesignFrequency& f = d.frequencies[i];
        circuit.frequencies[i] = f.frequency;
        circuit.nodes[0][i].resistance = f.loadResistance / zref;
        circuit.nodes[0][i].reactance = f.loadReactance / zref;
        circuit.sourceConjugate[i].resistance = f.sourceResistance / zref;
        // Negating stores the source conjugated again.
        circuit.sourceConjugate[i].reactance = -f.sourceReactance / zref;
    }
    // Both get zref, so designFromCircuit multiplies by the same value it divided by here.
    circuit.referenceImpedance = circuit.storedReference = zref;
    circuit.elements[0] = Element{};
    for (int k = 1; k <= d.elementCount; ++k) {
        createElement(k);
        // The design's record overwrites whatever createElement left in slot k.
        circuit.elements[k] = d.elements[k];
    }
    circuit.elementCount = uint16_t(d.elementCount);
    updateTraceFlags();
    circuit.board = d.board;
    circuit.dimensionEntry = 0;
}

std::string sweepSource(const Design& design, std::complex<double>& source) {
    // With no frequencies `source` is left untouched; when sources differ it already holds the
    // first one.
    if (design.frequencyCount == 0) return "the design has no frequencies, so no source";
    const DesignFrequency& first = design.frequencies[0];
    source = {first.sourceResistance, first.sourceReactance};
    for (int i = 1; i < design.frequencyCount; ++i) {
        const DesignFrequency& f = design.frequencies[i];
        if (f.sourceResistance != first.sourceResistance || f.sourceReactance != first.sourceReactance)
            return "the design's source differs between its frequencies (at " + shortestRealText(first.frequency) +
                   " and " + shortestRealText(f.frequency) +
                   " MHz), so it is not known between them: a measured load's sweep needs one source";
    }
    return "";
}
