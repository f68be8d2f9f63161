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

double middleFrequency(const MatchProblem& p) {
    const auto [low, high] = std::minmax_element(p.frequencies, p.frequencies + p.count);
    return (*low + *high) / 2;
}

double angularFrequency(double megahertz) { return TwoPi * megahertz * MegaHertz; }
