#include "synth/Synthesis.h"

#include <algorithm>
#include <cmath>

#include "maths/Maths.h"
#include "model/ElementModels.h"
#include "synth/Candidates.h"
#include "synth/LadderSearch.h"
#include "synth/Ladders.h"
#include "synth/SearchBoxes.h"
#include "synth/SeriesSnap.h"
#include "synth/Topologies.h"

namespace {

// Effort of the searches: Halton points per parameter and how many of the best the simplex
// starts from; a design's own ladder, refined, starts near its values and needs fewer.
constexpr int SpreadPerParameter = 40;
constexpr int SpreadStarts = 6;
// The wide-band forms start mostly from their filters (filterStarts), and their spread is thinner.
constexpr int FilterSpreadPerParameter = 10;
constexpr int FilterSpreadStarts = 1;
// The line forms start mostly from their grid over every length (lineStarts).
constexpr int LineSpreadStarts = 2;
constexpr int RefineSpreadPerParameter = 4;
constexpr int RefineSpreadStarts = 2;
// A smaller ladder within a larger that does better than this is worth a further search.
constexpr double SmallerGain = 0.01;  // dB

// ---- A ladder holds what any smaller ladder within it holds ----

// Whether the ladder's element `big` can stand for `small` in the same place: the same kind, or a
// resonator arm one of whose parts does nothing.
bool standsFor(const Element& big, const Element& small) {
    if (placementOf(big.kindFlags) != placementOf(small.kindFlags)) return false;
    const ElementKind b = elementKind(big.kindFlags), s = elementKind(small.kindFlags);
    return b == s || ((b == Slc || b == Plc) && (s == Cap || s == Ind));
}

bool holdsField(const Element& e, double Element::*field) {
    const ElementKind kind = elementKind(e.kindFlags);
    return kind == Slc || kind == Plc || (kind == Cap) == (field == &Element::capacitance);
}

// The search's point that makes its ladder `smaller`: each of its elements standing for one of
// smaller's, in order (`chosen`: a bit for each), with its values, and every other value doing
// nothing (in series a capacitor at its greatest, an inductor at its least; to ground the other
// way about). False when the elements chosen cannot stand for smaller's.
bool smallerWithin(const LadderSearch& search, const std::vector<Element>& smaller, unsigned chosen,
                   std::vector<double>& u) {
    std::vector<int> standing(search.ladder.size(), -1);
    size_t next = 0;
    for (size_t j = 0; j < search.ladder.size(); ++j) {
        if (!((chosen >> j) & 1)) continue;
        if (next == smaller.size() || !standsFor(search.ladder[j], smaller[next])) return false;
        standing[j] = int(next++);
    }
    if (next != smaller.size()) return false;
    u.clear();
    for (const Parameter& q : search.parameters) {
        const int k = standing[size_t(q.element)];
        double v;
        if (k >= 0 && holdsField(smaller[size_t(k)], q.field)) {
            v = smaller[size_t(k)].*q.field;
        } else {
            const bool series = placementOf(search.ladder[size_t(q.element)].kindFlags) == Placement::Series;
            v = series == (q.field == &Element::capacitance) ? q.greatest : q.least;
        }
        u.push_back(maths::log(std::clamp(v, q.least, q.greatest)));
    }
    return true;
}

// A ladder searched, with its best values before any standard series.
struct Searched {
    std::vector<Element> ladder;
    double score;
};

// Where a smaller ladder searched before does better than this one's search found, this one
// can do as well by leaving its other parts out: its search goes on from there, and keeps
// whichever is better.
void notBelowSmaller(LadderSearch& search, const std::vector<Searched>& before) {
    const std::vector<Element> found = search.ladder;
    const double best = search.measure();
    std::vector<double> from, u;
    double fromScore = -HUGE_VAL;
    for (const Searched& s : before) {
        if (s.ladder.size() >= search.ladder.size() || !(s.score > best + SmallerGain)) continue;
        for (unsigned chosen = 0; chosen < (1u << search.ladder.size()); ++chosen) {
            if (!smallerWithin(search, s.ladder, chosen, u)) continue;
            const double score = search.score(u);
            if (score > fromScore) {  // the best of the ways it stands within this one
                fromScore = score;
                from = u;
            }
        }
    }
    if (from.empty() || !(optimiseLadder(search, {from}, 0, 0) > best)) search.ladder = found;
}

// Whether every capacitance and inductance the search moves has, in the design, a value of the
// series.
bool onSeries(const LadderSearch& search, const Design& d, int series) {
    for (const Parameter& q : search.parameters) {
        if (q.field != &Element::capacitance && q.field != &Element::inductance) continue;
        const double v = d.elements[q.element + 1].*q.field;
        const std::vector<double> nearest = standardWindow(v, series, 0, q.least, q.greatest);
        if (nearest.empty() || nearest.front() != v) return false;
    }
    return true;
}

}  // namespace

std::vector<Candidate> synthesise(const Design& base, const MatchProblem& p, const SynthesisOptions& options) {
    std::vector<Candidate> candidates;
    if (p.count < 1) return candidates;
    const Boxes boxes = withinBoard(searchBoxes(p), base.board);
    const bool single = p.count == 1;
    const Losses* losses = options.losses.any() ? &options.losses : nullptr;
    const auto searched = [&](const LumpedForm& form) {
        return !(single && form.solvedAtOneFrequency) && partsOf(form) <= options.mostParts;  // else the closed forms below
    };
    const std::vector<std::vector<Placed>> solved = single ? lSolutionsAt(p, 0) : std::vector<std::vector<Placed>>{};

    // The run's ladders, counted before the search for its progress.
    int done = 0, total = 0;
    const auto finished = [&] {
        if (options.progress) options.progress(++done, total);
    };
    if (options.progress) {
        for (const LumpedForm& form : LumpedForms)
            if (searched(form)) total += int(everyKindOf(form).size());
        total += int(solved.size()) + (options.lines ? int(LineForms.size()) : 0);
    }

    std::vector<Searched> searchedLadders;
    for (const LumpedForm& form : LumpedForms) {
        if (!searched(form)) continue;
        for (const std::vector<int>& entries : everyKindOf(form)) {
            LadderSearch search{p, editorLadder(entries, 0), {}, losses};
            for (int j = 0; j < int(entries.size()); ++j) addLumpedParameters(search, j, boxes);
            const std::vector<std::vector<double>> starts = lumpedStarts(p, search, form, entries);
            const bool filter = form.response != Response::None;
            optimiseLadder(search, starts, filter ? FilterSpreadPerParameter : SpreadPerParameter,
                           filter ? FilterSpreadStarts : SpreadStarts);
            notBelowSmaller(search, searchedLadders);
            searchedLadders.push_back({search.ladder, search.measure()});
            if (options.series) snapToSeries(search, options.series);
            candidates.push_back(scored(p, form.name, search.ladder));
            candidates.back().heldAtLimits = heldAtLimits(search);
            finished();
        }
    }
    for (const std::vector<Placed>& placed : solved) {
        LadderSearch search{p, lumpedLadder(placed), {}, losses};
        for (int j = 0; j < 2; ++j) addLumpedParameters(search, j, boxes);
        if (options.series) snapToSeries(search, options.series);
        candidates.push_back(scored(p, "L", search.ladder));
        finished();
    }

    if (options.lines) {
        const double middle = middleFrequency(p);
        for (const LineForm& form : LineForms) {
            LadderSearch search{p, editorLadder(form.entries, middle), {}, losses};
            for (int j = 0; j < int(form.entries.size()); ++j) {
                addLineParameters(search, j, boxes, true);
                if (form.lengths[size_t(j)] > 0) search.parameters.pop_back();  // a kept length: Zo alone
            }
            const std::vector<std::vector<double>> starts = lineStarts(search, form, boxes);
            optimiseLadder(search, starts, SpreadPerParameter, LineSpreadStarts);
            candidates.push_back(scored(p, form.name, search.ladder));
            candidates.back().heldAtLimits = heldAtLimits(search);
            finished();
        }
    }
    settleAndRank(base, p, candidates, options.losses);
    return candidates;
}

Candidate refineLadder(const Design& d, const MatchProblem& p, const SynthesisOptions& options) {
    LadderSearch search{p, std::vector<Element>(d.elements + 1, d.elements + 1 + d.elementCount), {},
                        options.losses.any() ? &options.losses : nullptr};
    const Boxes boxes = withinBoard(searchBoxes(p), d.board);
    Candidate before = scored(p, "design", search.ladder);
    settleThroughCircuit(d, before);
    judgeOnProblem(p, options.losses, before);
    for (int j = 0; j < d.elementCount; ++j) {
        const Element& e = search.ladder[j];
        const size_t first = search.parameters.size();
        if (inLineFamily(e.kindFlags)) {
            addLineParameters(search, j, boxes, false);
        } else if (e.kindFlags == DistCapFirst || e.kindFlags == DistCapSecond) {
            search.parameters.push_back({j, &Element::capacitance, CapacitanceRange.least, CapacitanceRange.greatest,
                                         boxes.capacitanceLow, boxes.capacitanceHigh});
            if (e.kindFlags == DistCapFirst) addLineParameters(search, j, boxes, false);
        } else {
            addLumpedParameters(search, j, boxes);
        }
        // The spread stays near the design's own values.
        for (size_t k = first; k < search.parameters.size(); ++k) {
            Parameter& q = search.parameters[k];
            const double v = std::clamp(e.*q.field, q.least, q.greatest);
            q.low = std::max(v / 3, q.least);
            q.high = std::min(v * 3, q.greatest);
        }
    }
    std::vector<std::vector<double>> starts{search.get()};
    optimiseLadder(search, starts, RefineSpreadPerParameter, RefineSpreadStarts);
    if (options.series) {
        // The standard values around the refined optimum, and around the design's own: a design
        // of standard values already is where the second search starts, so it never loses.
        const double fromOptimum = snapToSeries(search, options.series);
        const std::vector<Element> nearOptimum = search.ladder;
        std::copy(d.elements + 1, d.elements + 1 + d.elementCount, search.ladder.begin());
        if (!(snapToSeries(search, options.series) > fromOptimum)) search.ladder = nearOptimum;
    }
    Candidate after = scored(p, "refined", search.ladder);
    after.heldAtLimits = heldAtLimits(search);
    const bool made = settleThroughCircuit(d, after);
    judgeOnProblem(p, options.losses, after);
    // Standard values were asked for: they stand even where the design's own did better, unless
    // the design's own are of the series too; but a line the board cannot make never does.
    const auto ranked = [](const Candidate& c) { return c.lossy ? c.withLosses.gain : c.worst; };
    if (!made || (ranked(after) < ranked(before) && (!options.series || onSeries(search, d, options.series)))) {
        before.form = after.form;
        return before;
    }
    return after;
}
