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

// (a.high + a.low) 2^exponent rounded once, for a positive pair (a.low within half a unit of
// a.high) whose result may fall below the smallest normal double. Rounding the pair to a double
// first and then to the subnormals' coarser grid would round twice: there the pair is rounded
// as a whole number of the smallest subnormal, 2^-1074.
double scaledOnce(DoublePair a, int exponent);  // in Exponential.cpp, out of the common paths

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

// a + b for pairs, to about 100 bits.
inline DoublePair add(DoublePair a, DoublePair b) {
    const DoublePair s = twoSum(a.high, b.high);
    return fastTwoSum(s.high, s.low + a.low + b.low);
}

inline DoublePair subtract(DoublePair a, DoublePair b) { return add(a, {-b.high, -b.low}); }

// a as its high 26 bits and the rest (Veltkamp), whose products with other halves are exact.
inline DoublePair split(double a) {
    constexpr double Splitter = 134217729.0;  // 2^27 + 1
    const double t = Splitter * a, high = t - (t - a);
    return {high, a - high};
}

// The error of the rounded product p = a * b, from the halves of a and b (Dekker).
inline double productError(DoublePair a, DoublePair b, double p) {
    return ((a.high * b.high - p) + a.high * b.low + a.low * b.high) + a.low * b.low;
}

// a * b exactly, for |a|, |b| below 2^995.
inline DoublePair twoProduct(double a, double b) {
    const double p = a * b;
    return {p, productError(split(a), split(b), p)};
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
    const DoublePair halves = split(r);  // split once, for both exact products
    const double square = r * r;
    const double squareLow = productError(halves, halves, square);
    const double cube = r * square;
    const double cubeLow = productError(halves, split(square), cube) + r * squareLow;
    const DoublePair p = twoProduct(cube, Sixth.high);
    return fastTwoSum(p.high, p.low + cube * Sixth.low + cubeLow * Sixth.high);
}

// A result as a pair and a bound on the pair's error, from a quicker computation than the one
// that settles every case.
struct Quick {
    DoublePair value;
    double bound;
};

// The quick pair, moved as `turn` says, rounded where its bound leaves no doubt (Ziv's test: both
// ends of the bound round alike); false where the slower computation must decide.
template <typename Turn>
bool roundedIfClear(const Quick& quick, Turn turn, double& result) {
    if (quick.bound < 0) return false;
    const DoublePair value = turn(quick.value);
    result = value.high + (value.low + quick.bound);
    return result == value.high + (value.low - quick.bound);
}

inline DoublePair unturned(DoublePair value) { return value; }

}  // namespace maths
