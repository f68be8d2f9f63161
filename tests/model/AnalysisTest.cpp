/*
 * Checks analyseCircuit against an independent ABCD cascade. Random circuits are built in the
 * global `circuit`, analysed, and each node's impedance and Smith-chart screen point compared with
 * the textbook product applied to the load at node 0. The helpers run in order: randomProblem
 * resets the circuit and fills the frequencies and load, append adds elements, analyseCircuit
 * fills the nodes, and expectCascadeAgrees reads them. Further tests pin a hand-worked match,
 * renormalisation after a change of reference, and how three distributed capacitors are grouped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "model/Analysis.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "model/SmithPoint.h"
#include "model/AbcdCascade.h"

namespace {

using textbook::Abcd;
using textbook::Complex;
using textbook::through;

// The reflection magnitude against zo of a point, and of the real-axis crossings of the
// circle it lies on (compared as magnitudes, which stay well conditioned near the outer circle).
double magnitudeOn(double zo, Complex z) {
    // A lossless line of impedance zo keeps this magnitude along its length. For example, z = 100
    // against zo = 50 gives 50/150 = 1/3.
    return std::abs((z - zo) / (z + zo));
}

struct Random {
    // A fixed seed, so every run builds the same circuits.
    std::mt19937_64 engine{20240611};
    double operator()(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine);
    }
    // Uniform in the logarithm. For example, (1e-9, 200e-9) spreads evenly over about 2.3 decades.
    double logUniform(double low, double high) { return std::exp((*this)(std::log(low), std::log(high))); }
};

// Random values of the kind's fields, in the ranges an engineer uses.
void randomValues(Element& e, Random& random) {
    // Every field is drawn whatever the kind. Only the kinds below get fixed values in place of
    // random ones.
    e.inductance = random.logUniform(1e-9, 200e-9);
    e.capacitance = random.logUniform(0.5e-12, 100e-12);
    if (elementKind(e.kindFlags) == Cap) e.inductance = 0;
    if (elementKind(e.kindFlags) == Ind) e.capacitance = 1e-30;
    e.lineImpedance = random(20, 150);
    e.electricalLength = random(0.01, 0.7);
    e.referenceFrequency = random.logUniform(50, 2000);
    if (elementKind(e.kindFlags) == DistCap) {
        e.capacitance = random.logUniform(0.2e-12, 10e-12);
        // About 30% of distributed capacitors get no inductance.
        e.inductance = random(0, 1) < 0.3 ? 0 : random.logUniform(0.1e-9, 20e-9);
    }
}

// A fresh circuit with 11 random frequencies, a random passive load and the given reference.
void randomProblem(Random& random, double reference) {
    resetCircuit();
    createTerminations(MaxFrequencies);
    // Both are set equal so that analyseCircuit sees no change of reference; the renormalisation
    // test shows what a differing pair does.
    circuit.referenceImpedance = circuit.storedReference = reference;
    for (int i = 0; i < MaxFrequencies; ++i) {
        circuit.frequencies[i] = random.logUniform(10, 1500);
        // The load is drawn in ohms (2 to 500 resistance, ±300 reactance) and divided by the
        // reference, because nodes hold normalised values.
        circuit.nodes[0][i].resistance = random.logUniform(2, 500) / reference;
        circuit.nodes[0][i].reactance = random(-300, 300) / reference;
    }
}

void append(uint16_t kindFlags, Random& random) {
    // New elements go in at elementCount + 1, and the count is raised only after the element is
    // filled.
    const int slot = circuit.elementCount + 1;
    createElement(slot);
    circuit.elements[slot].kindFlags = kindFlags;
    randomValues(circuit.elements[slot], random);
    circuit.elementCount = uint16_t(slot);
}

Complex nodeOhms(int node, int i) {
    const NodeSample& s = circuit.nodes[node][i];
    // Nodes hold normalised values, so multiplying by the reference gives ohms.
    return Complex(s.resistance, s.reactance) * circuit.referenceImpedance;
}

double relativeError(Complex got, Complex want) {
    // Relative to |want|, so the tolerance scales with the impedance.
    return std::abs(got - want) / std::abs(want);
}

// Walks the circuit with the textbook cascade and compares every node at every frequency.
void expectCascadeAgrees() {
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        const double f = circuit.frequencies[i];
        const Complex load = nodeOhms(0, i);
        Abcd product{1, 0, 0, 1};
        for (int j = 1; j <= circuit.elementCount; ++j) {
            const Element& e = circuit.elements[j];
            SCOPED_TRACE(testing::Message() << "element " << j << " kindFlags 0x" << std::hex << e.kindFlags
                                            << std::dec << " at " << f << " MHz");
            // A DistCapFirst followed by a DistCapSecond is one element to the textbook. It takes
            // one matrix for both halves, and the check moves on to the second half's node.
            const bool pair = e.kindFlags == DistCapFirst && j < circuit.elementCount &&
                              circuit.elements[j + 1].kindFlags == DistCapSecond;
            if (pair) {
                // The node between the halves keeps the input point.
                EXPECT_EQ(nodeOhms(j, i), nodeOhms(j - 1, i));
                ++j;
            }
            // The impedance entering this element, needed for the line-circle check below.
            const Complex before = through(product, load);
            // The new element is multiplied on the left, so product keeps mapping the load to node
            // j. A pair passes its second half, and any other element passes nullptr.
            product = textbook::elementMatrix(e, pair ? &circuit.elements[j] : nullptr, f) * product;
            const Complex want = through(product, load);
            EXPECT_LT(relativeError(nodeOhms(j, i), want), 1e-9) << nodeOhms(j, i) << " vs " << want;
            const NodeSample& s = circuit.nodes[j][i];
            // The stored screen point must be exactly smithPoint of the stored normalised values,
            // not merely close to it.
            const ScreenPoint p = smithPoint(s.resistance, s.reactance);
            EXPECT_EQ(s.screenX, p.x);
            EXPECT_EQ(s.screenY, p.y);
            // circleMinR and circleMaxR are normalised, hence scaled by the reference. Both, and
            // the impedance before the line, must share one reflection magnitude against the
            // line's impedance.
            if (elementKind(e.kindFlags) == TxLine) {
                const double m = magnitudeOn(e.lineImpedance, before);
                EXPECT_NEAR(magnitudeOn(e.lineImpedance, s.circleMinR * circuit.referenceImpedance), m,
                            1e-12);
                EXPECT_NEAR(magnitudeOn(e.lineImpedance, s.circleMaxR * circuit.referenceImpedance), m,
                            1e-12);
                EXPECT_LE(s.circleMinR, s.circleMaxR);
            }
        }
    }
}

TEST(Analysis, EveryKindAndPlacementAgreesWithTheTextbook) {
    const std::vector<std::vector<uint16_t>>
        forms =
            {
                {0x0101}, {0x0102}, {0x0104}, {0x0108},         {0x0201}, {0x0401}, {0x0801},
                {0x0202}, {0x0402}, {0x0802}, {0x0204},         {0x0404}, {0x0804}, {0x0208},
                {0x0408}, {0x0808}, {0x1210}, {0x1410},         {0x1810}, {0x1220}, {0x1420},
                {0x1820}, {0x1140}, {0x2280}, {0x2280, 0x2480}, {0x2480},  // single, pair, and a second half
                                                                           // left alone
            };
    Random random;
    for (const auto& form : forms) {
        for (int trial = 0; trial < 100; ++trial) {
            randomProblem(random, random.logUniform(1, 200));
            for (uint16_t kindFlags : form) append(kindFlags, random);
            // Two-element forms get one line impedance for both elements.
            if (form.size() == 2) circuit.elements[2].lineImpedance = circuit.elements[1].lineImpedance;
            analyseCircuit();
            expectCascadeAgrees();
            // Returns at the first trial with a failure, so only one trial's messages are
            // reported.
            if (HasFailure()) return;
        }
    }
}

TEST(Analysis, RandomLaddersAgreeWithTheCascade) {
    const uint16_t kinds[] = {Cap, Slc, Ind, Plc, TxOpen, TxShrt, TxLine, DistCap};
    Random random;
    for (int ladder = 0; ladder < 40; ++ladder) {
        randomProblem(random, 50);
        // random(0, 30) is below 30, so a ladder has 1 to 30 elements.
        const int length = 1 + int(random(0, 30));
        for (int k = 0; k < length; ++k) {
            // The flags of the element before. This read happens before appending, and it is
            // passed on so the new flags can depend on it.
            const uint16_t previous = circuit.elements[circuit.elementCount].kindFlags;
            const uint16_t kind = kinds[int(random(0, 8))];
            uint16_t flags;
            if (kind == TxLine)
                flags = 0x1140;
            else if (kind == DistCap)
                flags = nextDistCapFlags(previous);
            else if (kind == TxOpen || kind == TxShrt)
                flags = uint16_t(kind | LineFamily | nextShuntBit(previous));
            else
                flags = uint16_t(kind | (random(0, 1) < 0.5 ? uint16_t(Series) : nextShuntBit(previous)));
            append(flags, random);
            // A second half takes the first half's line impedance, electrical length and reference
            // frequency.
            if (flags == DistCapSecond) {
                const Element& first = circuit.elements[circuit.elementCount - 1];
                Element& second = circuit.elements[circuit.elementCount];
                second.lineImpedance = first.lineImpedance;
                second.electricalLength = first.electricalLength;
                second.referenceFrequency = first.referenceFrequency;
            }
        }
        analyseCircuit();
        SCOPED_TRACE(ladder);
        expectCascadeAgrees();
        if (HasFailure()) return;
    }
}

TEST(Analysis, TenOhmLoadMatchedToFifty) {
    resetCircuit();
    createTerminations(1);
    circuit.frequencies[0] = 100;
    circuit.referenceImpedance = circuit.storedReference = 50;
    circuit.nodes[0][0].resistance = 0.2;
    circuit.nodes[0][0].reactance = 0;
    createElement(1);
    circuit.elements[1] = {.kindFlags = 0x0104, .capacitance = 1e-30, .inductance = 31.831e-9};
    createElement(2);
    circuit.elements[2] = {.kindFlags = 0x0201, .capacitance = 63.662e-12};
    circuit.elementCount = 2;
    analyseCircuit();

    struct Node {
        double r, x;
        int16_t px, py;
    };
    const Node want[] = {{0.2, 0, 297, 260}, {0.2, 0.4, 331, 160}, {1.0, 0.0, 430, 260}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const NodeSample& s = circuit.nodes[k][0];
        EXPECT_NEAR(s.resistance, want[k].r, 1e-4);
        EXPECT_NEAR(s.reactance, want[k].x, 1e-4);
        EXPECT_EQ(s.screenX, want[k].px);
        EXPECT_EQ(s.screenY, want[k].py);
    }
}

TEST(Analysis, ChangingTheReferenceRenormalisesTheTerminations) {
    Random random;
    randomProblem(random, 10);
    for (int i = 0; i < MaxFrequencies; ++i) {
        circuit.sourceConjugate[i].resistance = random(0.1, 20);
        circuit.sourceConjugate[i].reactance = random(-10, 10);
    }
    const Circuit before = circuit;
    // Going from 10 to 50 ohms scales every normalised termination by 10/50 = 0.2, and
    // storedReference must follow.
    circuit.referenceImpedance = 50;
    analyseCircuit();
    EXPECT_EQ(circuit.storedReference, 50);
    for (int i = 0; i < MaxFrequencies; ++i) {
        const NodeSample* pairs[][2] = {{&circuit.nodes[0][i], &before.nodes[0][i]},
                                        {&circuit.sourceConjugate[i], &before.sourceConjugate[i]}};
        for (auto [now, was] : pairs) {
            EXPECT_DOUBLE_EQ(now->resistance, was->resistance * 0.2);
            EXPECT_DOUBLE_EQ(now->reactance, was->reactance * 0.2);
            const ScreenPoint p = smithPoint(now->resistance, now->reactance);
            EXPECT_EQ(now->screenX, p.x);
            EXPECT_EQ(now->screenY, p.y);
        }
    }
    // Going back to 10 must restore the first values to within rounding. The reactance tolerance
    // is absolute because a reactance can be near 0.
    circuit.referenceImpedance = 10;
    analyseCircuit();
    for (int i = 0; i < MaxFrequencies; ++i) {
        EXPECT_NEAR(circuit.nodes[0][i].resistance, before.nodes[0][i].resistance,
                    1e-14 * before.nodes[0][i].resistance);
        EXPECT_NEAR(circuit.sourceConjugate[i].reactance, before.sourceConjugate[i].reactance, 1e-13);
    }
}

TEST(Analysis, ThreeDistributedCapacitorsMakeAPairAndASingle) {
    Random random;
    randomProblem(random, 50);
    // Three in a row give a pair (elements 1 and 2) followed by a single (element 3).
    for (uint16_t flags : {DistCapFirst, DistCapSecond, DistCapFirst}) append(flags, random);
    Element* e = circuit.elements;
    e[2].lineImpedance = e[1].lineImpedance;
    e[2].electricalLength = e[1].electricalLength;
    e[2].referenceFrequency = e[1].referenceFrequency;
    analyseCircuit();
    for (int i = 0; i < MaxFrequencies; ++i) {
        const double f = circuit.frequencies[i];
        auto node = [&](int k) { return circuit.nodes[k][i]; };
        // distributedCapacitor, run on the same inputs, must match the analysis bit for bit,
        // including the circle crossings.
        const LineResult pair =
            distributedCapacitor(e[1], &e[2], node(0).resistance, node(0).reactance, f, 50);
        const LineResult single = distributedCapacitor(e[3], nullptr, pair.resistance, pair.reactance, f, 50);
        // The node between the pair's halves keeps the load exactly.
        EXPECT_EQ(node(1).resistance, node(0).resistance);
        EXPECT_EQ(node(1).reactance, node(0).reactance);
        EXPECT_EQ(node(2).resistance, pair.resistance);
        EXPECT_EQ(node(2).reactance, pair.reactance);
        EXPECT_EQ(node(2).circleMinR, pair.circleMinR);
        EXPECT_EQ(node(2).circleMaxR, pair.circleMaxR);
        EXPECT_EQ(node(3).resistance, single.resistance);
        EXPECT_EQ(node(3).reactance, single.reactance);
    }
}

}  // namespace
