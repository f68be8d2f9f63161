// The mathematical functions under every number the program computes. They are our own rather
// than the C library's so that a design gives the same bits on every processor and in every
// build, the desktop's and the browser's: C libraries round these functions differently in the
// last bit, and the tools write 17 digits. Each is built from the operations that IEEE 754 rounds
// exactly (+, -, *, /, sqrt), in pairs of doubles where the last bit is decided, so that the
// results are within one unit in the last place and correctly rounded for nearly all arguments.
// Special values (zeros, infinities, NaN) behave as the C library's.
#pragma once

#include <complex>

namespace maths {

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double hypot(double x, double y);
double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
double sinh(double x);
double cosh(double x);
double tanh(double x);
double asinh(double x);

using Complex = std::complex<double>;

double abs(Complex z);  // the magnitude
double arg(Complex z);  // the angle, in (-pi, pi]
Complex polar(double magnitude, double angle);  // magnitude cos angle, magnitude sin angle
Complex sqrt(Complex z);  // the root with a non-negative real part
Complex sin(Complex z);
Complex cos(Complex z);

}  // namespace maths
