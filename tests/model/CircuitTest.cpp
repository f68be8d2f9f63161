/*
 * Checks the circuit model through its global circuit record: build() appends elements as the
 * editor does, using createElement, nextShuntBit and nextDistCapFlags, then calls updateTraceFlags
 * once, and flags() and traces() read the per-slot results back as vectors. Every build starts
 * with resetCircuit, so several builds in one test are independent checks. The last test covers
 * releaseElements and the create and discard pair for terminations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/Circuit.h"

namespace {

// Appends elements the way the editor does: each shunt element takes its bit from the one
// before it, and a DIST CAP pairs up with a single one before it.
void build(const std::vector<uint16_t>& kinds) {
    // Without this reset, a second build in the same test would append after the first circuit's
    // elements.
    resetCircuit();
    for (uint16_t kind : kinds) {
        // Slots are 1-based, so the first element's previous flags are read from slot 0.
        const int slot = circuit.elementCount + 1;
        const uint16_t previous = circuit.elements[slot - 1].kindFlags;
        createElement(slot);
        uint16_t flags = kind;
        // Kinds that already carry a FlagsMask bit, the series kinds, are stored as given. DistCap
        // takes its flags from the pairing rule. Every other kind gets a shunt bit, and TxOpen and
        // TxShrt also get LineFamily.
        if (kind == DistCap)
            flags = nextDistCapFlags(previous);
        else if (!(kind & FlagsMask))
            flags = uint16_t(kind | nextShuntBit(previous) | (kind & (TxOpen | TxShrt) ? LineFamily : 0));
        circuit.elements[slot].kindFlags = flags;
        // The count is raised only after the record is written, so the next pass reads this
        // element as its previous one.
        circuit.elementCount = uint16_t(slot);
    }
    // Trace flags are derived from the whole finished sequence, not element by element.
    updateTraceFlags();
}

std::vector<uint16_t> flags() {
    std::vector<uint16_t> out;
    for (int i = 1; i <= circuit.elementCount; ++i) out.push_back(circuit.elements[i].kindFlags);
    return out;
}

std::vector<uint16_t> traces() {
    // The vector covers nodes 0 through elementCount, one more entry than there are elements. For
    // example, a single element yields two entries.
    return {circuit.traceFlags, circuit.traceFlags + circuit.elementCount + 1};
}

constexpr uint16_t SeriesCap = Series | Cap;
constexpr uint16_t SeriesInd = Series | Ind;
constexpr uint16_t SeriesLine = Series | LineFamily | TxLine;

}  // namespace

TEST(ShuntPlacement, ShuntElementsAlternateBelowAboveAndShifted) {
    build({Cap, Ind, Slc, Plc});
    EXPECT_EQ(flags(), (std::vector<uint16_t>{0x0201, 0x0404, 0x0802, 0x0408}));
    build({SeriesLine, Cap, DistCap, Cap});
    EXPECT_EQ(flags(), (std::vector<uint16_t>{0x1140, 0x0201, 0x2280, 0x0401}));
    build({TxOpen, TxShrt, SeriesCap, TxShrt});
    EXPECT_EQ(flags(), (std::vector<uint16_t>{0x1210, 0x1420, 0x0101, 0x1220}));
}

TEST(ShuntPlacement, EveryElementPlacedInAnyOrderHasAKnownKindFlagsValue) {
    const uint16_t kinds[] = {Cap, Ind, Slc, Plc, TxOpen, TxShrt, SeriesCap, SeriesInd, SeriesLine, DistCap};
    std::vector<uint16_t> sequence;
    // Each ordered pair of kinds, a kind with itself included, is appended as a, b, b, a. This
    // gives 400 kinds, which are cut to MaxElements below, so every kind follows every other kind.
    for (uint16_t a : kinds)
        for (uint16_t b : kinds) sequence.insert(sequence.end(), {a, b, b, a});
    build({sequence.begin(), sequence.begin() + MaxElements});
    // On failure the message prints the unknown value in hex.
    for (uint16_t value : flags())
        EXPECT_TRUE(std::ranges::find(KindFlagsValues, value) != std::end(KindFlagsValues)) << std::hex << value;
}

TEST(ShuntPlacement, DistributedCapacitorsPairUp) {
    // The first two pair up and the third starts a new pair, so it takes the first one's flags
    // again.
    build({DistCap, DistCap, DistCap});
    EXPECT_EQ(flags(), (std::vector<uint16_t>{0x2280, 0x2480, 0x2280}));
}

TEST(TraceFlags, OnlyTheNodeAfterARunOfShuntOrPlainSeriesElementsIsShown) {
    build({SeriesCap, SeriesInd});
    // Two plain series elements in a row hide the node between them.
    EXPECT_EQ(traces(), (std::vector<uint16_t>{1, 0, 1}));
    build({SeriesCap, SeriesLine});
    EXPECT_EQ(traces(), (std::vector<uint16_t>{1, 1, 1}));
    build({Cap, Ind, DistCap, SeriesCap, SeriesCap, SeriesLine, SeriesLine});
    EXPECT_EQ(traces(), (std::vector<uint16_t>{1, 0, 0, 1, 0, 1, 1, 1}));
    build({SeriesCap});
    EXPECT_EQ(traces(), (std::vector<uint16_t>{1, 1}));
}

TEST(CircuitRecords, ReleasingAndDiscardingLeaveNothingBehind) {
    build({SeriesCap, Cap});
    // A nonzero value is planted so that releaseElements' clearing of node records can be seen.
    circuit.nodes[2][3].resistance = 7.0;
    releaseElements();
    EXPECT_EQ(circuit.elementCount, 0);
    EXPECT_EQ(circuit.elements[2].kindFlags, 0);
    EXPECT_EQ(circuit.nodes[2][3].resistance, 0.0);

    // Only the first three frequency slots get the 50-ohm termination. Slot 3 stays zero.
    createTerminations(3);
    EXPECT_EQ(circuit.frequencyCount, 3);
    EXPECT_EQ(circuit.nodes[0][2].resistance, 50.0);
    EXPECT_EQ(circuit.sourceConjugate[2].resistance, 50.0);
    EXPECT_EQ(circuit.nodes[0][3].resistance, 0.0);
    discardTerminations();
    EXPECT_EQ(circuit.frequencyCount, 0);
    EXPECT_EQ(circuit.nodes[0][0].resistance, 0.0);
}
