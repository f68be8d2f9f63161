// Feeds arbitrary bytes to the Touchstone reader as the text of a file named .s1p, .s2p, .s3p
// and with no extension, and traps when a file it accepts breaks what the importer relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Touchstone.h"

namespace {
bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int portsOfName : {1, 2, 3, 0}) {
        const TouchstoneRead read = readTouchstone(text, portsOfName);
        if (!read.error.empty()) continue;
        const TouchstoneNetwork& network = read.network;
        if (network.ports < 1 || network.ports > MaxTouchstonePorts || network.points.empty()) __builtin_trap();
        for (double r : network.reference)
            if (!(r > 0.0) || !std::isfinite(r)) __builtin_trap();
        double last = -1.0;
        for (const ScatteringPoint& p : network.points) {
            if (!(p.frequency > last) || !std::isfinite(p.frequency)) __builtin_trap();
            if (!finite(p.s11) || !finite(p.s21) || !finite(p.s12) || !finite(p.s22)) __builtin_trap();
            last = p.frequency;
        }
    }
    return 0;
}
