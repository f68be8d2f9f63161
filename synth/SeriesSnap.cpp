#include "synth/SeriesSnap.h"

#include <algorithm>
#include <cmath>

#include "maths/Maths.h"
#include "model/StandardValues.h"
#include "synth/Synthesis.h"

namespace {

// The row of series E`series`, or nullptr.
const ESeriesRow* seriesRowOf(int series) {
    for (const ESeries e : {ESeries::E12, ESeries::E24, ESeries::E48, ESeries::E96})
        if (seriesRow(e).values.size() == size_t(series)) return &seriesRow(e);
    return nullptr;
}

// Its values of one decade as three significant digits (100 .. 976); none for no series.
const std::vector<int>& seriesDigits(int series) {
    static const std::vector<int> none;
    const ESeriesRow* row = seriesRowOf(series);
    return row ? row->values : none;
}

// The standard values from `low` to `high` within [least, greatest], ascending. Each is the
// double nearest its decimal (8.2 nH is 8.2e-09, not 8.199999999999999e-09), so that the written
// design reads as the part is labelled.
std::vector<double> standardBetween(double low, double high, int series, double least, double greatest) {
    std::vector<double> values;
    for (int e = int(std::floor(maths::log10(low))) - 2; e <= int(std::floor(maths::log10(high))) - 2; ++e)
        for (int digits : seriesDigits(series)) {
            const double value = scaledStandard(digits, e);
            if (value >= std::max(low, least) && value <= std::min(high, greatest)) values.push_back(value);
        }
    return values;
}

size_t nearestIn(const std::vector<double>& values, double v) {
    size_t nearest = 0;
    for (size_t k = 1; k < values.size(); ++k)
        if (std::fabs(maths::log(values[k] / v)) < std::fabs(maths::log(values[nearest] / v))) nearest = k;
    return nearest;
}

// Beyond this many combinations (seven values each for five values), one value is changed at a
// time.
constexpr double MostCombinations = 16807;
// The windows are moved to the best set at most this often.
constexpr int MostMoves = 20;
// A gain smaller than this is none.
constexpr double Gain = 1e-9;  // dB

}  // namespace

std::vector<double> seriesDecade(int series) {
    const ESeriesRow* row = seriesRowOf(series);
    return row ? seriesDecade(row->series) : std::vector<double>{};
}

// E12 has twelve values a decade, so the decades next to v's hold every value within a few steps.
std::vector<double> standardWindow(double v, int series, int steps, double least, double greatest) {
    const std::vector<double> values = standardBetween(v / 10, v * 10, series, least, greatest);
    if (values.empty()) return values;
    const long nearest = long(nearestIn(values, v));
    const long first = std::max(nearest - steps, 0L);
    const long last = std::min(nearest + steps, long(values.size()) - 1);
    return std::vector<double>(values.begin() + first, values.begin() + last + 1);
}

// Three searches, each keeping only what gains: every combination of the windows around the
// search's values; then one value at a time over every standard value of its box, so that a value
// the search left at a limit comes back to where it counts; then the windows again, moved to the
// best set until it is their middle.
double snapToSeries(LadderSearch& search, int series) {
    std::vector<const Parameter*> values;  // the capacitances and inductances
    for (const Parameter& p : search.parameters)
        if (p.field == &Element::capacitance || p.field == &Element::inductance) values.push_back(&p);
    auto valueOf = [&](const Parameter* p) -> double& { return search.ladder[p->element].*p->field; };
    auto score = [&] { return search.measure(); };
    // Only a set that beats the best by Gain is kept: the score may stop short below that.
    auto scoreAbove = [&](double floor) { return search.measureAbove(floor); };
    if (values.empty()) return score();

    // One choice among `choices` for each value; the best is kept in the ladder.
    using Choices = std::vector<std::vector<double>>;
    auto searchChoices = [&](const Choices& choices, std::vector<size_t>& best, double& bestScore, bool every) {
        auto apply = [&](const std::vector<size_t>& pick) {
            for (size_t k = 0; k < values.size(); ++k) valueOf(values[k]) = choices[k][pick[k]];
        };
        double combinations = 1;
        for (const std::vector<double>& c : choices) combinations *= double(c.size());
        if (every && combinations <= MostCombinations) {
            std::vector<size_t> pick(values.size(), 0);
            for (;;) {
                apply(pick);
                const double s = scoreAbove(bestScore + Gain);
                if (s > bestScore + Gain) {
                    bestScore = s;
                    best = pick;
                }
                size_t k = 0;
                while (k < pick.size() && ++pick[k] == choices[k].size()) pick[k++] = 0;
                if (k == pick.size()) break;
            }
        } else {
            for (bool gained = true; gained;) {
                gained = false;
                for (size_t k = 0; k < values.size(); ++k)
                    for (size_t v = 0; v < choices[k].size(); ++v) {
                        std::vector<size_t> pick = best;
                        pick[k] = v;
                        apply(pick);
                        const double s = scoreAbove(bestScore + Gain);
                        if (s > bestScore + Gain) {
                            bestScore = s;
                            best = pick;
                            gained = true;
                        }
                    }
            }
        }
        apply(best);
    };
    // The windows around the ladder's values (a value with no standard value in reach stays).
    auto windows = [&](std::vector<size_t>& middle) {
        Choices choices;
        middle.clear();
        for (const Parameter* p : values) {
            const double v = std::max(valueOf(p), p->least);
            std::vector<double> w = standardWindow(v, series, StandardSteps, p->least, p->greatest);
            if (w.empty()) w = {valueOf(p)};
            middle.push_back(nearestIn(w, v));
            choices.push_back(std::move(w));
        }
        return choices;
    };

    std::vector<size_t> best;
    Choices choices = windows(best);
    for (size_t k = 0; k < values.size(); ++k) valueOf(values[k]) = choices[k][best[k]];
    double bestScore = score();
    searchChoices(choices, best, bestScore, true);

    Choices boxes;
    best.clear();
    for (const Parameter* p : values) {
        std::vector<double> all = standardBetween(p->low / 10, p->high * 10, series, p->least, p->greatest);
        const double v = valueOf(p);
        if (std::find(all.begin(), all.end(), v) == all.end()) all.insert(std::upper_bound(all.begin(), all.end(), v), v);
        best.push_back(size_t(std::find(all.begin(), all.end(), v) - all.begin()));
        boxes.push_back(std::move(all));
    }
    searchChoices(boxes, best, bestScore, false);

    for (int move = 0; move < MostMoves; ++move) {
        const double before = bestScore;
        choices = windows(best);
        searchChoices(choices, best, bestScore, true);
        if (!(bestScore > before + Gain)) break;
    }
    return bestScore;
}
