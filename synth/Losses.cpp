#include "synth/Losses.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <complex>
#include <numbers>

#include "maths/Maths.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"
#include "model/ShortestReal.h"

namespace {

using Complex = std::complex<double>;

bool positiveNumber(const std::string& text, double& value) {
    const std::optional<double> number = wholeNumber(text);
    if (number) value = *number;
    return number && value > 0;
}

// One point of the ladder: the transducer gain, the fraction η of the power entering the ladder
// that reaches the load, and the magnitude of the input's reflection.
struct PointMeasure {
    double gain, kept, reflection;
};

// 1/z, a z of 0 standing as the models' near short.
Complex inverse(Complex z) { return maths::abs(z) > 0 ? 1.0 / z : Complex(1 / NearZero, 0); }

// The impedance of a series L-C branch (CAP, SLC) or the admittance of a parallel one (IND, PLC)
// with the parts' resistances, normalised to `reference`; `impedance` tells which it is. Only the
// parts the kind holds take a resistance (a CAP's inductance and an IND's capacitance are the
// editor's stand-ins for none).
Complex lossyImmittance(const Element& e, const Losses& losses, double f, double reference, bool& impedance) {
    const ElementKind kind = elementKind(e.kindFlags);
    const bool hasL = kind != Cap, hasC = kind != Ind;
    const Complex zl(hasL ? inductorResistance(losses.inductor, e.inductance, f) : 0.0,
                     inductiveReactance(e.inductance, f));
    const Complex zc(hasC ? capacitorResistance(losses.capacitor, e.capacitance, f) : 0.0,
                     capacitiveReactance(e.capacitance, f));
    impedance = kind == Cap || kind == Slc;
    if (impedance) return (zl + zc) / reference;
    return (inverse(zl) + inverse(zc)) * reference;
}

PointMeasure atPoint(const MatchProblem& p, int i, const Element* elements, int count, const Losses& losses) {
    const double f = p.frequencies[size_t(i)];
    Complex z(p.load[size_t(i)].resistance, p.load[size_t(i)].reactance);
    double kept = 1.0;
    for (int j = 0; j < count; ++j) {
        const Element& e = elements[j];
        const ElementKind kind = elementKind(e.kindFlags);
        const Placement placement = placementOf(e.kindFlags);
        if ((kind == Cap || kind == Slc || kind == Ind || kind == Plc) && placement != Placement::None) {
            bool impedance = true;
            const Complex w = lossyImmittance(e, losses, f, p.reference, impedance);
            const Complex ze = impedance ? w : inverse(w);
            if (placement == Placement::Series) {
                // The same current through both: η = Re z / Re(z + ze).
                kept *= z.real() / (z.real() + ze.real());
                z += ze;
            } else {
                // The same voltage across both: η = Re y / Re(y + ye).
                const Complex y = inverse(z), ye = impedance ? inverse(w) : w;
                kept *= y.real() / (y.real() + ye.real());
                z = inverse(y + ye);
            }
            continue;
        }
        // Lines, stubs and DIST CAP: lossless, the analysis's own step.
        const bool pair = e.kindFlags == DistCapFirst && j + 1 < count && elements[j + 1].kindFlags == DistCapSecond;
        const LineResult step = elementStep(e, pair ? &elements[j + 1] : nullptr, z.real(), z.imag(), f, p.reference);
        z = Complex(step.resistance, step.reactance);
        if (pair) ++j;
    }
    // The target is the source conjugated: Zs = conj(t).
    const Complex t(p.target[size_t(i)].resistance, p.target[size_t(i)].reactance);
    const double reflection = maths::abs((z - t) / (z + std::conj(t)));
    PointMeasure m{(1 - reflection * reflection) * kept, kept, reflection};
    if (!std::isfinite(m.gain) || !(z.real() > 0)) m = {0.0, 0.0, 1.0};  // matches nothing
    return m;
}

// Power ratios in dB, held to the range the table shows.
double gainDb(double ratio) { return std::clamp(10 * maths::log10(std::max(ratio, 0.0)), -MaxReturnLoss, 0.0); }
double reflectionDb(double magnitude) {
    const double db = -20 * maths::log10(magnitude);
    return std::isnan(db) ? 0.0 : std::clamp(db, 0.0, MaxReturnLoss);
}

}  // namespace

std::string parseQ(const std::string& option, const std::string& text, PartQ& q) {
    q = PartQ{};
    const size_t at = text.find('@');
    if (!positiveNumber(text.substr(0, at), q.q) ||
        (at != std::string::npos && !positiveNumber(text.substr(at + 1), q.frequency))) {
        q = PartQ{};
        return option + ": '" + text + "' is not Q[@MHZ]: a Q above 0, and after @ a frequency above 0 MHz";
    }
    return "";
}

// R = ωL / Q(f), Q(f) = Q0·sqrt(f / f0) (or Q0).
double inductorResistance(const PartQ& q, double inductance, double megahertz) {
    if (!(q.q > 0)) return 0.0;
    const double qf = q.frequency > 0 ? q.q * std::sqrt(megahertz / q.frequency) : q.q;
    return angularFrequency(megahertz) * inductance / qf;
}

// R = 1 / (ω0·C·Q0) (or 1 / (ωC·Q0)).
double capacitorResistance(const PartQ& q, double capacitance, double megahertz) {
    if (!(q.q > 0)) return 0.0;
    const double at = q.frequency > 0 ? q.frequency : megahertz;
    return 1 / (angularFrequency(at) * std::max(capacitance, NearZero) * q.q);
}

LossyMeasure lossyMeasure(const MatchProblem& p, const Element* elements, int count, const Losses& losses) {
    LossyMeasure m{0.0, MaxReturnLoss, 0.0};
    double least = 2.0;
    for (int i = 0; i < p.count; ++i) {
        const PointMeasure point = atPoint(p, i, elements, count, losses);
        m.returnLoss = std::min(m.returnLoss, reflectionDb(point.reflection));
        if (point.gain < least) {
            least = point.gain;
            m.gain = gainDb(point.gain);
            m.dissipation = std::clamp(10 * maths::log10(1 / point.kept), 0.0, MaxReturnLoss);
        }
    }
    return m;
}

namespace {

// Complex arithmetic written out (std::complex's division calls out of line and guards every
// range). Each answers false where its squares leave the range in which they are exact enough;
// the point is then measured by atPoint.
constexpr double LeastSquare = 1e-280, GreatestSquare = 1e280;

bool inverted(double& r, double& x) {
    if (r == 0 && x == 0) {
        r = 1 / NearZero;  // inverse()'s near short
        return true;
    }
    const double n = r * r + x * x;
    if (!(n > LeastSquare && n < GreatestSquare)) return false;
    const double reciprocal = 1 / n;
    r = r * reciprocal;
    x = -x * reciprocal;
    return true;
}

// One capacitor, inductor or L-C pair of a ladder with the constants of its parts.
struct LossyPart {
    bool series;        // in the series path (otherwise to ground)
    bool impedance;     // its L and C in series (CAP, SLC): an impedance; otherwise an admittance
    bool hasL, hasC;    // the parts that take a resistance
    bool noL, noC;      // a value of 0: the models' near short and open
    double twoPiL, twoPiC;  // 2π L·1e6, 2π C·1e6: the reactances' factors of a frequency in MHz
    double capacitorR;  // the capacitor's resistance where it is the same at every frequency
};

constexpr double MegaHertz = 1e6;
// Ladders longer than this are measured by atPoint alone.
constexpr int MostFastParts = 32;

}  // namespace

double lossyWorstAbove(const MatchProblem& p, const Element* elements, int count, const Losses& losses, double floor,
                       int& first) {
    if (p.count < 1) return gainDb(1.0);
    first = std::clamp(first, 0, p.count - 1);
    // The parts' constants; lines, stubs and DIST CAP are stepped by the analysis (no part).
    LossyPart parts[MostFastParts];
    bool lumped[MostFastParts] = {};
    const bool fast = count <= MostFastParts;
    const double twoPi = 2 * std::numbers::pi;
    for (int j = 0; fast && j < count; ++j) {
        const Element& e = elements[j];
        const ElementKind kind = elementKind(e.kindFlags);
        const Placement placement = placementOf(e.kindFlags);
        if (!((kind == Cap || kind == Slc || kind == Ind || kind == Plc) && placement != Placement::None)) continue;
        lumped[j] = true;
        LossyPart& part = parts[j];
        part.series = placement == Placement::Series;
        part.impedance = kind == Cap || kind == Slc;
        part.hasL = kind != Cap && losses.inductor.q > 0;
        part.hasC = kind != Ind && losses.capacitor.q > 0;
        part.noL = e.inductance == 0;
        part.noC = e.capacitance == 0;
        part.twoPiL = twoPi * e.inductance * MegaHertz;
        part.twoPiC = twoPi * e.capacitance * MegaHertz;
        part.capacitorR = part.hasC && losses.capacitor.frequency > 0
                              ? capacitorResistance(losses.capacitor, e.capacitance, losses.capacitor.frequency)
                              : 0.0;
    }
    // Below this a point's gain lies below the floor in dB too, by a margin that rounding cannot
    // cross.
    const double floorRatio = maths::pow(10.0, floor / 10) * (1 - 1e-9);
    double least = 2.0;
    int leastAt = first;
    for (int k = 0; k < p.count; ++k) {
        const int i = (first + k) % p.count;
        const double f = p.frequencies[size_t(i)];
        const double reference = p.reference;
        // R = L · ω / Q(f) for every inductor at this point; a capacitor's ESR where it varies.
        const double inductorPerHenry =
            losses.inductor.q > 0 ? inductorResistance(losses.inductor, 1.0, f) : 0.0;
        const bool capacitorVaries = losses.capacitor.q > 0 && !(losses.capacitor.frequency > 0);
        double r = p.load[size_t(i)].resistance, x = p.load[size_t(i)].reactance;
        double kept = 1.0;
        bool exact = fast;
        for (int j = 0; j < count && exact; ++j) {
            const Element& e = elements[j];
            if (!lumped[j]) {
                const bool pair = e.kindFlags == DistCapFirst && j + 1 < count && elements[j + 1].kindFlags == DistCapSecond;
                const LineResult step = elementStep(e, pair ? &elements[j + 1] : nullptr, r, x, f, reference);
                r = step.resistance;
                x = step.reactance;
                if (pair) ++j;
                continue;
            }
            const LossyPart& part = parts[j];
            // The parts' impedances: zl = rl + j xl, zc = rc + j xc.
            const double xl = part.noL ? NearZero : part.twoPiL * f;
            const double xc = part.noC ? -OpenCircuitValue : -1 / (part.twoPiC * f);
            const double rl = part.hasL ? e.inductance * inductorPerHenry : 0.0;
            const double rc = !part.hasC         ? 0.0
                              : capacitorVaries ? capacitorResistance(losses.capacitor, e.capacitance, f)
                                                : part.capacitorR;
            // w: the branch's impedance (CAP, SLC) or admittance (IND, PLC), normalised.
            double wr, wx;
            if (part.impedance) {
                wr = (rl + rc) / reference;
                wx = (xl + xc) / reference;
            } else {
                double lr = rl, lx = xl, cr = rc, cx = xc;
                exact = inverted(lr, lx) && inverted(cr, cx);
                wr = (lr + cr) * reference;
                wx = (lx + cx) * reference;
            }
            // The branch as the place needs it: an impedance in series, an admittance to ground.
            if (part.series != part.impedance) exact = exact && inverted(wr, wx);
            if (part.series) {
                // The same current through both: η = Re z / Re(z + ze).
                kept *= r / (r + wr);
                r += wr;
                x += wx;
            } else {
                // The same voltage across both: η = Re y / Re(y + ye).
                exact = exact && inverted(r, x);
                kept *= r / (r + wr);
                r += wr;
                x += wx;
                exact = exact && inverted(r, x);
            }
        }
        // The target is the source conjugated: Zs = conj(t); |Γ|² = |z - t|² / |z + conj(t)|².
        double gain = 0.0;
        const NodeSample& t = p.target[size_t(i)];
        const double d = x - t.reactance;
        const double below = (r - t.resistance) * (r - t.resistance) + d * d;
        const double above = (r + t.resistance) * (r + t.resistance) + d * d;
        if (exact && below < GreatestSquare && above > LeastSquare && above < GreatestSquare) {
            gain = (1 - below / above) * kept;
            if (!std::isfinite(gain) || !(r > 0)) gain = 0.0;  // matches nothing
            if (std::isnan(kept) || std::isnan(r) || std::isnan(x)) exact = false;
        } else {
            exact = false;
        }
        if (!exact) gain = atPoint(p, i, elements, count, losses).gain;
        if (gain < floorRatio) {
            first = i;
            return gainDb(gain);
        }
        if (gain < least) {
            least = gain;
            leastAt = i;
        }
    }
    first = leastAt;
    return gainDb(std::min(least, 1.0));
}

double lossyGain(const MatchProblem& p, const Element* elements, int count, const Losses& losses) {
    int first = 0;
    return lossyWorstAbove(p, elements, count, losses, -HUGE_VAL, first);
}
