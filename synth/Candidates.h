// What becomes of a searched ladder: scored, settled through the circuit as zmatch will open it,
// kept only where every element earns its place, and ranked best first. (Writing a candidate as
// a design and describing it are declared in synth/Synthesis.h and made here too.)
#pragma once

#include <vector>

#include "model/Circuit.h"
#include "synth/Objective.h"
#include "synth/Synthesis.h"

// The ladder as a candidate of this form, with its return losses by the search's measure.
Candidate scored(const MatchProblem& problem, const char* form, std::vector<Element> ladder);

// The candidates settled through the circuit with `base`'s terminations, ZO and board, and
// those left that match: best first, the same ladder once.
void settleAndRank(const Design& base, const MatchProblem& problem, std::vector<Candidate>& candidates);
