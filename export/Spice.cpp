// The SPICE outputs: the network as a subcircuit, and a netlist with its test bench.
#include "export/Spice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>

#include "design/DesignCircuit.h"
#include "export/Common.h"
#include "export/Touchstone.h"
#include "maths/Maths.h"
#include "model/AbcdCascade.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"

namespace {

constexpr double MegaHertz = 1e6;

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
