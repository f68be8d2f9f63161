// A design into the global Circuit and back: what opening a design file and saving one do to
// the circuit, for the program and for the tools that compute with a design.
#pragma once

#include <complex>
#include <string>

#include "design/Design.h"
#include "model/Circuit.h"

// Puts a design into the circuit: its frequencies and terminations normalised to the ZO it will
// be shown at (a design without elements to the first pass's ZO, as the entry screen that shows
// it normalises), its element records, the trace flags and the board.
void putDesignInCircuit(const Design& design);

// The design the circuit holds: the terminations back in ohms as entered (the source no longer
// conjugated), every element record, the board, and `tuning` with its selection held to the
// circuit.
Design designFromCircuit(const DesignTuning& tuning);

// The same, for a moment when a screen is building the circuit: only what `progress` says is
// complete, with the terminations as that screen holds them.
Design designFromCircuit(const DesignTuning& tuning, const CircuitProgress& progress);

// The source a sweep of the measured load is matched to: the design's source when it is the same
// at every design frequency. Answers "" or, when the sources differ, why no source holds between
// the design's frequencies.
std::string sweepSource(const Design& design, std::complex<double>& source);
