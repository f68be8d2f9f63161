// The network's S-parameters as a Touchstone file, and the sweeps it is written over.
#include "export/Touchstone.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "export/Common.h"
#include "maths/Maths.h"
#include "model/AbcdCascade.h"

std::string sweepProblem(double from, double to, long long points) {
    if (!(from > 0) || !std::isfinite(from)) return "--from: a frequency above 0 MHz is needed";
    if (!(to > 0) || !std::isfinite(to)) return "--to: a frequency above 0 MHz is needed";
    if (!(from < to)) return "--from must lie below --to";
    if (points < 1 || points > MaxSweepPoints)
        return "--points: 1 to " + std::to_string(MaxSweepPoints) + " points";
    // Points closer than the doubles can tell apart would be written as the same frequency.
    const std::vector<double> f = sweepFrequencies(from, to, int(points));
    for (size_t k = 1; k < f.size(); ++k)
        if (!(f[k - 1] < f[k]))
            return "--points: " + std::to_string(points) + " points from " + shortestText(from) + " to " +
                   shortestText(to) + " MHz would repeat the frequency " + shortestText(f[k]) + " MHz";
    return "";
}

std::vector<double> sweepFrequencies(double from, double to, int points) {
    std::vector<double> f(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k) f[size_t(k)] = points == 1 ? from : from + (to - from) * k / (points - 1);
    f.back() = points == 1 ? from : to;
    return f;
}

std::vector<double> designFrequenciesAscending(const Design& design) {
    std::vector<double> f;
    for (int i = 0; i < design.frequencyCount; ++i) f.push_back(design.frequencies[i].frequency);
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
    return f;
}

std::vector<double> defaultSweep(const Design& design) {
    const std::vector<double> own = designFrequenciesAscending(design);
    if (own.empty()) return own;
    const double lowest = own.front(), highest = own.back();
    const double margin = std::max((highest - lowest) / 4, lowest / 5);
    std::vector<double> f = sweepFrequencies(std::max(lowest - margin, lowest / 2), highest + margin, DefaultSweepPoints);
    f.insert(f.end(), own.begin(), own.end());
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
    return f;
}

namespace {

using textbook::Abcd;
using textbook::Complex;

// An element that is, at one frequency, an ideal open in series (an infinite B: a PLC at its
// resonance, a CAP of 0 F) or an ideal short across the line (an infinite C: an inductor of 0 H
// to ground, an SLC at its resonance). Its matrix has no finite value, but the network still has
// S-parameters: nothing passes it, and each port sees its own side ended by the open or short.
enum class Ideal { No, Open, Short, Undefined };

bool finite(Complex v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

Ideal idealOf(const Abcd& m) {
    if (finite(m.a) && finite(m.b) && finite(m.c) && finite(m.d)) return Ideal::No;
    if (m.a == 1.0 && m.d == 1.0 && m.c == 0.0 && !finite(m.b)) return Ideal::Open;
    if (m.a == 1.0 && m.d == 1.0 && m.b == 0.0 && !finite(m.c)) return Ideal::Short;
    return Ideal::Undefined;
}

struct Section {
    Abcd m;
    int element;  // the first element of the section (a DIST CAP pair is one section)
    Ideal ideal;
};

// The ladder's sections at one frequency, from the load end (element 1) on.
void sectionsAt(const Design& d, double f, std::vector<Section>& sections) {
    sections.clear();
    for (int j = 1; j <= d.elementCount; ++j) {
        const bool pair = startsPair(d, j);
        const Abcd m = textbook::elementMatrix(d.elements[j], pair ? &d.elements[j + 1] : nullptr, f);
        sections.push_back({m, j, idealOf(m)});
        if (pair) ++j;
    }
}

// The ABCD matrix of sections [first, last) from their source end to their load end, divided
// by a scale (kept as its logarithm): a section that no longer propagates grows its matrix
// exponentially, and long runs of them would leave the doubles' range.
struct ScaledAbcd {
    Abcd m{1, 0, 0, 1};
    double logScale = 0;
};
ScaledAbcd cascade(const std::vector<Section>& sections, size_t first, size_t last) {
    ScaledAbcd n;
    for (size_t k = first; k < last; ++k) {
        n.m = sections[k].m * n.m;
        const double largest = std::max({maths::abs(n.m.a), maths::abs(n.m.b), maths::abs(n.m.c), maths::abs(n.m.d)});
        if (largest > 0 && std::isfinite(largest)) {
            n.m = {n.m.a / largest, n.m.b / largest, n.m.c / largest, n.m.d / largest};
            n.logScale += maths::log(largest);
        }
    }
    return n;
}

// The reflection against z0 at the near port of a two-port M (near end first) whose far end is
// an ideal open or short: Zin = A / C (open) or B / D (short). A scale on M cancels.
Complex endedReflection(Complex near, Complex far, double z0) { return (near - far * z0) / (near + far * z0); }

// S11 S21 S12 S22 at one frequency against `reference`; `undefined` names the element whose
// matrix has no value there.
std::array<Complex, 4> scattering(const std::vector<Section>& sections, double reference, int& undefined) {
    undefined = 0;
    size_t nearLoad = sections.size(), nearSource = sections.size();  // the ideal ones at each end
    for (size_t k = 0; k < sections.size(); ++k) {
        if (sections[k].ideal == Ideal::Undefined) {
            undefined = sections[k].element;
            return {};
        }
        if (sections[k].ideal == Ideal::No) continue;
        if (nearLoad == sections.size()) nearLoad = k;
        nearSource = k;
    }
    if (nearLoad == sections.size()) {
        const ScaledAbcd n = cascade(sections, 0, sections.size());
        const Abcd& m = n.m;
        const Complex b = m.b / reference, c = m.c * reference;
        const Complex delta = m.a + b + c + m.d;
        // ABCD to S for equal real references (Pozar, Microwave Engineering, 4th ed., Table 4.2).
        // Every element is reciprocal and lossless, so AD - BC = 1 and S12 = S21; the scale
        // cancels in S11 and S22.
        const Complex through = 2.0 * maths::exp(-n.logScale) / delta;
        return {(m.a + b - c - m.d) / delta, through, through, (-m.a + b - c + m.d) / delta};
    }
    // Port 1 looks through the sections above the ideal one nearest the source; port 2 through
    // those below the one nearest the load, seen from their load end: the reversed two-port of a
    // reciprocal [A B; C D] is [D B; C A].
    const Abcd above = cascade(sections, nearSource + 1, sections.size()).m;
    const Abcd below = cascade(sections, 0, nearLoad).m;
    const Complex s11 = sections[nearSource].ideal == Ideal::Open ? endedReflection(above.a, above.c, reference)
                                                                  : endedReflection(above.b, above.d, reference);
    const Complex s22 = sections[nearLoad].ideal == Ideal::Open ? endedReflection(below.d, below.c, reference)
                                                                : endedReflection(below.b, below.a, reference);
    return {s11, 0.0, 0.0, s22};
}

}  // namespace

std::string touchstoneText(const Design& design, const std::string& title, double reference,
                           const std::vector<double>& frequencies, std::string& problem) {
    problem.clear();
    std::string out;
    out.reserve(frequencies.size() * 200 + 512);
    out += "! " + title + ": the matching network of zmatch as a two-port\n";
    out += "! port 1: the source end; port 2: the load end; S-parameters against " + shortestText(reference) +
           " ohm at both ports\n";
    std::string own;
    for (double f : designFrequenciesAscending(design)) {
        own += ' ';  // in steps: GCC 12 warns (-Wrestrict, wrongly) at "literal" + a temporary string
        own += shortestText(f);
    }
    out += "! the design: ZO " + shortestText(design.referenceImpedance) + " ohm; its frequencies (MHz):" +
           (own.empty() ? std::string(" none") : own) + "\n";
    out += "# MHZ S RI R " + shortestText(reference) + "\n";
    out += "! MHz  S11 (re im)  S21 (re im)  S12 (re im)  S22 (re im)\n";
    std::vector<Section> sections;
    for (double f : frequencies) {
        sectionsAt(design, f, sections);
        int undefined = 0;
        const std::array<Complex, 4> s = scattering(sections, reference, undefined);
        if (undefined != 0) {
            problem = "element " + std::to_string(undefined) + " has no finite two-port at " + shortestText(f) +
                      " MHz (a capacitor met exactly at its resonance): the network has no S-parameters there";
            return "";
        }
        out += shortestText(f);
        for (const Complex& v : s) {
            if (!finite(v) || !std::isfinite(f)) {
                problem = "at " + shortestText(f) + " MHz an S-parameter is not finite: nothing is written";
                return "";
            }
            out += ' ';
            out += shortestText(v.real());
            out += ' ';
            out += shortestText(v.imag());
        }
        out += '\n';
    }
    return out;
}
