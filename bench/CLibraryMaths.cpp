// The maths functions as the C library computes them, for timing the analysis on them
// (bench_analysis_clibrary): every function of maths/Maths.h, so that none of ours is linked.
#include <cmath>
#include <complex>

#include "maths/Maths.h"

namespace maths {

double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
double tan(double x) { return std::tan(x); }
double atan(double x) { return std::atan(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double hypot(double x, double y) { return std::hypot(x, y); }
double exp(double x) { return std::exp(x); }
double log(double x) { return std::log(x); }
double log10(double x) { return std::log10(x); }
double pow(double x, double y) { return std::pow(x, y); }
double sinh(double x) { return std::sinh(x); }
double cosh(double x) { return std::cosh(x); }
double tanh(double x) { return std::tanh(x); }
double asinh(double x) { return std::asinh(x); }
double abs(Complex z) { return std::abs(z); }
double arg(Complex z) { return std::arg(z); }
Complex polar(double magnitude, double angle) { return std::polar(magnitude, angle); }
Complex sqrt(Complex z) { return std::sqrt(z); }
Complex sin(Complex z) { return std::sin(z); }
Complex cos(Complex z) { return std::cos(z); }

}  // namespace maths
