#include "synth/LSection.h"

#include <cmath>

#include "model/ElementModels.h"

namespace {

// One L section in the immittance of its first element. Written for a series element first, in
// impedances: the series reactance X moves the load r + jx along x to r + jx', whose admittance
//     1 / (r + jx') = (r − jx') / (r² + x'²)
// must have the target's conductance gt, and the shunt susceptance B then brings its imaginary
// part to the target's bt:
//     x' = ±√(r / gt − r²)      X = x' − x      B = bt + x' / (r² + x'²)
// Real where r gt ≤ 1 (Pozar eq. 5.6 for gt = 1, bt = 0). A shunt element first is the same in
// admittances (Pozar eq. 5.3).
struct LSteps {
    double first, second;
};
std::vector<LSteps> lSteps(double r, double x, double gt, double bt) {
    std::vector<LSteps> out;
    const double root = r / gt - r * r;
    if (!(root >= 0)) return out;
    for (double sign : {1.0, -1.0}) {
        const double moved = sign * std::sqrt(root);
        out.push_back({moved - x, bt + moved / (r * r + moved * moved)});
        if (root == 0) break;
    }
    return out;
}

}  // namespace

Placed seriesElement(double x, double w, double reference) {
    if (x >= 0) return {SeriesInductor, x * reference / w};
    return {SeriesCapacitor, -1 / (w * reference * x)};
}

Placed shuntElement(double b, double w, double reference) {
    if (b > 0) return {ShuntCapacitor, b / (w * reference)};
    if (b == 0) return {ShuntCapacitor, NearZero};
    return {ShuntInductor, -reference / (w * b)};
}

// The load's admittance y = 1 / z = (r − jx) / (r² + x²) for a shunt element first, the target's
// 1 / t for a series one first.
std::vector<LSolution> closedFormL(double r, double x, double rt, double xt, double w, double reference) {
    std::vector<LSolution> out;
    const double d = r * r + x * x, dt = rt * rt + xt * xt;
    for (const LSteps& s : lSteps(r / d, -x / d, rt, xt))
        out.push_back({shuntElement(s.first, w, reference), seriesElement(s.second, w, reference)});
    for (const LSteps& s : lSteps(r, x, rt / dt, -xt / dt))
        out.push_back({seriesElement(s.first, w, reference), shuntElement(s.second, w, reference)});
    return out;
}
