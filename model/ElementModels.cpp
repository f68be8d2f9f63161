#include "model/ElementModels.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "maths/Maths.h"

namespace {
constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double Pi = std::numbers::pi;
constexpr double HalfPi = std::numbers::pi / 2;
constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr double MegaHertz = 1e6;

double nonZero(double v) {
    return v == 0 ? NearZero : v;
}

// A divisor that must not vanish.
double atLeastNearZero(double v) {
    return v > NearZero ? v : NearZero;
}

LineResult scaleToReference(NormalisedImpedance z, double cmin, double cmax, double lineOhms,
                            double reference) {
    return {z.resistance * lineOhms / reference, z.reactance * lineOhms / reference,
            cmin * lineOhms / reference, cmax * lineOhms / reference};
}

// The impedance of reflection magnitude m at angle beta (radians), given its cosine and sine:
// z = (1 + G) / (1 - G) for G = m e^(j beta), the inverse of G = (z - 1) / (z + 1), taken as
// |z| = |1 + G| / |1 - G| at the angle arg(1 + G) - arg(1 - G).
NormalisedImpedance fromPolar(double m, double beta, double cosBeta, double sinBeta) {
    const double c1 = nonZero(1 + m * cosBeta);
    const double c2 = nonZero(1 - m * cosBeta);
    const double d = atLeastNearZero(guardedMagnitude(1 - m * cosBeta, -m * sinBeta));
    const double magnitude = guardedMagnitude(1 + m * cosBeta, m * sinBeta) / d;
    if (m == 1 && beta == 0) return {OpenCircuitValue, OpenCircuitValue};
    double psi;
    if (m == 1 && beta == Pi)
        psi = HalfPi - maths::atan(-m * sinBeta / (1 - m * cosBeta));
    else
        psi = maths::atan(m * sinBeta / c1) - maths::atan(-m * sinBeta / c2);
    const std::complex<double> z = maths::polar(magnitude, psi);
    return {z.real(), z.imag()};
}

// Where the circle of reflection magnitude m meets the real axis: angle 180 (low) and 0 (high).
// Every line node needs both, so the cosines and sines of those angles are written out: cos(pi)
// is exactly -1 and sin(pi) the double the library gives, so the results are the same to the bit.
double circleLowCrossing(double m) {
    constexpr double SinPi = 1.2246467991473532e-16;
    return fromPolar(m, Pi, -1.0, SinPi).resistance;
}

double circleHighCrossing(double m) {
    return fromPolar(m, 0.0, 1.0, 0.0).resistance;
}

}  // namespace

double inductiveReactance(double inductance, double frequency) {
    if (inductance == 0) return NearZero;
    return TwoPi * inductance * frequency * MegaHertz;
}

double capacitiveReactance(double capacitance, double frequency) {
    if (capacitance == 0) return -OpenCircuitValue;
    return -1 / (TwoPi * capacitance * frequency * MegaHertz);
}

double guardedMagnitude(double a, double b) {
    a = nonZero(a);
    b = nonZero(b);
    return std::sqrt(a * a + b * b);
}

Reflection impedanceToReflection(double r, double x) {
    const double d = atLeastNearZero(guardedMagnitude(r + 1, x));
    const double m = guardedMagnitude(r - 1, x) / d;
    double radians;
    if (r == 1) {
        // No arctangent of a zero abscissa: the angle of (0 + jx) is a quarter turn.
        const double a1 = x >= 0 ? HalfPi : -HalfPi;
        radians = a1 - maths::atan2(x, r + 1);
    } else {
        radians = maths::atan2(x, r - 1) - maths::atan2(x, r + 1);
    }
    return {m, radians * 180 / Pi};
}

NormalisedImpedance reflectionToImpedance(double m, double angle) {
    const double beta = angle * DegreesToRadians;
    const std::complex<double> turn = maths::polar(1, beta);
    return fromPolar(m, beta, turn.real(), turn.imag());
}

LineResult rotateOnLine(double r0, double x0, double lineOhms, double rotation, double reference) {
    const double r = r0 * reference / lineOhms;
    const double x = x0 * reference / lineOhms;
    Reflection g = impedanceToReflection(r, x);
    g.angle = g.angle - rotation;
    return scaleToReference(reflectionToImpedance(g.magnitude, g.angle), circleLowCrossing(g.magnitude),
                            circleHighCrossing(g.magnitude), lineOhms, reference);
}

ElementImmittance elementImmittance(const Element& e, double f, double reference) {
    double xe = 0, be = 0;
    switch (elementKind(e.kindFlags)) {
        case Cap:
        case Slc:
            xe = nonZero((inductiveReactance(e.inductance, f) + capacitiveReactance(e.capacitance, f)) /
                         reference);
            be = -1 / xe;
            break;
        case Ind:
        case Plc:
            be = nonZero(
                -(1 / inductiveReactance(e.inductance, f) + 1 / capacitiveReactance(e.capacitance, f)) *
                reference);
            xe = -1 / be;
            break;
        case TxOpen:
        case TxShrt: {
            const double turn = 720 * e.electricalLength * f / e.referenceFrequency;
            const double theta = elementKind(e.kindFlags) == TxOpen ? -turn : 180 - turn;
            const double xs = reflectionToImpedance(1, theta).reactance;
            xe = nonZero(xs * e.lineImpedance / reference);
            be = -1 / xe;
            break;
        }
        default:
            break;
    }
    return {xe, be};
}

Placement placementOf(uint16_t kindFlags) {
    switch (kindFlags & FlagsMask) {
        case 0x0100:
            return Placement::Series;
        case 0x0200:
        case 0x0400:
        case 0x0800:
        case 0x1200:
        case 0x1400:
        case 0x1800:
            return Placement::Shunt;
        default:
            return Placement::None;
    }
}

ParallelForm parallelForm(double resistance, double reactance) {
    // Exact zeros are replaced before dividing, as everywhere in the numeric work.
    const double q = reactance * reactance / nonZero(resistance * resistance);  // Q^2
    const double rp = resistance * (q + 1.0);
    if (reactance == 0.0) return {rp, ParallelOpenReactance};
    return {rp, -reactance * (1.0 + 1.0 / nonZero(q))};
}

NormalisedImpedance placeSeries(double r0, double x0, double reactance) {
    return {r0, x0 + reactance};
}

NormalisedImpedance placeShunt(double r0, double x0, double susceptance) {
    double g = nonZero(r0 * r0 + x0 * x0);
    const double conductance = r0 / g;
    double b = -x0 / g;
    b = b + susceptance;
    g = nonZero(conductance * conductance + b * b);
    return {conductance / g, -b / g};
}

LineResult transmissionLine(const Element& line, double r0, double x0, double f, double reference) {
    const double rotation = std::fmod(line.electricalLength * (f / line.referenceFrequency) * 720, 360);
    return rotateOnLine(r0, x0, line.lineImpedance, rotation, reference);
}

namespace {
// Effective capacitance of a capacitor with its series inductance, at angular frequency w.
double effectiveCapacitance(const Element& e, double w) {
    return -1 / nonZero(maths::pow(w, 2) * e.inductance - 1 / e.capacitance);
}

// Above the capacitors' self-resonance their effective capacitance turns negative; once it
// outweighs the line's own, the loaded line no longer propagates (sqrt of a negative number).
// The same distributed section is then a lossless reactive two-port: series reactance
// xs = 2 pi l Zo, shunt susceptance -bs, with a = sqrt(xs bs) it is
// [[cosh a, j xs sinh(a)/a], [-j bs sinh(a)/a, cosh a]], taken here in the tanh form that
// neither overflows nor divides by zero.
LineResult belowCutoff(double r0, double x0, double reference, double seriesOhms, double shuntSiemens) {
    const double a = std::sqrt(seriesOhms * shuntSiemens);
    const double tanhRatio = a == 0 ? 1.0 : maths::tanh(a) / a;
    const std::complex<double> load(r0 * reference, x0 * reference);
    const std::complex<double> j(0, 1);
    const std::complex<double> z =
        (load + j * (seriesOhms * tanhRatio)) / (1.0 - j * (shuntSiemens * tanhRatio) * load);
    const double r = z.real() / reference, x = z.imag() / reference;
    const double m = impedanceToReflection(r, x).magnitude;
    return {r, x, circleLowCrossing(m), circleHighCrossing(m)};
}
}  // namespace

LineResult distributedCapacitor(const Element& first, const Element* second, double r0, double x0, double f,
                                double reference) {
    const double zo = first.lineImpedance;
    const double w = f * TwoPi * MegaHertz;
    const double hz = f * MegaHertz;
    const double l = nonZero(first.electricalLength * f / first.referenceFrequency);
    const double lw = zo / hz;
    const double cw = 1 / (zo * hz);
    double added = effectiveCapacitance(first, w);
    if (second) added += effectiveCapacitance(*second, w);
    const double ca = added / l;
    const double perWavelength = cw + ca;
    if (!(perWavelength > 0))
        return belowCutoff(r0, x0, reference, TwoPi * l * hz * lw, -TwoPi * l * hz * perWavelength);
    const double zd = std::sqrt(lw / perWavelength);
    const double t = l * hz * std::sqrt(lw * perWavelength);
    return rotateOnLine(r0, x0, zd, std::fmod(720 * t, 360), reference);
}
