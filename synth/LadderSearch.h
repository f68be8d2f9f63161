// A ladder's values as the point a search moves: each value searched as its logarithm, so that a
// step is a ratio (picofarads and nanofarads alike). The best values come from a multi-start
// search: the given starting points and the best of a Halton spread over the values' boxes,
// each followed by the restarted Nelder-Mead simplex.
#pragma once

#include <vector>

#include "model/Circuit.h"
#include "synth/Losses.h"
#include "synth/NelderMead.h"
#include "synth/Objective.h"

// One value of one element: within [least, greatest] always, and spread over [low, high] when
// starting points are drawn.
struct Parameter {
    int element;
    double Element::*field;
    double least, greatest;
    double low, high;
};

// The ladder, its parameters and the problem: the objective of every search. Its score is the
// worst return loss; with `losses`, the worst transducer gain of the lossy ladder (synth/Losses.h).
struct LadderSearch {
    const MatchProblem& problem;
    std::vector<Element> ladder;
    std::vector<Parameter> parameters;
    const Losses* losses = nullptr;
    int firstFrequency = 0;  // where the scoring starts: the last ladder's worst frequency

    // The ladder given the point u (the second of a DIST CAP pair following the first).
    void set(const std::vector<double>& u);
    // The ladder's point.
    std::vector<double> get() const;
    // The ladder's score at u (the ladder is left at u).
    double score(const std::vector<double>& u);
    // The same where it lies above `floor`; at or below it, a number below `floor` or equal
    // to the score (ladderWorstAbove, lossyWorstAbove).
    double score(const std::vector<double>& u, double floor);
    // The ladder's score at its values.
    double measure() const;
    // The same where it lies above `floor`, as score(u, floor) answers.
    double measureAbove(double floor);
    // The score and the box for the simplex.
    BoxedObjective objective();
};

// The best values of the ladder: the given starting points and the best `spreadStarts` of
// `spreadPerParameter` Halton points per parameter, each followed by the simplex. Answers the
// best score; the ladder holds its values.
double optimiseLadder(LadderSearch& search, const std::vector<std::vector<double>>& starts, int spreadPerParameter,
                      int spreadStarts);
