// The division of complex doubles as the desktop's compiler does it (GCC's runtime, __divdc3:
// Smith's method with its scaling against overflow and underflow), for the browser build, whose
// standard library divides in another way that differs in the last bit. With it (and the maths
// functions of maths/), the page and its tools compute the desktop's digits. Included before
// anything else in every file of the browser build (CMakeLists.txt).
#pragma once

#include <cfloat>
#include <cmath>
#include <complex>

namespace std {

inline complex<double> operator/(const complex<double>& numerator, const complex<double>& denominator) {
    constexpr double Big = DBL_MAX / 2, Least = DBL_MIN, Small = DBL_EPSILON, ScaleUp = 1 / DBL_EPSILON,
                     Large = Big * Small;
    double a = numerator.real(), b = numerator.imag(), c = denominator.real(), d = denominator.imag();
    double x, y;
    if (std::fabs(c) < std::fabs(d)) {
        if (std::fabs(d) >= Big) a /= 2, b /= 2, c /= 2, d /= 2;
        if (std::fabs(d) < Small ||
            (std::fabs(a) < Least && std::fabs(b) < Large && std::fabs(d) < Large) ||
            (std::fabs(b) < Least && std::fabs(a) < Large && std::fabs(d) < Large))
            a *= ScaleUp, b *= ScaleUp, c *= ScaleUp, d *= ScaleUp;
        const double ratio = c / d, scale = c * ratio + d;
        if (std::fabs(ratio) > Least) {
            x = (a * ratio + b) / scale;
            y = (b * ratio - a) / scale;
        } else {
            x = (c * (a / d) + b) / scale;
            y = (c * (b / d) - a) / scale;
        }
    } else {
        if (std::fabs(c) >= Big) a /= 2, b /= 2, c /= 2, d /= 2;
        if (std::fabs(c) < Small ||
            (std::fabs(a) < Least && std::fabs(b) < Large && std::fabs(c) < Large) ||
            (std::fabs(b) < Least && std::fabs(a) < Large && std::fabs(c) < Large))
            a *= ScaleUp, b *= ScaleUp, c *= ScaleUp, d *= ScaleUp;
        const double ratio = d / c, scale = d * ratio + c;
        if (std::fabs(ratio) > Least) {
            x = (b * ratio + a) / scale;
            y = (b - a * ratio) / scale;
        } else {
            x = (a + d * (b / c)) / scale;
            y = (b - d * (a / c)) / scale;
        }
    }
    // What computed as NaN + iNaN but is an infinity or a zero (C's rules, as GCC's runtime).
    if (std::isnan(x) && std::isnan(y)) {
        if (c == 0.0 && d == 0.0 && (!std::isnan(a) || !std::isnan(b))) {
            x = std::copysign(INFINITY, c) * a;
            y = std::copysign(INFINITY, c) * b;
        } else if ((std::isinf(a) || std::isinf(b)) && std::isfinite(c) && std::isfinite(d)) {
            a = std::copysign(std::isinf(a) ? 1.0 : 0.0, a);
            b = std::copysign(std::isinf(b) ? 1.0 : 0.0, b);
            x = INFINITY * (a * c + b * d);
            y = INFINITY * (b * c - a * d);
        } else if ((std::isinf(c) || std::isinf(d)) && std::isfinite(a) && std::isfinite(b)) {
            c = std::copysign(std::isinf(c) ? 1.0 : 0.0, c);
            d = std::copysign(std::isinf(d) ? 1.0 : 0.0, d);
            x = 0.0 * (a * c + b * d);
            y = 0.0 * (b * c - a * d);
        }
    }
    return {x, y};
}

inline complex<double> operator/(double numerator, const complex<double>& denominator) {
    return complex<double>(numerator) / denominator;
}

}  // namespace std
