// Capacitors and inductors rounded to a standard series, and what that does to the match.
#include "export/Standard.h"

#include <cmath>
#include <cstdio>

#include "export/Common.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"
#include "model/StandardValues.h"

namespace {
// Pairs an element kind with the value of it that is bought: `capacitor` picks the capacitance,
// otherwise the inductance. Slc and Plc each appear twice, so both of their values are rounded.
struct PartRow {
    ElementKind kind;
    bool capacitor;
};
// The parts of each kind that are bought: a DIST CAP's inductance is the capacitor's parasitic.
constexpr PartRow PartRows[] = {
    {Cap, true}, {Slc, false}, {Slc, true}, {Ind, false}, {Plc, false}, {Plc, true}, {DistCap, true},
};

// Reads the shared `circuit` that analyseDesign fills, so it must follow that call. Each call
// overwrites the circuit. The node at index elementCount is the one past the last element, which
// is the source end since elements count from the load.
std::vector<double> returnLosses(const Design& d) {
    analyseDesign(d);
    std::vector<double> loss;
    for (int i = 0; i < d.frequencyCount; ++i)
        loss.push_back(returnLossDb(circuit.nodes[d.elementCount][i], circuit.sourceConjugate[i]));
    return loss;
}

// A part's value in the unit the report and the bill give it in.
struct PartUnit {
    // The value is divided by this to give it in pF or nH.
    double unit;
    const char* name;
    double least;  // the smallest that is made
    const char* kind;
    // The letter that begins the bill's reference, as in C3.
    const char* reference;
};
constexpr PartUnit CapacitorUnit = {Picofarad, "pF", LeastPartCapacitance, "capacitor", "C"};
constexpr PartUnit InductorUnit = {Nanohenry, "nH", LeastPartInductance, "inductor", "L"};
const PartUnit& unitOf(const StandardPart& p) { return p.capacitor ? CapacitorUnit : InductorUnit; }

// A NaN becomes "-" and an infinity becomes "inf" or "-inf". Only finite numbers go through
// `format`.
std::string fixed(double v, const char* format) {
    if (std::isnan(v)) return "-";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}
}  // namespace

// Works on a copy of the design. Each element is checked against every row, so an Slc or Plc adds
// two parts: its inductance first, then its capacitance, as PartRows orders them.
StandardResult roundToSeries(const Design& design, ESeries series) {
    StandardResult result;
    result.rounded = design;
    for (int j = 1; j <= design.elementCount; ++j) {
        Element& e = result.rounded.elements[j];
        for (const PartRow& part : PartRows) {
            if (elementKind(e.kindFlags) != part.kind) continue;
            double& value = part.capacitor ? e.capacitance : e.inductance;
            // A value that is zero, negative or NaN is neither rounded nor listed.
            if (!(value > 0)) continue;
            const double standard = nearestStandard(value, series);
            result.parts.push_back({j, part.capacitor, value, standard});
            // Writes the standard value into the copy through the reference.
            value = standard;
        }
    }
    // The design is analysed first and the copy second. Each analysis overwrites the circuit,
    // which is why the losses are taken one after the other.
    result.designLoss = returnLosses(design);
    result.standardLoss = returnLosses(result.rounded);
    return result;
}

// Reports only the first fault found. The ratio check also catches a value so small that standard
// / value overflows even though both are finite.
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

// The error column is (standard / value − 1) × 100. For example, 10.3 pF rounded to 10 pF gives
// (10 / 10.3 − 1) × 100 = −2.91%.
std::string standardReport(const StandardResult& result, const ESeriesRow& series, const std::string& title) {
    const std::string name(series.name);
    std::string out = title + ": each capacitor and inductor at the nearest " + name + " value\n\n";
    char line[160];
    std::snprintf(line, sizeof line, "%7s  %-8s  %14s  %14s  %9s\n", "element", "part", "design", name.c_str(), "error");
    out += line;
    for (const StandardPart& p : result.parts) {
        const double unit = unitOf(p).unit;
        const char* unitName = unitOf(p).name;
        const Element& e = result.rounded.elements[p.element];
        const char* kindWord = "?";
        // When several kinds match, the last one's word is kept. If none matches, the word stays
        // "?".
        for (const ElementKindInfo& k : ElementKinds)
            if (k.kind == elementKind(e.kindFlags)) kindWord = k.screenWord;
        std::snprintf(line, sizeof line, "%7d  %-8s  %11.6g %s  %11.6g %s  %+8.2f%%\n", p.element,
                      (std::string(kindWord) + (p.capacitor ? " C" : " L")).c_str(), p.value / unit, unitName,
                      p.standard / unit, unitName, (p.standard / p.value - 1) * 100);
        out += line;
    }
    if (result.parts.empty()) out += "        (no capacitors or inductors)\n";
    const std::vector<std::string> unbuyable = unbuyableParts(result);
    if (!unbuyable.empty()) out += "\nvalues no one can buy or place:\n";
    for (const std::string& said : unbuyable) out += "  " + said + "\n";
    out += "\nreturn loss against the source, dB\n";
    std::snprintf(line, sizeof line, "%12s  %10s  %10s\n", "MHz", "design", name.c_str());
    out += line;
    // Takes frequencies from the rounded copy, which has the same frequencies as the design.
    for (size_t i = 0; i < result.designLoss.size(); ++i) {
        std::snprintf(line, sizeof line, "%12s  %10s  %10s\n",
                      shortestText(result.rounded.frequencies[i].frequency).c_str(),
                      fixed(result.designLoss[i], "%.3f").c_str(), fixed(result.standardLoss[i], "%.3f").c_str());
        out += line;
    }
    return out;
}

std::vector<std::string> unbuyableParts(const StandardResult& result) {
    std::vector<std::string> said;
    for (const StandardPart& p : result.parts) {
        const PartUnit& u = unitOf(p);
        // Written as a negation, so a NaN standard value is never listed here.
        if (!(p.standard < u.least)) continue;
        char line[160];
        std::snprintf(line, sizeof line, "element %d's %s %.6g %s below %.6g %s, the least %s made", p.element,
                      p.capacitor ? "capacitance" : "inductance", p.standard / u.unit, u.name, u.least / u.unit,
                      u.name, u.kind);
        said.push_back(line);
    }
    return said;
}

// One row per part. An Slc or Plc element therefore gets both C and L rows with the same number,
// for example C3 and L3. The series name is printed with an explicit length (%.*s), so it needs no
// terminator.
std::string billOfMaterials(const StandardResult& result, const ESeriesRow& series) {
    std::string out = "reference,kind,value,series,tolerance\n";
    for (const StandardPart& p : result.parts) {
        const PartUnit& u = unitOf(p);
        char line[160];
        std::snprintf(line, sizeof line, "%s%d,%s,%.6g %s,%.*s,%d%%\n", u.reference, p.element, u.kind,
                      p.standard / u.unit, u.name, int(series.name.size()), series.name.data(), series.tolerancePercent);
        out += line;
    }
    return out;
}
