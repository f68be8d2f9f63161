#include "synth/Synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "design/DesignCircuit.h"
#include "model/Analysis.h"
#include "model/AppendRules.h"
#include "model/ElementModels.h"
#include "model/Microstrip.h"

namespace {

constexpr double MegaHertz = 1e6;
constexpr double TwoPi = 2 * std::numbers::pi;

// ---- Scoring ----

// The tuning screen's measure, held to 0 .. MaxReturnLoss. A lossless ladder on a load with
// resistance keeps a resistance above 0 at its input; where the models answer otherwise (at
// the edge of what they cover) the ladder counts as matching nothing, so that no search can
// climb to a match there.
double heldReturnLoss(const NodeSample& input, const NodeSample& target) {
    if (!(input.resistance > 0) || !std::isfinite(input.reactance)) return 0.0;
    const double db = returnLossDb(input, target);
    if (std::isnan(db)) return 0.0;
    return std::min(db, MaxReturnLoss);
}

// ---- The ladders ----

// The palette entries the candidates are made of.
enum PaletteEntry : int {
    SeriesCapacitor = 0,
    ShuntCapacitor = 1,
    SeriesInductor = 2,
    ShuntInductor = 3,
    OpenStub = 8,
    ShortedStub = 9,
    SeriesLine = 10,
};

bool isLineKind(uint16_t kindFlags) { return (kindFlags & LineFamily) != 0; }

// The ladder the editor would make from these palette choices, values still 0. The editor keeps
// a capacitor as an L-C pair with no inductance and an inductor with the least capacitance.
std::vector<Element> editorLadder(const std::vector<int>& entries, double lineFrequency) {
    std::vector<Element> ladder;
    ladder.reserve(entries.size());
    for (int entry : entries) {
        const AppendedForm form = appendedForm(entry, ladder.empty() ? nullptr : &ladder.back());
        Element e{};
        e.kindFlags = form.kindFlags;
        e.schematicX = form.schematicX;
        e.schematicY = form.schematicY;
        if (elementKind(e.kindFlags) == Ind) e.capacitance = NearZero;
        if (isLineKind(e.kindFlags)) e.referenceFrequency = lineFrequency;
        ladder.push_back(e);
    }
    return ladder;
}

double middleFrequency(const MatchProblem& p) {
    const auto [low, high] = std::minmax_element(p.frequencies, p.frequencies + p.count);
    return (*low + *high) / 2;
}

// ---- What is optimised ----

// One value of one element, searched as its logarithm: within [least, greatest] always, and
// spread over [low, high] when starting points are drawn.
struct Parameter {
    int element;
    double Element::*field;
    double least, greatest;
    double low, high;
};

// The ladder, its parameters and the problem: the objective of every search.
struct LadderSearch {
    const MatchProblem& problem;
    std::vector<Element> ladder;
    std::vector<Parameter> parameters;
    long evaluations = 0;

    void set(const std::vector<double>& u) {
        for (size_t k = 0; k < parameters.size(); ++k) {
            const Parameter& p = parameters[k];
            ladder[p.element].*p.field = std::clamp(std::exp(u[k]), p.least, p.greatest);
        }
        // The second of a DIST CAP pair shares the first one's section.
        for (size_t j = 1; j < ladder.size(); ++j)
            if (ladder[j].kindFlags == DistCapSecond) {
                ladder[j].lineImpedance = ladder[j - 1].lineImpedance;
                ladder[j].electricalLength = ladder[j - 1].electricalLength;
                ladder[j].referenceFrequency = ladder[j - 1].referenceFrequency;
            }
    }
    std::vector<double> get() const {
        std::vector<double> u;
        for (const Parameter& p : parameters)
            u.push_back(std::log(std::clamp(ladder[p.element].*p.field, p.least, p.greatest)));
        return u;
    }
    double score(const std::vector<double>& u) {
        set(u);
        ++evaluations;
        return ladderReturnLoss(problem, ladder.data(), int(ladder.size()));
    }
    double lowBound(size_t k) const { return std::log(parameters[k].least); }
    double highBound(size_t k) const { return std::log(parameters[k].greatest); }
};

// Nelder and Mead's simplex, maximising the score from u with initial steps `step` (in the
// logarithm), each coordinate held within its bounds. Answers the best score; u becomes its point.
double simplexSearch(LadderSearch& search, std::vector<double>& u, double step, long budget) {
    const size_t n = u.size();
    std::vector<std::vector<double>> points(n + 1, u);
    std::vector<double> scores(n + 1);
    auto held = [&](std::vector<double>& v) {
        for (size_t k = 0; k < n; ++k) v[k] = std::clamp(v[k], search.lowBound(k), search.highBound(k));
    };
    for (size_t k = 0; k < n; ++k) {
        points[k + 1][k] += (points[k + 1][k] + step > search.highBound(k)) ? -step : step;
        held(points[k + 1]);
    }
    for (size_t k = 0; k <= n; ++k) scores[k] = search.score(points[k]);
    std::vector<size_t> order(n + 1);
    std::vector<double> centre(n), trial(n), further(n);
    const long end = search.evaluations + budget;
    while (search.evaluations < end) {
        for (size_t k = 0; k <= n; ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });
        const size_t best = order[0], worst = order[n], second = order[n - 1];
        if (scores[best] - scores[worst] < 1e-6) {
            double size = 0;
            for (size_t k = 0; k < n; ++k) size = std::max(size, std::fabs(points[worst][k] - points[best][k]));
            if (size < 1e-6 || scores[best] >= MaxReturnLoss) break;
        }
        std::fill(centre.begin(), centre.end(), 0.0);
        for (size_t k = 0; k <= n; ++k)
            if (k != worst)
                for (size_t d = 0; d < n; ++d) centre[d] += points[k][d] / double(n);
        auto along = [&](double t, std::vector<double>& out) {
            for (size_t d = 0; d < n; ++d) out[d] = centre[d] + t * (points[worst][d] - centre[d]);
            held(out);
            return search.score(out);
        };
        const double reflected = along(-1.0, trial);
        if (reflected > scores[best]) {
            const double expanded = along(-2.0, further);
            if (expanded > reflected) {
                points[worst] = further;
                scores[worst] = expanded;
            } else {
                points[worst] = trial;
                scores[worst] = reflected;
            }
        } else if (reflected > scores[second]) {
            points[worst] = trial;
            scores[worst] = reflected;
        } else {
            const double contracted = reflected > scores[worst] ? along(-0.5, further) : along(0.5, further);
            if (contracted > std::max(reflected, scores[worst])) {
                points[worst] = further;
                scores[worst] = contracted;
            } else {
                for (size_t k = 0; k <= n; ++k) {
                    if (k == best) continue;
                    for (size_t d = 0; d < n; ++d) points[k][d] = points[best][d] + 0.5 * (points[k][d] - points[best][d]);
                    scores[k] = search.score(points[k]);
                }
            }
        }
    }
    size_t best = 0;
    for (size_t k = 1; k <= n; ++k)
        if (scores[k] > scores[best]) best = k;
    u = points[best];
    return scores[best];
}

// The simplex, started again from its own result with smaller steps until it gains no more;
// a first result below `worthy` is not worth that.
double polish(LadderSearch& search, std::vector<double>& u, double step, long budget, double worthy) {
    double score = simplexSearch(search, u, step, budget);
    for (int round = 0; round < 6 && score < MaxReturnLoss && score >= worthy; ++round) {
        step = std::max(step * 0.5, 0.02);
        const double again = simplexSearch(search, u, step, budget / 2);
        const bool gained = again > score + 1e-4;
        score = std::max(score, again);
        if (!gained) break;
    }
    search.set(u);
    return score;
}

// The radical inverse of i in `base`: a spread of points that fills the box evenly.
double radicalInverse(int i, int base) {
    double result = 0, fraction = 1.0 / base;
    while (i > 0) {
        result += fraction * (i % base);
        i /= base;
        fraction /= base;
    }
    return result;
}
constexpr int SpreadBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

// The best values of the ladder: the given starting points and the best of a spread over the
// parameters' boxes, each followed by the simplex. Answers the best score; the ladder holds it.
double optimiseLadder(LadderSearch& search, const std::vector<std::vector<double>>& starts, int spreadPerParameter,
                      int spreadStarts) {
    const size_t n = search.parameters.size();
    struct Start {
        double score;
        std::vector<double> u;
    };
    std::vector<Start> spread;
    const int count = spreadPerParameter * int(n);
    for (int i = 1; i <= count; ++i) {
        std::vector<double> u(n);
        for (size_t k = 0; k < n; ++k) {
            const Parameter& p = search.parameters[k];
            const double t = radicalInverse(i, SpreadBases[k % std::size(SpreadBases)]);
            u[k] = std::log(p.low) + t * (std::log(p.high) - std::log(p.low));
        }
        spread.push_back({search.score(u), u});
    }
    std::sort(spread.begin(), spread.end(), [](const Start& a, const Start& b) { return a.score > b.score; });
    std::vector<std::pair<std::vector<double>, double>> runs;  // start, first step
    for (const auto& s : starts) runs.push_back({s, 0.2});
    for (int k = 0; k < spreadStarts && k < int(spread.size()); ++k) runs.push_back({spread[k].u, 0.5});

    double best = -1;
    std::vector<double> bestU = search.get();
    const long budget = 150 * long(n + 1);
    for (auto& [u, step] : runs) {
        const double score = polish(search, u, step, budget, best - 1.0);
        if (score > best) {
            best = score;
            bestU = u;
        }
        if (best >= MaxReturnLoss) break;
    }
    search.set(bestU);
    return ladderReturnLoss(search.problem, search.ladder.data(), int(search.ladder.size()));
}

// ---- Boxes ----

constexpr double LeastLineImpedance = 5, GreatestLineImpedance = 250;  // ohm

struct Boxes {
    double capacitanceLow, capacitanceHigh;  // F
    double inductanceLow, inductanceHigh;    // H
    double impedanceLow, impedanceHigh;      // ohm
    double boardImpedance = INFINITY;        // ohm: the most a strip on the board gives
};

// Reactances from a tenth of the smallest termination to ten times the largest, at the middle
// frequency; line impedances from half the smallest termination to twice the largest, within
// what a strip on a board can be.
Boxes searchBoxes(const MatchProblem& p) {
    double smallest = 1e300, largest = 0;
    for (int i = 0; i < p.count; ++i)
        for (const NodeSample* s : {&p.load[i], &p.target[i]}) {
            const double magnitude = std::hypot(s->resistance, s->reactance) * p.reference;
            const double resistance = s->resistance * p.reference;
            smallest = std::min({smallest, magnitude, resistance});
            largest = std::max({largest, magnitude, resistance});
        }
    const double low = std::max(smallest / 10, 1e-3), high = std::max(largest * 10, low * 10);
    const double w = TwoPi * middleFrequency(p) * MegaHertz;
    Boxes b;
    b.capacitanceLow = std::max(1 / (w * high), CapacitanceRange.least);
    b.capacitanceHigh = std::min(1 / (w * low), CapacitanceRange.greatest);
    b.inductanceLow = std::max(low / w, 1e-15);
    b.inductanceHigh = std::min(high / w, InductanceRange.greatest);
    b.impedanceLow = std::clamp(smallest / 2, LeastLineImpedance, GreatestLineImpedance);
    b.impedanceHigh = std::clamp(largest * 2, b.impedanceLow * 2, GreatestLineImpedance);
    return b;
}

// The narrowest strip a line is given: a thousandth of an inch, about the finest a board is
// etched with.
constexpr double LeastStripWidth = 1.0;  // mil

// The boxes held to what the board can make (no board: ideal lines, no limit). A strip's
// impedance falls as it widens, so the narrowest strip gives the most; taken a hair wider so
// that the width the calculator finds for that impedance, within its tolerance, is not narrower.
// A board the calculator has no answer for keeps the boxes: its lines are left out when settled.
Boxes withinBoard(Boxes b, const BoardParameters& board) {
    if (!(board.relativePermittivity > 0)) return b;
    const double greatest = microstripLine(LeastStripWidth * 1.01, board).impedance;
    if (!(std::isfinite(greatest) && greatest > 0)) return b;
    b.boardImpedance = greatest;
    b.impedanceHigh = std::min(b.impedanceHigh, greatest);
    b.impedanceLow = std::min(b.impedanceLow, b.impedanceHigh / 2);
    return b;
}

constexpr double LeastInductance = 1e-15;  // H: nothing at any frequency the program shows
constexpr double LeastLength = 1e-6;       // wavelengths
constexpr double SearchLengthLow = 0.005, SearchLengthHigh = 0.5;
constexpr double LongestSearchedLength = 1.0;  // the line forms need no more than a wavelength

void addLumpedParameters(LadderSearch& s, int j, const Boxes& b) {
    const ElementKind kind = elementKind(s.ladder[j].kindFlags);
    if (kind == Cap || kind == Slc || kind == Plc)
        s.parameters.push_back({j, &Element::capacitance, CapacitanceRange.least, CapacitanceRange.greatest,
                                b.capacitanceLow, b.capacitanceHigh});
    if (kind == Ind || kind == Slc || kind == Plc)
        s.parameters.push_back({j, &Element::inductance, LeastInductance, InductanceRange.greatest, b.inductanceLow,
                                b.inductanceHigh});
}

// A line's impedance and length: held to the searched box for the line forms, so that no stub
// becomes a lumped element in disguise (a few ohms or thousands, a length of nothing); for a
// design's own line, refined, the editor's lengths and the impedances a strip can have.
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
                            SearchLengthHigh});
}

// ---- The closed forms ----

// Element values from a normalised series reactance or shunt susceptance at angular frequency w.
struct Placed {
    int entry;
    double value;  // F or H
};
Placed seriesElement(double x, double w, double reference) {
    if (x >= 0) return {SeriesInductor, x * reference / w};
    return {SeriesCapacitor, -1 / (w * reference * x)};
}
Placed shuntElement(double b, double w, double reference) {
    if (b > 0) return {ShuntCapacitor, b / (w * reference)};
    if (b == 0) return {ShuntCapacitor, NearZero};
    return {ShuntInductor, -reference / (w * b)};
}

struct LSolution {
    Placed first, second;  // from the load
};

// One L section in the immittance of its first element: that element moves the load r + jx
// along x until the other form's real part, 1 / (r + j x'), has the target's real part gt; the
// second element then brings the other form's imaginary part to bt. Both roots where
// r gt <= 1; none otherwise. Written for a series element first, in impedances; a shunt
// element first is the same in admittances. (The L-section solutions of Pozar, Microwave
// Engineering, 4th ed., section 5.1, eqs. 5.3 to 5.6, generalised to a complex target.)
struct LSteps {
    double first, second;
};
std::vector<LSteps> lSteps(double r, double x, double gt, double bt) {
    std::vector<LSteps> out;
    const double root = r / gt - r * r;
    if (!(root >= 0)) return out;
    for (double sign : {1.0, -1.0}) {
        const double moved = sign * std::sqrt(root);
        out.push_back({moved - x, bt + moved / (r * r + moved * moved)});
        if (root == 0) break;
    }
    return out;
}

// The L-networks that take load z = r + jx to exactly t = rt + jxt (both normalised) at w:
// shunt then series, and series then shunt, each with its two solutions where the load lies
// where that form reaches.
std::vector<LSolution> closedFormL(double r, double x, double rt, double xt, double w, double reference) {
    std::vector<LSolution> out;
    const double d = r * r + x * x, dt = rt * rt + xt * xt;
    for (const LSteps& s : lSteps(r / d, -x / d, rt, xt))
        out.push_back({shuntElement(s.first, w, reference), seriesElement(s.second, w, reference)});
    for (const LSteps& s : lSteps(r, x, rt / dt, -xt / dt))
        out.push_back({seriesElement(s.first, w, reference), shuntElement(s.second, w, reference)});
    return out;
}

void setValue(Element& e, double value) {
    if (elementKind(e.kindFlags) == Cap)
        e.capacitance = std::clamp(value, CapacitanceRange.least, CapacitanceRange.greatest);
    else
        e.inductance = std::clamp(value, InductanceRange.least, InductanceRange.greatest);
}

std::vector<Element> lumpedLadder(const std::vector<Placed>& placed) {
    std::vector<int> entries;
    for (const Placed& p : placed) entries.push_back(p.entry);
    std::vector<Element> ladder = editorLadder(entries, 0);
    for (size_t k = 0; k < placed.size(); ++k) setValue(ladder[k], placed[k].value);
    return ladder;
}

// ---- The forms ----

enum class Slot { Series, Shunt };

struct LumpedForm {
    const char* name;
    std::vector<Slot> slots;  // from the load
};
const LumpedForm LumpedForms[] = {
    {"L", {Slot::Shunt, Slot::Series}},
    {"L", {Slot::Series, Slot::Shunt}},
    {"pi", {Slot::Shunt, Slot::Series, Slot::Shunt}},
    {"T", {Slot::Series, Slot::Shunt, Slot::Series}},
    {"2L", {Slot::Shunt, Slot::Series, Slot::Shunt, Slot::Series}},
    {"2L", {Slot::Series, Slot::Shunt, Slot::Series, Slot::Shunt}},
};

int lumpedEntry(Slot slot, bool inductor) {
    if (slot == Slot::Series) return inductor ? SeriesInductor : SeriesCapacitor;
    return inductor ? ShuntInductor : ShuntCapacitor;
}

struct LineForm {
    const char* name;
    std::vector<int> entries;  // from the load
    bool quarterWave;          // the series line starts a quarter wave long
};
const LineForm LineForms[] = {
    {"stub", {SeriesLine, OpenStub}, false},
    {"stub", {SeriesLine, ShortedStub}, false},
    {"qw+stub", {OpenStub, SeriesLine}, true},
    {"qw+stub", {ShortedStub, SeriesLine}, true},
};

Candidate scored(const MatchProblem& p, const char* form, std::vector<Element> ladder) {
    Candidate c;
    c.form = form;
    c.elements = std::move(ladder);
    c.worst = ladderReturnLoss(p, c.elements.data(), int(c.elements.size()), c.returnLoss);
    return c;
}

// The two-section starts: each section an L through an intermediate real impedance.
std::vector<std::vector<Placed>> twoSectionStarts(const MatchProblem& p, int i) {
    std::vector<std::vector<Placed>> out;
    const double w = TwoPi * p.frequencies[i] * MegaHertz;
    const NodeSample& z = p.load[i];
    const NodeSample& t = p.target[i];
    const double rp = (z.resistance * z.resistance + z.reactance * z.reactance) / z.resistance;
    const double rtp = (t.resistance * t.resistance + t.reactance * t.reactance) / t.resistance;
    for (double a : {z.resistance, rp})
        for (double c : {t.resistance, rtp}) {
            const double rm = std::sqrt(a * c);
            for (const LSolution& one : closedFormL(z.resistance, z.reactance, rm, 0, w, p.reference))
                for (const LSolution& two : closedFormL(rm, 0, t.resistance, t.reactance, w, p.reference))
                    out.push_back({one.first, one.second, two.first, two.second});
        }
    return out;
}

// The search's starting points (logarithms) for a lumped ladder: the closed forms that give
// its kinds at any of the frequencies.
std::vector<std::vector<double>> lumpedStarts(const MatchProblem& p, LadderSearch& search, const LumpedForm& form,
                                              const std::vector<int>& entries) {
    std::vector<std::vector<double>> starts;
    const std::vector<Element> keep = search.ladder;
    for (int i = 0; i < p.count; ++i) {
        std::vector<std::vector<Placed>> solutions;
        const double w = TwoPi * p.frequencies[i] * MegaHertz;
        if (form.slots.size() == 2) {
            for (const LSolution& s :
                 closedFormL(p.load[i].resistance, p.load[i].reactance, p.target[i].resistance, p.target[i].reactance,
                             w, p.reference))
                solutions.push_back({s.first, s.second});
        } else if (form.slots.size() == 4) {
            solutions = twoSectionStarts(p, i);
        }
        for (const std::vector<Placed>& placed : solutions) {
            bool same = true;
            for (size_t k = 0; k < placed.size(); ++k) same = same && placed[k].entry == entries[k];
            if (!same) continue;
            for (size_t k = 0; k < placed.size(); ++k) setValue(search.ladder[k], placed[k].value);
            starts.push_back(search.get());
        }
    }
    search.ladder = keep;
    // At most a few, spread over the frequencies.
    if (starts.size() > 4) {
        std::vector<std::vector<double>> few;
        for (size_t k = 0; k < 4; ++k) few.push_back(starts[k * starts.size() / 4]);
        starts = few;
    }
    return starts;
}

// ---- Standard values ----

// The row of series E`series`, or nullptr.
const ESeriesRow* seriesRowOf(int series) {
    for (const ESeries e : {ESeries::E12, ESeries::E24, ESeries::E48, ESeries::E96})
        if (seriesRow(e).values.size() == size_t(series)) return &seriesRow(e);
    return nullptr;
}
// Its values of one decade as three significant digits (100 .. 976); none for no series.
const std::vector<int>& seriesDigits(int series) {
    static const std::vector<int> none;
    const ESeriesRow* row = seriesRowOf(series);
    return row ? row->values : none;
}

// Up to two standard values on each side of v (within [least, greatest]), in F or H. Each is the
// double nearest its decimal (8.2 nH is 8.2e-09, not 8.199999999999999e-09), so that the
// written design reads as the part is labelled.
std::vector<double> standardNeighbours(double v, int series, double least, double greatest) {
    std::vector<double> values;
    const int exponent = int(std::floor(std::log10(v))) - 2;  // v / 10^exponent in [100, 1000)
    for (int e = exponent - 1; e <= exponent + 1; ++e)
        for (int digits : seriesDigits(series)) {
            const double value = scaledStandard(digits, e);
            if (value >= least && value <= greatest) values.push_back(value);
        }
    std::vector<double> below, above;
    for (double value : values) (value <= v ? below : above).push_back(value);
    std::vector<double> out;
    for (size_t k = 0; k < 2 && k < below.size(); ++k) out.push_back(below[below.size() - 1 - k]);
    for (size_t k = 0; k < 2 && k < above.size(); ++k) out.push_back(above[k]);
    return out;
}

// Snaps every capacitance and inductance the search optimises to the series, choosing among
// the neighbouring standard values the combination with the best worst case: every
// combination when they are few, otherwise one value at a time until none gains.
double snapToSeries(LadderSearch& search, int series) {
    struct Choice {
        const Parameter* parameter;
        std::vector<double> values;
    };
    std::vector<Choice> choices;
    for (const Parameter& p : search.parameters) {
        if (p.field != &Element::capacitance && p.field != &Element::inductance) continue;
        const double v = search.ladder[p.element].*p.field;
        std::vector<double> values = standardNeighbours(std::max(v, p.least), series, p.least, p.greatest);
        if (values.empty()) continue;
        choices.push_back({&p, values});
    }
    auto apply = [&](const std::vector<size_t>& pick) {
        for (size_t k = 0; k < choices.size(); ++k)
            search.ladder[choices[k].parameter->element].*choices[k].parameter->field = choices[k].values[pick[k]];
    };
    auto score = [&](const std::vector<size_t>& pick) {
        apply(pick);
        return ladderReturnLoss(search.problem, search.ladder.data(), int(search.ladder.size()));
    };
    std::vector<size_t> best(choices.size(), 0);  // the nearest below (or the first above)
    double combinations = 1;
    for (const Choice& c : choices) combinations *= double(c.values.size());
    double bestScore = score(best);
    if (combinations <= 4096) {
        std::vector<size_t> pick(choices.size(), 0);
        for (;;) {
            const double s = score(pick);
            if (s > bestScore) {
                bestScore = s;
                best = pick;
            }
            size_t k = 0;
            while (k < pick.size() && ++pick[k] == choices[k].values.size()) pick[k++] = 0;
            if (k == pick.size()) break;
        }
    } else {
        for (bool gained = true; gained;) {
            gained = false;
            for (size_t k = 0; k < choices.size(); ++k)
                for (size_t v = 0; v < choices[k].values.size(); ++v) {
                    std::vector<size_t> pick = best;
                    pick[k] = v;
                    const double s = score(pick);
                    if (s > bestScore + 1e-9) {
                        bestScore = s;
                        best = pick;
                        gained = true;
                    }
                }
        }
    }
    apply(best);
    return bestScore;
}

bool sameLadder(const Candidate& a, const Candidate& b) {
    if (a.elements.size() != b.elements.size()) return false;
    for (size_t k = 0; k < a.elements.size(); ++k) {
        const Element &x = a.elements[k], &y = b.elements[k];
        if (x.kindFlags != y.kindFlags) return false;
        for (double Element::*f : {&Element::capacitance, &Element::inductance, &Element::lineImpedance,
                                   &Element::electricalLength})
            if (std::fabs(x.*f - y.*f) > 1e-3 * std::max(std::fabs(x.*f), std::fabs(y.*f))) return false;
    }
    return true;
}

// Best first; among equals the smaller ladder.
void rank(std::vector<Candidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        const double sa = std::round(a.worst * 100), sb = std::round(b.worst * 100);
        if (sa != sb) return sa > sb;
        return a.elements.size() < b.elements.size();
    });
    std::vector<Candidate> kept;
    for (Candidate& c : candidates) {
        if (!(c.worst >= LeastReturnLoss)) continue;
        bool seen = false;
        for (const Candidate& k : kept) seen = seen || sameLadder(k, c);
        if (!seen) kept.push_back(std::move(c));
    }
    candidates = std::move(kept);
}

// Beyond this a better match is nothing a real part holds: a reflection of a thousandth.
constexpr double MatchedReturnLoss = 60.0;  // dB

// Whether every element of the ladder earns its place: a ladder that does nearly as well (within
// a tenth of a decibel, or matched beyond MatchedReturnLoss all the same) without one of them,
// such as a capacitor left open, an inductor of 0 nH or a value at a limit, is a smaller form in
// disguise.
bool everyElementCounts(const MatchProblem& p, const std::vector<Element>& ladder) {
    const double worst = std::min(ladderReturnLoss(p, ladder.data(), int(ladder.size())), MatchedReturnLoss);
    for (size_t k = 0; k < ladder.size(); ++k) {
        std::vector<Element> without = ladder;
        without.erase(without.begin() + long(k));
        if (ladderReturnLoss(p, without.data(), int(without.size())) >= worst - 0.1) return false;
    }
    return true;
}

// Effort of the searches: spread points per parameter and how many of the best the simplex
// starts from.
constexpr int SpreadPerParameter = 40;
constexpr int SpreadStarts = 6;

}  // namespace

std::string matchProblemOf(const Design& d, MatchProblem& p) {
    p = MatchProblem{};
    if (d.frequencyCount < 1) return "the design has no frequencies";
    p.count = d.frequencyCount;
    p.reference = d.referenceImpedance;
    for (int i = 0; i < d.frequencyCount; ++i) {
        const DesignFrequency& f = d.frequencies[i];
        char where[64];
        std::snprintf(where, sizeof where, "at %.6g MHz", f.frequency);
        if (!(f.loadResistance > 0))
            return std::string("the load's resistance ") + where +
                   " is not above 0 ohm: no lossless network can match it";
        if (!(f.sourceResistance > 0))
            return std::string("the source's resistance ") + where +
                   " is not above 0 ohm: no lossless network can match it";
        p.frequencies[i] = f.frequency;
        p.load[i].resistance = f.loadResistance / p.reference;
        p.load[i].reactance = f.loadReactance / p.reference;
        p.target[i].resistance = f.sourceResistance / p.reference;
        p.target[i].reactance = -f.sourceReactance / p.reference;
    }
    return "";
}

double ladderReturnLoss(const MatchProblem& p, const Element* elements, int count, double* perFrequency) {
    double worst = MaxReturnLoss;
    for (int i = 0; i < p.count; ++i) {
        const double f = p.frequencies[i];
        NodeSample node = p.load[i];
        for (int j = 0; j < count; ++j) {
            const bool pair = elements[j].kindFlags == DistCapFirst && j + 1 < count &&
                              elements[j + 1].kindFlags == DistCapSecond;
            const LineResult step =
                elementStep(elements[j], pair ? &elements[j + 1] : nullptr, node.resistance, node.reactance, f, p.reference);
            node.resistance = step.resistance;
            node.reactance = step.reactance;
            if (pair) ++j;
        }
        const double db = heldReturnLoss(node, p.target[i]);
        if (perFrequency) perFrequency[i] = db;
        worst = std::min(worst, db);
    }
    return worst;
}

std::vector<double> seriesDecade(int series) {
    const ESeriesRow* row = seriesRowOf(series);
    return row ? seriesDecade(row->series) : std::vector<double>{};
}

std::vector<Candidate> synthesise(const Design& base, const MatchProblem& p, const SynthesisOptions& options) {
    std::vector<Candidate> candidates;
    if (p.count < 1) return candidates;
    const Boxes boxes = withinBoard(searchBoxes(p), base.board);
    const bool single = p.count == 1;
    const double w = TwoPi * p.frequencies[0] * MegaHertz;

    for (const LumpedForm& form : LumpedForms) {
        const size_t n = form.slots.size();
        if (single && n == 2) continue;  // the closed forms below
        for (unsigned kinds = 0; kinds < (1u << n); ++kinds) {
            std::vector<int> entries;
            for (size_t k = 0; k < n; ++k) entries.push_back(lumpedEntry(form.slots[k], (kinds >> k) & 1));
            LadderSearch search{p, editorLadder(entries, 0), {}};
            for (int j = 0; j < int(n); ++j) addLumpedParameters(search, j, boxes);
            const std::vector<std::vector<double>> starts = lumpedStarts(p, search, form, entries);
            optimiseLadder(search, starts, SpreadPerParameter, SpreadStarts);
            if (options.series) snapToSeries(search, options.series);
            candidates.push_back(scored(p, form.name, search.ladder));
        }
    }
    if (single)
        for (const LSolution& s : closedFormL(p.load[0].resistance, p.load[0].reactance, p.target[0].resistance,
                                              p.target[0].reactance, w, p.reference)) {
            LadderSearch search{p, lumpedLadder({s.first, s.second}), {}};
            for (int j = 0; j < 2; ++j) addLumpedParameters(search, j, boxes);
            if (options.series) snapToSeries(search, options.series);
            candidates.push_back(scored(p, "L", search.ladder));
        }

    if (options.lines) {
        const double middle = middleFrequency(p);
        for (const LineForm& form : LineForms) {
            LadderSearch search{p, editorLadder(form.entries, middle), {}};
            for (int j = 0; j < int(form.entries.size()); ++j)
                addLineParameters(search, j, boxes, true);
            std::vector<std::vector<double>> starts;
            for (Element& e : search.ladder) {
                e.lineImpedance = std::sqrt(boxes.impedanceLow * boxes.impedanceHigh);
                e.electricalLength = 0.125;
                if (form.quarterWave && elementKind(e.kindFlags) == TxLine) e.electricalLength = 0.25;
            }
            if (form.quarterWave) starts.push_back(search.get());
            optimiseLadder(search, starts, SpreadPerParameter, SpreadStarts);
            candidates.push_back(scored(p, form.name, search.ladder));
        }
    }
    // What zmatch will show: the ladders as written, analysed by the program; a line whose strip
    // the board cannot have is no candidate.
    std::erase_if(candidates, [&](Candidate& c) { return !settleThroughCircuit(base, c); });
    // A ladder that does no better than the bare load matches nothing (a load that already
    // matches leaves nothing to better), and one with an element that does nothing is a smaller
    // form in disguise: both judged on the ladder as written.
    const double bare = ladderReturnLoss(p, nullptr, 0);
    std::erase_if(candidates, [&](const Candidate& c) {
        return c.worst <= bare + 0.01 || !everyElementCounts(p, c.elements);
    });
    rank(candidates);
    return candidates;
}

Candidate refineLadder(const Design& d, const MatchProblem& p, const SynthesisOptions& options) {
    LadderSearch search{p, std::vector<Element>(d.elements + 1, d.elements + 1 + d.elementCount), {}};
    const Boxes boxes = withinBoard(searchBoxes(p), d.board);
    Candidate before = scored(p, "design", search.ladder);
    settleThroughCircuit(d, before);
    for (int j = 0; j < d.elementCount; ++j) {
        const Element& e = search.ladder[j];
        const size_t first = search.parameters.size();
        if (isLineKind(e.kindFlags)) {
            addLineParameters(search, j, boxes, false);
        } else if (e.kindFlags == DistCapFirst || e.kindFlags == DistCapSecond) {
            search.parameters.push_back({j, &Element::capacitance, CapacitanceRange.least, CapacitanceRange.greatest,
                                         boxes.capacitanceLow, boxes.capacitanceHigh});
            if (e.kindFlags == DistCapFirst) addLineParameters(search, j, boxes, false);
        } else {
            addLumpedParameters(search, j, boxes);
        }
        // The spread stays near the design's own values.
        for (size_t k = first; k < search.parameters.size(); ++k) {
            Parameter& q = search.parameters[k];
            const double v = std::clamp(e.*q.field, q.least, q.greatest);
            q.low = std::max(v / 3, q.least);
            q.high = std::min(v * 3, q.greatest);
        }
    }
    std::vector<std::vector<double>> starts{search.get()};
    optimiseLadder(search, starts, 4, 2);
    if (options.series) snapToSeries(search, options.series);
    Candidate after = scored(p, "refined", search.ladder);
    const bool made = settleThroughCircuit(d, after);
    // Standard values were asked for: they stand even where the design's own did better; but a
    // line the board cannot make never does.
    if (!made || (after.worst < before.worst && !options.series)) {
        before.form = after.form;
        return before;
    }
    return after;
}

Design candidateDesign(const Design& base, const std::vector<Element>& elements) {
    Design d;
    d.frequencyCount = base.frequencyCount;
    std::copy(base.frequencies, base.frequencies + base.frequencyCount, d.frequencies);
    d.referenceImpedance = base.referenceImpedance;
    d.board = base.board;
    d.elementCount = int(elements.size());
    std::copy(elements.begin(), elements.end(), d.elements + 1);
    d.tuning = DesignTuning{};
    d.tuning.selectedElement = 1;
    d.tuning.selectedNode = int16_t(d.elementCount);
    return d;
}

bool settleThroughCircuit(const Design& base, Candidate& c) {
    putDesignInCircuit(candidateDesign(base, c.elements));
    bool made = true;
    if (circuit.board.relativePermittivity > 0)
        for (int k = 1; k <= circuit.elementCount; ++k)
            if (isLineKind(circuit.elements[k].kindFlags))
                made = synthesiseMicrostrip(k) && circuit.elements[k].stripWidth >= LeastStripWidth && made;
    analyseCircuit();
    const int input = circuit.elementCount;
    c.worst = MaxReturnLoss;
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        c.returnLoss[i] = heldReturnLoss(circuit.nodes[input][i], circuit.sourceConjugate[i]);
        c.worst = std::min(c.worst, c.returnLoss[i]);
    }
    std::copy(circuit.elements + 1, circuit.elements + 1 + input, c.elements.begin());
    return made;
}

std::string describeElements(const std::vector<Element>& elements) {
    std::string text;
    char part[96];
    for (const Element& e : elements) {
        const bool shunt = placementOf(e.kindFlags) == Placement::Shunt;
        const char* where = shunt ? "shunt" : "series";
        switch (elementKind(e.kindFlags)) {
            case Cap:
                std::snprintf(part, sizeof part, "%s C %.4g pF", where, e.capacitance / Picofarad);
                break;
            case Ind:
                std::snprintf(part, sizeof part, "%s L %.4g nH", where, e.inductance / Nanohenry);
                break;
            case Slc:
            case Plc:
                std::snprintf(part, sizeof part, "%s %s %.4g pF %.4g nH", where, elementKind(e.kindFlags) == Slc ? "SLC" : "PLC",
                              e.capacitance / Picofarad, e.inductance / Nanohenry);
                break;
            case TxOpen:
            case TxShrt:
            case TxLine:
                std::snprintf(part, sizeof part, "%s %.2f ohm %.4f wl",
                              elementKind(e.kindFlags) == TxOpen   ? "open stub"
                              : elementKind(e.kindFlags) == TxShrt ? "shorted stub"
                                                                   : "line",
                              e.lineImpedance, e.electricalLength);
                break;
            case DistCap:
                std::snprintf(part, sizeof part, "dist cap %.4g pF on %.2f ohm %.4f wl", e.capacitance / Picofarad,
                              e.lineImpedance, e.electricalLength);
                break;
            default:
                std::snprintf(part, sizeof part, "?");
                break;
        }
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}
