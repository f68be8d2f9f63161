/*
 * Halton coordinates: each index's digits in a prime base, mirrored behind the point, one prime
 * per coordinate.
 */
#include "synth/Halton.h"

#include <iterator>

namespace {

constexpr int Primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

}  // namespace

double radicalInverse(int i, int base) {
    double result = 0, fraction = 1.0 / base;
    // i = 6 in base 2 (110) gives 0.011, that is 0.375.
    while (i > 0) {
        result += fraction * (i % base);
        i /= base;
        fraction /= base;
    }
    return result;
}

double haltonCoordinate(int i, size_t k) { return radicalInverse(i, Primes[k % std::size(Primes)]); }
