/*
 * Reads a measured load from a Touchstone file and, optionally, narrows it to a frequency window.
 * readMeasuredLoad reads the whole file into memory and takes the port count from the file's name.
 * It parses the text with readTouchstone and turns each point's S11, or S22 when port 2 of a
 * 2-port is asked for, into an impedance at that port's reference. keepLoadRange then keeps the
 * points inside a window, and must run only after a successful read, which leaves at least one
 * point.
 */
#include "library/MeasuredLoad.h"

#include <cmath>
#include <optional>
#include <fstream>

#include "library/DeviceImport.h"
#include "library/Touchstone.h"
#include "model/ShortestReal.h"

// Keeps what follows the last '/': "dir/a\tb.s1p" gives "a?b.s1p", and "dir/" leaves nothing, so
// `fallback` is used.
std::string printableFileName(std::string_view path, std::string_view fallback) {
    const size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : name)
        if (c < 0x20 || c > 0x7E) c = '?';
    return name.empty() ? std::string(fallback) : name;
}

std::string readMeasuredLoad(const std::string& path, int port, MeasuredLoad& load, int& status) {
    load = MeasuredLoad{};
    // `status` goes from 1 to 2 to 0 as each stage passes, so an early return reports the stage it
    // reached.
    status = 1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": the load file cannot be read";
    // Read into one string of the file's size (a pipe's grows as it comes): the text is held once.
    std::string text;
    // tellg gives -1 on a stream that cannot seek, such as a pipe, so nothing is reserved; the
    // clears reset the flags the seeks may set.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0) text.reserve(size_t(size));
    in.clear();
    in.seekg(0, std::ios::beg);
    in.clear();
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, size_t(in.gcount()));
    if (in.bad()) return path + ": the load file cannot be read";
    status = 2;
    const int ports = portsOfFileName(path);
    if (ports > MaxTouchstonePorts)
        return path + ": a " + std::to_string(ports) + "-port file: a load is read from a 1- or 2-port file";
    const TouchstoneRead read = readTouchstone(text, ports);
    if (!read.error.empty()) return path + ": " + read.error;
    const TouchstoneNetwork& network = read.network;
    // A 1-port file asked for port 2 serves its S11 and gets no suffix.
    if (port == 2 && network.ports == 2) load.name = printableFileName(path, "load") + " (S22)";
    else load.name = printableFileName(path, "load") + (network.ports == 2 ? " (S11)" : "");
    for (const ScatteringPoint& p : network.points) {
        if (!(p.frequency > 0)) continue;  // 0 Hz: no element has an impedance there
        const bool output = port == 2 && network.ports == 2;
        Complex z;
        if (!impedanceOfReflection(output ? p.s22 : p.s11, network.reference[output ? 1 : 0], z) ||
            !std::isfinite(z.real()) || !std::isfinite(z.imag()))
            return path + ": at " + megahertzText(p.frequency) + " MHz " + (output ? "S22" : "S11") +
                   " gives no finite impedance (an open circuit)";
        load.frequencies.push_back(p.frequency);
        load.impedances.push_back(z);
    }
    if (load.frequencies.empty()) return path + ": the load file has no point above 0 Hz";
    status = 0;
    return "";
}

std::string keepLoadRange(MeasuredLoad& load, std::optional<double> from, std::optional<double> to) {
    const double first = load.frequencies.front(), last = load.frequencies.back();
    const std::string range = shortestRealText(first) + " to " + shortestRealText(last) + " MHz";
    // A file from 10 to 100 MHz with --from 20 keeps 20 to 100. A NaN bound passes these tests but
    // fails the low <= high check below.
    if (from && (*from < first || *from > last)) return "--from " + shortestRealText(*from) + " MHz lies outside the load file's " + range;
    if (to && (*to < first || *to > last)) return "--to " + shortestRealText(*to) + " MHz lies outside the load file's " + range;
    const double low = from.value_or(first), high = to.value_or(last);
    if (!(low <= high)) return "--from must not lie above --to";
    MeasuredLoad kept{load.name, {}, {}};
    for (size_t k = 0; k < load.frequencies.size(); ++k)
        if (load.frequencies[k] >= low && load.frequencies[k] <= high) {
            kept.frequencies.push_back(load.frequencies[k]);
            kept.impedances.push_back(load.impedances[k]);
        }
    if (kept.frequencies.empty())
        return "no point of the load file lies from " + shortestRealText(low) + " to " + shortestRealText(high) + " MHz";
    // `load` is replaced only on success, so an error leaves it as it was.
    load = std::move(kept);
    return "";
}
