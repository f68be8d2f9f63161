#include "synth/SearchBoxes.h"

#include <algorithm>

#include "maths/Maths.h"
#include "model/ElementModels.h"
#include "model/Microstrip.h"
#include "synth/Ladders.h"

namespace {

constexpr double LeastLineImpedance = 5, GreatestLineImpedance = 250;  // ohm

constexpr double LeastInductance = 1e-15;  // H: nothing at any frequency the program shows
constexpr double LeastLength = 1e-6;       // wavelengths
// The line forms need no more than a wavelength, and their starts are spread over all of it.
constexpr double SearchLengthLow = 0.005, LongestSearchedLength = 1.0;

}  // namespace

Boxes searchBoxes(const MatchProblem& p) {
    double smallest = 1e300, largest = 0;
    for (int i = 0; i < p.count; ++i)
        for (const NodeSample* s : {&p.load[i], &p.target[i]}) {
            const double magnitude = maths::hypot(s->resistance, s->reactance) * p.reference;
            const double resistance = s->resistance * p.reference;
            smallest = std::min({smallest, magnitude, resistance});
            largest = std::max({largest, magnitude, resistance});
        }
    const double low = std::max(smallest / 10, 1e-3), high = std::max(largest * 10, low * 10);
    const double w = angularFrequency(middleFrequency(p));
    Boxes b;
    // |X| from low to high: C = 1 / (ω|X|), L = |X| / ω.
    b.capacitanceLow = std::max(1 / (w * high), CapacitanceRange.least);
    b.capacitanceHigh = std::min(1 / (w * low), CapacitanceRange.greatest);
    b.inductanceLow = std::max(low / w, LeastInductance);
    b.inductanceHigh = std::min(high / w, InductanceRange.greatest);
    b.impedanceLow = std::clamp(smallest / 2, LeastLineImpedance, GreatestLineImpedance);
    b.impedanceHigh = std::clamp(largest * 2, b.impedanceLow * 2, GreatestLineImpedance);
    return b;
}

// A strip's impedance falls as it widens, so the narrowest strip gives the most; taken a hair
// wider so that the width the calculator finds for that impedance, within its tolerance, is not
// narrower. A board the calculator has no answer for keeps the boxes: its lines are left out when
// settled.
Boxes withinBoard(Boxes b, const BoardParameters& board) {
    if (!(board.relativePermittivity > 0)) return b;
    const double greatest = microstripLine(LeastStripWidth * 1.01, board).impedance;
    if (!(std::isfinite(greatest) && greatest > 0)) return b;
    b.boardImpedance = greatest;
    b.impedanceHigh = std::min(b.impedanceHigh, greatest);
    b.impedanceLow = std::min(b.impedanceLow, b.impedanceHigh / 2);
    return b;
}

void addLumpedParameters(LadderSearch& s, int j, const Boxes& b) {
    const ElementKind kind = elementKind(s.ladder[j].kindFlags);
    if (kind == Cap || kind == Slc || kind == Plc)
        s.parameters.push_back({j, &Element::capacitance, CapacitanceRange.least, CapacitanceRange.greatest,
                                b.capacitanceLow, b.capacitanceHigh});
    if (kind == Ind || kind == Slc || kind == Plc)
        s.parameters.push_back({j, &Element::inductance, LeastInductance, InductanceRange.greatest, b.inductanceLow,
                                b.inductanceHigh});
}

// Within the box, no stub becomes a lumped element in disguise (a few ohms or thousands, a length
// of nothing).
void addLineParameters(LadderSearch& s, int j, const Boxes& b, bool withinBox) {
    // A design's own line keeps its impedance within reach, and otherwise what a strip can be:
    // on a board no more than its narrowest strip gives, even where the line asked for more.
    const double own = s.ladder[j].lineImpedance;
    const double least = std::max(std::min(own, LeastLineImpedance), LineImpedanceRange.least);
    const double reach = std::isfinite(b.boardImpedance) ? b.boardImpedance : std::max(own, GreatestLineImpedance);
    s.parameters.push_back({j, &Element::lineImpedance, withinBox ? b.impedanceLow : least,
                            withinBox ? b.impedanceHigh : std::max(std::min(reach, LineImpedanceRange.greatest), least),
                            b.impedanceLow, b.impedanceHigh});
    s.parameters.push_back({j, &Element::electricalLength, withinBox ? SearchLengthLow : LeastLength,
                            withinBox ? LongestSearchedLength : ElectricalLengthRange.greatest, SearchLengthLow,
                            LongestSearchedLength});
}
