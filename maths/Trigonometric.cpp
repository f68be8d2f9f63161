// sin, cos and tan, the arc tangents and hypot.
//  sin, cos, tan: x = k pi/2 + r with |r| <= pi/4, found to about 100 bits: by pi/2 in four
//  parts (Cody and Waite) below 2^20 pi/2, and above it from the bits of 2/pi in whole-number
//  arithmetic (Payne and Hanek), so that a huge argument still has its true remainder. Then the
//  series of sin r and cos r, their leading terms in pairs.
//  atan: t = c + (t - c) / (1 + t c) folded with c = k/1024 and atan c from a table, the rest a
//  series: in doubles with a bound on the error, and where that leaves the rounding in doubt, in
//  pairs with c = k/64.
#include <cmath>

#include "maths/Maths.h"
#include "maths/Pairs.h"

namespace maths {

namespace {

constexpr double CodyWaiteLimit = 0x1p20 * 1.5707963267948966;

// 64 bits of 2/pi starting `position` bits after the point (position > -64: the bits before
// the point are zeros).
uint64_t twoOverPiBits(int position) {
    auto word = [](int index) { return index < 0 ? uint64_t(0) : TwoOverPiBits[index]; };
    const int shifted = position + 64;  // a word of zeros before the point
    const int index = shifted / 64 - 1, offset = shifted % 64;
    return offset == 0 ? word(index) : (word(index) << offset) | (word(index + 1) >> (64 - offset));
}

struct Reduced {
    int quadrant;  // k mod 4
    DoublePair r;
};

// x = k pi/2 + r for |x| >= 2^20 pi/2 (finite): x 2/pi mod 4 from 192 bits of 2/pi around the
// ones that count, in whole numbers.
Reduced reduceHuge(double x) {
    using u128 = unsigned __int128;
    int exponent;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    const uint64_t m = uint64_t(std::ldexp(fraction, 53));  // |x| = m 2^e
    const int e = exponent - 53;
    // Bits of 2/pi from the one worth 2^1 once multiplied by 2^e: the earlier ones give whole
    // multiples of 4. The product m * window then has its point 190 bits up.
    const int first = e - 2;
    const uint64_t w0 = twoOverPiBits(first), w1 = twoOverPiBits(first + 64), w2 = twoOverPiBits(first + 128);
    const u128 t2 = u128(m) * w2, t1 = u128(m) * w1, t0 = u128(m) * w0;
    const uint64_t p3 = uint64_t(t2);
    u128 carry = (t2 >> 64) + uint64_t(t1);
    const uint64_t p2 = uint64_t(carry);
    carry = (carry >> 64) + (t1 >> 64) + uint64_t(t0);
    const uint64_t p1 = uint64_t(carry);
    int quadrant = int(p1 >> 62) & 3;
    u128 f = (u128(p1 & ((uint64_t(1) << 62) - 1)) << 66) | (u128(p2) << 2) | (p3 >> 62);
    if (f >> 127) ++quadrant;  // a fraction of a half or more: the next quadrant, from below
    const auto s = __int128(f);  // the fraction in [-1/2, 1/2), times 2^128
    // s 2^-128 in pairs: three pieces that doubles hold exactly.
    const double c1 = std::ldexp(double(int64_t(s >> 75)), -53);
    const double c2 = std::ldexp(double(int64_t((s >> 22) & ((__int128(1) << 53) - 1))), -106);
    const double c3 = std::ldexp(double(int64_t(s & ((1 << 22) - 1))), -128);
    const DoublePair q = twoSum(c1, c2);
    const DoublePair turn = fastTwoSum(q.high, q.low + c3);
    const DoublePair p = twoProduct(turn.high, HalfPi.high);
    DoublePair r = fastTwoSum(p.high, p.low + turn.high * HalfPi.low + turn.low * HalfPi.high);
    if (x < 0) {
        r = {-r.high, -r.low};
        quadrant = -quadrant;
    }
    return {quadrant & 3, r};
}

Reduced reduce(double x) {
    if (std::fabs(x) <= 0.7853981633974483) return {0, {x, 0}};
    if (std::fabs(x) >= CodyWaiteLimit) return reduceHuge(x);
    const double k = nearestWhole(x * TwoOverPi.high);
    const double head = x - k * HalfPiParts[0];  // exact: the product is exact and the two are close
    // The next two products are exact too, and the last part's (below 2^-83) is rounded by less
    // than 2^-136. Where x is close to k pi/2, r keeps only the bits that survive the
    // cancellation, so pi/2 must be known to far more than 106 bits: the four parts hold about 155.
    const DoublePair r1 = twoSum(head, -k * HalfPiParts[1]);
    const DoublePair r2 = twoSum(r1.high, -k * HalfPiParts[2]);
    return {int(int64_t(k) & 3), fastTwoSum(r2.high, r1.low + r2.low - k * HalfPiParts[3])};
}

// sin x - x + x^3/6 for |x| <= pi/4 (a little more), z = x^2 rounded.
double sinSeriesTail(double x, double z) {
    return x * z * z *
           (1.0 / 120 +
            z * (-1.0 / 5040 +
                 z * (1.0 / 362880 +
                      z * (-1.0 / 39916800 +
                           z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 + z * (1.0 / 355687428096000)))))));
}

// sin r and cos r as pairs for |r| <= pi/4 (a little more), r = r.high + r.low.
DoublePair sinKernel(DoublePair r) {
    const double z = r.high * r.high;
    const DoublePair third = cubeOverSix(r.high);
    const double tail = sinSeriesTail(r.high, z);
    const DoublePair s = fastTwoSum(r.high, -third.high);
    return fastTwoSum(s.high, s.low - third.low + tail + r.low * (1 - z / 2));
}

// sin r in doubles, with a bound on how far it lies from the value whose rounding sinKernel
// gives: where the bound leaves the rounding in no doubt, the result is sinKernel's to the bit.
// x^3/6 without exact products: x's head of 17 bits has an exact cube, 6q + e with q its sixth
// rounded and e found by two exact differences (each of two numbers within a factor of two);
// the rest of the cube, xl (x^2 + x xh + xh^2), is below 2^-15 of it. The series' tail is
// sinKernel's own, to the bit, so that its rounding errors are the same in both; what differs is
// the rounding of the sums that take it in (2^-52 of it in each) and the cube's (below 2^-66 of x).
Quick quickSin(DoublePair r) {
    constexpr double HeadSplitter = 0x1p36 + 1;  // leaves a head of 53 - 36 bits
    const double x = r.high, z = x * x;
    const double scaled = HeadSplitter * x, xh = scaled - (scaled - x), xl = x - xh;
    const double cube = xh * xh * xh;
    const double q = cube * Sixth.high;
    const double e = (cube - 4 * q) - 2 * q;
    const double rest = xl * (z + x * xh + xh * xh);
    const double tail = sinSeriesTail(x, z);
    const DoublePair head = fastTwoSum(x, -q);
    const double low = ((head.low + r.low * (1 - z / 2)) - (e + rest) * Sixth.high) + tail;
    return {fastTwoSum(head.high, low), std::fabs(tail) * 0x1p-50 + std::fabs(x) * 0x1p-63};
}

DoublePair cosKernel(DoublePair r) {
    const DoublePair square = twoProduct(r.high, r.high);
    const double z = square.high;
    const double tail =
        z * z *
        (1.0 / 24 +
         z * (-1.0 / 720 +
              z * (1.0 / 40320 +
                   z * (-1.0 / 3628800 +
                        z * (1.0 / 479001600 +
                             z * (-1.0 / 87178291200 + z * (1.0 / 20922789888000 + z * (-1.0 / 6402373705728000))))))));
    const DoublePair w = twoSum(1, -square.high / 2);
    // The tail's z^4/24 takes the square's low part too: it is worth a twentieth of the last bit.
    return fastTwoSum(w.high, w.low - square.low / 2 - r.high * r.low + tail + z * square.low / 12);
}

double rounded(DoublePair p) { return p.high + p.low; }

// c t exactly for a c of at most 27 significant bits (k/1024): t's halves times c are exact.
DoublePair shortTimes(double c, double t) {
    const DoublePair halves = split(t);
    return twoSum(c * halves.high, c * halves.low);
}

// atan u - u for |u| <= 1/128 (a little more), to 2^-84 of u.
double atanSeriesTail(double u) {
    const double z = u * u;
    return u * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13))))));
}

// sin r rounded: the quick sine where its bound settles the rounding, else the pairs.
double sinReduced(DoublePair r) {
    double v;
    if (!roundedIfClear(quickSin(r), unturned, v)) v = rounded(sinKernel(r));
    return v;
}

// sin(k pi/2 + r) for the quadrant k mod 4: sin r or cos r, turned.
double sineInQuadrant(int quadrant, DoublePair r) {
    const double v = quadrant % 2 != 0 ? rounded(cosKernel(r)) : sinReduced(r);
    return quadrant >= 2 ? -v : v;
}

// The table's steps in one of the pairs' steps of 1/64.
constexpr int FineSteps = 16;

// atan t as a pair, for t >= 0 finite (t.low within half a unit of t.high).
DoublePair atanPair(DoublePair t) {
    DoublePair u;
    int k;
    bool steep = t.high > 1;
    if (steep) {
        // atan t = pi/2 - atan c - atan((1 - c t) / (t + c)) with c = k/64 near 1/t.
        k = int(nearestWhole(64 / t.high));
        const double c = k / 64.0;
        const DoublePair ct = shortTimes(c, t.high);
        const DoublePair n = twoSum(1 - ct.high, -ct.low - c * t.low);  // 1 - ct.high is exact: c t is near 1
        const DoublePair d = twoSum(t.high, c);
        u = divide(n, fastTwoSum(d.high, d.low + t.low));
    } else {
        k = int(nearestWhole(t.high * 64));
        u = t;
        if (k > 0) {
            // u = (t - c) / (1 + t c): the numerator's first difference is exact, t and c being close.
            const double c = k / 64.0;
            const DoublePair n = twoSum(t.high - c, t.low);
            const DoublePair ct = shortTimes(c, t.high);
            const DoublePair d = fastTwoSum(1, ct.high);
            u = divide(n, fastTwoSum(d.high, d.low + ct.low + c * t.low));
        }
    }
    const DoublePair a = AtanTable[FineSteps * k];
    const DoublePair s = twoSum(a.high, u.high);
    const DoublePair atan = fastTwoSum(s.high, s.low + a.low + u.low + atanSeriesTail(u.high));
    return steep ? subtract(HalfPi, atan) : atan;
}

// atan u - u for |u| <= 2^-11 (a little more), to 2^-91 of u: the quick quotient's tail, whose
// first three terms are all it needs and whose shorter chain of operations is quicker.
double shortAtanSeriesTail(double u) {
    const double z = u * u;
    return u * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7)));
}

// atan(n/d) for 0 < n <= d < 2^450 (q = n/d rounded) by the table's reduction with a plain
// quotient u = (n - c d) / (d + c n), in error by at most three of its roundings: a pair and a
// bound on its error. A bound below zero: no quick answer (n/d below 1/2048, where the quotient's
// own rounding is the result's). Where the bound leaves the rounding in no doubt, the answer is
// the correctly rounded one; otherwise the caller asks atanPair. With the short series, the bound
// also covers the pairs' own error (their series' tail is rounded in doubles: below 2^-64 of the
// angle), so that its answer is theirs to the bit wherever they would have been asked.
enum class Series { Short, Full };
Quick quickAtan(double n, double d, double q, Series series) {
    const int k = int(nearestWhole(q * 1024));
    if (k == 0) return {{0, 0}, -1};
    const double c = k / 1024.0;
    const DoublePair cd = shortTimes(c, d);  // n - cd.high is exact: the two are close
    const double u = ((n - cd.high) - cd.low) / (d + c * n);
    const DoublePair a = AtanTable[k];
    DoublePair sum = twoSum(a.high, u);
    if (series == Series::Short) {
        sum.low += a.low + shortAtanSeriesTail(u);
        return {sum, std::fabs(u) * 0x1p-50 + a.high * 0x1p-62};
    }
    sum.low += a.low + atanSeriesTail(u);
    // The quotient's error, and a floor for the table's and the sums' (2^-100 of the angle).
    return {sum, std::fabs(u) * 0x1p-50 + a.high * 0x1p-100};
}

// atan(n/d) rounded and turned, from the quick quotient where its bound settles the rounding:
// first with the short series, then the full one, then the pairs (`slow`).
template <typename Turn, typename Slow>
double roundedAtan(double n, double d, double q, Turn turn, Slow slow) {
    double result;
    if (roundedIfClear(quickAtan(n, d, q, Series::Short), turn, result) ||
        roundedIfClear(quickAtan(n, d, q, Series::Full), turn, result))
        return result;
    return slow();
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < 0x1p-27) return x;
    const Reduced d = reduce(x);
    return sineInQuadrant(d.quadrant, d.r);
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    const Reduced d = reduce(x);
    return sineInQuadrant((d.quadrant + 1) & 3, d.r);  // cos x = sin(x + pi/2)
}

Complex polar(double magnitude, double angle) {
    if (!std::isfinite(angle)) return {angle - angle, angle - angle};
    if (std::fabs(angle) < 0x1p-27) return {magnitude * 1.0, magnitude * angle};
    const Reduced d = reduce(angle);  // once, for both
    // sin(k pi/2 + r) for k mod 4, picked from a table rather than by branches on the quadrant,
    // which a processor cannot foresee.
    const double s = sinReduced(d.r), c = rounded(cosKernel(d.r));
    const double sines[4] = {s, c, -s, -c};
    return {magnitude * sines[(d.quadrant + 1) & 3], magnitude * sines[d.quadrant]};
}

double tan(double x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < 0x1p-27) return x;
    const Reduced d = reduce(x);
    const DoublePair s = sinKernel(d.r), c = cosKernel(d.r);
    return d.quadrant % 2 == 0 ? rounded(divide(s, c)) : -rounded(divide(c, s));
}

double atan(double x) {
    if (std::isnan(x)) return x;
    if (std::fabs(x) < 0x1p-27) return x;
    const double t = std::fabs(x);
    // atan t = pi/2 - 1/t + ..., which rounds to pi/2 once 1/t is far below pi/2's last bit
    // (and the exact products below would overflow for t near the largest double).
    if (t > 0x1p60) return std::copysign(HalfPi.high, x);
    const bool steep = t > 1;  // atan t = pi/2 - atan(1/t)
    auto turn = [&](DoublePair a) { return steep ? subtract(HalfPi, a) : a; };
    auto slow = [&] { return rounded(atanPair({t, 0})); };  // atanPair turns a steep t itself
    const double result = steep ? roundedAtan(1, t, 1 / t, turn, slow) : roundedAtan(t, 1, t, turn, slow);
    return std::copysign(result, x);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double a = std::fabs(y), b = std::fabs(x);
    // The angle of (|x|, |y|), turned for the sign of x.
    auto towardX = [&](DoublePair angle) { return std::signbit(x) ? subtract(Pi, angle) : angle; };
    if (a == 0) return std::copysign(rounded(towardX({0, 0})), y);
    if (std::isinf(a)) return std::copysign(rounded(towardX(std::isinf(b) ? DoublePair{Pi.high / 4, Pi.low / 4} : HalfPi)), y);
    if (std::isinf(b) || b == 0) return std::copysign(rounded(towardX(b == 0 ? HalfPi : DoublePair{0, 0})), y);
    // atan of the smaller over the larger, turned from pi/2 when y is the larger.
    const bool steep = a > b;
    auto turn = [&](DoublePair t) { return towardX(steep ? subtract(HalfPi, t) : t); };
    double n = steep ? b : a, d = steep ? a : b;
    if (n < d * 0x1p-60) return std::copysign(rounded(turn({n / d, 0})), y);
    if (d > 0x1p450 || n < 0x1p-450) {  // scaled so that the exact product neither overflows nor underflows
        const int scale = std::ilogb(d);
        n = std::ldexp(n, -scale);
        d = std::ldexp(d, -scale);
    }
    const double q = n / d;
    auto slow = [&] {
        const DoublePair p = twoProduct(q, d);
        return rounded(turn(atanPair(fastTwoSum(q, ((n - p.high) - p.low) / d))));
    };
    return std::copysign(roundedAtan(n, d, q, turn, slow), y);
}

double hypot(double x, double y) {
    if (std::isinf(x) || std::isinf(y)) return HUGE_VAL;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double a = std::fabs(x), b = std::fabs(y);
    if (a < b) std::swap(a, b);
    if (b == 0) return a;
    if (b < a * 0x1p-60) return a;  // b^2 is below a^2's last bit
    // Far from 1, scaled near it so that the squares neither overflow nor lose bits.
    int scale = 0;
    if (a > 0x1p450 || b < 0x1p-450) {
        scale = std::ilogb(a);
        a = std::ldexp(a, -scale);
        b = std::ldexp(b, -scale);
    }
    // The root of the pair sum, corrected once.
    const DoublePair aa = twoProduct(a, a), bb = twoProduct(b, b);
    const DoublePair s = twoSum(aa.high, bb.high);
    const double sLow = s.low + aa.low + bb.low;
    const double root = std::sqrt(s.high);
    const DoublePair rr = twoProduct(root, root);
    const double correction = ((s.high - rr.high) - rr.low + sLow) / (2 * root);
    return scale == 0 ? root + correction : scaledOnce({root, correction}, scale);
}

}  // namespace maths
