// The matching problem and its results: one global Circuit that every screen reads and writes.
#pragma once

#include <cstdint>

constexpr int MaxElements = 99;     // element slots 1..99, node slots 0..99
constexpr int MaxFrequencies = 11;  // analysis frequencies

// A complex impedance in ohms.
struct Impedance {
    double resistance = 0.0;
    double reactance = 0.0;
};

// One node at one frequency: the normalised impedance and where it lies on the chart.
struct NodeSample {
    double resistance = 0.0;  // R / Zref
    double reactance = 0.0;   // X / Zref
    int16_t screenX = 0;
    int16_t screenY = 0;
    double circleMinR = 0.0;  // only behind TX LINE and DIST CAP: low real-axis crossing
    double circleMaxR = 0.0;  // ... and the high one (1e30 on the outer circle)
};

enum ElementKind : uint16_t {
    Cap = 1,
    Slc = 2,
    Ind = 4,
    Plc = 8,
    TxOpen = 16,
    TxShrt = 32,
    TxLine = 64,
    DistCap = 128,
};

// The high byte of kindFlags. Plain constants, so that a flag and a kind combine with `|`.
using ElementFlags = uint16_t;
constexpr ElementFlags Series = 0x0100;
constexpr ElementFlags ShuntBelow = 0x0200;
constexpr ElementFlags ShuntAbove = 0x0400;
constexpr ElementFlags ShuntBelowShifted = 0x0800;
constexpr ElementFlags LineFamily = 0x1000;
constexpr ElementFlags Distributed = 0x2000;

constexpr uint16_t KindMask = 0x00FF;
constexpr uint16_t FlagsMask = 0xFF00;
constexpr uint16_t ShuntBits = ShuntBelow | ShuntAbove | ShuntBelowShifted;
constexpr uint16_t DistCapFirst = 0x2280;   // single DIST CAP, or the first of a pair
constexpr uint16_t DistCapSecond = 0x2480;  // second of a pair

struct Element {
    uint16_t kindFlags = 0;          // low byte ElementKind, high byte ElementFlags
    double capacitance = 0.0;        // F
    double inductance = 0.0;         // H
    double lineImpedance = 0.0;      // ohm
    double electricalLength = 0.0;   // wavelengths at referenceFrequency
    double referenceFrequency = 0.0; // MHz
    double inverseVelocity = 0.0;    // s/cm
    double stripWidth = 0.0;         // mil
    double physicalLength = 0.0;     // mil
    int16_t schematicX = 0;
    int16_t schematicY = 0;
};

inline ElementKind elementKind(uint16_t kindFlags) { return ElementKind(kindFlags & KindMask); }

// A line of the board: TX OPEN, TX SHRT, TX LINE or DIST CAP. The board is kept while one exists.
inline bool isBoardLine(uint16_t kindFlags) { return (kindFlags & (LineFamily | Distributed)) != 0; }

// The kinds with the words the element readout shows for them.
struct ElementKindInfo {
    ElementKind kind;
    const char* screenWord;
};
constexpr ElementKindInfo ElementKinds[] = {
    {Cap, "CAP"},         {Slc, "SLC"},         {Ind, "IND"},         {Plc, "PLC"},
    {TxOpen, "TX OPEN"},  {TxShrt, "TX SHRT"},  {TxLine, "TX LINE"},  {DistCap, "DIST CAP"},
};

// Every kindFlags value the editor creates, and so every one the analysis meets.
constexpr uint16_t KindFlagsValues[] = {
    0x0101, 0x0102, 0x0104, 0x0108,  // series CAP, SLC, IND, PLC
    0x0201, 0x0401, 0x0801,          // shunt CAP
    0x0202, 0x0402, 0x0802,          // shunt SLC
    0x0204, 0x0404, 0x0804,          // shunt IND
    0x0208, 0x0408, 0x0808,          // shunt PLC
    0x1210, 0x1410, 0x1810,          // TX OPEN
    0x1220, 0x1420, 0x1820,          // TX SHRT
    0x1140,                          // TX LINE
    0x2280, 0x2480,                  // DIST CAP: single or first of a pair, second of a pair
};

struct FrequencyList {
    int16_t frequencyCount = 0;
    double frequencies[MaxFrequencies] = {};  // MHz, in the order entered
};

// One board for every microstrip line of the circuit; dimensions in mils.
struct BoardParameters {
    double relativePermittivity = 0.0;  // 0: not yet entered
    double dielectricHeight = 0.0;
    double conductorThickness = 0.0;
};

// The frequency list is part of the circuit: circuit.frequencyCount, circuit.frequencies.
struct Circuit : FrequencyList {
    NodeSample nodes[MaxElements + 1][MaxFrequencies] = {};  // node 0 is the load
    NodeSample sourceConjugate[MaxFrequencies] = {};
    Element elements[MaxElements + 1] = {};  // slot 0 is a placeholder with kindFlags 0
    uint16_t elementCount = 0;
    uint16_t traceFlags[MaxElements + 1] = {};
    double referenceImpedance = 10.0;
    double storedReference = 10.0;
    BoardParameters board;
    int16_t dimensionEntry = 0;
};

extern Circuit circuit;

// ZO whenever a pass of the tuning screen finds the circuit empty, ohm.
constexpr double FirstPassReference = 10.0;

// The units values are entered and shown in, against the records' farads and henries.
constexpr double Picofarad = 1e-12;  // F
constexpr double Nanohenry = 1e-9;   // H

// The frequency count held to the table, for code that indexes them with
// whatever a damaged or half-built circuit holds.
inline int heldFrequencyCount() {
    const int count = circuit.frequencyCount;
    return count < 0 ? 0 : count > MaxFrequencies ? MaxFrequencies : count;
}

// Back to the state of a program that has just started: no frequencies, no elements.
void resetCircuit();

// A fresh record in slot i and a fresh node array for it (every sample zero).
void createElement(int slot);

// Releases the record of one element and its node array.
void releaseElement(int slot);

// Releases the records of elements 1..elementCount and their node arrays; elementCount becomes 0.
void releaseElements();

// Discards the frequency list, the load, the source and the placeholder slot 0.
void discardTerminations();

// Sets the frequency count and gives the load (node 0) that many default 50 + j0 ohm samples;
// the frequencies start at 0.
void createLoad(int count);
// Gives the source `count` default 50 + j0 ohm samples.
void createSource(int count);
// Both of the above.
void createTerminations(int count);

// The shunt bit a new shunt element gets after the element with kindFlags `previous`
// (0 when there is none): shunt elements alternate below / above / shifted so they never collide.
uint16_t nextShuntBit(uint16_t previous);

// The kindFlags of a new DIST CAP after `previous`: the second of a pair after a single one.
uint16_t nextDistCapFlags(uint16_t previous);

// How far a screen that builds the circuit has come, for a save taken at that moment: the
// first `frequencies` rows hold entered frequencies, the terminations are in ohms as the entry
// screen holds them (the source not conjugated) or normalised as everywhere else, and elements
// 1..`elements` are complete (the editor brings elementCount up to date only when it is left).
struct CircuitProgress {
    int frequencies = 0;
    bool terminationsInOhms = false;
    int elements = 0;
};
// Told by the entry screen after each completed value and by the editor after each element
// appended or deleted; nothing by default (the design session keeps it saved).
extern void (*circuitProgressMade)(const CircuitProgress& progress);
inline void announceProgress(const CircuitProgress& progress) {
    if (circuitProgressMade) circuitProgressMade(progress);
}

// Which nodes the chart shows: the load, and of each run of shunt (or of plain series)
// elements only the node after the run.
void updateTraceFlags();
