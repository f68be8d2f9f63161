// Random designs of every element kind and placement, as the editor builds them: the palette's
// twelve choices appended one after another (shunt bits alternating, DIST CAPs pairing), lines
// entered by impedance or by microstrip dimensions, DIST CAPs with and without parasitic
// inductance, 1 to 11 frequencies.
#pragma once

#include <random>

#include "design/Design.h"
#include "model/ElementModels.h"
#include "model/Microstrip.h"

namespace randomdesign {

struct Random {
    std::mt19937_64 engine;
    explicit Random(uint64_t seed) : engine(seed) {}
    double operator()(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine); }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); }
};

// The palette's choices as kinds; the placement follows from the element before.
constexpr ElementKind PaletteKinds[] = {Cap, Cap, Ind, Ind, Slc, Slc, Plc, Plc, TxOpen, TxShrt, TxLine, DistCap};
constexpr bool PaletteShunt[] = {false, true, false, true, false, true, false, true, true, true, false, false};

inline uint16_t appendedFlags(int choice, uint16_t previous) {
    const ElementKind kind = PaletteKinds[choice];
    if (kind == DistCap) return nextDistCapFlags(previous);
    if (kind == TxLine) return LineFamily | Series | TxLine;
    const uint16_t family = kind == TxOpen || kind == TxShrt ? LineFamily : 0;
    return uint16_t(family | (PaletteShunt[choice] ? nextShuntBit(previous) : Series) | kind);
}

// `parasitic`: whether DIST CAPs carry a parasitic inductance.
inline Design randomDesign(Random& random, int elements, bool parasitic) {
    Design d;
    d.frequencyCount = 1 + random.pick(MaxFrequencies);
    for (int i = 0; i < d.frequencyCount; ++i)
        d.frequencies[i] = {random(50, 1000), random(2, 200), random(-150, 150), random(10, 100), random(-30, 30)};
    d.referenceImpedance = random(10, 100);
    d.board = {4.5, 31, 1.4};
    d.elementCount = elements;
    for (int j = 1; j <= elements; ++j) {
        Element& e = d.elements[j];
        e.kindFlags = appendedFlags(random.pick(12), d.elements[j - 1].kindFlags);
        const ElementKind kind = elementKind(e.kindFlags);
        e.capacitance = kind == Ind ? NearZero : random(0.5, 60) * Picofarad;
        e.inductance = kind == Cap ? 0 : random(1, 150) * Nanohenry;
        if (kind == DistCap) e.inductance = parasitic ? random(0.05, 1.5) * Nanohenry : 0;
        if (isBoardLine(e.kindFlags)) {
            e.electricalLength = random(0.01, 0.45);
            e.referenceFrequency = random(100, 900);
            if (random.pick(2) == 0) {
                // By dimensions: the impedance the strip gives on the board.
                e.stripWidth = random(5, 150);
                e.lineImpedance = microstripLine(e.stripWidth, d.board).impedance;
            } else {
                e.lineImpedance = random(20, 120);
            }
        }
        if (e.kindFlags == DistCapSecond) {
            e.lineImpedance = d.elements[j - 1].lineImpedance;
            e.electricalLength = d.elements[j - 1].electricalLength;
            e.referenceFrequency = d.elements[j - 1].referenceFrequency;
        }
    }
    d.tuning.selectedNode = int16_t(elements);
    return d;
}

}  // namespace randomdesign
