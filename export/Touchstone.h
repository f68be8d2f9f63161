// The network's own S-parameters as a Touchstone file, over the sweep asked for or the default.
#pragma once

#include <string>
#include <vector>

#include "design/Design.h"

constexpr int MaxSweepPoints = 1000001;
constexpr double MaxReferenceOhms = 1e9;
// What simulators and network analysers are referred to unless asked otherwise.
constexpr double DefaultReferenceOhms = 50.0;

// A linear sweep from `from` to `to` MHz of `points` frequencies; "" when it is possible: within
// the range, and every frequency above the one before (never the same number written twice).
std::string sweepProblem(double from, double to, long long points);
std::vector<double> sweepFrequencies(double from, double to, int points);
// The design's frequencies ascending, each once, as a Touchstone file holds them.
std::vector<double> designFrequenciesAscending(const Design& design);

// The sweep written when none is asked for: DefaultSweepPoints frequencies at equal steps over
// the design's frequencies with a margin on both sides (a quarter of their span, at least a fifth
// of the lowest, never below half the lowest), with each design frequency itself put in.
constexpr int DefaultSweepPoints = 401;
std::vector<double> defaultSweep(const Design& design);

// The network's two-port Touchstone 1.1 file: port 1 at the source end, port 2 at the load end,
// S-parameters in RI form against `reference` ohms at each frequency (MHz, ascending). The header
// comment names the ports, the reference, the design, its ZO and its frequencies. Answers ""
// with `problem` set when the network has no S-parameters at one of them.
std::string touchstoneText(const Design& design, const std::string& title, double reference,
                           const std::vector<double>& frequencies, std::string& problem);
