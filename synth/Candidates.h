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

// The candidates settled through the circuit with `base`'s terminations, ZO and board, and
// those left that match, the same ladder once: first those that meet `base`'s return-loss target,
// the fewest parts first, then the others; best first within each.
void settleAndRank(const Design& base, const MatchProblem& problem, std::vector<Candidate>& candidates);
