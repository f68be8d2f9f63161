#include "synth/Topologies.h"

#include <cmath>


namespace {

// The two-section starts: each section an L through an intermediate real impedance, the
// geometric mean of the load's and the target's resistance, each taken in series or in parallel
// form (R_p = (R² + X²) / R).
std::vector<std::vector<Placed>> twoSectionSolutionsAt(const MatchProblem& p, int i) {
    std::vector<std::vector<Placed>> out;
    const double w = angularFrequency(p.frequencies[i]);
    const NodeSample& z = p.load[i];
    const NodeSample& t = p.target[i];
    const double rp = (z.resistance * z.resistance + z.reactance * z.reactance) / z.resistance;
    const double rtp = (t.resistance * t.resistance + t.reactance * t.reactance) / t.resistance;
    for (double a : {z.resistance, rp})
        for (double c : {t.resistance, rtp}) {
            const double rm = std::sqrt(a * c);
            for (const LSolution& one : closedFormL(z.resistance, z.reactance, rm, 0, w, p.reference))
                for (const LSolution& two : closedFormL(rm, 0, t.resistance, t.reactance, w, p.reference))
                    out.push_back({one.first, one.second, two.first, two.second});
        }
    return out;
}

constexpr size_t MostStarts = 4;

}  // namespace

const std::vector<LumpedForm> LumpedForms = {
    {"L", {Slot::Shunt, Slot::Series}, lSolutionsAt, true},
    {"L", {Slot::Series, Slot::Shunt}, lSolutionsAt, true},
    {"pi", {Slot::Shunt, Slot::Series, Slot::Shunt}, nullptr, false},
    {"T", {Slot::Series, Slot::Shunt, Slot::Series}, nullptr, false},
    {"2L", {Slot::Shunt, Slot::Series, Slot::Shunt, Slot::Series}, twoSectionSolutionsAt, false},
    {"2L", {Slot::Series, Slot::Shunt, Slot::Series, Slot::Shunt}, twoSectionSolutionsAt, false},
};

const std::vector<LineForm> LineForms = {
    {"stub", {SeriesLine, OpenStub}, false},
    {"stub", {SeriesLine, ShortedStub}, false},
    {"qw+stub", {OpenStub, SeriesLine}, true},
    {"qw+stub", {ShortedStub, SeriesLine}, true},
};

std::vector<std::vector<int>> everyKindOf(const LumpedForm& form) {
    const size_t n = form.slots.size();
    std::vector<std::vector<int>> out;
    for (unsigned kinds = 0; kinds < (1u << n); ++kinds) {
        std::vector<int> entries;
        for (size_t k = 0; k < n; ++k) {
            const bool inductor = (kinds >> k) & 1;
            if (form.slots[k] == Slot::Series)
                entries.push_back(inductor ? SeriesInductor : SeriesCapacitor);
            else
                entries.push_back(inductor ? ShuntInductor : ShuntCapacitor);
        }
        out.push_back(entries);
    }
    return out;
}

std::vector<std::vector<Placed>> lSolutionsAt(const MatchProblem& p, int i) {
    std::vector<std::vector<Placed>> out;
    for (const LSolution& s : closedFormL(p.load[i].resistance, p.load[i].reactance, p.target[i].resistance,
                                          p.target[i].reactance, angularFrequency(p.frequencies[i]), p.reference))
        out.push_back({s.first, s.second});
    return out;
}

std::vector<std::vector<double>> lumpedStarts(const MatchProblem& p, LadderSearch& search, const LumpedForm& form,
                                              const std::vector<int>& entries) {
    std::vector<std::vector<double>> starts;
    if (!form.solutions) return starts;
    const std::vector<Element> keep = search.ladder;
    for (int i = 0; i < p.count; ++i)
        for (const std::vector<Placed>& placed : form.solutions(p, i)) {
            bool same = true;
            for (size_t k = 0; k < placed.size(); ++k) same = same && placed[k].entry == entries[k];
            if (!same) continue;
            for (size_t k = 0; k < placed.size(); ++k) setValue(search.ladder[k], placed[k].value);
            starts.push_back(search.get());
        }
    search.ladder = keep;
    // At most a few, spread over the frequencies.
    if (starts.size() > MostStarts) {
        std::vector<std::vector<double>> few;
        for (size_t k = 0; k < MostStarts; ++k) few.push_back(starts[k * starts.size() / MostStarts]);
        starts = few;
    }
    return starts;
}

// Every line of the boxes' geometric middle impedance and an eighth of a wave long; the
// quarter-wave form's series line a quarter wave long, a transformer, and that its one start.
std::vector<std::vector<double>> lineStarts(LadderSearch& search, const LineForm& form, const Boxes& boxes) {
    for (Element& e : search.ladder) {
        e.lineImpedance = std::sqrt(boxes.impedanceLow * boxes.impedanceHigh);
        e.electricalLength = 0.125;
        if (form.quarterWave && elementKind(e.kindFlags) == TxLine) e.electricalLength = 0.25;
    }
    std::vector<std::vector<double>> starts;
    if (form.quarterWave) starts.push_back(search.get());
    return starts;
}
