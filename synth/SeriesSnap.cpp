#include "synth/SeriesSnap.h"

#include <algorithm>
#include <cmath>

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

// Beyond this many combinations of neighbours, one value is changed at a time.
constexpr double MostCombinations = 4096;

}  // namespace

std::vector<double> seriesDecade(int series) {
    const ESeriesRow* row = seriesRowOf(series);
    return row ? seriesDecade(row->series) : std::vector<double>{};
}

// Each is the double nearest its decimal (8.2 nH is 8.2e-09, not 8.199999999999999e-09), so that
// the written design reads as the part is labelled.
std::vector<double> standardNeighbours(double v, int series, double least, double greatest) {
    std::vector<double> values;
    const int exponent = int(std::floor(std::log10(v))) - 2;  // v / 10^exponent in [100, 1000)
    for (int e = exponent - 1; e <= exponent + 1; ++e)
        for (int digits : seriesDigits(series)) {
            const double value = scaledStandard(digits, e);
            if (value >= least && value <= greatest) values.push_back(value);
        }
    std::vector<double> below, above;
    for (double value : values) (value <= v ? below : above).push_back(value);
    std::vector<double> out;
    for (size_t k = 0; k < 2 && k < below.size(); ++k) out.push_back(below[below.size() - 1 - k]);
    for (size_t k = 0; k < 2 && k < above.size(); ++k) out.push_back(above[k]);
    return out;
}

// Every combination of neighbours when they are few, otherwise one value at a time until none
// gains.
double snapToSeries(LadderSearch& search, int series) {
    struct Choice {
        const Parameter* parameter;
        std::vector<double> values;
    };
    std::vector<Choice> choices;
    for (const Parameter& p : search.parameters) {
        if (p.field != &Element::capacitance && p.field != &Element::inductance) continue;
        const double v = search.ladder[p.element].*p.field;
        std::vector<double> values = standardNeighbours(std::max(v, p.least), series, p.least, p.greatest);
        if (values.empty()) continue;
        choices.push_back({&p, values});
    }
    auto apply = [&](const std::vector<size_t>& pick) {
        for (size_t k = 0; k < choices.size(); ++k)
            search.ladder[choices[k].parameter->element].*choices[k].parameter->field = choices[k].values[pick[k]];
    };
    auto score = [&](const std::vector<size_t>& pick) {
        apply(pick);
        return ladderReturnLoss(search.problem, search.ladder.data(), int(search.ladder.size()));
    };
    std::vector<size_t> best(choices.size(), 0);  // the nearest below (or the first above)
    double combinations = 1;
    for (const Choice& c : choices) combinations *= double(c.values.size());
    double bestScore = score(best);
    if (combinations <= MostCombinations) {
        std::vector<size_t> pick(choices.size(), 0);
        for (;;) {
            const double s = score(pick);
            if (s > bestScore) {
                bestScore = s;
                best = pick;
            }
            size_t k = 0;
            while (k < pick.size() && ++pick[k] == choices[k].values.size()) pick[k++] = 0;
            if (k == pick.size()) break;
        }
    } else {
        for (bool gained = true; gained;) {
            gained = false;
            for (size_t k = 0; k < choices.size(); ++k)
                for (size_t v = 0; v < choices[k].values.size(); ++v) {
                    std::vector<size_t> pick = best;
                    pick[k] = v;
                    const double s = score(pick);
                    if (s > bestScore + 1e-9) {
                        bestScore = s;
                        best = pick;
                        gained = true;
                    }
                }
        }
    }
    apply(best);
    return bestScore;
}
