#include "synth/Objective.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/Analysis.h"
#include "model/Analysis.h"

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

// The analysis's own element steps from the load towards the source, a DIST CAP pair as one.
double ladderReturnLoss(const MatchProblem& p, const Element* elements, int count, double* perFrequency) {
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

namespace {

std::string megahertzText(double mhz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", mhz);
    return text;
}

bool inBand(const Band& b, double mhz) { return mhz >= b.low && mhz <= b.high; }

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
                          std::complex<double> source, MatchProblem& p, Design& written, bool& usage) {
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
    // Every point inside a band, once; the positions of each band's ends among them.
    std::vector<size_t> inside;
    for (size_t k = 0; k < frequencies.size() && k < loads.size(); ++k)
        if (std::any_of(bands.begin(), bands.end(), [&](const Band& b) { return inBand(b, frequencies[k]); }))
            inside.push_back(k);
    std::vector<size_t> ends;
    for (const Band& b : bands) {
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

double middleFrequency(const MatchProblem& p) {
    const auto [low, high] = std::minmax_element(p.frequencies.begin(), p.frequencies.end());
    return (*low + *high) / 2;
}

double angularFrequency(double megahertz) { return TwoPi * megahertz * MegaHertz; }
