/*
 * Turns a parsed Touchstone network into the points a library device stores. importNetwork picks
 * frequencies (the whole file, an even spread of it, or the ones asked for, interpolating between
 * file points where needed), converts S11 and S22 to impedances through impedanceOfReflection, and
 * rounds each value to single precision, refusing a point that would not survive the rounding.
 * Frequencies in notes and errors go through megahertzText, whose text typed back matches the same
 * point through same().
 */
#include "library/DeviceImport.h"

#include <cmath>

#include "model/ShortestReal.h"

namespace {

// File and wanted frequencies are the same point when they differ by less than this part (the
// file's 1.1 GHz becomes 1100.0000000000002 MHz), or when they are one single-precision value:
// the tool shows a frequency as the shortest text of its single (megahertzText), and that text
// typed back names the file's point it came from.
constexpr double SameFrequency = 1e-9;

// Either test is enough: both values round to one finite float, or their gap is within
// SameFrequency of the larger; 1100 and 1100.0000000000002 pass the second. The finite check stops
// two values that both overflow to infinity as floats from matching.
bool same(double a, double b) {
    const float single = float(a);
    if (std::isfinite(single) && single == float(b)) return true;
    return std::fabs(a - b) <= SameFrequency * std::max(std::fabs(a), std::fabs(b));
}

// Linear in real and imaginary parts between two of the file's points, t from 0 to 1.
ScatteringPoint between(const ScatteringPoint& a, const ScatteringPoint& b, double frequency) {
    // As importNetwork calls it, a lies below frequency and b above it, so t falls between 0 and
    // 1: 150 MHz between points at 100 and 200 gives t = 0.5.
    const double t = (frequency - a.frequency) / (b.frequency - a.frequency);
    auto mix = [t](Complex x, Complex y) { return x + t * (y - x); };
    return {frequency, mix(a.s11, b.s11), mix(a.s21, b.s21), mix(a.s12, b.s12), mix(a.s22, b.s22)};
}

std::string rangeText(double first, double last) {
    return megahertzText(first) + " to " + megahertzText(last) + " MHz";
}

std::string listText(const std::vector<DevicePoint>& points) {
    std::string text;
    for (const DevicePoint& p : points) text += (text.empty() ? "" : ", ") + megahertzText(p.frequency);
    return text + " MHz";
}

}  // namespace

// S = 0 gives Z = reference, S = -1 gives 0, and S = 0.5 on 50 ohms gives 50 * 1.5 / 0.5 = 150. A
// denominator so small that Z overflows also answers false, through the finite check, after z has
// been written.
bool impedanceOfReflection(Complex s, double reference, Complex& z) {
    const Complex denominator = 1.0 - s;
    if (denominator == Complex(0.0)) return false;
    z = reference * (1.0 + s) / denominator;
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// Rounding to float first yields the shortest text of the single the library stores, not of the
// double.
std::string megahertzText(double frequency) {
    return shortestFloatText(float(frequency));
}

ImportedDevice importNetwork(const TouchstoneNetwork& network, const std::vector<double>& wanted) {
    ImportedDevice device;
    std::vector<ScatteringPoint> chosen;
    const std::vector<ScatteringPoint>& all = network.points;
    if (all.empty()) {
        device.error = "the file has no data";
        return device;
    }

    if (wanted.empty()) {
        // The library holds frequencies above 0: a DC point cannot be stored.
        std::vector<ScatteringPoint> usable;
        for (const ScatteringPoint& p : all)
            if (p.frequency > 0.0) usable.push_back(p);
        if (usable.empty()) {
            device.error = "the file has no frequency above 0 Hz";
            return device;
        }
        const size_t n = usable.size();
        // With MaxDevicePoints at 11, 21 usable points give positions 2k (0, 2, ... 20), and 15
        // give 14k/10 rounded: 0, 1, 3, 4, 6, 7, 8, 10, 11, 13, 14.
        if (n <= size_t(MaxDevicePoints)) {
            chosen = usable;
        } else {
            // Positions k (n - 1) / 10 rounded: both ends, and equal frequency steps for the
            // usual evenly stepped sweep.
            for (int k = 0; k < MaxDevicePoints; ++k)
                chosen.push_back(usable[size_t(std::lround(double(k) * double(n - 1) / (MaxDevicePoints - 1)))]);
        }
    } else {
        if (wanted.size() > size_t(MaxDevicePoints)) {
            device.error = std::to_string(wanted.size()) + " frequencies given; a device holds at most " +
                           std::to_string(MaxDevicePoints);
            return device;
        }
        // The range is bounded by the first and last file points, taking the file's points as
        // ascending; a 0 Hz first point still starts it, so a wanted frequency can be interpolated
        // between it and the next point.
        const double first = all.front().frequency, last = all.back().frequency;
        for (size_t k = 0; k < wanted.size(); ++k) {
            const double f = wanted[k];
            if (!(f > 0.0)) {
                device.error = "frequencies must be above 0 MHz";
                return device;
            }
            if (k > 0 && !(f > wanted[k - 1])) {
                device.error = "the frequencies must ascend";
                return device;
            }
            // A frequency just outside the range passes when same() ties it to the end point, as
            // the typed megahertzText of that point does.
            if ((f < first && !same(f, first)) || (f > last && !same(f, last))) {
                device.error = megahertzText(f) + " MHz lies outside the file's range, " + rangeText(first, last);
                return device;
            }
            // i stops at the last file point that is below f and not the same as it, or at 0. For
            // points 100, 200, 300: f = 250 stops at i = 1 and is interpolated between 200 and
            // 300, while f = 200 stops at i = 0 and takes all[1].
            size_t i = 0;
            while (i + 1 < all.size() && all[i + 1].frequency < f && !same(all[i + 1].frequency, f)) ++i;
            if (same(all[i].frequency, f)) {
                chosen.push_back(all[i]);
            } else if (i + 1 < all.size() && same(all[i + 1].frequency, f)) {
                chosen.push_back(all[i + 1]);
            } else {
                chosen.push_back(between(all[i], all[i + 1], f));
                device.interpolated = true;
            }
        }
    }

    for (const ScatteringPoint& p : chosen) {
        Complex in, out;
        const bool inFinite = impedanceOfReflection(p.s11, network.reference[0], in);
        const bool outFinite = network.ports == 1 ? inFinite : impedanceOfReflection(p.s22, network.reference[1], out);
        if (network.ports == 1) out = in;
        if (!inFinite || !outFinite) {
            device.error = "at " + megahertzText(p.frequency) + " MHz " + (inFinite ? "S22" : "S11") +
                           " = 1: an open circuit has no finite impedance";
            return device;
        }
        // Stored as singles: what the library will give back is what is kept here.
        const float stored[5] = {float(p.frequency), float(in.real()), float(in.imag()), float(out.real()),
                                 float(out.imag())};
        for (float v : stored)
            if (!std::isfinite(v)) {
                device.error = "at " + megahertzText(p.frequency) + " MHz an impedance too large to store";
                return device;
            }
        // Frequencies that ascend in double can round to one float; two stored points at one
        // frequency are refused.
        if (!device.points.empty() && !(stored[0] > float(device.points.back().frequency))) {
            device.error = megahertzText(device.points.back().frequency) + " and " + megahertzText(p.frequency) +
                           " MHz are one frequency in single precision";
            return device;
        }
        // A positive frequency too small for a float rounds to 0, which the library does not
        // accept.
        if (!(stored[0] > 0.0f)) {
            device.error = "a frequency too small to store";
            return device;
        }
        device.points.push_back({stored[0], stored[1], stored[2], stored[3], stored[4]});
    }

    const std::string range = rangeText(all.front().frequency, all.back().frequency);
    const std::string count = std::to_string(all.size()) + (all.size() == 1 ? " point" : " points");
    // Three forms of note: the list taken for asked-for frequencies; all points when every file
    // point was kept; otherwise the count taken and their list. A file that starts at 0 Hz
    // therefore lands in the last form even when it is small, with the 0 Hz remark.
    if (!wanted.empty()) {
        device.note = "took " + listText(device.points) + " from the file's " + count + ", " + range +
                      (device.interpolated ? "; between the file's points S was interpolated linearly "
                                             "(real and imaginary parts)"
                                           : "; all are points of the file");
    } else if (device.points.size() == all.size()) {
        device.note = "took all " + count + " of the file, " + range;
    } else {
        device.note = "the file has " + count + ", " + range + "; took " + std::to_string(device.points.size()) +
                      ": " + listText(device.points) + (all.front().frequency > 0.0 ? "" : " (0 Hz cannot be stored)");
    }
    return device;
}
