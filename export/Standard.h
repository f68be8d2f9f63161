// Capacitors and inductors rounded to a standard series, and what that does to the match.
#pragma once

#include <string>
#include <vector>

#include "design/Design.h"
#include "model/StandardValues.h"

// The series and the nearest value of one: model/StandardValues.h.

struct StandardPart {
    int element = 0;
    bool capacitor = true;  // else an inductor
    double value = 0.0;     // F or H
    double standard = 0.0;
};
struct StandardResult {
    Design rounded;                    // the design with the standard values
    std::vector<StandardPart> parts;   // each capacitor and inductor, from the load on
    std::vector<double> designLoss;    // return loss in dB at each design frequency
    std::vector<double> standardLoss;  // the same with the standard values
};
StandardResult roundToSeries(const Design& design, ESeries series);
// Why the result cannot be reported: a value or error that is not finite, a return loss that is
// undefined; "" when it can.
std::string standardProblem(const StandardResult& result);
// The report: each part's design and standard value and error, then the standard values that no
// one can buy or place (below LeastPartCapacitance or LeastPartInductance, each with the limit
// that binds), then the return loss at each design frequency with both.
std::string standardReport(const StandardResult& result, const ESeriesRow& series, const std::string& title);

// The standard values that no one can buy or place, as the report names them; none when every
// part can be had.
std::vector<std::string> unbuyableParts(const StandardResult& result);

// A bill of materials as CSV, one row per part from the load on: reference (C or L and the
// element's number), kind (capacitor, inductor), value (the standard value with its unit, pF or
// nH), series (E24) and tolerance (the series' usual one, 5%).
std::string billOfMaterials(const StandardResult& result, const ESeriesRow& series);
