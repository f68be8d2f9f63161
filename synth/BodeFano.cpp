/*
 * Recognises a matching problem whose load is a fixed resistance with one capacitance across it or
 * one inductance in series, and turns it into the Bode-Fano ceiling on return loss. simpleLoadOf
 * classifies the load from the problem's points, and bandsWidth sums the bands into rad/s.
 * bodeFanoLimit combines the two, and bodeFanoNote runs that chain and words the result, empty
 * when the limit is infinite.
 */
#include "synth/BodeFano.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Within this share a point counts as the same resistance, capacitance or inductance.
constexpr double SameWithin = 1e-3;
// 20 log10(e): ln(1/|Γ|) in decibels of return loss.
constexpr double DecibelsPerNeper = 20 / std::numbers::ln10;

bool near(double a, double b) { return std::abs(a - b) <= SameWithin * std::max(std::abs(a), std::abs(b)); }

}  // namespace

SimpleLoad simpleLoadOf(const MatchProblem& p) {
    // A single point has no band to spread the integral over.
    if (p.count < 2) return {};
    // The source: one resistance.
    for (int i = 0; i < p.count; ++i)
        if (!near(p.target[i].resistance, p.target[0].resistance) ||
            std::abs(p.target[i].reactance) > SameWithin * p.target[0].resistance)
            return {};
    // R + jωL: the same R, and X/ω the same and above 0. 1/(G + jωC) likewise.
    bool series = true, parallel = true;
    double rs = 0, l = 0, rp = 0, c = 0;
    for (int i = 0; i < p.count; ++i) {
        const double w = angularFrequency(p.frequencies[i]);
        // Load points are normalised to the reference, so this gives ohms; g and b are then the
        // admittance of r + jx.
        const double r = p.load[i].resistance * p.reference, x = p.load[i].reactance * p.reference;
        const double g = r / (r * r + x * x), b = -x / (r * r + x * x);
        // The first point fixes the values that every later point is compared with.
        if (i == 0) rs = r, l = x / w, rp = 1 / g, c = b / w;
        series = series && near(r, rs) && near(x / w, l) && l > 0;
        parallel = parallel && near(1 / g, rp) && near(b / w, c) && c > 0;
    }
    // Series is tried first, so a load fitting both forms reads as R+L.
    if (series) return {SimpleLoad::SeriesRL, rs, l};
    if (parallel) return {SimpleLoad::ParallelRC, rp, c};
    return {};
}

double bodeFanoLimit(const SimpleLoad& load, double bandwidth) {
    // The negated test sends NaN, zero and negative widths alike to infinity.
    if (!(bandwidth > 0)) return INFINITY;
    switch (load.kind) {
        case SimpleLoad::ParallelRC:
            // Example: 50 ohm across 10 pF over 2π·100 MHz gives R C Δω = 0.3142; π over that is
            // 10, and times 8.686 that is 86.86 dB.
            return DecibelsPerNeper * std::numbers::pi / (load.resistance * load.reactive * bandwidth);
        case SimpleLoad::SeriesRL:
            return DecibelsPerNeper * std::numbers::pi * load.resistance / (load.reactive * bandwidth);
        case SimpleLoad::None: break;
    }
    return INFINITY;
}

double bandsWidth(const std::vector<Band>& bands) {
    double width = 0;
    for (const Band& b : bands) width += angularFrequency(b.high) - angularFrequency(b.low);
    return width;
}

std::string bodeFanoNote(const SimpleLoad& load, const std::vector<Band>& bands) {
    const double limit = bodeFanoLimit(load, bandsWidth(bands));
    if (!std::isfinite(limit)) return "";
    char text[256];
    if (load.kind == SimpleLoad::ParallelRC)
        std::snprintf(text, sizeof text, "a load of %.4g ohm in parallel with %.4g pF", load.resistance,
                      load.reactive * 1e12);
    else
        std::snprintf(text, sizeof text, "a load of %.4g ohm in series with %.4g nH", load.resistance,
                      load.reactive * 1e9);
    std::string note = std::string("Bode-Fano limit for ") + text + " over ";
    for (size_t k = 0; k < bands.size(); ++k) {
        // Bands after the first are joined with " and ".
        std::snprintf(text, sizeof text, "%s%.6g to %.6g MHz", k == 0 ? "" : " and ", bands[k].low, bands[k].high);
        note += text;
    }
    std::snprintf(text, sizeof text, ":\n  no lossless network holds more than %.2f dB of return loss everywhere in %s", limit,
                  bands.size() == 1 ? "the band" : "the bands");
    return note + text;
}
