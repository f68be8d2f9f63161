// Nelder and Mead's downhill simplex, maximising a score over a box: J. A. Nelder and R. Mead,
// "A simplex method for function minimization", The Computer Journal 7 (4), 1965, pp. 308-313;
// its steps (reflection, expansion, outside and inside contraction, shrink) as J. C. Lagarias,
// J. A. Reeds, M. H. Wright and P. E. Wright set them out in "Convergence properties of the
// Nelder-Mead simplex method in low dimensions", SIAM J. Optim. 9 (1), 1998, pp. 112-147.
// Every point tried is held to the box, coordinate by coordinate.
#pragma once

#include <functional>
#include <vector>

// What is searched: the score at a point, the box each coordinate keeps to, and a score that
// nothing betters (the search ends when it reaches it). The score is asked with a floor: a point
// that scores at or below it is never taken, so its score may be answered by any number below
// the floor (or by the score itself); one above the floor must be exact.
struct BoxedObjective {
    std::function<double(const std::vector<double>&, double floor)> score;
    std::vector<double> low, high;
    double ceiling;
};

// The simplex from u, with a step of `step` along each coordinate (downwards where upwards would
// leave the box), for `budget` scores after the first simplex's. Answers the best score; u
// becomes its point.
double nelderMead(const BoxedObjective& objective, std::vector<double>& u, double step, long budget);

// The simplex started again from its own result with halved steps (down to 0.02), at most six
// times and half the budget each, until it gains no more; a first result below `worthy` is not
// worth that. Answers the best score; u becomes its point.
double restartedNelderMead(const BoxedObjective& objective, std::vector<double>& u, double step, long budget,
                           double worthy);
