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
std::string standardReport(const StandardResult& result, const ESeriesRow& series, const std::string& title);
