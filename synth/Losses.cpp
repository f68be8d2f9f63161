#include "synth/Losses.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>

#include "model/Analysis.h"
#include "model/ElementModels.h"

namespace {

using Complex = std::complex<double>;

bool positiveNumber(const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
           value > 0;
}

// One point of the ladder: the transducer gain, the fraction η of the power entering the ladder
// that reaches the load, and the magnitude of the input's reflection.
struct PointMeasure {
    double gain, kept, reflection;
};

// 1/z, a z of 0 standing as the models' near short.
Complex inverse(Complex z) { return std::abs(z) > 0 ? 1.0 / z : Complex(1 / NearZero, 0); }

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
    const double reflection = std::abs((z - t) / (z + std::conj(t)));
    PointMeasure m{(1 - reflection * reflection) * kept, kept, reflection};
    if (!std::isfinite(m.gain) || !(z.real() > 0)) m = {0.0, 0.0, 1.0};  // matches nothing
    return m;
}

// Power ratios in dB, held to the range the table shows.
double gainDb(double ratio) { return std::clamp(10 * std::log10(std::max(ratio, 0.0)), -MaxReturnLoss, 0.0); }
double reflectionDb(double magnitude) {
    const double db = -20 * std::log10(magnitude);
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
            m.dissipation = std::clamp(10 * std::log10(1 / point.kept), 0.0, MaxReturnLoss);
        }
    }
    return m;
}

double lossyGain(const MatchProblem& p, const Element* elements, int count, const Losses& losses) {
    double least = 1.0;
    for (int i = 0; i < p.count; ++i) least = std::min(least, atPoint(p, i, elements, count, losses).gain);
    return gainDb(least);
}
