/*
 * Builds the four series' rows once, at static initialisation, with E48 taken from E96's
 * even-indexed entries, and serves them by enum, by name or as one decade of multipliers.
 * nearestStandard scales every value of a row into three neighbouring decades and keeps the
 * candidate whose ratio to the input is closest to 1. All scaling from three-digit values to
 * doubles goes through scaledStandard.
 */
#include "model/StandardValues.h"

#include <cmath>
#include <iterator>

#include "maths/Maths.h"

namespace {

// E96, and E48 as every other value of it; E12 and E24 have values of their own (2.7, 3.3, 4.7,
// 8.2 and others keep the older rounding of the lower series).
const std::vector<int> E96 = {100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
                              147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
                              215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
                              316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
                              464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
                              681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

// Keeps indices 0, 2, 4 and so on, so E96's 96 values give E48's 48: 100, 105, 110 and onward.
std::vector<int> everyOther(const std::vector<int>& values) {
    std::vector<int> out;
    for (size_t k = 0; k < values.size(); k += 2) out.push_back(values[k]);
    return out;
}

// The rows must stay in the enum's order, because seriesRow indexes this array by the enum's
// value.
const ESeriesRow SeriesRows[] = {
    {ESeries::E12, "E12", {100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820}, 10},
    {ESeries::E24, "E24", {100, 110, 120, 130, 150, 160, 180, 200, 220, 240, 270, 300,
                           330, 360, 390, 430, 470, 510, 560, 620, 680, 750, 820, 910}, 5},
    {ESeries::E48, "E48", everyOther(E96), 2},
    {ESeries::E96, "E96", E96, 1},
};
static_assert(std::size(SeriesRows) == size_t(ESeries::E96) + 1, "one row per series");

}  // namespace

const ESeriesRow& seriesRow(ESeries series) { return SeriesRows[int(series)]; }

const ESeriesRow* findSeries(std::string_view name) {
    for (const ESeriesRow& row : SeriesRows)
        if (row.name == name) return &row;
    return nullptr;
}

std::string seriesNames() {
    std::string names;
    // The separator is added only before the second and later names.
    for (const ESeriesRow& row : SeriesRows) names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

std::vector<double> seriesDecade(ESeries series) {
    std::vector<double> decade;
    // An exponent of -2 turns the three digits into a multiplier, so 470 becomes 4.7.
    for (int digits : seriesRow(series).values) decade.push_back(scaledStandard(digits, -2));
    return decade;
}

// Dividing by an exact power of ten rounds once. 47 / 10^12 lands on the double nearest 4.7e-11,
// where multiplying by an inexact 1e-12 would round twice.
double scaledStandard(int digits, int exponent) {
    return exponent < 0 ? digits / maths::pow(10.0, -exponent) : digits * maths::pow(10.0, exponent);
}

double nearestStandard(double value, ESeries series) {
    const std::vector<int>& values = seriesRow(series).values;
    // For example, 4.3e-12 gives floor(-11.37) - 2 = -14, and 4.3e-12 / 10^-14 = 430.
    const int decade = int(std::floor(maths::log10(value))) - 2;  // value / 10^decade in [100, 1000)
    double best = 0, bestDistance = INFINITY;
    // The value's own decade and its neighbours: the nearest may lie across a decade's edge.
    for (int shift = -1; shift <= 1; ++shift) {
        for (int digits : values) {
            const double candidate = scaledStandard(digits, decade + shift);
            const double distance = std::fabs(maths::log(candidate / value));
            // Candidates are scanned in ascending order, and the strict comparison keeps the
            // smaller of two equally near values. For example, 9.9 in E12 is ln(9.9/8.2) = 0.19
            // from 8.2 but only 0.01 from 10, which lies in the next decade.
            if (distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}
