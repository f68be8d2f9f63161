// The score every search maximises: a ladder's worst return loss over the problem's
// frequencies, as the tuning screen measures it at the network's input. The problem is the
// design's terminations normalised to its ZO.
#pragma once

#include <string>

#include "design/Design.h"
#include "model/Circuit.h"

// A better match than this is shown (and ranked) as this.
constexpr double MaxReturnLoss = 100.0;  // dB

// The terminations, normalised to the design's ZO as the analysis holds them: the load, and the
// source conjugated (what the network's input must equal for a perfect match).
struct MatchProblem {
    int count = 0;
    double frequencies[MaxFrequencies] = {};  // MHz
    NodeSample load[MaxFrequencies] = {};
    NodeSample target[MaxFrequencies] = {};
    double reference = 50.0;  // ohm
};

// The problem of a design, or "" and a sentence saying why no lossless network can match it.
std::string matchProblemOf(const Design& design, MatchProblem& problem);

// The return loss of a ladder (elements[0] next to the load) at each frequency, in dB: the
// tuning screen's measure at the network's input, held to 0 .. MaxReturnLoss (a value the
// models cannot give counts as 0). Answers the worst of them.
double ladderReturnLoss(const MatchProblem& problem, const Element* elements, int count,
                        double* perFrequency = nullptr);

// The tuning screen's measure of one node against its target, held to 0 .. MaxReturnLoss.
double heldReturnLoss(const NodeSample& input, const NodeSample& target);

// Half way between the problem's lowest and highest frequency, in MHz.
double middleFrequency(const MatchProblem& problem);

// ω = 2π f, in rad/s, of a frequency in MHz.
double angularFrequency(double megahertz);
