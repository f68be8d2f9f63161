// The network's own S-parameters as a Touchstone file, over the sweep asked for or the default.
#pragma once

#include <complex>
#include <span>
#include <string>
#include <string_view>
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

// The sweep written when none is asked for: frequencies at a round step (1, 2, 2.5 or 5 times a
// power of ten MHz, the coarsest that takes at least DefaultSweepPoints - 1 steps) over the design's
// frequencies with a margin on both sides (a quarter of their span, at least a fifth of the
// lowest, never below half the lowest), each the double nearest its decimal value, with each
// design frequency itself put in. A step's point closer to a design frequency than a millionth
// of the step gives way to it, so that no two points are a rounding apart.
constexpr int DefaultSweepPoints = 401;
std::vector<double> defaultSweep(const Design& design);

// ---- The forms of a Touchstone file ----

enum class TouchstoneFormat { RI, MA, DB };
enum class FrequencyUnit { Hz, KHz, MHz, GHz };
struct TouchstoneForm {
    double reference = DefaultReferenceOhms;  // ohms, at every port
    TouchstoneFormat format = TouchstoneFormat::RI;
    FrequencyUnit unit = FrequencyUnit::MHz;
    int version = 1;  // 1: Touchstone 1.1; 2: 2.0, with its keywords
};
// The forms by the names the command line gives them ("ri", "ghz"), or false.
bool findFormat(std::string_view name, TouchstoneFormat& format);
bool findUnit(std::string_view name, FrequencyUnit& unit);

// A Touchstone file of `ports` ports (1 or 2), written as it goes. The header: `comments` (each
// line beginning "! "), the option line and, for version 2, its keywords ([Number of Ports], a
// two-port's [Two-Port Data Order] 21_12, [Number of Frequencies]); a two-port's columns named in
// a comment; [Network Data]. Then one line per frequency (MHz, written in the form's unit as the
// decimal it is, not a product with its rounding) with its S-parameters in the form's pairs: RI,
// MA (magnitude, angle in degrees) or DB (20 log10 of the magnitude, angle in degrees), S11 S21
// S12 S22 for a two-port. Version 2 ends with [End].
using ComplexS = std::complex<double>;
std::string touchstoneHeader(const std::string& comments, int ports, size_t frequencies, const TouchstoneForm& form);
// Adds one line for finite values; false with `problem` set where a magnitude of 0 has no dB.
bool addTouchstonePoint(std::string& out, double frequency, std::span<const ComplexS> s, const TouchstoneForm& form,
                        std::string& problem);
std::string touchstoneEnd(const TouchstoneForm& form);
// The frequency (MHz) in `unit`: the decimal point of its shortest text moved, so that 72.46 MHz
// is 72460000 Hz and 0.07246 GHz exactly.
std::string frequencyText(double megahertz, FrequencyUnit unit);

// The network's two-port Touchstone file: port 1 at the source end, port 2 at the load end, in
// `form` at each frequency (MHz, ascending). The header comment names the ports, the reference,
// the design, its ZO and its frequencies. Answers "" with `problem` set when the network has no
// S-parameters at one of them.
std::string touchstoneText(const Design& design, const std::string& title, const TouchstoneForm& form,
                           const std::vector<double>& frequencies, std::string& problem);
// In RI form with the frequencies in MHz, as Touchstone 1.1, against `reference` ohms.
std::string touchstoneText(const Design& design, const std::string& title, double reference,
                           const std::vector<double>& frequencies, std::string& problem);
