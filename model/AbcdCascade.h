// The textbook form of every element as a two-port ABCD matrix in ohms, and the cascade of a
// whole ladder: the independent reference that the analysis is checked and timed against, and
// the network's own two-port (S-parameters) that zmatch-export writes.
#pragma once

#include <complex>
#include <numbers>

#include "maths/Maths.h"
#include "model/Circuit.h"

namespace textbook {

using Complex = std::complex<double>;
inline constexpr Complex J(0, 1);

// The textbook form of every element, in ohms: a two-port ABCD matrix.
struct Abcd {
    Complex a, b, c, d;
};

inline Abcd operator*(const Abcd& p, const Abcd& q) {
    return {p.a * q.a + p.b * q.c, p.a * q.b + p.b * q.d, p.c * q.a + p.d * q.c, p.c * q.b + p.d * q.d};
}

inline Complex through(const Abcd& m, Complex load) {
    return (m.a * load + m.b) / (m.c * load + m.d);
}

inline Abcd lineSection(Complex zo, Complex theta) {
    const Complex c = maths::cos(theta), s = maths::sin(theta);
    return {c, J * zo * s, J * s / zo, c};
}

// A uniform line's impedance and electrical length (radians); both imaginary where it does not
// propagate.
struct LineParameters {
    Complex impedance, length;
};

// A line loaded with capacitors spread along it: series L and shunt C per wavelength, with the
// capacitors' effective (possibly negative) capacitance added; complex roots carry the case
// where the section no longer propagates.
inline LineParameters loadedLineParameters(const Element& first, const Element* second, double f) {
    const double hz = f * 1e6, w = 2 * std::numbers::pi * hz;
    const double l = first.electricalLength * f / first.referenceFrequency;
    auto effective = [&](const Element& e) {
        return e.capacitance / (1 - w * w * e.inductance * e.capacitance);
    };
    const double lw = first.lineImpedance / hz;
    const double c =
        1 / (first.lineImpedance * hz) + (effective(first) + (second ? effective(*second) : 0)) / l;
    const Complex zd = maths::sqrt(Complex(lw / c));
    // gamma = series impedance / Zd keeps the two roots on matching branches.
    const Complex theta = 2 * std::numbers::pi * l * hz * lw / zd;
    return {zd, theta};
}

// Its ABCD matrix.
inline Abcd loadedLine(const Element& first, const Element* second, double f) {
    const LineParameters line = loadedLineParameters(first, second, f);
    return lineSection(line.impedance, line.length);
}

inline Abcd elementMatrix(const Element& e, const Element* partner, double f) {
    const double w = 2 * std::numbers::pi * f * 1e6;
    const double theta = 2 * std::numbers::pi * e.electricalLength * f / e.referenceFrequency;
    Complex z, y;
    switch (elementKind(e.kindFlags)) {
        case Cap:
        case Slc:
            z = J * w * e.inductance + 1.0 / (J * w * e.capacitance);
            y = 1.0 / z;
            break;
        case Ind:
        case Plc:
            y = 1.0 / (J * w * e.inductance) + J * w * e.capacitance;
            z = 1.0 / y;
            break;
        case TxOpen:
            y = J * maths::tan(theta) / e.lineImpedance;
            break;
        case TxShrt:
            y = -J / (e.lineImpedance * maths::tan(theta));
            break;
        case TxLine:
            return lineSection(e.lineImpedance, theta);
        case DistCap:
            return loadedLine(e, partner, f);
        default:
            break;
    }
    if (e.kindFlags & Series) return {1, z, 0, 1};
    return {1, 0, y, 1};
}

}  // namespace textbook
