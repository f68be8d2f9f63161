// What becomes of a searched ladder: scored, settled through the circuit as zmatch will open it,
// kept only where every element earns its place, and ranked best first. (Writing a candidate as
// a design and describing it are declared in synth/Synthesis.h and made here too.)
#pragma once

#include <vector>

#include <string>

#include "model/Circuit.h"
#include "synth/LadderSearch.h"
#include "synth/Objective.h"
#include "synth/Synthesis.h"

// The search's values that lie at one of their limits (within a thousandth), each told with the
// element and the limit: "element 2's inductance at the search's least, 1e-06 nH".
std::vector<std::string> heldAtLimits(const LadderSearch& search);

// The ladder as a candidate of this form, with its return losses by the search's measure.
Candidate scored(const MatchProblem& problem, const char* form, std::vector<Element> ladder);

// The candidate as written judged on the whole problem (a measured load's design holds a few of
// its points): its worst over every point, the design's frequencies' kept as designWorst; and,
// with lossy parts, its measure with them.
void judgeOnProblem(const MatchProblem& problem, const Losses& losses, Candidate& candidate);

// The candidates settled through the circuit with `base`'s terminations, ZO and board, and
// those left that match, the same ladder once: first those that meet `base`'s return-loss target,
// the fewest parts first, then the others; best first within each. With lossy parts: by the worst
// transducer gain alone, the fewer parts among equals.
void settleAndRank(const Design& base, const MatchProblem& problem, std::vector<Candidate>& candidates,
                   const Losses& losses = {});
