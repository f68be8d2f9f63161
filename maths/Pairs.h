// Pairs of doubles whose sum carries about twice a double's precision, and the exact sums and
// products they are built from. Only for the maths folder's own files.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

// Each operation must round once, as written: no fused multiply-add, no wider registers.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated as doubles");

namespace maths {

struct DoublePair {
    double high, low;
};

#include "maths/Tables.inc"

// The whole number nearest v (ties to even), for |v| < 2^51: the adder's own rounding.
inline double nearestWhole(double v) {
    constexpr double Shifter = 0x1.8p52;
    return (v + Shifter) - Shifter;
}

// 2^n, for -1022 <= n <= 1023.
inline double powerOfTwo(int n) {
    const uint64_t bits = uint64_t(n + 1023) << 52;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// a + b exactly, as the rounded sum and its error.
inline DoublePair twoSum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b| (or a is zero).
inline DoublePair fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (Dekker), for |a|, |b| below 2^995.
inline DoublePair twoProduct(double a, double b) {
    constexpr double Splitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = Splitter * a, ah = ta - (ta - a), al = a - ah;
    const double tb = Splitter * b, bh = tb - (tb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// n / d for pairs, to about 100 bits: one division, the quotient's error found exactly and
// divided by the same reciprocal.
inline DoublePair divide(DoublePair n, DoublePair d) {
    const double inverse = 1 / d.high;
    const double q = n.high * inverse;
    const DoublePair p = twoProduct(q, d.high);
    const double rest = (((n.high - p.high) - p.low) + n.low - q * d.low) * inverse;
    return fastTwoSum(q, rest);
}

// r^3 / 6 as a pair, to about 100 bits: the leading term of the sine's series, which must be
// exact to the last bit of sin r.
inline DoublePair cubeOverSix(double r) {
    // r split once into halves of 26 bits, for both exact products.
    constexpr double Splitter = 134217729.0;  // 2^27 + 1
    const double t = Splitter * r, rh = t - (t - r), rl = r - rh;
    const double square = r * r;
    const double squareLow = ((rh * rh - square) + 2 * rh * rl) + rl * rl;
    const double ts = Splitter * square, sh = ts - (ts - square), sl = square - sh;
    const double cube = r * square;
    const double cubeLow = (((rh * sh - cube) + rh * sl + rl * sh) + rl * sl) + r * squareLow;
    const DoublePair p = twoProduct(cube, Sixth.high);
    return fastTwoSum(p.high, p.low + cube * Sixth.low + cubeLow * Sixth.high);
}

}  // namespace maths
