#include "model/Microstrip.h"

// The equations are those of E. Hammerstad and O. Jensen, "Accurate Models for Microstrip
// Computer-Aided Design", IEEE MTT-S International Microwave Symposium Digest, 1980, pp. 407-409:
// the zero-thickness impedance Z01(u) with its shape factor f(u), the effective permittivity
// with its exponents a(u) and b(er), and the strip-thickness correction of the width (du1, dur).
// u is the strip's width over the dielectric height, t its thickness over the same height.

#include <cmath>
#include <numbers>

#include "maths/Maths.h"
#include "model/Circuit.h"

namespace {
constexpr double E = std::numbers::e;
constexpr double Pi = std::numbers::pi;
constexpr double WaveImpedanceOverTwoPi = 59.95844171100973;  // eta0 / 2 pi, ohm (eta0 = 376.73 ohm)
constexpr double SpeedOfLight = 2.997925e10;  // cm/s
constexpr double MilMegaHertz = 2540;         // mils to cm (0.00254) times MHz to Hz (1e6)
constexpr double Tolerance = 0.0001;          // ohm
constexpr double SmallestStep = 1e-6;
constexpr double LargestStep = 1e7;
// The search normally ends within a few dozen analyses; this only guarantees that it ends.
constexpr int AnalysisBudget = 10000;

// A permittivity below 1 lies outside the model: sqrt(Er - 1) and the power of (Er - 0.9)
// would be taken of negative numbers. Nothing real is less polarisable than vacuum, so such a
// board (and one not yet entered) is computed as air, Er = 1.
double modelPermittivity(const BoardParameters& board) {
    const double er = board.relativePermittivity;
    return er >= 1 ? er : 1.0;
}

// Z01(u) = (eta0 / 2 pi) ln[f(u) / u + sqrt(1 + (2 / u)^2)]: a strip of no thickness in air.
double z01(double v) {
    return WaveImpedanceOverTwoPi * maths::log(microstripShapeFactor(v) / v + std::sqrt(1 + 4 / (v * v)));
}
}  // namespace

// f(u) = 6 + (2 pi - 6) exp[-(30.666 / u)^0.7528]
double microstripShapeFactor(double u) {
    return 6 + (2 * Pi - 6) * maths::exp(-maths::pow(30.666 / u, 0.7528));
}

MicrostripLine microstripLine(double width, const BoardParameters& board) {
    const double h = board.dielectricHeight;
    const double er = modelPermittivity(board);
    const double u = width / h;
    const double t = board.conductorThickness / h;
    // The thickness correction: du1 = (t / pi) ln[1 + 4e / (t coth^2 sqrt(6.517 u))] in air,
    // dur = (1 + sech sqrt(er - 1)) du1 / 2 on the board; the strip then acts as one of no
    // thickness and width u + du. A strip of no thickness needs no correction (t ln(1 + c / t)
    // vanishes with t).
    double du1 = 0;
    if (t > 0) {
        const double th = maths::tanh(std::sqrt(6.517 * u));
        du1 = (t / Pi) * maths::log(1 + 4 * E * maths::pow(th, 2) / t);
    }
    const double dur = ((1 + 1 / maths::cosh(std::sqrt(er - 1))) / 2) * du1;
    const double u1 = u + du1;
    const double ur = u + dur;
    const double z01r = z01(ur), z01u1 = z01(u1);
    // ee = (er + 1) / 2 + ((er - 1) / 2) (1 + 10 / u)^(-a b), with
    // a(u) = 1 + ln[(u^4 + (u / 52)^2) / (u^4 + 0.432)] / 49 + ln[1 + (u / 18.1)^3] / 18.7 and
    // b(er) = 0.564 ((er - 0.9) / (er + 3))^0.053, taken at the corrected width ur.
    const double ur4 = maths::pow(ur, 4);
    const double a = 1 + (1.0 / 49) * maths::log((ur4 + maths::pow(ur / 52, 2)) / (ur4 + 0.432)) +
                     (1 / 18.7) * maths::log(1 + maths::pow(ur / 18.1, 3));
    const double b = 0.564 * maths::pow((er - 0.9) / (er + 3), 0.053);
    const double eeff = (er + 1) / 2 + ((er - 1) / 2) * maths::pow(1 + 10 / ur, -a * b);
    // Z0 = Z01(ur) / sqrt(ee(ur)); the thick strip's own permittivity is ee(ur) (Z01(u1) / Z01(ur))^2,
    // and the wave travels at c over its square root.
    return {z01r / std::sqrt(eeff), eeff, (z01u1 / z01r) * std::sqrt(eeff) / SpeedOfLight};
}

namespace {
// A width or height of 0, or values beyond the model's reach, give no finite line; the record
// then keeps what it had rather than take a NaN or an infinity. True when it was written.
bool applyLine(Element& e) {
    const MicrostripLine line = microstripLine(e.stripWidth, circuit.board);
    if (!(std::isfinite(line.impedance) && line.impedance > 0 && std::isfinite(line.inverseVelocity) &&
          line.inverseVelocity > 0))
        return false;
    e.lineImpedance = line.impedance;
    e.inverseVelocity = line.inverseVelocity;
    return true;
}
}  // namespace

void analyseMicrostrip(int slot) {
    applyLine(circuit.elements[slot]);
}

bool synthesiseMicrostrip(int slot, int* passes) {
    Element& e = circuit.elements[slot];
    const double target = e.lineImpedance;
    const double h = circuit.board.dielectricHeight;
    int passCount = 0;
    if (passes) *passes = 0;
    const double guess = h * h * std::sqrt(modelPermittivity(circuit.board)) / target;
    // No target, or a board with no finite first guess: nothing to search from.
    if (!(guess > 0 && std::isfinite(guess))) return false;

    double& w = e.stripWidth;
    w = guess;
    double s = w;
    double z;
    bool analysed;  // the last analysis gave a line
    int budget = AnalysisBudget;
    do {
        ++passCount;
        analysed = applyLine(e);
        --budget;
        z = e.lineImpedance;
        while (z > target && s <= LargestStep && budget > 0) {  // strip too narrow
            const double old = w;
            w = w + s / 2;
            s = std::fabs(w - old) * maths::pow(z / target, 2);
            analysed = applyLine(e);
            --budget;
            z = e.lineImpedance;
        }
        if (z < target) {  // strip too wide
            const double old = w;
            w = w - s / 2 > w / 2 ? w - s / 2 : w / 2;
            s = std::fabs(w - old) * maths::pow(target / z, 2);
        }
    } while (std::fabs(z - target) > Tolerance && s >= SmallestStep && s <= LargestStep && budget > 0);
    if (passes) *passes = passCount;

    const bool converged = std::fabs(z - target) <= Tolerance;
    if (!(s >= SmallestStep && s <= LargestStep) || (budget <= 0 && !converged) || !analysed) return false;
    const double length = e.electricalLength / (e.referenceFrequency * MilMegaHertz * e.inverseVelocity);
    if (!std::isfinite(length)) return false;
    e.physicalLength = length;
    return true;
}
