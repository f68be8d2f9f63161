#include "synth/NelderMead.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The standard coefficients, as in both papers: x_r = c + ρ(c − x_worst), x_e = c + χ(x_r − c),
// x_c = c + γ(x_r − c) outside, x_cc = c − γ(c − x_worst) inside, and the shrink
// x_k = x_best + σ(x_k − x_best). Every trial point is c + t (x_worst − c) for one t.
constexpr double Reflection = 1.0;   // ρ
constexpr double Expansion = 2.0;    // χ
constexpr double Contraction = 0.5;  // γ
constexpr double Shrink = 0.5;       // σ

// The floor of a score that is always kept.
constexpr double NoFloor = -std::numeric_limits<double>::infinity();

// A simplex whose scores and size are both below these has converged.
constexpr double FlatScore = 1e-4;
constexpr double SmallSimplex = 1e-4;

// Restarts: each gains at least this, or the search ends; steps no smaller than this.
constexpr double RestartGain = 1e-2;
constexpr double LeastRestartStep = 0.02;
constexpr int MostRestarts = 6;

}  // namespace

double nelderMead(const BoxedObjective& f, std::vector<double>& u, double step, long budget) {
    const size_t n = u.size();
    std::vector<std::vector<double>> points(n + 1, u);
    std::vector<double> scores(n + 1);
    auto held = [&](std::vector<double>& v) {
        for (size_t k = 0; k < n; ++k) v[k] = std::clamp(v[k], f.low[k], f.high[k]);
    };
    for (size_t k = 0; k < n; ++k) {
        points[k + 1][k] += (points[k + 1][k] + step > f.high[k]) ? -step : step;
        held(points[k + 1]);
    }
    for (size_t k = 0; k <= n; ++k) scores[k] = f.score(points[k], NoFloor);
    std::vector<size_t> order(n + 1);
    std::vector<double> centre(n), trial(n), further(n);
    long used = 0;
    while (used < budget) {
        for (size_t k = 0; k <= n; ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });
        const size_t best = order[0], worst = order[n], second = order[n - 1];
        if (scores[best] - scores[worst] < FlatScore) {
            double size = 0;
            for (size_t k = 0; k < n; ++k) size = std::max(size, std::fabs(points[worst][k] - points[best][k]));
            if (size < SmallSimplex || scores[best] >= f.ceiling) break;
        }
        // c: the centroid of every point but the worst.
        std::fill(centre.begin(), centre.end(), 0.0);
        for (size_t k = 0; k <= n; ++k)
            if (k != worst)
                for (size_t d = 0; d < n; ++d) centre[d] += points[k][d] / double(n);
        // Each trial point is only compared with a score it must beat: that is its floor.
        auto along = [&](double t, std::vector<double>& out, double floor) {
            for (size_t d = 0; d < n; ++d) out[d] = centre[d] + t * (points[worst][d] - centre[d]);
            held(out);
            ++used;
            return f.score(out, floor);
        };
        const double reflected = along(-Reflection, trial, scores[worst]);
        if (reflected > scores[best]) {
            const double expanded = along(-Reflection * Expansion, further, reflected);
            if (expanded > reflected) {
                points[worst] = further;
                scores[worst] = expanded;
            } else {
                points[worst] = trial;
                scores[worst] = reflected;
            }
        } else if (reflected > scores[second]) {
            points[worst] = trial;
            scores[worst] = reflected;
        } else {
            const double floor = std::max(reflected, scores[worst]);
            const double contracted = reflected > scores[worst] ? along(-Reflection * Contraction, further, floor)
                                                                : along(Contraction, further, floor);
            if (contracted > std::max(reflected, scores[worst])) {
                points[worst] = further;
                scores[worst] = contracted;
            } else {
                for (size_t k = 0; k <= n; ++k) {
                    if (k == best) continue;
                    for (size_t d = 0; d < n; ++d)
                        points[k][d] = points[best][d] + Shrink * (points[k][d] - points[best][d]);
                    ++used;
                    scores[k] = f.score(points[k], NoFloor);
                }
            }
        }
    }
    size_t best = 0;
    for (size_t k = 1; k <= n; ++k)
        if (scores[k] > scores[best]) best = k;
    u = points[best];
    return scores[best];
}

double restartedNelderMead(const BoxedObjective& f, std::vector<double>& u, double step, long budget,
                           double worthy) {
    double score = nelderMead(f, u, step, budget);
    for (int round = 0; round < MostRestarts && score < f.ceiling && score >= worthy; ++round) {
        step = std::max(step * 0.5, LeastRestartStep);
        const double again = nelderMead(f, u, step, budget / 2);
        const bool gained = again > score + RestartGain;
        score = std::max(score, again);
        if (!gained) break;
    }
    return score;
}
