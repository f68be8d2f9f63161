// The network's S-parameters as a Touchstone file, and the sweeps it is written over.
#include "export/Touchstone.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "export/Common.h"
#include "maths/Maths.h"
#include "model/AbcdCascade.h"
#include "model/StandardValues.h"

namespace {
// A step's point this close to a design frequency, in steps, gives way to it.
constexpr double NearDesignFrequency = 1e-6;
}  // namespace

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
    const double from = std::max(lowest - margin, lowest / 2), to = highest + margin;
    // The step: digits x 10^power MHz, the coarsest of 1, 2, 2.5 and 5 per decade that takes at
    // least DefaultSweepPoints - 1 steps over the span (2.5 as 25 x 10^(power - 1)).
    struct Step {
        int digits, power;
    };
    const int decade = int(std::floor(maths::log10((to - from) / (DefaultSweepPoints - 1))));
    Step step{1, decade - 1};
    for (int power = decade - 1; power <= decade + 1; ++power)
        for (const Step candidate : {Step{1, power}, Step{2, power}, Step{25, power - 1}, Step{5, power}})
            if (scaledStandard(candidate.digits, candidate.power) * (DefaultSweepPoints - 1) <= to - from)
                step = candidate;
    const double size = scaledStandard(step.digits, step.power);
    // Each point is k steps, the double nearest the decimal k x digits x 10^power: 72.46, never
    // 72.46000000000001. None at or below 0 MHz.
    const long long first = std::max(1LL, (long long)std::floor(from / size));
    const long long last = (long long)std::ceil(to / size);
    std::vector<double> f;
    // Where the margin below is narrower than a step (a span of decades), the round value of 1,
    // 2, 2.5 or 5 times a power of ten at or below its edge starts the sweep.
    if (from < size) {
        const int power = int(std::floor(maths::log10(from)));
        for (const Step candidate : {Step{5, power}, Step{25, power - 1}, Step{2, power}, Step{1, power}})
            if (f.empty() && scaledStandard(candidate.digits, candidate.power) <= from)
                f.push_back(scaledStandard(candidate.digits, candidate.power));
    }
    for (long long k = first; k <= last; ++k) {
        const double point = scaledStandard(int(k * step.digits), step.power);
        const auto nearest = std::lower_bound(own.begin(), own.end(), point);
        const bool crowded = (nearest != own.end() && *nearest - point < size * NearDesignFrequency) ||
                             (nearest != own.begin() && point - *(nearest - 1) < size * NearDesignFrequency);
        if (!crowded) f.push_back(point);
    }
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

std::string touchstoneText(const Design& design, const std::string& title, const TouchstoneForm& form,
                           const std::vector<double>& frequencies, std::string& problem) {
    problem.clear();
    const double reference = form.reference;
    std::string comments = "! " + title + ": the matching network of zmatch as a two-port\n";
    comments += "! port 1: the source end; port 2: the load end; S-parameters against " + shortestText(reference) +
                " ohm at both ports\n";
    std::string own;
    for (double f : designFrequenciesAscending(design)) {
        own += ' ';  // in steps: GCC 12 warns (-Wrestrict, wrongly) at "literal" + a temporary string
        own += shortestText(f);
    }
    comments += "! the design: ZO " + shortestText(design.referenceImpedance) + " ohm; its frequencies (MHz):" +
                (own.empty() ? std::string(" none") : own) + "\n";
    std::string out;
    out.reserve(frequencies.size() * 200 + 512);
    out += touchstoneHeader(comments, 2, frequencies.size(), form);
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
        for (const Complex& v : s) {
            if (!finite(v) || !std::isfinite(f)) {
                problem = "at " + shortestText(f) + " MHz an S-parameter is not finite: nothing is written";
                return "";
            }
        }
        if (!addTouchstonePoint(out, f, s, form, problem)) return "";
    }
    out += touchstoneEnd(form);
    return out;
}

std::string touchstoneText(const Design& design, const std::string& title, double reference,
                           const std::vector<double>& frequencies, std::string& problem) {
    return touchstoneText(design, title, TouchstoneForm{.reference = reference}, frequencies, problem);
}

// ---------------------------------------------------------------------------------------------
// The forms

namespace {

struct FormatRow {
    TouchstoneFormat format;
    std::string_view name;     // as the command line and the option line give it
    std::string_view columns;  // what a pair of numbers holds
};
constexpr FormatRow FormatRows[] = {
    {TouchstoneFormat::RI, "ri", "re im"},
    {TouchstoneFormat::MA, "ma", "mag deg"},
    {TouchstoneFormat::DB, "db", "dB deg"},
};
static_assert(std::size(FormatRows) == size_t(TouchstoneFormat::DB) + 1, "one row per format");

struct UnitRow {
    FrequencyUnit unit;
    std::string_view name;   // as the command line and the option line give it
    std::string_view label;  // as a comment names it
    int fromMegahertz;       // the power of ten that a frequency in MHz is multiplied by
};
constexpr UnitRow UnitRows[] = {
    {FrequencyUnit::Hz, "hz", "Hz", 6},
    {FrequencyUnit::KHz, "khz", "kHz", 3},
    {FrequencyUnit::MHz, "mhz", "MHz", 0},
    {FrequencyUnit::GHz, "ghz", "GHz", -3},
};
static_assert(std::size(UnitRows) == size_t(FrequencyUnit::GHz) + 1, "one row per unit");

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The angle of v in degrees, 0 rather than -0 (a real negative value is 180).
double degrees(ComplexS v) { return maths::atan2(v.imag(), v.real()) * 180 / std::numbers::pi + 0.0; }

}  // namespace

bool findFormat(std::string_view name, TouchstoneFormat& format) {
    for (const FormatRow& row : FormatRows)
        if (row.name == name) return format = row.format, true;
    return false;
}

bool findUnit(std::string_view name, FrequencyUnit& unit) {
    for (const UnitRow& row : UnitRows)
        if (row.name == name) return unit = row.unit, true;
    return false;
}

std::string frequencyText(double megahertz, FrequencyUnit unit) {
    const std::string text = shortestText(megahertz);
    const int shift = UnitRows[int(unit)].fromMegahertz;
    if (shift == 0 || !std::isfinite(megahertz) || megahertz <= 0) return text;
    // The shortest text as digits D and a power of ten q: D x 10^q.
    const size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    int q = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    std::string digits;
    const size_t point = mantissa.find('.');
    for (char c : mantissa)
        if (c != '.') digits += c;
    if (point != std::string::npos) q -= int(mantissa.size() - point - 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back(), ++q;
    q += shift;
    // Written plain where that takes at most MaxPlainDigits digits, otherwise with an exponent.
    constexpr int MaxPlainDigits = 21;
    const int length = int(digits.size());
    // Built by appending: GCC 12 warns (-Wrestrict, wrongly) at "literal" + a temporary string.
    std::string out;
    if (q >= 0 && length + q <= MaxPlainDigits) {
        out = digits;
        out.append(size_t(q), '0');
    } else if (q < 0 && -q < length) {
        out = digits.substr(0, size_t(length + q));
        out += '.';
        out += digits.substr(size_t(length + q));
    } else if (q < 0 && 1 - q <= MaxPlainDigits) {
        out = "0.";
        out.append(size_t(-q - length), '0');
        out += digits;
    } else {
        out = digits.substr(0, 1);
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(length - 1 + q);
    }
    return out;
}

std::string touchstoneHeader(const std::string& comments, int ports, size_t frequencies, const TouchstoneForm& form) {
    const FormatRow& format = FormatRows[int(form.format)];
    const UnitRow& unit = UnitRows[int(form.unit)];
    std::string out = comments;
    if (form.version == 2) out += "[Version] 2.0\n";
    out += "# " + upper(unit.name) + " S " + upper(format.name) + " R " + shortestText(form.reference) + "\n";
    if (form.version == 2) {
        out += "[Number of Ports] " + std::to_string(ports) + "\n";
        if (ports == 2) out += "[Two-Port Data Order] 21_12\n";
        out += "[Number of Frequencies] " + std::to_string(frequencies) + "\n";
    }
    if (ports == 2) {
        const std::string pair = " (" + std::string(format.columns) + ")";
        out += "! " + std::string(unit.label) + "  S11" + pair + "  S21" + pair + "  S12" + pair + "  S22" + pair + "\n";
    }
    if (form.version == 2) out += "[Network Data]\n";
    return out;
}

bool addTouchstonePoint(std::string& out, double frequency, std::span<const ComplexS> s, const TouchstoneForm& form,
                        std::string& problem) {
    out += frequencyText(frequency, form.unit);
    for (size_t k = 0; k < s.size(); ++k) {
        const ComplexS v = s[k];
        double first = v.real(), second = v.imag();
        if (form.format != TouchstoneFormat::RI) {
            const double magnitude = maths::abs(v);
            if (form.format == TouchstoneFormat::DB && magnitude == 0) {
                static constexpr const char* Names[] = {"S11", "S21", "S12", "S22"};
                problem = "at " + shortestText(frequency) + " MHz " + (s.size() == 1 ? "S11" : Names[k]) +
                          " is 0, which has no value in dB: write it in RI or MA form";
                return false;
            }
            first = form.format == TouchstoneFormat::DB ? 20 * maths::log10(magnitude) : magnitude;
            second = degrees(v);
        }
        out += ' ';
        out += shortestText(first);
        out += ' ';
        out += shortestText(second);
    }
    out += '\n';
    return true;
}

std::string touchstoneEnd(const TouchstoneForm& form) { return form.version == 2 ? "[End]\n" : ""; }
