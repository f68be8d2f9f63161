#include "model/Analysis.h"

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

void analyseCircuit() {
    renormaliseTerminations();
    const double reference = circuit.referenceImpedance;
    const int frequencies = circuit.frequencyCount;
    for (int j = 1; j <= circuit.elementCount; ++j) {
        const Element& e = circuit.elements[j];
        const bool pair = startsDistCapPair(j);
        const Placement placement = placementOf(e.kindFlags);
        for (int i = 0; i < frequencies; ++i) {
            const double f = circuit.frequencies[i];
            const NodeSample& in = circuit.nodes[j - 1][i];
            const double r0 = in.resistance, x0 = in.reactance;
            NodeSample& out = circuit.nodes[j][i];
            ElementImmittance im{0, 0};
            switch (elementKind(e.kindFlags)) {
                case TxLine:
                    storeLine(out, transmissionLine(e, r0, x0, f, reference));
                    break;
                case DistCap:
                    if (pair) {
                        out.resistance = r0;
                        out.reactance = x0;
                        NodeSample& after = circuit.nodes[j + 1][i];
                        storeLine(after,
                                  distributedCapacitor(e, &circuit.elements[j + 1], r0, x0, f, reference));
                        storePoint(after);
                    } else {
                        storeLine(out, distributedCapacitor(e, nullptr, r0, x0, f, reference));
                    }
                    break;
                default:  // the lumped kinds and the stubs; any other code gives xe = 0
                    im = elementImmittance(e, f, reference);
                    break;
            }
            if (placement == Placement::Series) {
                const NormalisedImpedance z = placeSeries(r0, x0, im.reactance);
                out.resistance = z.resistance;
                out.reactance = z.reactance;
            } else if (placement == Placement::Shunt) {
                const NormalisedImpedance z = placeShunt(r0, x0, im.susceptance);
                out.resistance = z.resistance;
                out.reactance = z.reactance;
            }
            storePoint(out);
        }
        if (pair) ++j;  // the second half was walked with the first
    }
}
