#include "app/Listing.h"

#include <cstring>
#include <string_view>

#include "model/Circuit.h"
#include "model/Listing.h"
#include "platform/Printer.h"

namespace {

constexpr int PrinterPort = 0;

// A prefix word, never read past its array.
template <size_t N>
std::string_view word(const char (&text)[N]) {
    return {text, strnlen(text, N)};
}

}  // namespace

std::string elementListing(int slot, const MainScreenState& state) {
    return listingText(circuit.elements[slot], word(state.seriesWord), word(state.shuntWord));
}

void printCircuit(MainScreenState& state) {
    if (circuit.elementCount == 0) return;
    for (int slot = 1; slot <= circuit.elementCount; ++slot)
        for (char c : elementListing(slot, state)) printerWrite(PrinterPort, c);  // each write's status is not looked at
    if (!(printerEndJob(PrinterPort) & PrinterSelected)) state.printerReady = 0;
}
