// The complex functions the model needs, from the real ones.
#include <cmath>

#include "maths/Maths.h"

namespace maths {

namespace {

// x * y, but a zero x gives a zero even when y is infinite (as C's complex functions do).
double times(double x, double y) { return x == 0 ? (std::signbit(y) ? -x : x) : x * y; }

}  // namespace

double abs(Complex z) { return hypot(z.real(), z.imag()); }

double arg(Complex z) { return atan2(z.imag(), z.real()); }

Complex sqrt(Complex z) {
    const double a = z.real(), b = z.imag();
    // Infinities and NaN as C's csqrt gives them: an infinite part wins over a NaN.
    if (std::isinf(b)) return {HUGE_VAL, b};
    if (std::isinf(a)) {
        if (std::isnan(b)) return a > 0 ? Complex(a, b) : Complex(b, HUGE_VAL);
        return a > 0 ? Complex(a, std::copysign(0.0, b)) : Complex(0, std::copysign(HUGE_VAL, b));
    }
    if (std::isnan(a) || std::isnan(b)) return {NAN, NAN};
    if (a == 0 && b == 0) return {0, b};
    // t = sqrt((|a| + |z|) / 2) is the part that does not cancel; the other is b / 2t. Scaled by
    // an even power of two where |a| + |z| could overflow or lose bits to the subnormals.
    const double largest = std::max(std::fabs(a), std::fabs(b));
    const int scale = largest > 0x1p1000 ? -4 : largest < 0x1p-1000 ? 200 : 0;
    const double sa = scale == 0 ? a : std::ldexp(a, scale), sb = scale == 0 ? b : std::ldexp(b, scale);
    const double t = std::sqrt((std::fabs(sa) + hypot(sa, sb)) / 2);
    const double other = std::fabs(sb) / (2 * t);
    const double root = scale == 0 ? t : std::ldexp(t, -scale / 2), rest = scale == 0 ? other : std::ldexp(other, -scale / 2);
    if (a >= 0) return {root, std::copysign(rest, b)};
    return {rest, std::copysign(root, b)};
}

// sin z = sin a cosh b + i cos a sinh b and cos z = cos a cosh b - i sin a sinh b, z = a + ib.
// Where a or b is infinite or NaN the products would give NaN in both parts; C's csin and ccos
// keep a zero or an infinity that the other part leaves standing (where C leaves a sign open,
// the formula's is taken).

Complex sin(Complex z) {
    const double a = z.real(), b = z.imag();
    if (!std::isfinite(a)) return {NAN, b == 0 || std::isinf(b) ? b : NAN};
    if (std::isnan(b)) return {a == 0 ? a : NAN, NAN};
    if (b == 0) return {sin(a), times(cos(a), b)};
    return {times(sin(a), cosh(b)), times(cos(a), sinh(b))};
}

Complex cos(Complex z) {
    const double a = z.real(), b = z.imag();
    if (!std::isfinite(a)) {
        if (std::isinf(b)) return {HUGE_VAL, NAN};
        return {NAN, b == 0 ? -b : NAN};
    }
    if (std::isnan(b)) return {NAN, a == 0 ? -a : NAN};
    if (b == 0) return {cos(a), -times(sin(a), b)};
    return {times(cos(a), cosh(b)), -times(sin(a), sinh(b))};
}

}  // namespace maths
