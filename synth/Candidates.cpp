#include "synth/Candidates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "design/DesignCircuit.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"
#include "model/Microstrip.h"
#include "synth/Ladders.h"

namespace {

// The same kinds, and values within a thousandth of each other.
bool sameLadder(const Candidate& a, const Candidate& b) {
    if (a.elements.size() != b.elements.size()) return false;
    for (size_t k = 0; k < a.elements.size(); ++k) {
        const Element &x = a.elements[k], &y = b.elements[k];
        if (x.kindFlags != y.kindFlags) return false;
        for (double Element::*f : {&Element::capacitance, &Element::inductance, &Element::lineImpedance,
                                   &Element::electricalLength})
            if (std::fabs(x.*f - y.*f) > 1e-3 * std::max(std::fabs(x.*f), std::fabs(y.*f))) return false;
    }
    return true;
}

// First those that meet the return-loss target (`target` dB), the fewest parts first; then the
// others. Within each, best first (by the hundredth of a decibel shown), among equals the smaller
// ladder. Those that do not reach LeastReturnLoss, and a ladder seen already, are dropped.
// With lossy parts, by the worst transducer gain alone (the target is a return loss).
void rank(std::vector<Candidate>& candidates, double target, bool lossy) {
    const double goal = std::round(target * 100);
    const auto ranked = [lossy](const Candidate& c) { return std::round((lossy ? c.withLosses.gain : c.worst) * 100); };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        const double sa = ranked(a), sb = ranked(b);
        const bool ma = !lossy && sa >= goal, mb = !lossy && sb >= goal;
        const int pa = partCount(a.elements), pb = partCount(b.elements);
        if (ma != mb) return ma;
        if (ma && pa != pb) return pa < pb;
        if (sa != sb) return sa > sb;
        return pa < pb;
    });
    std::vector<Candidate> kept;
    for (Candidate& c : candidates) {
        if (!(c.worst >= LeastReturnLoss)) continue;
        bool seen = false;
        for (const Candidate& k : kept) seen = seen || sameLadder(k, c);
        if (!seen) kept.push_back(std::move(c));
    }
    candidates = std::move(kept);
}

// Beyond this a better match is nothing a real part holds: a reflection of a thousandth.
constexpr double MatchedReturnLoss = 60.0;  // dB
// A capacitance (F) or an inductance (H) so large that a capacitor in series or an inductor to
// ground is not there.
constexpr double NothingInTheWay = 1.0;

// Whether every element of the ladder earns its place: a ladder that does nearly as well (within
// a tenth of a decibel, or matched beyond MatchedReturnLoss all the same) without one of them,
// such as a capacitor left open, an inductor of 0 nH or a value at a limit, is a smaller form in
// disguise.
bool everyElementCounts(const MatchProblem& p, const std::vector<Element>& ladder) {
    const double worst = std::min(ladderReturnLoss(p, ladder.data(), int(ladder.size())), MatchedReturnLoss);
    const auto asGood = [&](const std::vector<Element>& other) {
        return ladderReturnLoss(p, other.data(), int(other.size())) >= worst - 0.1;
    };
    for (size_t k = 0; k < ladder.size(); ++k) {
        std::vector<Element> without = ladder;
        without.erase(without.begin() + long(k));
        if (asGood(without)) return false;
        // A resonator arm with one part doing nothing (its inductor of nothing, its capacitor
        // shorted in series or open to ground) is a capacitor or an inductor in disguise.
        const ElementKind kind = elementKind(ladder[k].kindFlags);
        if (kind != Slc && kind != Plc) continue;
        for (double Element::*part : {&Element::capacitance, &Element::inductance}) {
            std::vector<Element> plain = ladder;
            const bool nothing = (kind == Slc) == (part == &Element::inductance);  // else a part at its largest
            plain[k].*part = nothing ? 0.0 : NothingInTheWay;
            if (asGood(plain)) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// A value in the unit the table shows it in.
std::string valueText(double Element::*field, double value) {
    char text[48];
    if (field == &Element::capacitance) std::snprintf(text, sizeof text, "%.4g pF", value / Picofarad);
    else if (field == &Element::inductance) std::snprintf(text, sizeof text, "%.4g nH", value / Nanohenry);
    else if (field == &Element::lineImpedance) std::snprintf(text, sizeof text, "%.4g ohm", value);
    else std::snprintf(text, sizeof text, "%.4g wl", value);
    return text;
}

const char* fieldName(double Element::*field) {
    if (field == &Element::capacitance) return "capacitance";
    if (field == &Element::inductance) return "inductance";
    if (field == &Element::lineImpedance) return "line impedance";
    return "electrical length";
}

}  // namespace

std::vector<std::string> heldAtLimits(const LadderSearch& search) {
    std::vector<std::string> held;
    for (const Parameter& q : search.parameters) {
        const double v = search.ladder[size_t(q.element)].*q.field;
        const bool least = v <= q.least * 1.001, greatest = v >= q.greatest * 0.999;
        if (!least && !greatest) continue;
        held.push_back("element " + std::to_string(q.element + 1) + "'s " + fieldName(q.field) + " at the search's " +
                       (least ? "least, " : "greatest, ") + valueText(q.field, least ? q.least : q.greatest));
    }
    return held;
}

std::vector<std::string> valueWarnings(const Candidate& c) {
    std::vector<std::string> said;
    for (size_t k = 0; k < c.elements.size(); ++k) {
        const Element& e = c.elements[k];
        const ElementKind kind = elementKind(e.kindFlags);
        const std::string element = "element " + std::to_string(k + 1) + "'s ";
        if ((kind == Cap || kind == Slc || kind == Plc) && e.capacitance < LeastPartCapacitance)
            said.push_back(element + "capacitance " + valueText(&Element::capacitance, e.capacitance) + " below " +
                           valueText(&Element::capacitance, LeastPartCapacitance) + ", the least capacitor made");
        if ((kind == Ind || kind == Slc || kind == Plc) && e.inductance < LeastPartInductance)
            said.push_back(element + "inductance " + valueText(&Element::inductance, e.inductance) + " below " +
                           valueText(&Element::inductance, LeastPartInductance) + ", the least inductor made");
    }
    said.insert(said.end(), c.heldAtLimits.begin(), c.heldAtLimits.end());
    return said;
}

bool sparseBetween(const Design& base, const Candidate& c, SparsePoint& point) {
    std::vector<DesignFrequency> sorted(base.frequencies, base.frequencies + std::max(0, base.frequencyCount));
    std::sort(sorted.begin(), sorted.end(),
              [](const DesignFrequency& a, const DesignFrequency& b) { return a.frequency < b.frequency; });
    bool found = false;
    for (size_t k = 1; k < sorted.size(); ++k) {
        const DesignFrequency &a = sorted[k - 1], &b = sorted[k];
        if (!(b.frequency > a.frequency)) continue;
        const auto half = [&](double DesignFrequency::*field) { return (a.*field + b.*field) / 2; };
        Design middle;
        middle.referenceImpedance = base.referenceImpedance;
        middle.frequencyCount = 1;
        middle.frequencies[0] = {half(&DesignFrequency::frequency), half(&DesignFrequency::loadResistance),
                                 half(&DesignFrequency::loadReactance), half(&DesignFrequency::sourceResistance),
                                 half(&DesignFrequency::sourceReactance)};
        MatchProblem p;
        if (!matchProblemOf(middle, p).empty()) continue;
        const double db = ladderReturnLoss(p, c.elements.data(), int(c.elements.size()));
        if (db < c.worst - SparseFall && (!found || db < point.returnLoss)) {
            point = {middle.frequencies[0].frequency, a.frequency, b.frequency, db};
            found = true;
        }
    }
    return found;
}

Candidate scored(const MatchProblem& p, const char* form, std::vector<Element> ladder) {
    Candidate c;
    c.form = form;
    c.elements = std::move(ladder);
    // A measured load's points outnumber the design's frequencies: those are filled when settled.
    c.worst = ladderReturnLoss(p, c.elements.data(), int(c.elements.size()),
                               p.count <= MaxFrequencies ? c.returnLoss : nullptr);
    return c;
}

void judgeOnProblem(const MatchProblem& p, const Losses& losses, Candidate& c) {
    c.designWorst = c.worst;
    if (p.measured) c.worst = ladderReturnLoss(p, c.elements.data(), int(c.elements.size()));
    c.lossy = losses.any();
    if (c.lossy) c.withLosses = lossyMeasure(p, c.elements.data(), int(c.elements.size()), losses);
}

void settleAndRank(const Design& base, const MatchProblem& p, std::vector<Candidate>& candidates, const Losses& losses) {
    // What zmatch will show: the ladders as written, analysed by the program; a line whose strip
    // the board cannot have is no candidate.
    std::erase_if(candidates, [&](Candidate& c) { return !settleThroughCircuit(base, c); });
    // A measured load's design holds a few of its points: the ladder as written is judged on all.
    for (Candidate& c : candidates) judgeOnProblem(p, losses, c);
    // A ladder that does no better than the bare load matches nothing (a load that already
    // matches leaves nothing to better; with lossy parts, one that delivers no more of the
    // power than the bare load loses more in its parts than it gains in the match), and one with
    // an element that does nothing is a smaller form in disguise: all judged on the ladder as
    // written.
    const double bare = ladderReturnLoss(p, nullptr, 0);
    const double bareGain = losses.any() ? lossyGain(p, nullptr, 0, losses) : 0.0;
    std::erase_if(candidates, [&](const Candidate& c) {
        return c.worst <= bare + 0.01 || (c.lossy && c.withLosses.gain <= bareGain + 0.01) ||
               !everyElementCounts(p, c.elements);
    });
    rank(candidates, -base.tuning.returnLossTarget, losses.any());
}

Design candidateDesign(const Design& base, const std::vector<Element>& elements) {
    Design d;
    d.frequencyCount = base.frequencyCount;
    std::copy(base.frequencies, base.frequencies + base.frequencyCount, d.frequencies);
    d.referenceImpedance = base.referenceImpedance;
    d.board = base.board;
    d.elementCount = int(elements.size());
    std::copy(elements.begin(), elements.end(), d.elements + 1);
    d.tuning = DesignTuning{};
    d.tuning.selectedElement = 1;
    d.tuning.selectedNode = int16_t(d.elementCount);
    return d;
}

bool settleThroughCircuit(const Design& base, Candidate& c) {
    putDesignInCircuit(candidateDesign(base, c.elements));
    bool made = true;
    if (circuit.board.relativePermittivity > 0)
        for (int k = 1; k <= circuit.elementCount; ++k)
            if (inLineFamily(circuit.elements[k].kindFlags))
                made = synthesiseMicrostrip(k) && circuit.elements[k].stripWidth >= LeastStripWidth && made;
    analyseCircuit();
    const int input = circuit.elementCount;
    c.worst = MaxReturnLoss;
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        c.returnLoss[i] = heldReturnLoss(circuit.nodes[input][i], circuit.sourceConjugate[i]);
        c.worst = std::min(c.worst, c.returnLoss[i]);
    }
    std::copy(circuit.elements + 1, circuit.elements + 1 + input, c.elements.begin());
    return made;
}

int partCount(const std::vector<Element>& ladder) {
    int parts = 0;
    for (const Element& e : ladder) parts += elementKind(e.kindFlags) == Slc || elementKind(e.kindFlags) == Plc ? 2 : 1;
    return parts;
}

std::string describeElements(const std::vector<Element>& elements) {
    std::string text;
    char part[96];
    for (const Element& e : elements) {
        const bool shunt = placementOf(e.kindFlags) == Placement::Shunt;
        const char* where = shunt ? "shunt" : "series";
        switch (elementKind(e.kindFlags)) {
            case Cap:
                std::snprintf(part, sizeof part, "%s C %.4g pF", where, e.capacitance / Picofarad);
                break;
            case Ind:
                std::snprintf(part, sizeof part, "%s L %.4g nH", where, e.inductance / Nanohenry);
                break;
            case Slc:
            case Plc:
                std::snprintf(part, sizeof part, "%s %s %.4g pF %.4g nH", where, elementKind(e.kindFlags) == Slc ? "SLC" : "PLC",
                              e.capacitance / Picofarad, e.inductance / Nanohenry);
                break;
            case TxOpen:
            case TxShrt:
            case TxLine:
                std::snprintf(part, sizeof part, "%s %.2f ohm %.4f wl",
                              elementKind(e.kindFlags) == TxOpen   ? "open stub"
                              : elementKind(e.kindFlags) == TxShrt ? "shorted stub"
                                                                   : "line",
                              e.lineImpedance, e.electricalLength);
                break;
            case DistCap:
                std::snprintf(part, sizeof part, "dist cap %.4g pF on %.2f ohm %.4f wl", e.capacitance / Picofarad,
                              e.lineImpedance, e.electricalLength);
                break;
            default:
                std::snprintf(part, sizeof part, "?");
                break;
        }
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}
