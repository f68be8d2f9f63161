// Parts with losses: capacitors and inductors given a finite Q, and what a ladder of such parts
// delivers to its load. The one model of the parts' losses, used by the search, the ranking and
// the table alike:
//
//   an inductor L has a series resistance R = ωL / Q(f), with Q(f) = Q0·sqrt(f / f0): the
//     resistance grows as sqrt(f) (skin effect) and the Q stated at f0 holds there;
//   a capacitor C has a series resistance R = 1 / (ω0·C·Q0), the same at every frequency (a
//     constant ESR, its Q falling as f0 / f), ω0 = 2π f0;
//   without a frequency (Q0 alone) the Q is Q0 at every frequency: R = ωL / Q0, R = 1 / (ωC·Q0).
//
// Every capacitor and inductor takes them: the lone parts, both parts of the L-C pairs (SLC, PLC)
// of the resonator arms, and those of every lumped form. Lines, stubs and the capacitors a DIST
// CAP loads its line with stay lossless.
//
// With losses, a ladder is judged by its transducer gain G_T = P_load / P_available at each
// point (mismatch and dissipation together):
//   G_T = (1 - |Γ|²)·η,  Γ = (Zin - Zs*) / (Zin + Zs)  (power waves: right for a reactive source),
// Zin the lossy ladder's input, η = P_load / P_in the fraction of the power entering the ladder
// that reaches the load. The dissipative loss is 10 log10(P_in / P_load) = -10 log10 η.
#pragma once

#include <string>

#include "model/Circuit.h"
#include "synth/Objective.h"

// The Q of one kind of part: 0 for a lossless part; `frequency` 0 when the Q is the same at
// every frequency.
struct PartQ {
    double q = 0.0;
    double frequency = 0.0;  // MHz
};

struct Losses {
    PartQ inductor, capacitor;
    bool any() const { return inductor.q > 0 || capacitor.q > 0; }
};

// "Q" or "Q@MHZ" given to `option` (--q-l, --q-c): "" or what is wrong with the text.
std::string parseQ(const std::string& option, const std::string& text, PartQ& q);

// The series resistances of the model above, in ohms, at `megahertz`; 0 for a lossless part.
double inductorResistance(const PartQ& q, double inductance, double megahertz);
double capacitorResistance(const PartQ& q, double capacitance, double megahertz);

// A ladder with lossy parts over the problem's points, all in dB: its worst transducer gain (at
// most 0, held to -MaxReturnLoss at the least), its worst return loss (the tuning screen's
// measure, of the lossy input) and the dissipative loss at the point of the worst gain.
struct LossyMeasure {
    double gain = 0.0;
    double returnLoss = 0.0;
    double dissipation = 0.0;
};
LossyMeasure lossyMeasure(const MatchProblem& problem, const Element* elements, int count, const Losses& losses);

// The worst transducer gain alone: what the search maximises when the parts have losses. It comes
// from lossyWorstAbove and agrees with lossyMeasure's gain to within rounding (1e-12 dB where
// the gain is above -30 dB).
double lossyGain(const MatchProblem& problem, const Element* elements, int count, const Losses& losses);

// lossyGain for a search that only compares it with `floor`, as ladderWorstAbove is for the
// return loss: once one point's gain is known to lie below `floor` the rest are not worked out,
// and the answer is that point's gain (below `floor`, never below the true worst); any answer
// above `floor` is lossyGain's. `first` is the point tried first and becomes the worst one found.
// The parts' constants are worked out once a call, the complex arithmetic written out, and the
// reflection ranked by its square; a point whose arithmetic leaves the doubles' comfortable range
// is measured as lossyMeasure measures it.
double lossyWorstAbove(const MatchProblem& problem, const Element* elements, int count, const Losses& losses,
                       double floor, int& first);
