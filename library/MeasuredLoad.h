// A load measured on a network analyser: a Touchstone file read as zmatch-library reads it,
// every point kept, nothing interpolated. zmatch-export ends a design's network in it, and
// zmatch-synth matches over its bands.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A load measured at each of its frequencies (MHz, ascending, above 0), in ohms.
struct MeasuredLoad {
    std::string name;  // the file's name, for comments
    std::vector<double> frequencies;
    std::vector<std::complex<double>> impedances;
};

// A file's name without its folders, every byte outside printable ASCII as '?', for comment
// lines, titles and messages; `fallback` when nothing is left.
std::string printableFileName(std::string_view path, std::string_view fallback);

// Reads a Touchstone file as zmatch-library reads it; `port` 1 takes S11 (the device's input),
// 2 takes S22 (its output, the other port ended in its reference; a 1-port's S11 serves both).
// Points at 0 Hz are left out: no element of a design has an impedance there. `status` is 1
// when the file cannot be read, 2 when it is not a Touchstone file the tool can use.
std::string readMeasuredLoad(const std::string& path, int port, MeasuredLoad& load, int& status);
// Keeps the file's points from `from` to `to` MHz; both must lie within the file's range.
std::string keepLoadRange(MeasuredLoad& load, std::optional<double> from, std::optional<double> to);
