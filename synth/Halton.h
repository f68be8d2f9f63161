// The quasi-random points the searches start from: the Halton sequence (J. H. Halton, "On the
// efficiency of certain quasi-random sequences of points in evaluating multi-dimensional
// integrals", Numerische Mathematik 2, 1960, pp. 84-90), which fills the unit box evenly
// where random points would leave holes and clusters.
#pragma once

#include <cstddef>

// The radical inverse of i in `base`: i's digits in that base mirrored behind the point,
// i = Σ d_j b^j  ->  Σ d_j b^(−j−1), in [0, 1).
double radicalInverse(int i, int base);

// Coordinate k of the i-th point: the radical inverse of i in the k-th prime. The first twelve
// primes serve; a thirteenth coordinate takes the first prime again.
double haltonCoordinate(int i, size_t k);
