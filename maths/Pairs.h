// Pairs of doubles whose sum carries about twice a double's precision, the exact sums and
// products they are built from, and the functions' kernels that work in them. Only for the
// maths folder's own files.
#pragma once

#include <cfloat>
#include <cstdint>

// Each operation must round once, as written: no fused multiply-add, no wider registers.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated as doubles");

namespace maths {

struct DoublePair {
    double high, low;
};

#include "maths/Tables.inc"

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

// n / d for pairs, to about 100 bits.
inline DoublePair divide(DoublePair n, DoublePair d) {
    const double q = n.high / d.high;
    const DoublePair p = twoProduct(q, d.high);
    const double rest = (((n.high - p.high) - p.low) + n.low - q * d.low) / d.high;
    return fastTwoSum(q, rest);
}

// r^3 / 6 as a pair, to about 100 bits: the leading term of the sine's series, which must be
// exact to the last bit of sin r.
inline DoublePair cubeOverSix(double r) {
    const DoublePair square = twoProduct(r, r);
    DoublePair cube = twoProduct(r, square.high);
    cube.low += r * square.low;
    const DoublePair p = twoProduct(cube.high, Sixth.high);
    return fastTwoSum(p.high, p.low + cube.high * Sixth.low + cube.low * Sixth.high);
}

// e^(x.high + x.low) = value * 2^exponent, for |x| below 746.
struct ScaledPair {
    DoublePair value;
    int exponent;
};
ScaledPair expPair(DoublePair x);

// log x as a pair, for finite x > 0.
DoublePair logPair(double x);

// atan t as a pair, for t >= 0 finite (t.low within half a unit of t.high).
DoublePair atanPair(DoublePair t);

}  // namespace maths
