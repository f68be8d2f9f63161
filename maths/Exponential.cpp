// e^x, the logarithms, powers and the hyperbolic functions.
//  exp: x = k ln2/64 + r with |r| <= ln2/128, e^x = 2^(k/64) e^r from a table and a series.
//  log: x = 2^e m, m = c (1 + r) with c = 1 + j/128 from a table and |r| <= 2^-8, log(1 + r) a
//       series; the parts are added in pairs so that log x near 1 keeps every bit.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "maths/Maths.h"
#include "maths/Pairs.h"

namespace maths {

namespace {

// 1 / (1 + j/128), j = 0..128, rounded once.
constexpr auto InverseOfC = [] {
    std::array<double, 129> inverse{};
    for (int j = 0; j <= 128; ++j) inverse[j] = 1 / (1 + j / 128.0);
    return inverse;
}();

constexpr double ExpOverflow = 709.79;   // beyond: e^x is infinite
constexpr double ExpUnderflow = -745.2;  // below: e^x rounds to zero

// e^r - 1 - r for |r| <= ln2/128, to 2^-70 of e^r.
double expSeriesTail(double r) {
    return r * r *
           (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720 + r * (1.0 / 5040))))));
}

// log(1 + r) - r + r^2/2 for |r| <= 2^-8, to 2^-75 of r.
double logSeriesTail(double r) {
    return r * r * r *
           (1.0 / 3 + r * (-1.0 / 4 + r * (1.0 / 5 + r * (-1.0 / 6 + r * (1.0 / 7 + r * (-1.0 / 8 + r * (1.0 / 9)))))));
}

// e^(x.high + x.low) = value * 2^exponent, for |x| below 746.
struct ScaledPair {
    DoublePair value;
    int exponent;
};

ScaledPair expPair(DoublePair x) {
    const double kd = nearestWhole(x.high * (64 * InverseLn2.high));
    const int k = int(kd);
    const int j = k & 63;                   // k = 64 m + j, 0 <= j < 64
    const int m = (k - j) / 64;
    // r = x - k ln2/64: the first product is exact and the difference is exact (the two are close).
    const double head = x.high - kd * (Ln2Split.high / 64);
    const DoublePair d = twoSum(head, -kd * (Ln2Split.low / 64));
    // x.low joins r before the series: as its own term it would miss its product with r.
    const DoublePair r = twoSum(d.high, d.low + x.low);
    const double rLow = r.low;
    const DoublePair t = ExpTable[j];
    // 2^(j/64) e^r = t + t (r + tail) + t.low (1 + r); the part after t is below 2^-7 of it.
    const double low = t.high * (r.high + (rLow + expSeriesTail(r.high))) + t.low * (1 + r.high);
    return {fastTwoSum(t.high, low), m};
}

// x = m 2^e with 1 <= m < 2, from the bits (a subnormal x scaled up first), for finite x > 0.
struct Binary {
    double m;
    int e;
};
Binary binary(double x) {
    int e = 0;
    if (x < DBL_MIN) {
        x *= 0x1p54;
        e = -54;
    }
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    e += int(bits >> 52) - 1023;
    bits = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1023) << 52);
    double m;
    std::memcpy(&m, &bits, sizeof m);
    return {m, e};
}

// log x as a pair, for finite x > 0.
DoublePair logPair(double x) {
    auto [m, e] = binary(x);
    int j = int(nearestWhole((m - 1) * 128));
    if (j == 128) {  // m next to 2: take it as next to 1, so that x next to 1 has e = 0
        j = 0;
        m /= 2;
        ++e;
    }
    const double c = 1 + j / 128.0;
    const double d = m - c;  // exact
    // r = d / c as a pair, by the table's 1/c and one correction. r's halves serve both exact
    // products: with c (of 8 bits, whose products with the halves are exact) and with r/2.
    const double rHigh = d * InverseOfC[j];
    const DoublePair halves = split(rHigh);
    const DoublePair p = twoSum(c * halves.high, c * halves.low);
    const double rLow = ((d - p.high) - p.low) * InverseOfC[j];
    // e ln2 with the split ln2: e times its high part is exact. A non-zero e means |log x| is at
    // least 2^-9, where the split's 2^-93 is far below the last bit. The series' r^2/2 (up to
    // 2^-9 of r) joins the pairs too, and r's low part its product with 1/(1 + r): pow multiplies
    // log x by up to 745 / |log x|, so that log x near 1 must keep about 70 bits.
    const DoublePair s1 = twoSum(double(e) * Ln2Split.high, LogTable[j].high);
    const DoublePair s2 = twoSum(s1.high, rHigh);
    const double halfSquare = rHigh * (rHigh / 2);
    const DoublePair half = {halfSquare, productError(halves, {halves.high / 2, halves.low / 2}, halfSquare)};
    const DoublePair s3 = twoSum(s2.high, -half.high);
    const double low = s1.low + s2.low + s3.low - half.low + double(e) * Ln2Split.low + LogTable[j].low +
                       rLow * (1 - rHigh) + logSeriesTail(rHigh);
    return fastTwoSum(s3.high, low);
}

// log x in doubles for finite x > 0, with a bound on its error. x = 2^e m, m = c (1 + r) with
// 1/c = k/1024 from the quick table for m's first 9 bits after the point: r = m/c - 1 is then
// exact (m's upper 43 bits and its lower 10 bits each times 1/c are exact, and so is their sum, r
// being a whole number of 2^-62 below 2^-9), and log(1 + r) is a short series in doubles.
// m next to 2 is taken as m/2 next to 1, so that x next to 1 from below has e = 0 and nothing to
// cancel. The error stays below 2^-60 of log x.
Quick quickLog(double x) {
    auto [m, e] = binary(x);
    uint64_t bits;
    std::memcpy(&bits, &m, sizeof bits);
    const int i = int(bits >> 43) & 511;
    double r;
    DoublePair c{0, 0};  // log c
    if (i == 511) {
        ++e;
        r = m / 2 - 1;
    } else {
        const uint64_t upperBits = bits & ~((uint64_t(1) << 10) - 1);
        double upper;
        std::memcpy(&upper, &upperBits, sizeof upper);
        const double inverse = QuickLogInverse[i];
        r = (upper * inverse - 1) + (m - upper) * inverse;
        c = QuickLogTable[i];
    }
    const DoublePair s1 = twoSum(double(e) * Ln2Split.high, c.high);
    const DoublePair s2 = twoSum(s1.high, r);
    const double series = r * r * (-1.0 / 2 + r * (1.0 / 3 + r * (-1.0 / 4 + r * (1.0 / 5 + r * (-1.0 / 6 + r * (1.0 / 7))))));
    const DoublePair value = fastTwoSum(s2.high, s1.low + s2.low + double(e) * Ln2Split.low + c.low + series);
    return {value, std::fabs(value.high) * 0x1p-59};
}

// a 2^exponent for a small exponent.
DoublePair scaled(DoublePair a, int exponent) {
    const double p = powerOfTwo(exponent);
    return {a.high * p, a.low * p};
}

// The value rounded once: a normal result is the sum times a power of two, exactly.
double rounded(ScaledPair e) {
    if (e.exponent > -1022 && e.exponent <= 1023) return (e.value.high + e.value.low) * powerOfTwo(e.exponent);
    return scaledOnce(e.value, e.exponent);
}

// 1 / a for a pair.
DoublePair inverse(DoublePair a) { return divide({1, 0}, a); }

// sinh a and cosh a as pairs, for 0 <= a < 23.
struct Hyperbolic {
    DoublePair sinh, cosh;
};
Hyperbolic hyperbolicPairs(double a) {
    if (a < 1) {
        // The series, whose first terms (a and 1) are exact.
        const double z = a * a;
        const DoublePair third = cubeOverSix(a);
        const double sinhTail =
            a * z * z *
            (1.0 / 120 +
             z * (1.0 / 5040 +
                  z * (1.0 / 362880 +
                       z * (1.0 / 39916800 +
                            z * (1.0 / 6227020800 +
                                 z * (1.0 / 1307674368000 +
                                      z * (1.0 / 355687428096000 +
                                           z * (1.0 / 121645100408832000 + z * (1.0 / 51090942171709440000.0)))))))));
        const DoublePair half = twoProduct(a, a / 2);  // a^2 / 2, exactly
        const double zLow = 2 * half.low;             // a^2 = z + zLow
        const double coshTail =
            z * z *
            (1.0 / 24 +
             z * (1.0 / 720 +
                  z * (1.0 / 40320 +
                       z * (1.0 / 3628800 +
                            z * (1.0 / 479001600 +
                                 z * (1.0 / 87178291200 +
                                      z * (1.0 / 20922789888000 +
                                           z * (1.0 / 6402373705728000 + z * (1.0 / 2432902008176640000)))))))));
        const DoublePair s = fastTwoSum(a, third.high), c = fastTwoSum(1, half.high);
        return {fastTwoSum(s.high, s.low + third.low + sinhTail), fastTwoSum(c.high, c.low + half.low + coshTail + z * zLow / 12)};
    }
    const ScaledPair e = expPair({a, 0});
    const DoublePair up = scaled(e.value, e.exponent), down = inverse(up);
    auto halved = [](DoublePair p) { return DoublePair{p.high / 2, p.low / 2}; };
    return {halved(subtract(up, down)), halved(add(up, down))};
}

bool isOddInteger(double y) { return std::fabs(y) < 0x1p53 && std::fmod(y, 2) != 0 && std::trunc(y) == y; }
bool isInteger(double y) { return std::trunc(y) == y; }

}  // namespace

double scaledOnce(DoublePair a, int exponent) {
    const double v = a.high + a.low;
    if (exponent + std::ilogb(v) >= -1022) return std::ldexp(v, exponent);  // normal (or beyond): exact
    const int shift = exponent + 1074;                                    // v 2^shift units of 2^-1074
    if (shift + std::ilogb(v) < -2) return 0;                             // below half the smallest
    const double high = std::ldexp(a.high, shift), low = std::ldexp(a.low, shift);  // high < 2^52
    constexpr double Shifter = 0x1p52;  // high + 2^52 lies where the doubles are the whole numbers
    const double whole = (high + Shifter) - Shifter;
    const double units = whole + nearestWhole((high - whole) + low);
    return units * 0x1p-52 * 0x1p-1022;  // exact: a whole number below 2^52 of 2^-1074
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > ExpOverflow) return HUGE_VAL;
    if (x < ExpUnderflow) return 0;
    return rounded(expPair({x, 0}));
}

double log(double x) {
    if (std::isnan(x) || x == HUGE_VAL) return x;
    if (x < 0) return NAN;
    if (x == 0) return -HUGE_VAL;
    double result;
    if (roundedIfClear(quickLog(x), unturned, result)) return result;
    const DoublePair l = logPair(x);
    return l.high + l.low;
}

double log10(double x) {
    if (std::isnan(x) || x == HUGE_VAL) return x;
    if (x < 0) return NAN;
    if (x == 0) return -HUGE_VAL;
    auto toBase10 = [](DoublePair l) {
        const DoublePair p = twoProduct(l.high, InverseLn10.high);
        return fastTwoSum(p.high, p.low + l.high * InverseLn10.low + l.low * InverseLn10.high);
    };
    Quick quick = quickLog(x);
    quick.bound = quick.bound * InverseLn10.high + std::fabs(quick.value.high) * 0x1p-100;  // and the product's
    double result;
    if (roundedIfClear(quick, toBase10, result)) return result;
    const DoublePair l = toBase10(logPair(x));
    return l.high + l.low;
}

double pow(double x, double y) {
    if (y == 0 || x == 1) return 1;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 1) return x;
    if (y == 2) return x * x;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1) return 1;
        return (ax < 1) == (y < 0) ? HUGE_VAL : 0;
    }
    const bool odd = isOddInteger(y);
    if (x == 0 || std::isinf(x)) {
        // 0^y and inf^y: 0 or inf by the sign of y (inverted for 0), negative for an odd y.
        const double magnitude = (x == 0) == (y < 0) ? HUGE_VAL : 0;
        return odd && std::signbit(x) ? -magnitude : magnitude;
    }
    if (x < 0 && !isInteger(y)) return NAN;
    const double sign = x < 0 && odd ? -1 : 1;
    if (ax == 1) return sign;  // (-1)^y: y may be too large for the exact product below
    const DoublePair l = ax == 10 ? Ln10 : logPair(ax);  // powers of ten are the common case
    const double estimate = y * l.high;
    if (estimate > ExpOverflow) return sign * HUGE_VAL;
    if (estimate < ExpUnderflow) return sign * 0.0;
    const DoublePair p = twoProduct(y, l.high);
    return sign * rounded(expPair(fastTwoSum(p.high, p.low + y * l.low)));
}

double sinh(double x) {
    const double a = std::fabs(x);
    if (std::isnan(x) || std::isinf(x) || a < 0x1p-27) return x;
    double magnitude;
    if (a >= 23) {  // e^-a is below the last bit
        if (a > 711) return std::copysign(HUGE_VAL, x);
        ScaledPair e = expPair({a, 0});
        --e.exponent;
        magnitude = rounded(e);
    } else {
        const DoublePair s = hyperbolicPairs(a).sinh;
        magnitude = s.high + s.low;
    }
    return std::copysign(magnitude, x);
}

double cosh(double x) {
    const double a = std::fabs(x);
    if (std::isnan(x)) return x;
    if (a < 0x1p-27) return 1;
    if (a >= 23) {
        if (a > 711) return HUGE_VAL;
        ScaledPair e = expPair({a, 0});
        --e.exponent;
        return rounded(e);
    }
    const DoublePair c = hyperbolicPairs(a).cosh;
    return c.high + c.low;
}

double tanh(double x) {
    const double a = std::fabs(x);
    if (std::isnan(x) || a < 0x1p-27) return x;
    if (a >= 23) return std::copysign(1.0, x);
    const Hyperbolic h = hyperbolicPairs(a);
    const DoublePair t = divide(h.sinh, h.cosh);
    return std::copysign(t.high + t.low, x);
}

double asinh(double x) {
    const double a = std::fabs(x);
    if (std::isnan(x) || std::isinf(x) || a < 0x1p-27) return x;
    // log 2a + 1 / (4 a^2) + ... above 2^28, else log(a + sqrt(a^2 + 1)) with every sum in pairs:
    // the log of u = a or a + sqrt(a^2 + 1) then turned into asinh a; first the quick log.
    const bool large = a > 0x1p28;
    DoublePair u{a, 0};
    if (!large) {
        const DoublePair square = twoProduct(a, a);
        const DoublePair t = add({1, 0}, square);
        const double root = std::sqrt(t.high);
        const DoublePair rr = twoProduct(root, root);
        const double rootLow = ((t.high - rr.high) - rr.low + t.low) / (2 * root);
        u = add({a, 0}, {root, rootLow});
    }
    auto fromLog = [&](DoublePair lu) { return large ? add(lu, Ln2) : fastTwoSum(lu.high, lu.low + u.low / u.high); };
    Quick quick = quickLog(u.high);
    quick.bound += std::fabs(quick.value.high) * 0x1p-90;  // u's error and the turn's
    double result;
    if (!roundedIfClear(quick, fromLog, result)) {
        const DoublePair l = fromLog(logPair(u.high));
        result = l.high + l.low;
    }
    return std::copysign(result, x);
}

}  // namespace maths
