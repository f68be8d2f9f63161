#include "synth/Synthesis.h"

#include <algorithm>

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

    for (const LumpedForm& form : LumpedForms) {
        if (!searched(form)) continue;
        for (const std::vector<int>& entries : everyKindOf(form)) {
            LadderSearch search{p, editorLadder(entries, 0), {}, losses};
            for (int j = 0; j < int(entries.size()); ++j) addLumpedParameters(search, j, boxes);
            const std::vector<std::vector<double>> starts = lumpedStarts(p, search, form, entries);
            const bool filter = form.response != Response::None;
            optimiseLadder(search, starts, filter ? FilterSpreadPerParameter : SpreadPerParameter,
                           filter ? FilterSpreadStarts : SpreadStarts);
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
