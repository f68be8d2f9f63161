#include "synth/Topologies.h"

#include <algorithm>
#include <cmath>

#include "maths/Maths.h"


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

// The line forms' grid: lengths over a wavelength, impedances over the box, and how many of its
// best points start the simplex.
constexpr int GridLengths = 16;
constexpr int GridImpedances = 3;
constexpr size_t GridStarts = 4;

}  // namespace

const std::vector<LumpedForm> LumpedForms = {
    {"L", {Slot::Shunt, Slot::Series}, lSolutionsAt, true, Response::None},
    {"L", {Slot::Series, Slot::Shunt}, lSolutionsAt, true, Response::None},
    {"pi", {Slot::Shunt, Slot::Series, Slot::Shunt}, nullptr, false, Response::None},
    {"T", {Slot::Series, Slot::Shunt, Slot::Series}, nullptr, false, Response::None},
    {"2L", {Slot::Shunt, Slot::Series, Slot::Shunt, Slot::Series}, twoSectionSolutionsAt, false, Response::None},
    {"2L", {Slot::Series, Slot::Shunt, Slot::Series, Slot::Shunt}, twoSectionSolutionsAt, false, Response::None},
    {"arms", {Slot::ShuntArm, Slot::SeriesArm}, nullptr, true, Response::None},
    {"arms", {Slot::SeriesArm, Slot::ShuntArm}, nullptr, true, Response::None},
    // Wide bands. Low-pass ladders (a shunt capacitor first takes in a load's capacitance, a
    // series inductor its inductance) and high-pass ones, five and six parts.
    {"lp", {Slot::ShuntC, Slot::SeriesL, Slot::ShuntC, Slot::SeriesL, Slot::ShuntC}, nullptr, false, Response::LowPass},
    {"lp", {Slot::SeriesL, Slot::ShuntC, Slot::SeriesL, Slot::ShuntC, Slot::SeriesL}, nullptr, false, Response::LowPass},
    {"lp", {Slot::ShuntC, Slot::SeriesL, Slot::ShuntC, Slot::SeriesL, Slot::ShuntC, Slot::SeriesL}, nullptr, false,
     Response::LowPass},
    {"lp", {Slot::SeriesL, Slot::ShuntC, Slot::SeriesL, Slot::ShuntC, Slot::SeriesL, Slot::ShuntC}, nullptr, false,
     Response::LowPass},
    {"hp", {Slot::SeriesC, Slot::ShuntL, Slot::SeriesC, Slot::ShuntL, Slot::SeriesC}, nullptr, false, Response::HighPass},
    {"hp", {Slot::ShuntL, Slot::SeriesC, Slot::ShuntL, Slot::SeriesC, Slot::ShuntL}, nullptr, false, Response::HighPass},
    {"hp", {Slot::SeriesC, Slot::ShuntL, Slot::SeriesC, Slot::ShuntL, Slot::SeriesC, Slot::ShuntL}, nullptr, false,
     Response::HighPass},
    {"hp", {Slot::ShuntL, Slot::SeriesC, Slot::ShuntL, Slot::SeriesC, Slot::ShuntL, Slot::SeriesC}, nullptr, false,
     Response::HighPass},
    // Band-pass ladders of resonator arms, for a band away from 0 Hz: a shunt inductor first makes
    // the first resonator with a load's capacitance, a series capacitor with its inductance; a
    // last part of either kind past the arms trims the match to the source.
    {"bp", {Slot::ShuntL, Slot::SeriesArm, Slot::ShuntArm}, nullptr, false, Response::BandPass},
    {"bp", {Slot::SeriesC, Slot::ShuntArm, Slot::SeriesArm}, nullptr, false, Response::BandPass},
    {"bp", {Slot::ShuntL, Slot::SeriesArm, Slot::ShuntArm, Slot::Series}, nullptr, false, Response::BandPass},
    {"bp", {Slot::SeriesC, Slot::ShuntArm, Slot::SeriesArm, Slot::Shunt}, nullptr, false, Response::BandPass},
    {"bp", {Slot::ShuntArm, Slot::SeriesArm, Slot::ShuntArm}, nullptr, false, Response::BandPass},
    {"bp", {Slot::SeriesArm, Slot::ShuntArm, Slot::SeriesArm}, nullptr, false, Response::BandPass},
};

int partsOf(const LumpedForm& form) {
    int parts = 0;
    for (Slot slot : form.slots) parts += slot == Slot::SeriesArm || slot == Slot::ShuntArm ? 2 : 1;
    return parts;
}

// A quarter-wave transformer is a quarter wave long, its impedance searched; a double stub's
// stubs are an eighth of a wave apart.
constexpr double QuarterWave = 0.25, EighthWave = 0.125;

const std::vector<LineForm> LineForms = {
    {"stub", {SeriesLine, OpenStub}, {0, 0}},
    {"stub", {SeriesLine, ShortedStub}, {0, 0}},
    {"stub", {OpenStub, SeriesLine}, {0, 0}},
    {"stub", {ShortedStub, SeriesLine}, {0, 0}},
    {"qw", {SeriesLine}, {QuarterWave}},
    {"qw+stub", {OpenStub, SeriesLine}, {0, QuarterWave}},
    {"qw+stub", {ShortedStub, SeriesLine}, {0, QuarterWave}},
    {"2stub", {OpenStub, SeriesLine, OpenStub}, {0, EighthWave, 0}},
    {"2stub", {OpenStub, SeriesLine, ShortedStub}, {0, EighthWave, 0}},
    {"2stub", {ShortedStub, SeriesLine, OpenStub}, {0, EighthWave, 0}},
    {"2stub", {ShortedStub, SeriesLine, ShortedStub}, {0, EighthWave, 0}},
};

std::vector<std::vector<int>> everyKindOf(const LumpedForm& form) {
    const size_t n = form.slots.size();
    std::vector<std::vector<int>> out;
    for (unsigned kinds = 0; kinds < (1u << n); ++kinds) {
        std::vector<int> entries;
        for (size_t k = 0; k < n; ++k) {
            const bool inductor = (kinds >> k) & 1;
            switch (form.slots[k]) {
                case Slot::Series: entries.push_back(inductor ? SeriesInductor : SeriesCapacitor); break;
                case Slot::Shunt: entries.push_back(inductor ? ShuntInductor : ShuntCapacitor); break;
                case Slot::SeriesArm: entries.push_back(inductor ? -1 : SeriesResonator); break;
                case Slot::ShuntArm: entries.push_back(inductor ? -1 : ShuntTank); break;
                case Slot::SeriesC: entries.push_back(inductor ? -1 : SeriesCapacitor); break;
                case Slot::SeriesL: entries.push_back(inductor ? -1 : SeriesInductor); break;
                case Slot::ShuntC: entries.push_back(inductor ? -1 : ShuntCapacitor); break;
                case Slot::ShuntL: entries.push_back(inductor ? -1 : ShuntInductor); break;
            }
        }
        if (std::find(entries.begin(), entries.end(), -1) == entries.end()) out.push_back(entries);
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
    const std::vector<Element> keep = search.ladder;
    for (const std::vector<Element>& ladder : filterStarts(p, form.response, keep)) {
        search.ladder = ladder;
        starts.push_back(search.get());
    }
    search.ladder = keep;
    if (!form.solutions) return starts;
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

// Every line of the boxes' geometric middle impedance and an eighth of a wave long, or its kept
// length. Then the best few of a grid over every searched line's whole length (a line and its stub
// repeat every half wave at one frequency but not over a band, so a start near the right one of
// the repeats counts) and a few impedances across the box.
std::vector<std::vector<double>> lineStarts(LadderSearch& search, const LineForm& form, const Boxes& boxes) {
    for (size_t j = 0; j < search.ladder.size(); ++j) {
        Element& e = search.ladder[j];
        e.lineImpedance = std::sqrt(boxes.impedanceLow * boxes.impedanceHigh);
        e.electricalLength = form.lengths[j] > 0 ? form.lengths[j] : EighthWave;
    }
    std::vector<std::vector<double>> starts;
    const std::vector<Element> keep = search.ladder;
    std::vector<double> lengths, impedances;
    for (int k = 0; k < GridLengths; ++k) lengths.push_back(maths::log((k + 0.5) / GridLengths));
    for (int k = 0; k < GridImpedances; ++k)
        impedances.push_back(maths::log(boxes.impedanceLow) +
                             (k + 0.5) / GridImpedances * maths::log(boxes.impedanceHigh / boxes.impedanceLow));
    // Each line's impedance and length, in the order its parameters come.
    const size_t n = search.parameters.size();
    std::vector<const std::vector<double>*> axes;
    for (const Parameter& p : search.parameters)
        axes.push_back(p.field == &Element::electricalLength ? &lengths : &impedances);
    struct Scored {
        double score;
        std::vector<double> u;
    };
    std::vector<Scored> grid;
    std::vector<size_t> at(n, 0);
    for (;;) {
        std::vector<double> u(n);
        for (size_t k = 0; k < n; ++k) u[k] = (*axes[k])[at[k]];
        grid.push_back({search.score(u), u});
        size_t k = 0;
        while (k < n && ++at[k] == axes[k]->size()) at[k++] = 0;
        if (k == n) break;
    }
    std::partial_sort(grid.begin(), grid.begin() + long(std::min(GridStarts, grid.size())), grid.end(),
                      [](const Scored& a, const Scored& b) { return a.score > b.score; });
    for (size_t k = 0; k < GridStarts && k < grid.size(); ++k) starts.push_back(grid[k].u);
    search.ladder = keep;
    return starts;
}
