// Matching networks computed for a design's terminations: the candidate ladders, their values
// solved or optimised for the best worst-case return loss over the design's frequencies, given
// standard values when asked, and a design's own ladder refined. Every candidate is scored
// with the program's element models and the tuning screen's return-loss measure.
//
// The parts, one file each in this folder:
//   Objective     the problem and the score of a ladder over its frequencies
//   Ladders       the palette entries the ladders are made of, as the editor makes them
//   Topologies    the table of forms and where each form's search starts
//   LSection      the closed-form L-networks (Pozar)
//   LadderSearch  a ladder's values as a point; the multi-start search
//   NelderMead    the simplex (Nelder and Mead)
//   Halton        the quasi-random spread of starting points (Halton)
//   SearchBoxes   the boxes the values are searched in
//   SeriesSnap    standard E-series values
//   Tolerance     the worst corner of a ladder's tolerances
//   Candidates    settling, ranking, writing and describing the candidates
//   Synthesis     the search and the refinement put together
//   CandidateFolder  the folder the candidates are written into
#pragma once

#include <string>
#include <vector>

#include "design/Design.h"
#include "model/Circuit.h"
#include "model/StandardValues.h"
#include "synth/Objective.h"

// A candidate that does not reach this at every frequency matches nothing.
constexpr double LeastReturnLoss = 0.1;  // dB

// The standard series that values may be snapped to (0: none).
constexpr int StandardSeries[] = {12, 24, 48, 96};
// The values of series E`series` within one decade, from 1 (1.0 .. 9.xx); those of
// model/StandardValues.h.
std::vector<double> seriesDecade(int series);

struct SynthesisOptions {
    bool lines = false;  // also the line forms: single stub, quarter-wave line, double stub
    int series = 0;      // E12, E24, E48 or E96 for the capacitors and inductors; 0 none
};

struct Candidate {
    std::string form;               // "L", "pi", "T", "2L", "arms", "stub", "qw", "qw+stub", "2stub", "refined"...
    std::vector<Element> elements;  // from the load, made as the editor makes them
    double worst = 0.0;             // dB
    double returnLoss[MaxFrequencies] = {};
};

// Every candidate form with its best values, best first, settled through the circuit (below)
// with `base`'s terminations, ZO and board. For one frequency the L-networks are the
// closed-form solutions (a form the load cannot reach is absent); every other form, and every
// form at several frequencies, is optimised. Left out: candidates that do not reach
// LeastReturnLoss or do no better than the load alone, those that do nearly as well without one
// of their elements, and those with a line whose strip the board cannot make. The line forms
// take the design's middle frequency as their reference.
std::vector<Candidate> synthesise(const Design& base, const MatchProblem& problem, const SynthesisOptions& options);

// The design's own ladder with its values (C, L, a line's Zo and length) optimised for the best
// worst case, kinds and positions kept, settled through the circuit; never worse than it was.
Candidate refineLadder(const Design& design, const MatchProblem& problem, const SynthesisOptions& options);

// The ladder as a design: the terminations, ZO and board of `base`, these elements, the tuning
// screen opening on the first element with the node table showing the network's input.
Design candidateDesign(const Design& base, const std::vector<Element>& elements);

// The candidate's ladder put into the circuit as zmatch opens it (applyDesign), the lines given
// their strips on the board, analysed by the program's analysis: the elements as they will be
// written and the return losses the tuning screen will show, which replace the candidate's own.
// False when the board cannot make one of its lines: the microstrip calculator finds no strip
// for its impedance, or only one narrower than a thousandth of an inch.
bool settleThroughCircuit(const Design& base, Candidate& candidate);

// One line of the table: the values in pF, nH, ohms and wavelengths, from the load.
std::string describeElements(const std::vector<Element>& elements);
