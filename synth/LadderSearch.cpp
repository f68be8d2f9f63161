#include "synth/LadderSearch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "maths/Maths.h"
#include "synth/Halton.h"

namespace {

// The simplex's first steps, in the logarithm: small from a solved start, wide from a spread one.
constexpr double StepFromStart = 0.2;
constexpr double StepFromSpread = 0.5;
// Scores each run of the simplex may spend, per corner of its simplex.
constexpr long BudgetPerCorner = 150;
// A run that ends this far below the best so far is not restarted.
constexpr double WorthRestarting = 0.3;  // dB

}  // namespace

void LadderSearch::set(const std::vector<double>& u) {
    for (size_t k = 0; k < parameters.size(); ++k) {
        const Parameter& p = parameters[k];
        ladder[p.element].*p.field = std::clamp(maths::exp(u[k]), p.least, p.greatest);
    }
    // The second of a DIST CAP pair shares the first one's section.
    for (size_t j = 1; j < ladder.size(); ++j)
        if (ladder[j].kindFlags == DistCapSecond) {
            ladder[j].lineImpedance = ladder[j - 1].lineImpedance;
            ladder[j].electricalLength = ladder[j - 1].electricalLength;
            ladder[j].referenceFrequency = ladder[j - 1].referenceFrequency;
        }
}

std::vector<double> LadderSearch::get() const {
    std::vector<double> u;
    for (const Parameter& p : parameters)
        u.push_back(maths::log(std::clamp(ladder[p.element].*p.field, p.least, p.greatest)));
    return u;
}

double LadderSearch::score(const std::vector<double>& u) { return score(u, -HUGE_VAL); }

double LadderSearch::score(const std::vector<double>& u, double floor) {
    set(u);
    return measureAbove(floor);
}

// The gain, or the return loss, stops short below the floor.
double LadderSearch::measureAbove(double floor) {
    if (losses) return lossyWorstAbove(problem, ladder.data(), int(ladder.size()), *losses, floor, firstFrequency);
    return ladderWorstAbove(problem, ladder.data(), int(ladder.size()), floor, firstFrequency);
}

double LadderSearch::measure() const {
    if (losses) return lossyGain(problem, ladder.data(), int(ladder.size()), *losses);
    return ladderReturnLoss(problem, ladder.data(), int(ladder.size()));
}

BoxedObjective LadderSearch::objective() {
    BoxedObjective o{[this](const std::vector<double>& u, double floor) { return score(u, floor); }, {}, {},
                     losses ? 0.0 : MaxReturnLoss};
    for (const Parameter& p : parameters) {
        o.low.push_back(maths::log(p.least));
        o.high.push_back(maths::log(p.greatest));
    }
    return o;
}

double optimiseLadder(LadderSearch& search, const std::vector<std::vector<double>>& starts, int spreadPerParameter,
                      int spreadStarts) {
    const size_t n = search.parameters.size();
    struct Start {
        double score;
        std::vector<double> u;
    };
    // Only the best spreadStarts of the spread count: a point below all of them need not be
    // scored in full. Equals keep the spread's order.
    std::vector<Start> spread;
    std::vector<double> kept;  // the best scores so far, at most spreadStarts, best first
    const int count = spreadPerParameter * int(n);
    for (int i = 1; i <= count; ++i) {
        std::vector<double> u(n);
        for (size_t k = 0; k < n; ++k) {
            const Parameter& p = search.parameters[k];
            const double t = haltonCoordinate(i, k);
            u[k] = maths::log(p.low) + t * (maths::log(p.high) - maths::log(p.low));
        }
        const bool full = spreadStarts > 0 && int(kept.size()) == spreadStarts;
        const double score = search.score(u, full ? kept.back() : -HUGE_VAL);
        if (!full || score >= kept.back()) {
            kept.insert(std::upper_bound(kept.begin(), kept.end(), score, std::greater<>()), score);
            if (int(kept.size()) > spreadStarts) kept.pop_back();
        }
        spread.push_back({score, u});
    }
    std::stable_sort(spread.begin(), spread.end(), [](const Start& a, const Start& b) { return a.score > b.score; });
    std::vector<std::pair<std::vector<double>, double>> runs;  // start, first step
    for (const auto& s : starts) runs.push_back({s, StepFromStart});
    for (int k = 0; k < spreadStarts && k < int(spread.size()); ++k) runs.push_back({spread[k].u, StepFromSpread});

    const BoxedObjective objective = search.objective();
    double best = -std::numeric_limits<double>::infinity();  // a transducer gain is below 0 dB
    std::vector<double> bestU = search.get();
    const long budget = BudgetPerCorner * long(n + 1);
    for (auto& [u, step] : runs) {
        const double score = restartedNelderMead(objective, u, step, budget, best - WorthRestarting);
        if (score > best) {
            best = score;
            bestU = u;
        }
        if (best >= objective.ceiling) break;
    }
    search.set(bestU);
    return search.measure();
}
