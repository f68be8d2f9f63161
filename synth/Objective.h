// The score every search maximises: a ladder's worst return loss over the problem's
// frequencies, as the tuning screen measures it at the network's input. The problem is the
// design's terminations normalised to its ZO.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "design/Design.h"
#include "model/Circuit.h"

// A better match than this is shown (and ranked) as this.
constexpr double MaxReturnLoss = 100.0;  // dB

// A band of frequencies, ends included, in MHz.
struct Band {
    double low = 0.0, high = 0.0;
};

// The terminations, normalised to the design's ZO as the analysis holds them: the load, and the
// source conjugated (what the network's input must equal for a perfect match). A design's own
// problem has its frequencies; a measured load's has every point of the file inside the bands.
struct MatchProblem {
    int count = 0;
    std::vector<double> frequencies;  // MHz
    std::vector<NodeSample> load;
    std::vector<NodeSample> target;
    double reference = 50.0;  // ohm
    bool measured = false;    // a measured load's points, of which the design holds a few
    std::vector<Band> bands;  // a measured load's bands as searched (bandProblemOf), ascending
};

// The problem of a design, or "" and a sentence saying why no lossless network can match it.
std::string matchProblemOf(const Design& design, MatchProblem& problem);

// ---- A measured load over bands ----

// The eleven frequencies a design holds take the ends of every band: at most this many bands.
constexpr int MostBands = MaxFrequencies / 2;

// The problem of a load measured at `frequencies` (MHz, ascending) as `loads` (ohms) over
// `bands`, against `source` (ohms) with `base`'s ZO: every measured point inside a band, none
// left out and none invented. A band's ends and the points compare within a few units in the
// last place. A band reaching past the measured range is held to it, and bands that overlap or
// touch are joined: `problem.bands` are those searched, and `notes` (when given) says what was
// held or joined. `written` becomes `base` with the design's frequencies chosen from those points
// (every band's ends, then the points farthest from those chosen, up to MaxFrequencies), the
// file's load and the source at each. "" when usable; otherwise why not, with `usage` true when
// the bands themselves are at fault (a band inside out, one without a measured point).
std::string bandProblemOf(const Design& base, const std::vector<double>& frequencies,
                          const std::vector<std::complex<double>>& loads, const std::vector<Band>& bands,
                          std::complex<double> source, MatchProblem& problem, Design& written, bool& usage,
                          std::vector<std::string>* notes = nullptr);

// The points the problem takes from each of its bands, for the heading: "1001 to 1009 MHz (9
// points, 1001 to 1009 MHz)", the bands joined by ", ".
std::string bandPointsText(const MatchProblem& problem);

// The return loss of a ladder (elements[0] next to the load) at each frequency, in dB: the
// tuning screen's measure at the network's input, held to 0 .. MaxReturnLoss (a value the
// models cannot give counts as 0). Answers the worst of them.
double ladderReturnLoss(const MatchProblem& problem, const Element* elements, int count,
                        double* perFrequency = nullptr);

// The worst of ladderReturnLoss, to the bit, for a search that only compares it with `floor`:
// once one frequency's return loss is known to lie below `floor` the rest are not worked out, and
// the answer is that frequency's return loss (below `floor`, never below the true worst). Any
// answer above `floor` is the true worst. `first` is the frequency tried first and becomes the
// worst one found, so that a search moving in small steps meets its worst frequency at once.
// Capacitors, inductors and L-C pairs are stepped here by the models' own arithmetic, lines
// without the circle crossings that only the chart draws; every other kind by elementStep.
double ladderWorstAbove(const MatchProblem& problem, const Element* elements, int count, double floor, int& first);

// The tuning screen's measure of one node against its target, held to 0 .. MaxReturnLoss.
double heldReturnLoss(const NodeSample& input, const NodeSample& target);

// Half way between the problem's lowest and highest frequency, in MHz.
double middleFrequency(const MatchProblem& problem);

// ω = 2π f, in rad/s, of a frequency in MHz.
double angularFrequency(double megahertz);
