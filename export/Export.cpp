#include "export/Export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <numbers>
#include <optional>
#include <span>

#include "design/DesignCircuit.h"
#include "design/DesignFile.h"
#include "maths/Maths.h"
#include "model/AbcdCascade.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"
#include "model/Listing.h"
#include "model/ShortestReal.h"

namespace {

constexpr double MegaHertz = 1e6;

// The listing's entry for an element, one text line per listing line (the DIST CAP has two).
std::vector<std::string> listingLines(int slot) {
    const std::string text = listingText(circuit.elements[slot], SeriesWord, ShuntWord);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\n\r", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The design in the circuit.

void analyseDesign(const Design& design) {
    putDesignInCircuit(design);
    analyseCircuit();
}

Impedance nodeImpedance(int node, int frequency) {
    const NodeSample& s = circuit.nodes[node][frequency];
    return {s.resistance * circuit.referenceImpedance, s.reactance * circuit.referenceImpedance};
}

bool startsPair(const Design& d, int j) {
    return d.elements[j].kindFlags == DistCapFirst && j < d.elementCount &&
           d.elements[j + 1].kindFlags == DistCapSecond;
}

std::string designTitle(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string title(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : title)
        if (c < 0x20 || c > 0x7E) c = '?';
    return title.empty() ? std::string("design") : title;
}

std::string shortestText(double value) { return shortestRealText(value); }

// ---------------------------------------------------------------------------------------------
// spice

namespace {

// A line's delay in seconds: its length in wavelengths at its reference frequency.
double lineDelay(const Element& e) { return e.electricalLength / (e.referenceFrequency * MegaHertz); }

// An error of a DIST CAP's sections, to two digits: its last digits would tell nothing, and could
// differ where the page's tools round a complex quotient otherwise.
std::string errorText(double error) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", error);
    return text;
}

// A SPICE simulator finds its operating point before an AC analysis, even of a linear network,
// and inductors and shorted lines are shorts there: two of them to ground (a shunt inductor
// beside a shorted stub, or the load's inductor) close a loop of shorts that it cannot solve.
// Each such branch to ground carries this resistance in series, which breaks every loop and
// which no analysis sees (a nano-ohm beside reactances of ohms).
constexpr double LoopBreakOhms = 1e-9;

struct Netlist {
    std::string text;
    std::string part;       // what the numbers being written belong to, for a refusal
    std::string nonFinite;  // the first number that was not finite: nothing may be written then

    // A number of the netlist. An infinite or undefined one (an overflow, a resonance met
    // exactly) would make a netlist that ngspice refuses or solves wrongly: it is kept as the
    // reason to refuse the whole netlist.
    std::string number(double value) {
        if (!std::isfinite(value) && nonFinite.empty())
            nonFinite = part + ": a value of its netlist is not finite (" + shortestText(value) + ")";
        return shortestText(value);
    }

    void add(const std::string& line) { text += line + "\n"; }

    void line(const std::string& name, const std::string& a, const std::string& b, const std::string& c,
              const std::string& d, double impedance, double delay) {
        add(name + " " + a + " " + b + " " + c + " " + d + " Z0=" + number(impedance) + " TD=" + number(delay));
    }

    // The lumped kinds between nodes a and b: CAP and SLC as L and C in series, IND and PLC as
    // L and C side by side. A zero inductance is a short, as the model takes it.
    void lumped(int j, const Element& e, const std::string& a, std::string b) {
        const std::string id = std::to_string(j);
        // To ground, an inductor's branch is a short at DC: its loop-breaking resistance first.
        const ElementKind kind = elementKind(e.kindFlags);
        if (b == "0" && (kind == Ind || kind == Plc)) {
            add("* its loop-breaking resistance (a short at DC otherwise)");
            add("R" + id + " r" + id + " 0 " + number(LoopBreakOhms));
            b = "r" + id;
        }
        switch (kind) {
            case Cap:
            case Slc:
                if (e.inductance != 0) {
                    add("L" + id + " " + a + " m" + id + " " + number(e.inductance));
                    add("C" + id + " m" + id + " " + b + " " + number(e.capacitance));
                } else {
                    add("C" + id + " " + a + " " + b + " " + number(e.capacitance));
                }
                break;
            case Ind:
            case Plc:
                if (e.inductance == 0) {
                    add("* no inductance: a short");
                    add("V" + id + " " + a + " " + b + " DC 0");
                } else
                    add("L" + id + " " + a + " " + b + " " + number(e.inductance));
                // An inductor's record holds 1e-30 F here, which the model's sum leaves unseen.
                if (e.capacitance > NearZero) add("C" + id + " " + a + " " + b + " " + number(e.capacitance));
                break;
            default:
                break;
        }
    }

    // A DIST CAP (or a pair) between a and b: the section's line loaded with its capacitors.
    // Without parasitic inductance the loaded line is exact as one line of the loaded impedance
    // Zd and the loaded delay; otherwise the line is cut into lumped sections with each
    // capacitor's share at every joint: `cut.count` sections, 0 for the exact line.
    void distributed(int j, const Element& first, const Element* second, const std::string& a,
                     const std::string& b, const DistCapSections& cut) {
        const int n = cut.count;
        const std::string id = std::to_string(j);
        const double delay = lineDelay(first);
        const double inductance = first.lineImpedance * delay;  // the whole line's L and C
        const double capacitance = delay / first.lineImpedance;
        const double added = first.capacitance + (second ? second->capacitance : 0.0);
        if (n == 0) {
            const double loaded = capacitance + added;
            add("* the loaded line: Zd = sqrt(L / (C + Cd)), delay sqrt(L (C + Cd)) of the whole line");
            line("T" + id, b, "0", a, "0", std::sqrt(inductance / loaded), std::sqrt(inductance * loaded));
            return;
        }
        add("* the loaded line as " + std::to_string(n) + " sections: the line's L / n in series (in halves at the");
        add("* ends), at each joint the line's C / n to ground and the capacitors' shares, C / n in series");
        add("* with L n (which keeps each capacitor's effective capacitance C / (1 - w^2 L C) per section);");
        add("* |dS| from zmatch's model at most " + errorText(cut.error.worst) + " (at " +
            shortestText(cut.error.frequency) + " MHz) at the frequencies named above");
        std::string from = b;
        for (int k = 0; k <= n; ++k) {
            const std::string to = k == n ? a : "d" + id + "_" + std::to_string(k);
            const double share = (k == 0 || k == n ? 0.5 : 1.0) / n;
            add("L" + id + "_" + std::to_string(k) + " " + from + " " + to + " " + number(inductance * share));
            if (k == n) break;
            add("C" + id + "_" + std::to_string(k) + " " + to + " 0 " + number(capacitance / n));
            const Element* caps[] = {&first, second};
            for (int c = 0; c < 2; ++c) {
                const Element* e = caps[c];
                if (!e) continue;
                const std::string part = id + "_" + std::to_string(k) + "_" + std::to_string(c + 1);
                if (e->inductance != 0) {
                    add("L" + part + " " + to + " p" + part + " " + number(e->inductance * n));
                    add("C" + part + " p" + part + " 0 " + number(e->capacitance / n));
                } else {
                    add("C" + part + " " + to + " 0 " + number(e->capacitance / n));
                }
            }
            from = to;
        }
    }
};

}  // namespace

namespace {

using textbook::Complex;
using textbook::J;

// S11 (= S22) and S21 (= S12) against `reference` ohms of a uniform lossless line of impedance Z
// and electrical length t (radians), from its ABCD matrix [[cos t, jZ sin t], [j sin t / Z, cos t]]
// (Pozar, Microwave Engineering, 4th ed., Table 4.2): with z = Z / reference and
// D = 2 cos t + j (z + 1/z) sin t, S11 = j (z - 1/z) sin t / D and S21 = 2 / D. Where the line
// does not propagate, t is imaginary and cos t and sin t grow as e^|Im t|: both are taken divided
// by it, so that a line far past its cutoff neither overflows nor loses its S11.
struct SymmetricScattering {
    Complex reflection, transmission;
};
SymmetricScattering lineScattering(Complex impedance, Complex length, double reference) {
    const double x = length.real(), b = length.imag();
    const double fade = maths::exp(-2 * std::fabs(b));
    // cosh b and sinh b divided by e^|b|.
    const double coshPart = (1 + fade) / 2, sinhPart = std::copysign((1 - fade) / 2, b);
    // cos(x + jb) = cos x cosh b - j sin x sinh b; sin(x + jb) = sin x cosh b + j cos x sinh b.
    const double c = maths::cos(x), s = maths::sin(x);
    const Complex cosine(c * coshPart, -s * sinhPart), sine(s * coshPart, c * sinhPart);
    const Complex z = impedance / reference;
    const Complex d = 2.0 * cosine + J * (z + 1.0 / z) * sine;
    return {J * (z - 1.0 / z) * sine / d, 2.0 * maths::exp(-std::fabs(b)) / d};
}

// The ladder that the netlist writes for a loaded line of impedance Zd and length t: n equal T
// sections, each of series Z / 2, shunt Y, series Z / 2 with the line's and the capacitors'
// shares (ZY = -(t / n)^2, Z / Y = Zd^2). By the image parameters of a T network (Pozar, 4th ed.,
// section 8.2: cos p = 1 + ZY / 2, Zi = sqrt(Z / Y (1 + ZY / 4))) the ladder is a uniform line of
// impedance Zi = Zd sqrt(1 - q^2) and length n p = 2 n asin q, q = t / 2n, written here from the
// half angle so that short sections keep their digits. Past the ladder's own cutoff (|q| > 1
// for a real t) it passes nothing that the line passes: no parameters then.
std::optional<textbook::LineParameters> ladderParameters(const textbook::LineParameters& line, int sections) {
    const Complex q = line.length / (2.0 * sections);
    if (q.imag() == 0) {  // the loaded line propagates
        const double half = q.real();
        if (!(std::fabs(half) <= 1)) return std::nullopt;
        const double root = std::sqrt(1 - half * half);
        return textbook::LineParameters{line.impedance * root, 2.0 * sections * maths::atan2(half, root)};
    }
    if (q.real() == 0) {  // it does not: asin(jv) = j asinh(v)
        const double v = q.imag();
        return textbook::LineParameters{line.impedance * std::sqrt(1 + v * v), Complex(0, 2.0 * sections * maths::asinh(v))};
    }
    return std::nullopt;  // a loaded line is lossless: its length is real or imaginary
}

}  // namespace

DistCapError distCapError(const Element& first, const Element* second, int sections,
                          const std::vector<double>& frequencies, double reference) {
    DistCapError error;
    for (double f : frequencies) {
        const textbook::LineParameters line = textbook::loadedLineParameters(first, second, f);
        const std::optional<textbook::LineParameters> ladder = ladderParameters(line, sections);
        double difference = INFINITY;
        if (ladder) {
            const SymmetricScattering model = lineScattering(line.impedance, line.length, reference);
            const SymmetricScattering cut = lineScattering(ladder->impedance, ladder->length, reference);
            difference = std::max(maths::abs(cut.reflection - model.reflection),
                                  maths::abs(cut.transmission - model.transmission));
        }
        if (!(difference <= error.worst)) {  // also where it is not a number
            error.worst = std::isnan(difference) ? INFINITY : difference;
            error.frequency = f;
            if (std::isinf(error.worst)) break;
        }
    }
    return error;
}

DistCapSections distCapSections(const Element& first, const Element* second, const std::vector<double>& frequencies,
                                double reference) {
    // The ladder's error falls as 1 / n^2 (its length and impedance are off by (t / n)^2 / 24 and
    // (t / n)^2 / 8): each count is scaled up by the root of how far its error is from the bound,
    // and one more at least, since the error may ripple about that trend.
    int n = 1;
    for (;;) {
        const DistCapError error = distCapError(first, second, n, frequencies, reference);
        if (error.worst <= DistCapBound) return {n, error};
        if (n == MaxDistCapSections) return {0, error};
        const double wanted = std::isfinite(error.worst) ? std::ceil(n * std::sqrt(error.worst / DistCapBound)) : 2.0 * n;
        n = int(std::min<double>(MaxDistCapSections, std::max<double>(n + 1, wanted)));
    }
}


namespace {

bool hasParasitic(const Element& first, const Element* second) {
    return first.inductance != 0 || (second && second->inductance != 0);
}

// A line's impedance and length must be those a SPICE line can hold.
std::string lineProblem(int j, const Element& e) {
    if (!(e.lineImpedance > 0) || !(e.electricalLength > 0) || !(e.referenceFrequency > 0))
        return "element " + std::to_string(j) +
               ": a line needs an impedance, a length and a reference frequency above 0 to be written for SPICE";
    return "";
}

// Whether an element (or a pair from j) carries the path from the load towards the source.
bool inPath(uint16_t kindFlags) { return placementOf(kindFlags) == Placement::Series || placementOf(kindFlags) == Placement::None; }

}  // namespace

namespace {

// A path at DC for the nodes that have none: 1e-15 S to ground, unseen beside impedances of ohms
// to megohms.
constexpr double DcPathOhms = 1e15;

// The nodes of a subcircuit's body that nothing conducting at DC ties to ground or to a port
// (those behind series capacitors, between a series capacitor and a shunt one): one node of each
// such group, in the order they appear. A simulator finds an operating point before an AC
// analysis, and a node without a DC path makes its matrix singular there. Inductors, resistors,
// the shorts (V) and a line's signal conductors conduct at DC; capacitors do not.
std::vector<std::string> nodesWithoutDcPath(const std::string& body) {
    std::map<std::string, std::string> parent;
    std::vector<std::string> order;
    const auto root = [&](std::string n) {
        if (parent.emplace(n, n).second) order.push_back(n);
        while (parent[n] != n) n = parent[n] = parent[parent[n]];
        return n;
    };
    const auto join = [&](const std::string& a, const std::string& b) { parent[root(a)] = root(b); };
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::vector<std::string> words;
        for (size_t k = start; k < end;) {
            const size_t space = std::min(body.find(' ', k), end);
            if (space > k) words.push_back(body.substr(k, space - k));
            k = space + 1;
        }
        start = end + 1;
        if (words.size() < 3 || words[0][0] == '*' || words[0][0] == '.') continue;
        root(words[1]);
        root(words[2]);
        switch (words[0][0]) {
            case 'L': case 'R': case 'V': join(words[1], words[2]); break;
            case 'T': if (words.size() > 3) join(words[1], words[3]); break;
            default: break;
        }
    }
    const std::string tied[] = {"0", "src", "load"};
    std::vector<std::string> floating;
    for (const std::string& n : order) {
        if (root(n) != n) continue;
        bool grounded = false;
        for (const std::string& t : tied) grounded = grounded || (parent.count(t) && root(t) == n);
        if (!grounded) floating.push_back(n);
    }
    return floating;
}

// The netlist's subcircuit: its header (ports, elements), then the network between src and load.
std::string subcircuitText(const Design& design, const std::string& title, const std::string& name,
                           std::string& problem, const std::vector<double>& sweep) {
    analyseDesign(design);
    Netlist net;
    // Where the netlist is to hold: the design's frequencies, where the test bench prints, and
    // the sweep asked for.
    const std::vector<double> own = designFrequenciesAscending(design);
    std::vector<double> frequencies = own;
    frequencies.insert(frequencies.end(), sweep.begin(), sweep.end());
    std::sort(frequencies.begin(), frequencies.end());
    frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
    bool sectioned = false;
    int lastInPath = 0;
    for (int j = 1; j <= design.elementCount; ++j)
        if (inPath(design.elements[j].kindFlags)) lastInPath = j;
    std::string node = "load";
    for (int j = 1; j <= design.elementCount; ++j) {
        const Element& e = design.elements[j];
        const bool pair = startsPair(design, j);
        net.add("* element " + std::to_string(j) + (pair ? " and " + std::to_string(j + 1) : std::string()));
        net.part = "element " + std::to_string(j);
        const int last = pair ? j + 1 : j;
        const ElementKind kind = elementKind(e.kindFlags);
        if (kind == TxOpen || kind == TxShrt || kind == TxLine || kind == DistCap) {
            problem = lineProblem(j, e);
            if (!problem.empty()) return "";
        }
        const std::string id = std::to_string(j);
        if (placementOf(e.kindFlags) == Placement::Shunt) {
            if (kind == TxOpen)
                net.line("T" + id, node, "0", "o" + id, "0", e.lineImpedance, lineDelay(e));
            else if (kind == TxShrt) {
                net.line("T" + id, node, "0", "s" + id, "0", e.lineImpedance, lineDelay(e));
                net.add("* the short, breaking loops of shorts at DC");
                net.add("R" + id + " s" + id + " 0 " + shortestText(LoopBreakOhms));
            }
            else
                net.lumped(j, e, node, "0");
        } else {
            const std::string next = last >= lastInPath ? "src" : "n" + std::to_string(last);
            if (kind == TxLine)
                net.line("T" + id, next, "0", node, "0", e.lineImpedance, lineDelay(e));
            else if (kind == DistCap) {
                const Element* second = pair ? &design.elements[j + 1] : nullptr;
                DistCapSections cut;
                if (hasParasitic(e, second)) {
                    cut = distCapSections(e, second, frequencies, design.referenceImpedance);
                    sectioned = true;
                    if (cut.count == 0) {
                        problem = "element " + id + ": no count of sections up to " + std::to_string(MaxDistCapSections) +
                                  " brings the DIST CAP's loaded line within " + shortestText(DistCapBound) +
                                  " of its model (|dS| against ZO) at " + shortestText(cut.error.frequency) + " MHz (" +
                                  (std::isfinite(cut.error.worst)
                                       ? "|dS| " + errorText(cut.error.worst) + " with " +
                                             std::to_string(MaxDistCapSections) + "; the line is too long electrically)"
                                       : "a capacitor is met at its resonance, or the line is too long electrically)");
                        return "";
                    }
                }
                net.distributed(j, e, second, next, node, cut);
            }
            else
                net.lumped(j, e, next, node);
            node = next;
        }
        j = last;
    }
    if (node != "src") {
        net.add("* the rest is a through connection");
        net.add("Vthrough src " + node + " DC 0");
    }
    const std::vector<std::string> floating = nodesWithoutDcPath(net.text);
    if (!floating.empty()) {
        net.add("* nodes that no element ties to ground or a port at DC: " + shortestText(1 / DcPathOhms) +
                " S to ground for the operating point");
        for (size_t k = 0; k < floating.size(); ++k)
            net.add("Rdc" + std::to_string(k + 1) + " " + floating[k] + " 0 " + shortestText(DcPathOhms));
    }
    problem = net.nonFinite;
    if (!problem.empty()) return "";

    std::string out = "* " + name + ": the matching network of zmatch's design " + title + ", as a subcircuit\n";
    out += "* Ports: src (the source end), load (the load end); ground is node 0. Every other node is\n";
    out += "* private to the subcircuit. Use it as:  X1 <source-side node> <load-side node> " + name + "\n";
    out += "* Elements, numbered from the load (1) towards the source as zmatch numbers them:\n";
    for (int j = 1; j <= design.elementCount; ++j) {
        const std::vector<std::string> lines = listingLines(j);
        for (size_t k = 0; k < lines.size(); ++k)
            out += "* " + (k == 0 ? std::to_string(j) + ": " : std::string()) + lines[k] + "\n";
    }
    if (design.elementCount == 0) out += "* (none: a through connection)\n";
    if (sectioned) {
        std::string where = "the design's frequencies (";
        for (size_t k = 0; k < own.size(); ++k) where += (k ? " " : "") + shortestText(own[k]);
        where += " MHz)";
        if (!sweep.empty())
            where += " and the " + std::to_string(sweep.size()) + " frequencies of the sweep from " +
                     shortestText(sweep.front()) + " to " + shortestText(sweep.back()) + " MHz";
        out += "* Every element is exact at any frequency, except the DIST CAPs with parasitic inductance:\n";
        out += "* their sections are within " + shortestText(DistCapBound) + " of zmatch's model (|dS| against ZO " +
               shortestText(design.referenceImpedance) + " ohm)\n";
        out += "* at " + where + ", and unchecked elsewhere.\n";
    }
    out += ".subckt " + name + " src load\n" + net.text + ".ends " + name + "\n";
    return out;
}

}  // namespace

std::string subcircuitName(std::string_view title) {
    const size_t dot = title.rfind('.');
    std::string name(title.substr(0, dot == 0 || dot == std::string_view::npos ? title.size() : dot));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) name = "zm_" + name;
    return name.substr(0, MaxSubcircuitName);
}

std::string subcircuitNameProblem(std::string_view name) {
    bool ok = !name.empty() && name.size() <= MaxSubcircuitName && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    return ok ? "" : "--subckt: a name of at most " + std::to_string(MaxSubcircuitName) +
                         " letters, digits and _, beginning with a letter, is needed";
}

std::string spiceSubcircuit(const Design& design, const std::string& title, const std::string& name,
                            std::string& problem, const std::vector<double>& sweep) {
    problem = subcircuitNameProblem(name);
    return problem.empty() ? subcircuitText(design, title, name, problem, sweep) : "";
}

std::string spiceNetlist(const Design& design, const std::string& title, const std::string& name,
                         std::string& problem, const std::vector<double>& sweep) {
    const std::string subcircuit = spiceSubcircuit(design, title, name, problem, sweep);
    if (!problem.empty()) return "";
    Netlist net;
    net.add("* " + title + ": the matching network of zmatch with a test bench (ngspice -b FILE)");
    net.add("* The input impedance seen from the source end with the design's load is printed at every");
    net.add("* design frequency K as \"rK = R\" and \"xK = X\" in ohms.");
    net.add("");
    net.text += subcircuit;
    net.add("");
    // The load at each frequency: a current-controlled source of gain R (a resistance that may
    // also be 0 or negative) in series with an inductor and a capacitor whose reactances add up
    // to X, altered before each analysis.
    net.add("* The test bench: 1 A into the source end; the voltage there is the input impedance.");
    net.add("* The load: Hload (a resistance R that may be 0 or negative), Lload and Cload in series,");
    net.add("* their values altered at each design frequency to the design's load R + jX there.");
    net.add("Xnetwork in load " + name);
    net.add("Iin 0 in DC 0 AC 1");
    net.add("Vsense load hl DC 0");
    net.add("Hload hl ll Vsense 1");
    net.add("Lload ll lc 1");
    net.add("Cload lc 0 1");
    std::string control;
    for (int i = 0; i < design.frequencyCount; ++i) {
        const DesignFrequency& f = design.frequencies[i];
        const std::string k = std::to_string(i + 1);
        const double w = 2 * std::numbers::pi * f.frequency * MegaHertz;
        // wL - 1 / (wC) = X with both reactances positive: 1 / (wC) = |X| + ZO.
        const double shift = std::fabs(f.loadReactance) + design.referenceImpedance;
        net.part = "the load at frequency " + k;
        control += "* frequency " + k + ": " + net.number(f.frequency) + " MHz, load " + net.number(f.loadResistance) +
                   (f.loadReactance < 0 ? " - j" : " + j") + shortestText(std::fabs(f.loadReactance)) + " ohm\n";
        control += "alter Hload gain=" + net.number(f.loadResistance) + "\n";
        control += "alter Lload " + net.number((f.loadReactance + shift) / w) + "\n";
        control += "alter Cload " + net.number(1 / (w * shift)) + "\n";
        const std::string hz = net.number(f.frequency * MegaHertz);
        control += "ac lin 1 " + hz + " " + hz + "\n";
        control += "let r" + k + " = real(v(in))\n";
        control += "let x" + k + " = imag(v(in))\n";
        control += "print r" + k + " x" + k + "\n";
    }
    net.add("");
    net.add("* Every node gets 1e-15 S to ground for the operating point (the bench's own nodes behind");
    net.add("* the load's capacitor, the input behind a series capacitor); beside impedances of ohms to");
    net.add("* megohms it is unseen.");
    net.add(".option rshunt=1e15");
    net.add(".control");
    net.add("set numdgt=16");
    net.add("save in");
    net.text += control;
    net.add("quit 0");
    net.add(".endc");
    net.add(".end");
    problem = net.nonFinite;
    return problem.empty() ? net.text : "";
}

// ---------------------------------------------------------------------------------------------
// touchstone

std::string sweepProblem(double from, double to, long long points) {
    if (!(from > 0) || !std::isfinite(from)) return "--from: a frequency above 0 MHz is needed";
    if (!(to > 0) || !std::isfinite(to)) return "--to: a frequency above 0 MHz is needed";
    if (!(from < to)) return "--from must lie below --to";
    if (points < 1 || points > MaxSweepPoints)
        return "--points: 1 to " + std::to_string(MaxSweepPoints) + " points";
    // Points closer than the doubles can tell apart would be written as the same frequency.
    const std::vector<double> f = sweepFrequencies(from, to, int(points));
    for (size_t k = 1; k < f.size(); ++k)
        if (!(f[k - 1] < f[k]))
            return "--points: " + std::to_string(points) + " points from " + shortestText(from) + " to " +
                   shortestText(to) + " MHz would repeat the frequency " + shortestText(f[k]) + " MHz";
    return "";
}

std::vector<double> sweepFrequencies(double from, double to, int points) {
    std::vector<double> f(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k) f[size_t(k)] = points == 1 ? from : from + (to - from) * k / (points - 1);
    f.back() = points == 1 ? from : to;
    return f;
}

std::vector<double> designFrequenciesAscending(const Design& design) {
    std::vector<double> f;
    for (int i = 0; i < design.frequencyCount; ++i) f.push_back(design.frequencies[i].frequency);
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
    return f;
}

std::vector<double> defaultSweep(const Design& design) {
    const std::vector<double> own = designFrequenciesAscending(design);
    if (own.empty()) return own;
    const double lowest = own.front(), highest = own.back();
    const double margin = std::max((highest - lowest) / 4, lowest / 5);
    std::vector<double> f = sweepFrequencies(std::max(lowest - margin, lowest / 2), highest + margin, DefaultSweepPoints);
    f.insert(f.end(), own.begin(), own.end());
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
    return f;
}

namespace {

using textbook::Abcd;
using textbook::Complex;

// An element that is, at one frequency, an ideal open in series (an infinite B: a PLC at its
// resonance, a CAP of 0 F) or an ideal short across the line (an infinite C: an inductor of 0 H
// to ground, an SLC at its resonance). Its matrix has no finite value, but the network still has
// S-parameters: nothing passes it, and each port sees its own side ended by the open or short.
enum class Ideal { No, Open, Short, Undefined };

bool finite(Complex v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

Ideal idealOf(const Abcd& m) {
    if (finite(m.a) && finite(m.b) && finite(m.c) && finite(m.d)) return Ideal::No;
    if (m.a == 1.0 && m.d == 1.0 && m.c == 0.0 && !finite(m.b)) return Ideal::Open;
    if (m.a == 1.0 && m.d == 1.0 && m.b == 0.0 && !finite(m.c)) return Ideal::Short;
    return Ideal::Undefined;
}

struct Section {
    Abcd m;
    int element;  // the first element of the section (a DIST CAP pair is one section)
    Ideal ideal;
};

// The ladder's sections at one frequency, from the load end (element 1) on.
void sectionsAt(const Design& d, double f, std::vector<Section>& sections) {
    sections.clear();
    for (int j = 1; j <= d.elementCount; ++j) {
        const bool pair = startsPair(d, j);
        const Abcd m = textbook::elementMatrix(d.elements[j], pair ? &d.elements[j + 1] : nullptr, f);
        sections.push_back({m, j, idealOf(m)});
        if (pair) ++j;
    }
}

// The ABCD matrix of sections [first, last) from their source end to their load end, divided
// by a scale (kept as its logarithm): a section that no longer propagates grows its matrix
// exponentially, and long runs of them would leave the doubles' range.
struct ScaledAbcd {
    Abcd m{1, 0, 0, 1};
    double logScale = 0;
};
ScaledAbcd cascade(const std::vector<Section>& sections, size_t first, size_t last) {
    ScaledAbcd n;
    for (size_t k = first; k < last; ++k) {
        n.m = sections[k].m * n.m;
        const double largest = std::max({maths::abs(n.m.a), maths::abs(n.m.b), maths::abs(n.m.c), maths::abs(n.m.d)});
        if (largest > 0 && std::isfinite(largest)) {
            n.m = {n.m.a / largest, n.m.b / largest, n.m.c / largest, n.m.d / largest};
            n.logScale += maths::log(largest);
        }
    }
    return n;
}

// The reflection against z0 at the near port of a two-port M (near end first) whose far end is
// an ideal open or short: Zin = A / C (open) or B / D (short). A scale on M cancels.
Complex endedReflection(Complex near, Complex far, double z0) { return (near - far * z0) / (near + far * z0); }

// S11 S21 S12 S22 at one frequency against `reference`; `undefined` names the element whose
// matrix has no value there.
std::array<Complex, 4> scattering(const std::vector<Section>& sections, double reference, int& undefined) {
    undefined = 0;
    size_t nearLoad = sections.size(), nearSource = sections.size();  // the ideal ones at each end
    for (size_t k = 0; k < sections.size(); ++k) {
        if (sections[k].ideal == Ideal::Undefined) {
            undefined = sections[k].element;
            return {};
        }
        if (sections[k].ideal == Ideal::No) continue;
        if (nearLoad == sections.size()) nearLoad = k;
        nearSource = k;
    }
    if (nearLoad == sections.size()) {
        const ScaledAbcd n = cascade(sections, 0, sections.size());
        const Abcd& m = n.m;
        const Complex b = m.b / reference, c = m.c * reference;
        const Complex delta = m.a + b + c + m.d;
        // ABCD to S for equal real references (Pozar, Microwave Engineering, 4th ed., Table 4.2).
        // Every element is reciprocal and lossless, so AD - BC = 1 and S12 = S21; the scale
        // cancels in S11 and S22.
        const Complex through = 2.0 * maths::exp(-n.logScale) / delta;
        return {(m.a + b - c - m.d) / delta, through, through, (-m.a + b - c + m.d) / delta};
    }
    // Port 1 looks through the sections above the ideal one nearest the source; port 2 through
    // those below the one nearest the load, seen from their load end: the reversed two-port of a
    // reciprocal [A B; C D] is [D B; C A].
    const Abcd above = cascade(sections, nearSource + 1, sections.size()).m;
    const Abcd below = cascade(sections, 0, nearLoad).m;
    const Complex s11 = sections[nearSource].ideal == Ideal::Open ? endedReflection(above.a, above.c, reference)
                                                                  : endedReflection(above.b, above.d, reference);
    const Complex s22 = sections[nearLoad].ideal == Ideal::Open ? endedReflection(below.d, below.c, reference)
                                                                : endedReflection(below.b, below.a, reference);
    return {s11, 0.0, 0.0, s22};
}

}  // namespace

std::string touchstoneText(const Design& design, const std::string& title, double reference,
                           const std::vector<double>& frequencies, std::string& problem) {
    problem.clear();
    std::string out;
    out.reserve(frequencies.size() * 200 + 512);
    out += "! " + title + ": the matching network of zmatch as a two-port\n";
    out += "! port 1: the source end; port 2: the load end; S-parameters against " + shortestText(reference) +
           " ohm at both ports\n";
    std::string own;
    for (double f : designFrequenciesAscending(design)) {
        own += ' ';  // in steps: GCC 12 warns (-Wrestrict, wrongly) at "literal" + a temporary string
        own += shortestText(f);
    }
    out += "! the design: ZO " + shortestText(design.referenceImpedance) + " ohm; its frequencies (MHz):" +
           (own.empty() ? std::string(" none") : own) + "\n";
    out += "# MHZ S RI R " + shortestText(reference) + "\n";
    out += "! MHz  S11 (re im)  S21 (re im)  S12 (re im)  S22 (re im)\n";
    std::vector<Section> sections;
    for (double f : frequencies) {
        sectionsAt(design, f, sections);
        int undefined = 0;
        const std::array<Complex, 4> s = scattering(sections, reference, undefined);
        if (undefined != 0) {
            problem = "element " + std::to_string(undefined) + " has no finite two-port at " + shortestText(f) +
                      " MHz (a capacitor met exactly at its resonance): the network has no S-parameters there";
            return "";
        }
        out += shortestText(f);
        for (const Complex& v : s) {
            if (!finite(v) || !std::isfinite(f)) {
                problem = "at " + shortestText(f) + " MHz an S-parameter is not finite: nothing is written";
                return "";
            }
            out += ' ';
            out += shortestText(v.real());
            out += ' ';
            out += shortestText(v.imag());
        }
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// table

namespace {

// One cell of a table: a number, a text, or nothing where the quantity has no value.
struct Cell {
    enum Kind { Number, Text, Empty } kind;
    double number = 0.0;
    std::string text;
};
Cell number(double v) { return {Cell::Number, v, {}}; }
Cell text(std::string t) { return {Cell::Text, 0.0, std::move(t)}; }
Cell empty() { return {Cell::Empty, 0.0, {}}; }

// A column: its name, which names its unit, and what a refusal calls its quantity.
struct Column {
    const char* name;
    const char* quantity;
    bool mayBeInfinite;
};

// The node table's columns, in order; NodeColumn indexes them.
enum NodeColumn { NodeNo, FrequencyNo, FrequencyMhz, ROhm, XOhm, SourceROhm, SourceXOhm, ReflectionMagnitude,
                  ReflectionAngle, Vswr, ReturnLoss, NodeColumnCount };
constexpr Column NodeColumns[] = {
    {"node", "the node", false},
    {"frequency", "the frequency's number", false},
    {"frequency_MHz", "the frequency", false},
    {"R_ohm", "R", false},
    {"X_ohm", "X", false},
    {"source_R_ohm", "the source's R", false},
    {"source_X_ohm", "the source's X", false},
    {"reflection_magnitude", "the reflection magnitude", true},  // unbounded where Z = -Zs
    {"reflection_angle_deg", "the reflection angle", false},
    {"VSWR", "VSWR", true},                  // where |G| = 1
    {"return_loss_dB", "the return loss", true},  // a perfect match, or an unbounded reflection
};
static_assert(std::size(NodeColumns) == NodeColumnCount, "one row per node column");

enum ElementColumn { ElementNo, KindFlags, Listing, Quantity, Value, Unit, ElementColumnCount };
constexpr Column ElementColumns[] = {
    {"element", "the element", false}, {"kind_flags", "", false}, {"listing", "", false},
    {"quantity", "", false},           {"value", "the value", false}, {"unit", "", false},
};
static_assert(std::size(ElementColumns) == ElementColumnCount, "one row per element column");

struct Table {
    std::string_view name;
    std::span<const Column> columns;
    std::vector<std::vector<Cell>> rows;
    std::string problem;  // why it cannot be written: a number that is undefined or wrongly infinite
};

// The reflection against the source, G = (Z - Zs*) / (Z + Zs) (the power-wave reflection of
// Kurokawa, "Power Waves and the Scattering Matrix", 1965, eq. 6), whose magnitude is the one the
// tuning screen's return loss measures. `z` is the node and `t` = Zs* the source's conjugate,
// both normalised alike. Magnitude and angle come from hypot and atan2 of the two sides, which
// keep their range for impedances far off the chart's centre.
struct SourceReflection {
    double magnitude, angle;
    bool angleDefined;
};
SourceReflection reflectionAgainstSource(const NodeSample& z, const NodeSample& t) {
    const double nr = z.resistance - t.resistance, dr = z.resistance + t.resistance, x = z.reactance - t.reactance;
    const double above = maths::hypot(nr, x), below = maths::hypot(dr, x);
    // Both zero: a lossless node against a lossless source of the same reactance, nothing to
    // mismatch (the return loss calls it a perfect match). Only the below: Z = -Zs, a negative
    // resistance that cancels the source's, whose reflection has no bound and no angle.
    if (below == 0) return {above == 0 ? 0.0 : INFINITY, 0.0, above == 0};
    double angle = (maths::atan2(x, nr) - maths::atan2(x, dr)) * 180 / std::numbers::pi;
    if (angle > 180) angle -= 360;
    if (angle <= -180) angle += 360;
    return {above / below, angle, true};
}

// Every node at every frequency, in the design's frequency order.
Table nodeTable(const Design& design) {
    analyseDesign(design);
    Table table{"nodes", NodeColumns, {}, {}};
    for (int node = 0; node <= design.elementCount; ++node) {
        for (int i = 0; i < design.frequencyCount; ++i) {
            const Impedance z = nodeImpedance(node, i);
            const NodeSample& conjugate = circuit.sourceConjugate[i];
            const SourceReflection g = reflectionAgainstSource(circuit.nodes[node][i], conjugate);
            // VSWR = (1 + |G|) / (1 - |G|) describes a standing wave only while |G| <= 1.
            const Cell vswr = g.magnitude < 1    ? number((1 + g.magnitude) / (1 - g.magnitude))
                              : g.magnitude == 1 ? number(INFINITY)
                                                 : empty();
            std::vector<Cell> row = {
                number(node),
                number(i + 1),
                number(design.frequencies[i].frequency),
                number(z.resistance),
                number(z.reactance),
                number(conjugate.resistance * circuit.referenceImpedance),
                number(-conjugate.reactance * circuit.referenceImpedance),
                number(g.magnitude),
                g.angleDefined ? number(g.angle) : empty(),
                vswr,
                // -20 log10 |G|: negative where the node reflects more than it receives.
                number(-20 * maths::log10(g.magnitude)),
            };
            for (size_t c = 0; c < row.size() && table.problem.empty(); ++c) {
                const double v = row[c].number;
                if (row[c].kind == Cell::Number && (std::isnan(v) || (std::isinf(v) && !NodeColumns[c].mayBeInfinite)))
                    table.problem = "node " + std::to_string(node) + " at frequency " + std::to_string(i + 1) + ": " +
                                    NodeColumns[c].quantity + " is not finite (" + shortestText(v) + ")";
            }
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

struct ValueRow {
    const char* quantity;
    double Element::*field;
    const char* unit;
};
constexpr ValueRow ValueRows[] = {
    {"capacitance", &Element::capacitance, "F"},
    {"inductance", &Element::inductance, "H"},
    {"lineImpedance", &Element::lineImpedance, "ohm"},
    {"electricalLength", &Element::electricalLength, "wavelengths"},
    {"referenceFrequency", &Element::referenceFrequency, "MHz"},
    {"stripWidth", &Element::stripWidth, "mil"},
    {"physicalLength", &Element::physicalLength, "mil"},
};

// The values an element of this kind holds.
bool holds(ElementKind kind, const ValueRow& v) {
    const bool line = kind == TxOpen || kind == TxShrt || kind == TxLine || kind == DistCap;
    if (v.field == &Element::capacitance) return kind == Cap || kind == Slc || kind == Plc || kind == DistCap;
    if (v.field == &Element::inductance) return kind == Ind || kind == Slc || kind == Plc || kind == DistCap;
    return line;
}

std::string listingText(int slot) {
    std::string text;
    for (const std::string& line : listingLines(slot)) {
        if (!text.empty()) text += "; ";
        size_t start = line.find_first_not_of(' ');
        text += start == std::string::npos ? "" : line.substr(start);
    }
    return text;
}

// Every value that every element holds, one row each, from the load on.
Table elementTable(const Design& design) {
    putDesignInCircuit(design);  // the listing reads the circuit
    Table table{"elements", ElementColumns, {}, {}};
    for (int j = 1; j <= design.elementCount; ++j) {
        const Element& e = design.elements[j];
        char flags[8];
        std::snprintf(flags, sizeof flags, "0x%04X", unsigned(e.kindFlags));
        const std::string listing = listingText(j);
        for (const ValueRow& v : ValueRows) {
            if (!holds(elementKind(e.kindFlags), v)) continue;
            if (!std::isfinite(e.*v.field) && table.problem.empty())
                table.problem = "element " + std::to_string(j) + ": " + v.quantity + " is not finite (" +
                                shortestText(e.*v.field) + ")";
            table.rows.push_back({number(j), text(flags), text(listing), text(v.quantity), number(e.*v.field),
                                  text(v.unit)});
        }
    }
    return table;
}

Table buildTable(const Design& design, TableKind kind) {
    return kind == TableKind::Nodes ? nodeTable(design) : elementTable(design);
}

// A text for CSV: quoted (with its quotes doubled) where a comma, a quote, a line end or a space
// would otherwise be misread.
std::string csvText(const std::string& s) {
    if (s.find_first_of(",\"\r\n ") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Infinite numbers: inf in CSV, null in JSON (which has no infinity); empty cells: nothing in
// CSV, null in JSON.
std::string csvCell(const Cell& c) {
    if (c.kind == Cell::Text) return csvText(c.text);
    if (c.kind == Cell::Empty) return "";
    return std::isinf(c.number) ? (c.number > 0 ? "inf" : "-inf") : shortestText(c.number);
}
std::string jsonCell(const Cell& c) {
    if (c.kind == Cell::Text) return jsonString(c.text);
    if (c.kind == Cell::Empty || !std::isfinite(c.number)) return "null";
    return shortestText(c.number);
}

}  // namespace

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string tableCsv(const Design& design, TableKind kind, std::string& problem) {
    const Table table = buildTable(design, kind);
    problem = table.problem;
    if (!problem.empty()) return "";
    std::string out;
    for (const Column& c : table.columns) out += std::string(out.empty() ? "" : ",") + c.name;
    out += "\n";
    for (const std::vector<Cell>& row : table.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += ',';
            out += csvCell(row[c]);
        }
        out += "\n";
    }
    return out;
}

std::string tableJson(const Design& design, const std::string& title, TableKind kind, std::string& problem) {
    const Table table = buildTable(design, kind);
    problem = table.problem;
    if (!problem.empty()) return "";
    std::string out = "{\n  \"design\": " + jsonString(title) + ",\n  \"table\": \"" + std::string(table.name) +
                      "\",\n  \"rows\": [";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += r == 0 ? "\n    {" : ",\n    {";
        for (size_t c = 0; c < table.columns.size(); ++c)
            out += std::string(c == 0 ? "" : ", ") + "\"" + table.columns[c].name + "\": " + jsonCell(table.rows[r][c]);
        out += "}";
    }
    out += table.rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// ---------------------------------------------------------------------------------------------
// standard

namespace {
struct PartRow {
    ElementKind kind;
    bool capacitor;
};
// The parts of each kind that are bought: a DIST CAP's inductance is the capacitor's parasitic.
constexpr PartRow PartRows[] = {
    {Cap, true}, {Slc, false}, {Slc, true}, {Ind, false}, {Plc, false}, {Plc, true}, {DistCap, true},
};

std::vector<double> returnLosses(const Design& d) {
    analyseDesign(d);
    std::vector<double> loss;
    for (int i = 0; i < d.frequencyCount; ++i)
        loss.push_back(returnLossDb(circuit.nodes[d.elementCount][i], circuit.sourceConjugate[i]));
    return loss;
}

std::string fixed(double v, const char* format) {
    if (std::isnan(v)) return "-";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}
}  // namespace

StandardResult roundToSeries(const Design& design, ESeries series) {
    StandardResult result;
    result.rounded = design;
    for (int j = 1; j <= design.elementCount; ++j) {
        Element& e = result.rounded.elements[j];
        for (const PartRow& part : PartRows) {
            if (elementKind(e.kindFlags) != part.kind) continue;
            double& value = part.capacitor ? e.capacitance : e.inductance;
            if (!(value > 0)) continue;
            const double standard = nearestStandard(value, series);
            result.parts.push_back({j, part.capacitor, value, standard});
            value = standard;
        }
    }
    result.designLoss = returnLosses(design);
    result.standardLoss = returnLosses(result.rounded);
    return result;
}

std::string standardProblem(const StandardResult& result) {
    for (const StandardPart& p : result.parts)
        if (!std::isfinite(p.value) || !std::isfinite(p.standard) || !std::isfinite(p.standard / p.value))
            return "element " + std::to_string(p.element) + ": its " + (p.capacitor ? "capacitance" : "inductance") +
                   " has no finite standard value (" + shortestText(p.value) + ")";
    // An infinite return loss is a perfect match; an undefined one is a fault.
    for (size_t i = 0; i < result.designLoss.size(); ++i)
        if (std::isnan(result.designLoss[i]) || std::isnan(result.standardLoss[i]))
            return "the return loss at frequency " + std::to_string(i + 1) + " is not defined";
    return "";
}

std::string standardReport(const StandardResult& result, const ESeriesRow& series, const std::string& title) {
    const std::string name(series.name);
    std::string out = title + ": each capacitor and inductor at the nearest " + name + " value\n\n";
    char line[160];
    std::snprintf(line, sizeof line, "%7s  %-8s  %14s  %14s  %9s\n", "element", "part", "design", name.c_str(), "error");
    out += line;
    for (const StandardPart& p : result.parts) {
        const double unit = p.capacitor ? Picofarad : Nanohenry;
        const char* unitName = p.capacitor ? "pF" : "nH";
        const Element& e = result.rounded.elements[p.element];
        const char* kindWord = "?";
        for (const ElementKindInfo& k : ElementKinds)
            if (k.kind == elementKind(e.kindFlags)) kindWord = k.screenWord;
        std::snprintf(line, sizeof line, "%7d  %-8s  %11.6g %s  %11.6g %s  %+8.2f%%\n", p.element,
                      (std::string(kindWord) + (p.capacitor ? " C" : " L")).c_str(), p.value / unit, unitName,
                      p.standard / unit, unitName, (p.standard / p.value - 1) * 100);
        out += line;
    }
    if (result.parts.empty()) out += "        (no capacitors or inductors)\n";
    out += "\nreturn loss against the source, dB\n";
    std::snprintf(line, sizeof line, "%12s  %10s  %10s\n", "MHz", "design", name.c_str());
    out += line;
    for (size_t i = 0; i < result.designLoss.size(); ++i) {
        std::snprintf(line, sizeof line, "%12s  %10s  %10s\n",
                      shortestText(result.rounded.frequencies[i].frequency).c_str(),
                      fixed(result.designLoss[i], "%.3f").c_str(), fixed(result.standardLoss[i], "%.3f").c_str());
        out += line;
    }
    return out;
}
