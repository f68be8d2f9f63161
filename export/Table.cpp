// The node table and the element table, as CSV or JSON.
#include "export/Table.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

#include "design/DesignCircuit.h"
#include "export/Common.h"
#include "maths/Maths.h"
#include "model/Analysis.h"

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
