#include "synth/Objective.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "maths/Maths.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"

namespace {

constexpr double MegaHertz = 1e6;
constexpr double TwoPi = 2 * std::numbers::pi;

}  // namespace

std::string matchProblemOf(const Design& d, MatchProblem& p) {
    p = MatchProblem{};
    if (d.frequencyCount < 1) return "the design has no frequencies";
    p.count = d.frequencyCount;
    p.reference = d.referenceImpedance;
    p.frequencies.resize(size_t(p.count));
    p.load.resize(size_t(p.count));
    p.target.resize(size_t(p.count));
    for (int i = 0; i < d.frequencyCount; ++i) {
        const DesignFrequency& f = d.frequencies[i];
        char where[64];
        std::snprintf(where, sizeof where, "at %.6g MHz", f.frequency);
        if (!(f.loadResistance > 0))
            return std::string("the load's resistance ") + where +
                   " is not above 0 ohm: no lossless network can match it";
        if (!(f.sourceResistance > 0))
            return std::string("the source's resistance ") + where +
                   " is not above 0 ohm: no lossless network can match it";
        p.frequencies[i] = f.frequency;
        p.load[i].resistance = f.loadResistance / p.reference;
        p.load[i].reactance = f.loadReactance / p.reference;
        p.target[i].resistance = f.sourceResistance / p.reference;
        p.target[i].reactance = -f.sourceReactance / p.reference;
    }
    return "";
}

// A lossless ladder on a load with resistance keeps a resistance above 0 at its input; where the
// models answer otherwise (at the edge of what they cover) the ladder counts as matching nothing,
// so that no search can climb to a match there.
double heldReturnLoss(const NodeSample& input, const NodeSample& target) {
    if (!(input.resistance > 0) || !std::isfinite(input.reactance)) return 0.0;
    const double db = returnLossDb(input, target);
    if (std::isnan(db)) return 0.0;
    return std::min(db, MaxReturnLoss);
}

namespace {

// The analysis's own element steps from the load towards the source, a DIST CAP pair as one.
double cascadeReturnLoss(const MatchProblem& p, const Element* elements, int count, double* perFrequency) {
    double worst = MaxReturnLoss;
    for (int i = 0; i < p.count; ++i) {
        const double f = p.frequencies[i];
        NodeSample node = p.load[i];
        for (int j = 0; j < count; ++j) {
            const bool pair = elements[j].kindFlags == DistCapFirst && j + 1 < count &&
                              elements[j + 1].kindFlags == DistCapSecond;
            const LineResult step =
                elementStep(elements[j], pair ? &elements[j + 1] : nullptr, node.resistance, node.reactance, f, p.reference);
            node.resistance = step.resistance;
            node.reactance = step.reactance;
            if (pair) ++j;
        }
        const double db = heldReturnLoss(node, p.target[i]);
        if (perFrequency) perFrequency[i] = db;
        worst = std::min(worst, db);
    }
    return worst;
}

}  // namespace

// The worst alone comes from the search's quick score, which gives the same number.
double ladderReturnLoss(const MatchProblem& p, const Element* elements, int count, double* perFrequency) {
    if (perFrequency) return cascadeReturnLoss(p, elements, count, perFrequency);
    int first = 0;
    return ladderWorstAbove(p, elements, count, -HUGE_VAL, first);
}

namespace {

double nonZero(double v) { return v == 0 ? NearZero : v; }

// How one element of a ladder is stepped.
enum class Way { Reactance, Susceptance, Line, Model };

Way wayOf(const Element& e) {
    const ElementKind kind = elementKind(e.kindFlags);
    if (kind == TxLine) return Way::Line;
    if (kind != Cap && kind != Slc && kind != Ind && kind != Plc) return Way::Model;
    switch (placementOf(e.kindFlags)) {
        case Placement::Series: return Way::Reactance;
        case Placement::Shunt: return Way::Susceptance;
        case Placement::None: break;
    }
    return Way::Model;
}

// Frequencies are stepped this many at a time, each element through all of them together, so
// that their independent arithmetic overlaps.
constexpr int Lanes = 4;
using Lane = double[Lanes];

// A capacitor's, an inductor's or an L-C pair's step: elementImmittance's reactance (or
// susceptance) and placeSeries's (or placeShunt's) arithmetic, operation for operation, so that
// the numbers are theirs to the bit.
void lumpedStep(const Element& e, bool series, const Lane& f, double reference, Lane& rOut, Lane& xOut) {
    const ElementKind kind = elementKind(e.kindFlags);
    const bool inSeries = kind == Cap || kind == Slc;  // the L and C in series: a reactance first
    const double twoPiL = TwoPi * e.inductance, twoPiC = TwoPi * e.capacitance;
    const bool noL = e.inductance == 0, noC = e.capacitance == 0;
    Lane r, x, xl, xc, immittance;
    for (int l = 0; l < Lanes; ++l) {
        r[l] = rOut[l];
        x[l] = xOut[l];
        xl[l] = noL ? NearZero : twoPiL * f[l] * MegaHertz;
        xc[l] = noC ? -OpenCircuitValue : -1 / (twoPiC * f[l] * MegaHertz);
    }
    if (inSeries)
        for (int l = 0; l < Lanes; ++l) immittance[l] = nonZero((xl[l] + xc[l]) / reference);
    else
        for (int l = 0; l < Lanes; ++l) immittance[l] = nonZero(-(1 / xl[l] + 1 / xc[l]) * reference);
    if (series) {
        if (inSeries)
            for (int l = 0; l < Lanes; ++l) xOut[l] = x[l] + immittance[l];
        else
            for (int l = 0; l < Lanes; ++l) xOut[l] = x[l] + -1 / immittance[l];
        return;
    }
    Lane susceptance;
    if (inSeries)
        for (int l = 0; l < Lanes; ++l) susceptance[l] = -1 / immittance[l];
    else
        for (int l = 0; l < Lanes; ++l) susceptance[l] = immittance[l];
    for (int l = 0; l < Lanes; ++l) {
        double g = nonZero(r[l] * r[l] + x[l] * x[l]);
        const double conductance = r[l] / g;
        double b = -x[l] / g;
        b = b + susceptance[l];
        g = nonZero(conductance * conductance + b * b);
        rOut[l] = conductance / g;
        xOut[l] = -b / g;
    }
}

// transmissionLine's impedance, without the circle crossings that only the chart draws.
void lineStep(const Element& line, double f, double reference, double& r, double& x) {
    const double rotation = std::fmod(line.electricalLength * (f / line.referenceFrequency) * 720, 360);
    Reflection g = impedanceToReflection(r * reference / line.lineImpedance, x * reference / line.lineImpedance);
    g.angle = g.angle - rotation;
    const NormalisedImpedance z = reflectionToImpedance(g.magnitude, g.angle);
    r = z.resistance * line.lineImpedance / reference;
    x = z.reactance * line.lineImpedance / reference;
}

// Ladders longer than this are scored by the analysis's steps alone.
constexpr int MostFastElements = 32;

// Return losses whose squared reflections lie within this ratio of each other are told apart by
// the tuning screen's own measure; beyond it the squared reflections (free of hypot and log)
// order them. A frequency is below the floor when its squared reflection exceeds the floor's by
// the same ratio.
constexpr double SquaredMargin = 1e-9;

}  // namespace

double ladderWorstAbove(const MatchProblem& p, const Element* elements, int count, double floor, int& first) {
    if (count > MostFastElements || p.count < 1) return cascadeReturnLoss(p, elements, count, nullptr);
    first = std::clamp(first, 0, p.count - 1);
    Way ways[MostFastElements];
    for (int j = 0; j < count; ++j) ways[j] = wayOf(elements[j]);
    const double floorSquared = maths::pow(10.0, -floor / 10) * (1 + SquaredMargin);
    // The worst frequency's squared reflection, and the frequencies (with their nodes) within the
    // margin of it: the tuning screen's measure decides among those. `exact` holds the measure
    // of frequencies measured already; taking the least of more frequencies than the worst
    // ones changes nothing.
    double most = -1.0, exact = MaxReturnLoss;
    int worstAt = first;
    struct Close {
        int at;
        double squared;
        NodeSample node;
    };
    Close close[8];
    int closeCount = 0;
    for (int start = 0; start < p.count; start += Lanes) {
        // The block's frequencies from `first` on; a short last block repeats its last one.
        int at[Lanes];
        Lane f, r, x;
        for (int l = 0; l < Lanes; ++l) {
            at[l] = (first + std::min(start + l, p.count - 1)) % p.count;
            f[l] = p.frequencies[size_t(at[l])];
            r[l] = p.load[size_t(at[l])].resistance;
            x[l] = p.load[size_t(at[l])].reactance;
        }
        for (int j = 0; j < count; ++j) {
            const Element& e = elements[j];
            if (ways[j] == Way::Reactance || ways[j] == Way::Susceptance) {
                lumpedStep(e, ways[j] == Way::Reactance, f, p.reference, r, x);
                continue;
            }
            const bool pair = ways[j] == Way::Model && e.kindFlags == DistCapFirst && j + 1 < count &&
                              elements[j + 1].kindFlags == DistCapSecond;
            for (int l = 0; l < Lanes; ++l) {
                if (ways[j] == Way::Line) {
                    lineStep(e, f[l], p.reference, r[l], x[l]);
                } else {
                    const LineResult step = elementStep(e, pair ? &elements[j + 1] : nullptr, r[l], x[l], f[l], p.reference);
                    r[l] = step.resistance;
                    x[l] = step.reactance;
                }
            }
            if (pair) ++j;
        }
        for (int l = 0; l < Lanes && start + l < p.count; ++l) {
            const int i = at[l];
            const NodeSample node{r[l], x[l]};
            const NodeSample& t = p.target[size_t(i)];
            if (!(node.resistance > 0) || !std::isfinite(node.reactance)) {
                first = i;
                return 0.0;  // heldReturnLoss's 0: nothing is worse
            }
            const double d = node.reactance - t.reactance;
            const double below = (node.resistance - t.resistance) * (node.resistance - t.resistance) + d * d;
            const double above = (node.resistance + t.resistance) * (node.resistance + t.resistance) + d * d;
            if (!(below > 1e-280 && above > 1e-280 && std::isfinite(above))) {
                // Out of the squares' range: measured at once.
                const double db = heldReturnLoss(node, t);
                exact = std::min(exact, db);
                if (db < floor) {
                    first = i;
                    return db;
                }
                continue;
            }
            const double q = below / above;
            if (q >= floorSquared) {
                first = i;
                return heldReturnLoss(node, t);
            }
            if (q > most) {
                most = q;
                worstAt = i;
                int kept = 0;
                for (int k = 0; k < closeCount; ++k)
                    if (close[k].squared >= most * (1 - SquaredMargin)) close[kept++] = close[k];
                closeCount = kept;
            }
            if (q >= most * (1 - SquaredMargin)) {
                if (closeCount == int(std::size(close))) {
                    exact = std::min(exact, heldReturnLoss(close[0].node, p.target[size_t(close[0].at)]));
                    close[0] = close[--closeCount];
                }
                close[closeCount++] = {i, q, node};
            }
        }
    }
    first = worstAt;
    for (int k = 0; k < closeCount; ++k)
        exact = std::min(exact, heldReturnLoss(close[k].node, p.target[size_t(close[k].at)]));
    return exact;
}

namespace {

std::string megahertzText(double mhz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", mhz);
    return text;
}

// A band's end and a measured point a few units in the last place apart are the same frequency:
// a file in GHz gives 1.001 GHz as 1000.9999999999999 MHz.
constexpr double EndUlps = 4;
double endSlack(double mhz) { return EndUlps * std::numeric_limits<double>::epsilon() * std::fabs(mhz); }
bool atOrBelow(double a, double b) { return a <= b + endSlack(b); }

bool inBand(const Band& b, double mhz) { return atOrBelow(b.low, mhz) && atOrBelow(mhz, b.high); }

std::string bandText(const Band& b) { return megahertzText(b.low) + " to " + megahertzText(b.high) + " MHz"; }

// The bands as searched: each held to the measured range [first, last] (a note naming the part
// without data), then those that overlap or touch joined (a note naming them). A band that lies
// wholly outside the range is left as it is, for the caller to find without a point.
std::vector<Band> bandsUsed(std::vector<Band> bands, double first, double last, std::vector<std::string>& notes) {
    for (Band& b : bands) {
        const Band given = b;
        if (!atOrBelow(b.high, first) && !atOrBelow(last, b.low)) {
            if (!atOrBelow(first, b.low)) b.low = first;
            if (!atOrBelow(b.high, last)) b.high = last;
        }
        std::string without;
        if (b.low != given.low) without = bandText({given.low, b.low});
        if (b.high != given.high) without += (without.empty() ? "" : " and ") + bandText({b.high, given.high});
        if (!without.empty())
            notes.push_back("the band " + bandText(given) + " has no measured point from " + without +
                            ": taken as " + bandText(b));
    }
    std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.low < b.low; });
    std::vector<Band> joined;
    std::vector<std::vector<Band>> parts;  // the bands each joined one is made of
    for (const Band& b : bands) {
        if (joined.empty() || !atOrBelow(b.low, joined.back().high)) {
            joined.push_back(b);
            parts.emplace_back();
        }
        joined.back().high = std::max(joined.back().high, b.high);
        parts.back().push_back(b);
    }
    for (size_t k = 0; k < joined.size(); ++k) {
        if (parts[k].size() < 2) continue;
        std::string names;
        for (const Band& b : parts[k]) names += (names.empty() ? "" : " and ") + bandText(b);
        notes.push_back("the bands " + names + " overlap: taken as one, " + bandText(joined[k]));
    }
    return joined;
}

// The positions `chosen` (ascending, among `count`) filled up to `wanted`: each time the position
// farthest from every chosen one, the lowest of equals.
void spreadPositions(std::vector<size_t>& chosen, size_t count, size_t wanted) {
    while (chosen.size() < wanted) {
        size_t best = 0, bestDistance = 0;
        for (size_t k = 0; k < count; ++k) {
            size_t distance = count;
            for (size_t c : chosen) distance = std::min(distance, k > c ? k - c : c - k);
            if (distance > bestDistance) best = k, bestDistance = distance;
        }
        if (bestDistance == 0) break;
        chosen.insert(std::upper_bound(chosen.begin(), chosen.end(), best), best);
    }
}

}  // namespace

std::string bandProblemOf(const Design& base, const std::vector<double>& frequencies,
                          const std::vector<std::complex<double>>& loads, const std::vector<Band>& bands,
                          std::complex<double> source, MatchProblem& p, Design& written, bool& usage,
                          std::vector<std::string>* notes) {
    p = MatchProblem{};
    written = base;
    usage = true;
    if (bands.empty()) return "no band is given";
    if (int(bands.size()) > MostBands)
        return "at most " + std::to_string(MostBands) + " bands: the design's " + std::to_string(MaxFrequencies) +
               " frequencies hold the ends of each";
    for (const Band& b : bands) {
        const std::string name = megahertzText(b.low) + ":" + megahertzText(b.high) + " MHz";
        if (!std::isfinite(b.low) || !std::isfinite(b.high) || !(b.low > 0))
            return "the band " + name + " is no band: its ends must be frequencies above 0 MHz";
        if (!(b.low < b.high)) return "the band " + name + " is inside out: its low end must lie below its high end";
    }
    const size_t measured = std::min(frequencies.size(), loads.size());
    std::vector<std::string> said;
    const std::vector<Band> used =
        measured == 0 ? bands : bandsUsed(bands, frequencies.front(), frequencies[measured - 1], said);
    // Every point inside a band, once; the positions of each band's ends among them.
    std::vector<size_t> inside;
    for (size_t k = 0; k < measured; ++k)
        if (std::any_of(used.begin(), used.end(), [&](const Band& b) { return inBand(b, frequencies[k]); }))
            inside.push_back(k);
    std::vector<size_t> ends;
    for (const Band& b : used) {
        std::vector<size_t> mine;
        for (size_t k = 0; k < inside.size(); ++k)
            if (inBand(b, frequencies[inside[k]])) mine.push_back(k);
        if (mine.empty())
            return "no point of the load file lies in the band " + megahertzText(b.low) + " to " + megahertzText(b.high) +
                   " MHz";
        ends.push_back(mine.front());
        ends.push_back(mine.back());
    }
    usage = false;
    p.bands = used;
    if (notes) *notes = std::move(said);
    if (!(source.real() > 0) || !std::isfinite(source.imag()))
        return "the source's resistance is not above 0 ohm: no lossless network can match it";
    p.count = int(inside.size());
    p.reference = base.referenceImpedance;
    p.measured = true;
    for (size_t k : inside) {
        const std::complex<double> z = loads[k];
        if (!(z.real() > 0) || !std::isfinite(z.imag()))
            return "the load's resistance at " + megahertzText(frequencies[k]) +
                   " MHz is not above 0 ohm: no lossless network can match it";
        p.frequencies.push_back(frequencies[k]);
        p.load.push_back({z.real() / p.reference, z.imag() / p.reference});
        p.target.push_back({source.real() / p.reference, -source.imag() / p.reference});
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    spreadPositions(ends, inside.size(), std::min(inside.size(), size_t(MaxFrequencies)));
    written.frequencyCount = int(ends.size());
    for (int i = 0; i < MaxFrequencies; ++i) written.frequencies[i] = DesignFrequency{};
    for (size_t i = 0; i < ends.size(); ++i) {
        const size_t k = inside[ends[i]];
        written.frequencies[i] = {frequencies[k], loads[k].real(), loads[k].imag(), source.real(), source.imag()};
    }
    return "";
}

std::string bandPointsText(const MatchProblem& p) {
    std::string text;
    for (const Band& b : p.bands) {
        std::vector<double> mine;
        for (double f : p.frequencies)
            if (inBand(b, f)) mine.push_back(f);
        if (mine.empty()) continue;
        text += (text.empty() ? "" : ", ") + bandText(b) + " (" + std::to_string(mine.size()) +
                (mine.size() == 1 ? " point, " : " points, ") + bandText({mine.front(), mine.back()}) + ")";
    }
    return text;
}

double middleFrequency(const MatchProblem& p) {
    const auto [low, high] = std::minmax_element(p.frequencies.begin(), p.frequencies.end());
    return (*low + *high) / 2;
}

double angularFrequency(double megahertz) { return TwoPi * megahertz * MegaHertz; }
