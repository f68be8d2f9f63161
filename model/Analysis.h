// Brings every stored result of the circuit up to date, from scratch.
#pragma once

#include "model/Circuit.h"
#include "model/ElementModels.h"

// Renormalises the load and source to the current reference impedance, walks the ladder from
// the load to the source side at every frequency, and stores each sample's chart pixel.
void analyseCircuit();

// The node one element further from the load, at frequency f (MHz), from the node r0 + j x0
// before it; everything normalised to `reference`. `second` is the second half of a DIST CAP
// pair, walked with its first (nullptr otherwise). The circle crossings are those of TX LINE and
// DIST CAP; the lumped kinds and the stubs leave them 0, and a kindFlags that places nothing
// answers the node unchanged. analyseCircuit walks the circuit with it; the optimiser walks
// short ladders of its own with it.
LineResult elementStep(const Element& e, const Element* second, double r0, double x0, double f, double reference);

// Whether elementStep's circle crossings belong to the node: the line kinds.
inline bool stepsAlongLine(uint16_t kindFlags) {
    return elementKind(kindFlags) == TxLine || elementKind(kindFlags) == DistCap;
}

// Input return loss in dB of a network whose input is `node` against the match target
// `target` (the conjugated source), both normalised: |20 log10 g| with
// g = |z - t| / |z + conj(t)|. Infinite for a perfect match (and for the lossless case with
// both resistances 0 and x equal to the target's), NaN when a value is NaN.
double returnLossDb(const NodeSample& node, const NodeSample& target);
