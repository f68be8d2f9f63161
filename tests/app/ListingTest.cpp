// The printed listing, byte for byte, through the recording printer port.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Listing.h"
#include "model/Circuit.h"
#include "tests/support/Session.h"

namespace {

struct Values {
    uint16_t kindFlags;
    double capacitance;       // F
    double inductance;        // H
    double lineImpedance;     // ohm
    double electricalLength;  // wavelengths
    double referenceFrequency;  // MHz
};

// Mimics the state the program reaches at start-up: the series and shunt words the listing puts
// before each element, and printerReady set to 0x10, the value the main loop stores once the
// printer answers selected, so printCircuit finds a ready printer.
MainScreenState startedState() {
    MainScreenState s;
    std::strcpy(s.seriesWord, "SERIES ");
    std::strcpy(s.shuntWord, "SHUNT ");
    s.printerReady = 0x10;
    return s;
}

// Prints a circuit of these elements; answers the backend that recorded the bytes.
ScriptedBackend& print(const std::vector<Values>& elements) {
    // Runs with an empty Script, so nothing is typed and the scripted backend only records what
    // printCircuit sends to the printer port.
    MainScreenState s = startedState();
    const SessionOutcome outcome = runScripted(Script(), [&] {
        // One termination is created before any element, as the circuit expects a frequency to
        // exist before its elements.
        createTerminations(1);
        int slot = 0;
        for (const Values& v : elements) {
            // Slots are numbered from 1, so the first element goes to slot 1 and the n-th to slot
            // n.
            createElement(++slot);
            circuit.elements[slot].kindFlags = v.kindFlags;
            circuit.elements[slot].capacitance = v.capacitance;
            circuit.elements[slot].inductance = v.inductance;
            circuit.elements[slot].lineImpedance = v.lineImpedance;
            circuit.elements[slot].electricalLength = v.electricalLength;
            circuit.elements[slot].referenceFrequency = v.referenceFrequency;
        }
        // Set only after every slot is filled; an empty vector leaves it at 0, which
        // AnEmptyCircuitSendsNothing relies on.
        circuit.elementCount = uint16_t(slot);
        printCircuit(s);
    });
    return *outcome.backend;
}

// One element alone and the exact bytes its listing must produce, each line ending in "\n\r".
struct ListingCase {
    const char* name;
    Values element;
    const char* text;
};

// Every value starts with its sign column, a blank for positive numbers.
const ListingCase ListingCases[] = {
    {"series capacitor", {0x0101, 10e-12, 0, 0, 0, 0}, "SERIES CAP:  10.000pF\n\r"},
    {"shunt inductor", {0x0204, 1e-30, 2.5e-9, 0, 0, 0}, "SHUNT IND:  2.500nH\n\r"},
    {"shunt series-resonant pair", {0x0402, 3.3e-12, 12e-9, 0, 0, 0}, "SHUNT SLC; CAP:  3.300pF; IND:  12.000nH\n\r"},
    {"series parallel-resonant pair", {0x0108, 1e-12, 100e-9, 0, 0, 0}, "SERIES PLC; IND:  100.000nH; CAP:  1.000pF\n\r"},
    // The open stub has no blank before "Ohm" and "lambda"; the other lines have one.
    {"open stub", {0x1210, 0, 0, 50, 0.25, 500}, "OPEN TX LINE; Zo: 50.0Ohm; LENGTH:  0.250lambda @:  500.0MHz\n\r"},
    {"shorted stub", {0x1820, 0, 0, 75, 0.125, 100},
     "SHORTED TX LINE; Zo: 75.0 Ohm; LENGTH:  0.125 lambda @ Freq:  100.0MHz\n\r"},
    {"series line", {0x1140, 0, 0, 35.35, 1.5, 2000},
     "SERIES TX LINE; Zo: 35.4 Ohm; LENGTH:  1.500 lambda @ Freq:  2000.0MHz\n\r"},
    {"distributed capacitor on two lines", {0x2280, 1.5e-12, 0.2e-9, 50, 0.1, 900},
     "DIST. CAP; C: 1.500pF; L:  0.200nH\n\r          Zo: 50.0 Ohm; LENGTH:  0.100 lambda @ Freq:  900.0MHz\n\r"},
    {"capacitor at its floor", {0x0201, 1e-30, 0, 0, 0, 0}, "SHUNT CAP:  0.000pF\n\r"},
    // Values too wide for a number field print as stars, never past a buffer.
    {"distributed capacitor with huge values", {0x2280, 1e-3, 1e3, 1e12, 1e9, 1e15},
     "DIST. CAP; C: *********pF; L:  *********nH\n\r          Zo: ********* Ohm; LENGTH:  ********* lambda @ Freq: "
     " *********MHz\n\r"},
};

}  // namespace

// Each case runs in a session of its own, so printJobs counts only that element's listing.
TEST(Listing, EveryKindPrintsItsTextAsOneJob) {
    for (const ListingCase& c : ListingCases) {
        SCOPED_TRACE(c.name);
        const ScriptedBackend& port = print({c.element});
        EXPECT_EQ(port.printed, c.text);
        EXPECT_EQ(port.printJobs, 1);
    }
}

TEST(Listing, APairOfDistributedCapacitorsPrintsTwoFullEntriesInOneJob) {
    // The second entry differs only in its kind flags, capacitance and inductance; each entry
    // still prints both of its lines.
    const ScriptedBackend& port = print({{0x2280, 1e-12, 0.1e-9, 60, 0.2, 400}, {0x2480, 2e-12, 0.3e-9, 60, 0.2, 400}});
    EXPECT_EQ(port.printed,
              "DIST. CAP; C: 1.000pF; L:  0.100nH\n\r          Zo: 60.0 Ohm; LENGTH:  0.200 lambda @ Freq:  400.0MHz\n\r"
              "DIST. CAP; C: 2.000pF; L:  0.300nH\n\r          Zo: 60.0 Ohm; LENGTH:  0.200 lambda @ Freq:  400.0MHz\n\r");
    // The whole listing goes out as a single job, so jobs[0] must match everything printed.
    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.jobs[0], port.printed);
}

TEST(Listing, AnEmptyCircuitSendsNothing) {
    const ScriptedBackend& port = print({});
    EXPECT_EQ(port.printed, "");
    // An empty circuit sends no job at all, not an empty one.
    EXPECT_EQ(port.printJobs, 0);
}

TEST(Listing, AnUnknownKindSendsItsPrefixAlone) {
    // 0x0100 has a low byte of zero, which none of the kinds in the table uses, so only the
    // "SERIES " prefix comes out.
    EXPECT_EQ(print({{0x0100, 1e-12, 0, 0, 0, 0}}).printed, "SERIES ");
}
