#include "synth/FilterStarts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "maths/Maths.h"
#include "model/ElementModels.h"
#include "synth/BodeFano.h"

namespace {

constexpr double Pi = std::numbers::pi;
// 40 / ln 10: the prototype's ripple in decibels to its natural units.
constexpr double RippleScale = 40 / std::numbers::ln10;
// Ripples tried besides the one that takes the load in: a small and a larger one.
constexpr double Ripples[] = {0.1, 0.5};  // dB
// Fano's floor is sought over 0 .. FloorSearched by thirds, this many times.
constexpr double FloorSearched = 5.0;
constexpr int FloorSteps = 60;
// An element left out of the way: a series reactance this share of the load's resistance, a
// shunt one this many times it.
constexpr double OutOfTheWay = 10.0;

// Where the filter is scaled: the band's ends and its middle, in rad/s, and the resistance it is
// referred to with the load's own reactive part.
struct Scale {
    double w1, w2, w0, bandwidth;
    double resistance;
    SimpleLoad load;
};

Scale scaleOf(const MatchProblem& p) {
    Scale s;
    const auto [low, high] = std::minmax_element(p.frequencies.begin(), p.frequencies.end());
    s.w1 = angularFrequency(*low);
    s.w2 = angularFrequency(*high);
    s.w0 = std::sqrt(s.w1 * s.w2);
    s.bandwidth = s.w2 - s.w1;
    s.load = simpleLoadOf(p);
    if (s.load.kind != SimpleLoad::None) {
        s.resistance = s.load.resistance;
    } else {
        double sum = 0;
        for (const NodeSample& z : p.load) sum += z.resistance * p.reference;
        s.resistance = sum / p.count;
    }
    return s;
}

// The prototype value the first element must have to take the load's capacitance (a shunt first
// element) or inductance (a series one) in; 0 where it cannot.
double absorbedG1(const Scale& s, Response response, bool shuntFirst) {
    const double width = response == Response::LowPass ? s.w2 : response == Response::BandPass ? s.bandwidth : 0;
    if (width <= 0) return 0;
    if (shuntFirst && s.load.kind == SimpleLoad::ParallelRC) return s.resistance * s.load.reactive * width;
    if (!shuntFirst && s.load.kind == SimpleLoad::SeriesRL) return s.load.reactive * width / s.resistance;
    return 0;
}

// The ladder's values from the prototype: element k (from the load) is prototype element k+1
// unless it is a lone part of a band-pass ladder past its first.
void scaleLadder(const Scale& s, Response response, const std::vector<double>& g, std::vector<Element>& ladder) {
    const double r = s.resistance, w0 = s.w0, bw = s.bandwidth;
    const double loadC = s.load.kind == SimpleLoad::ParallelRC ? s.load.reactive : 0;
    const double loadL = s.load.kind == SimpleLoad::SeriesRL ? s.load.reactive : 0;
    size_t next = 0;
    for (size_t k = 0; k < ladder.size(); ++k) {
        Element& e = ladder[k];
        const ElementKind kind = elementKind(e.kindFlags);
        const bool shunt = placementOf(e.kindFlags) == Placement::Shunt;
        const bool arm = kind == Slc || kind == Plc;
        double c = 0, l = 0;
        if (response == Response::BandPass && !arm && k > 0) {
            // Out of the way: a small series reactance, a large shunt one.
            const double x = shunt ? OutOfTheWay * r : r / OutOfTheWay;
            c = 1 / (w0 * x);
            l = x / w0;
        } else {
            const double gk = g[std::min(next++, g.size() - 1)];
            switch (response) {
                case Response::LowPass:
                    c = gk / (r * s.w2) - (k == 0 ? loadC : 0);
                    l = gk * r / s.w2 - (k == 0 ? loadL : 0);
                    break;
                case Response::HighPass:
                    c = 1 / (gk * r * s.w1);
                    l = r / (gk * s.w1);
                    break;
                case Response::BandPass:
                    // A shunt resonator: C = g/(R Δω), L = R Δω/(ω0² g); a series one: L = g R/Δω,
                    // C = Δω/(ω0² g R). The load's own part counts towards the first.
                    if (shunt) {
                        c = gk / (r * bw) - (k == 0 ? loadC : 0);
                        l = r * bw / (w0 * w0 * gk);
                    } else {
                        l = gk * r / bw - (k == 0 ? loadL : 0);
                        c = bw / (w0 * w0 * gk * r);
                    }
                    break;
                case Response::None: break;
            }
        }
        if (kind == Cap || arm) e.capacitance = std::clamp(c, CapacitanceRange.least, CapacitanceRange.greatest);
        if (kind == Ind || arm) e.inductance = std::clamp(l, InductanceRange.least, InductanceRange.greatest);
    }
}

}  // namespace

std::vector<double> chebyshevPrototype(int n, double ripple) {
    const double beta = maths::log(1 / maths::tanh(ripple / RippleScale));
    const double gamma = maths::sinh(beta / (2 * n));
    const auto a = [n](int k) { return maths::sin((2 * k - 1) * Pi / (2 * n)); };
    const auto b = [n, gamma](int k) { return gamma * gamma + maths::pow(maths::sin(k * Pi / n), 2); };
    std::vector<double> g{2 * a(1) / gamma};
    for (int k = 2; k <= n; ++k) g.push_back(4 * a(k - 1) * a(k) / (b(k - 1) * g.back()));
    return g;
}

std::vector<double> fanoPrototype(int n, double g1, double& worst) {
    const double d = 2 * maths::sin(Pi / (2 * n)) / g1;
    // The greatest reflection for a floor b, which first falls and then rises with b.
    const auto reflection = [n, d](double b) {
        const double a = maths::asinh(maths::sinh(b) + d);
        return maths::cosh(n * b) / maths::cosh(n * a);
    };
    double low = 0, high = FloorSearched;
    for (int step = 0; step < FloorSteps; ++step) {
        const double m1 = low + (high - low) / 3, m2 = high - (high - low) / 3;
        if (reflection(m1) < reflection(m2)) high = m2;
        else low = m1;
    }
    const double b = (low + high) / 2;
    worst = reflection(b);
    const double sa = maths::sinh(b) + d, sb = maths::sinh(b);
    std::vector<double> g{g1};
    for (int k = 1; k < n; ++k) {
        const double f = sa * sa + sb * sb + maths::pow(maths::sin(k * Pi / n), 2) - 2 * sa * sb * maths::cos(k * Pi / n);
        g.push_back(4 * maths::sin((2 * k - 1) * Pi / (2 * n)) * maths::sin((2 * k + 1) * Pi / (2 * n)) / (f * g.back()));
    }
    return g;
}

std::vector<std::vector<Element>> filterStarts(const MatchProblem& p, Response response,
                                               const std::vector<Element>& ladder) {
    std::vector<std::vector<Element>> out;
    if (response == Response::None || p.count < 1 || ladder.empty()) return out;
    const Scale s = scaleOf(p);
    if (!(s.w1 > 0) || !(s.resistance > 0) || (response == Response::BandPass && !(s.bandwidth > 0))) return out;
    int order = 0;
    for (size_t k = 0; k < ladder.size(); ++k) {
        const ElementKind kind = elementKind(ladder[k].kindFlags);
        if (response != Response::BandPass || k == 0 || kind == Slc || kind == Plc) ++order;
    }
    const double g1 = absorbedG1(s, response, placementOf(ladder[0].kindFlags) == Placement::Shunt);
    if (g1 > 0) {
        double worst = 0;
        std::vector<Element> start = ladder;
        scaleLadder(s, response, fanoPrototype(order, g1, worst), start);
        out.push_back(start);
    }
    for (double ripple : Ripples) {
        std::vector<Element> start = ladder;
        scaleLadder(s, response, chebyshevPrototype(order, ripple), start);
        out.push_back(start);
    }
    return out;
}
