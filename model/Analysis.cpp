#include "model/Analysis.h"

#include <cmath>
#include <limits>

#include "maths/Maths.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "model/SmithPoint.h"

namespace {
void storePoint(NodeSample& s) {
    const ScreenPoint p = smithPoint(s.resistance, s.reactance);
    s.screenX = p.x;
    s.screenY = p.y;
}

void storeLine(NodeSample& s, const LineResult& line) {
    s.resistance = line.resistance;
    s.reactance = line.reactance;
    s.circleMinR = line.circleMinR;
    s.circleMaxR = line.circleMaxR;
}

void renormaliseTerminations() {
    const double factor = circuit.storedReference / circuit.referenceImpedance;
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        NodeSample* const terminations[] = {&circuit.nodes[0][i], &circuit.sourceConjugate[i]};
        for (NodeSample* s : terminations) {
            s->resistance *= factor;
            s->reactance *= factor;
            storePoint(*s);
        }
    }
    circuit.storedReference = circuit.referenceImpedance;
}

// A DIST CAP pair: the node between the halves keeps the input point, the node after the
// second half carries the section loaded with both capacitors.
bool startsDistCapPair(int j) {
    return circuit.elements[j].kindFlags == DistCapFirst && j < circuit.elementCount &&
           circuit.elements[j + 1].kindFlags == DistCapSecond;
}
}  // namespace

LineResult elementStep(const Element& e, const Element* second, double r0, double x0, double f, double reference) {
    switch (elementKind(e.kindFlags)) {
        case TxLine:
            return transmissionLine(e, r0, x0, f, reference);
        case DistCap:
            return distributedCapacitor(e, second, r0, x0, f, reference);
        default:  // the lumped kinds and the stubs; any other code gives xe = 0
            break;
    }
    const ElementImmittance im = elementImmittance(e, f, reference);
    NormalisedImpedance z{r0, x0};
    switch (placementOf(e.kindFlags)) {
        case Placement::Series:
            z = placeSeries(r0, x0, im.reactance);
            break;
        case Placement::Shunt:
            z = placeShunt(r0, x0, im.susceptance);
            break;
        case Placement::None:
            break;
    }
    return {z.resistance, z.reactance, 0.0, 0.0};
}

void analyseCircuit() {
    renormaliseTerminations();
    const double reference = circuit.referenceImpedance;
    const int frequencies = circuit.frequencyCount;
    for (int j = 1; j <= circuit.elementCount; ++j) {
        const Element& e = circuit.elements[j];
        const bool pair = startsDistCapPair(j);
        const bool line = stepsAlongLine(e.kindFlags);
        const bool placed = placementOf(e.kindFlags) != Placement::None;
        for (int i = 0; i < frequencies; ++i) {
            const double f = circuit.frequencies[i];
            const NodeSample& in = circuit.nodes[j - 1][i];
            const double r0 = in.resistance, x0 = in.reactance;
            NodeSample& out = circuit.nodes[j][i];
            const LineResult step = elementStep(e, pair ? &circuit.elements[j + 1] : nullptr, r0, x0, f, reference);
            if (pair) {
                out.resistance = r0;
                out.reactance = x0;
                NodeSample& after = circuit.nodes[j + 1][i];
                storeLine(after, step);
                storePoint(after);
            } else if (line) {
                storeLine(out, step);
            } else if (placed) {
                out.resistance = step.resistance;
                out.reactance = step.reactance;
            }
            storePoint(out);
        }
        if (pair) ++j;  // the second half was walked with the first
    }
}

double returnLossDb(const NodeSample& node, const NodeSample& target) {
    const double r = node.resistance, rt = target.resistance;
    const double d = node.reactance - target.reactance;
    // g = sqrt((r^2 - rt^2 + d^2)^2 + 4 rt^2 d^2) / ((r + rt)^2 + d^2), which factors into
    // |z - t| / |z + conj(t)| = hypot(r - rt, d) / hypot(r + rt, d): the same value without
    // squaring, so an open circuit held as 1e30 (or larger) gives g = 1, not inf / inf.
    const double numerator = maths::hypot(r - rt, d);
    const double denominator = maths::hypot(r + rt, d);
    if (std::isnan(numerator) || std::isnan(denominator)) return std::numeric_limits<double>::quiet_NaN();
    // Nothing to mismatch against: a perfect match, or both lossless with equal reactance.
    if (denominator == 0) return std::numeric_limits<double>::infinity();
    // An infinite impedance reflects everything.
    if (std::isinf(numerator) && std::isinf(denominator)) return 0.0;
    const double g = numerator / denominator;
    return std::fabs(20 * maths::log10(g));  // log10(0) is -inf: a perfect match is off the scale
}
