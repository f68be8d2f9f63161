// The standard series of component values that capacitors and inductors are bought in: E12, E24,
// E48 and E96, each as its three-digit values of one decade (100 .. 976).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Circuit.h"

// No capacitor or inductor is bought or placed smaller than these.
constexpr double LeastPartCapacitance = 0.1 * Picofarad;
constexpr double LeastPartInductance = 0.5 * Nanohenry;

enum class ESeries { E12, E24, E48, E96 };

struct ESeriesRow {
    ESeries series;
    std::string_view name;    // "E24"
    std::vector<int> values;  // one decade, three significant digits: 100 .. 976
    int tolerancePercent;     // the tolerance the series' parts are sold with: E12 10 %, E96 1 %
};

const ESeriesRow& seriesRow(ESeries series);
// The row named "E12" .. "E96", or nullptr.
const ESeriesRow* findSeries(std::string_view name);
std::string seriesNames();  // "E12, E24, E48, E96"

// The series' values of one decade as multipliers from 1 (1.0 .. 9.76).
std::vector<double> seriesDecade(ESeries series);

// digits x 10^exponent as the double nearest to it: one rounding only (4.7 x 10^-12 is 4.7e-12).
double scaledStandard(int digits, int exponent);

// The nearest value of the series to `value` (> 0), nearest by ratio.
double nearestStandard(double value, ESeries series);
