// Matching networks computed for a design's terminations: the candidate ladders, their values
// solved or optimised for the best worst-case return loss over the design's frequencies, given
// standard values when asked, and a design's own ladder refined. Every candidate is scored
// with the program's element models and the tuning screen's return-loss measure.
//
// The parts, one file each in this folder:
//   Objective     the problem and the score of a ladder over its frequencies
//   Ladders       the palette entries the ladders are made of, as the editor makes them
//   Topologies    the table of forms and where each form's search starts
//   FilterStarts  the Chebyshev filters the wide-band forms start from (Matthaei, Young, Jones)
//   BodeFano      the most any lossless network can do on an R‖C or R+L load (Bode, Fano)
//   LSection      the closed-form L-networks (Pozar)
//   LadderSearch  a ladder's values as a point; the multi-start search
//   NelderMead    the simplex (Nelder and Mead)
//   Halton        the quasi-random spread of starting points (Halton)
//   SearchBoxes   the boxes the values are searched in
//   SeriesSnap    standard E-series values
//   Tolerance     the worst corner of a ladder's tolerances
//   Losses        parts with a finite Q, and a ladder's transducer gain with them
//   Candidates    settling, ranking, writing and describing the candidates
//   Synthesis     the search and the refinement put together
//   CandidateFolder  the folder the candidates are written into
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/Design.h"
#include "model/Circuit.h"
#include "model/StandardValues.h"
#include "synth/Losses.h"
#include "synth/Objective.h"

// A candidate that does not reach this at every frequency matches nothing.
constexpr double LeastReturnLoss = 0.1;  // dB

// The standard series that values may be snapped to (0: none).
constexpr int StandardSeries[] = {12, 24, 48, 96};
// The values of series E`series` within one decade, from 1 (1.0 .. 9.xx); those of
// model/StandardValues.h.
std::vector<double> seriesDecade(int series);

// The most capacitors and inductors (a resonator arm is two) in a searched ladder: by default
// those of two to four, which are quickly searched; up to six for wide bands.
constexpr int LeastParts = 2, DefaultMostParts = 4, MostParts = 6;

struct SynthesisOptions {
    bool lines = false;  // also the line forms: single stub, quarter-wave line, double stub
    int series = 0;      // E12, E24, E48 or E96 for the capacitors and inductors; 0 none
    Losses losses;       // the parts' Q: with any, the search maximises the worst transducer gain
    int mostParts = DefaultMostParts;  // LeastParts .. MostParts
    // Called by synthesise() as each ladder (a form with its kinds of part) has been searched, with
    // the ladders searched so far and those of the whole run: `done` rises by one each call, from
    // 1 to `total`, which stays the same. Not called when empty, nor when nothing is searched.
    std::function<void(int done, int total)> progress;
};

struct Candidate {
    std::string form;               // "L", "pi", "T", "2L", "arms", "stub", "qw", "qw+stub", "2stub", "refined"...
    std::vector<Element> elements;  // from the load, made as the editor makes them
    double worst = 0.0;             // dB, over the problem's points: what the candidates are ranked by
    double designWorst = 0.0;       // dB, over the design's frequencies (a measured load's few)
    double returnLoss[MaxFrequencies] = {};  // at the design's frequencies
    std::vector<std::string> heldAtLimits;   // the values the search held at one of its limits
    // With lossy parts: the ladder with its losses over the problem's points, what it is ranked by.
    bool lossy = false;
    LossyMeasure withLosses;
};

// The candidate's values that no one can buy or place, each with the limit that binds: a
// capacitor below LeastPartCapacitance, an inductor below LeastPartInductance, a value the
// search held at one of its limits. None for a ladder of parts that can be had.
std::vector<std::string> valueWarnings(const Candidate& candidate);

// A ladder that falls this far below its worst half way between two of the design's frequencies
// shows that they are too sparse to stand for a band.
constexpr double SparseFall = 3.0;  // dB

// Where the design's frequencies are too sparse to stand for the band between them: the ladder's
// return loss half way between each two neighbouring frequencies, the load and source taken as
// straight lines between them (in R and X), when it lies more than SparseFall below the ladder's
// worst. Answers the lowest such point: its frequency, the two neighbours and the return loss
// there; false when there is none (one frequency has no band to stand for).
struct SparsePoint {
    double frequency = 0.0, below = 0.0, above = 0.0;  // MHz
    double returnLoss = 0.0;                             // dB
};
bool sparseBetween(const Design& base, const Candidate& candidate, SparsePoint& point);

// Every candidate form with its best values, best first (with lossy parts: by the worst
// transducer gain, then the fewer parts), settled through the circuit (below)
// with `base`'s terminations, ZO and board. For one frequency the L-networks are the
// closed-form solutions (a form the load cannot reach is absent); every other form, and every
// form at several frequencies, is optimised. Left out: candidates that do not reach
// LeastReturnLoss or do no better than the load alone, those that do nearly as well without one
// of their elements, and those with a line whose strip the board cannot make. The line forms
// take the design's middle frequency as their reference. For a measured load (bandProblemOf)
// `base` is the design written, holding a few of the problem's points, and a candidate's worst
// is that over every point of the problem.
std::vector<Candidate> synthesise(const Design& base, const MatchProblem& problem, const SynthesisOptions& options);

// The design's own ladder with its values (C, L, a line's Zo and length) optimised for the best
// worst case (with lossy parts: the worst transducer gain), kinds and positions kept, settled
// through the circuit; never worse than it was. For a measured load (bandProblemOf) `design` is
// the design written, and the worst is that over every point of the problem.
Candidate refineLadder(const Design& design, const MatchProblem& problem, const SynthesisOptions& options);

// The ladder as a design: the terminations, ZO and board of `base`, these elements, the tuning
// screen opening on the first element with the node table showing the network's input.
Design candidateDesign(const Design& base, const std::vector<Element>& elements);

// The candidate's ladder put into the circuit as zmatch opens it (putDesignInCircuit), the lines given
// their strips on the board, analysed by the program's analysis: the elements as they will be
// written and the return losses the tuning screen will show, which replace the candidate's own.
// False when the board cannot make one of its lines: the microstrip calculator finds no strip
// for its impedance, or only one narrower than a thousandth of an inch.
bool settleThroughCircuit(const Design& base, Candidate& candidate);

// The ladder's parts: a capacitor, an inductor, a line or a stub is one, a resonator arm two.
int partCount(const std::vector<Element>& ladder);

// One line of the table: the values in pF, nH, ohms and wavelengths, from the load.
std::string describeElements(const std::vector<Element>& elements);
