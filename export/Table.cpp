// The tables: the node table, the loaded input and the element table, as CSV or JSON. The tables
// share their columns' names: a quantity is called the same wherever it stands.
#include "export/Table.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

#include "design/DesignCircuit.h"
#include "export/Common.h"
#include "maths/Maths.h"
#include "model/Analysis.h"
#include "model/ElementModels.h"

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

// Every column of every table, each by the one name it has wherever it stands.
enum ColumnId {
    NodeNo, ElementNo, Kind, Placement, KindFlags, Listing, Quantity, Value, Unit,
    FrequencyMhz, ROhm, XOhm, SourceROhm, SourceXOhm, LoadROhm, LoadXOhm,
    ReflectionMagnitude, ReflectionAngle, Vswr, ReturnLoss, ColumnCount
};
constexpr Column Columns[] = {
    {"node", "the node", false},
    {"element", "the element", false},
    {"kind", "", false},
    {"placement", "", false},
    {"kind_flags", "", false},
    {"listing", "", false},
    {"quantity", "", false},
    {"value", "the value", false},
    {"unit", "", false},
    {"frequency_MHz", "the frequency", false},
    {"R_ohm", "R", false},
    {"X_ohm", "X", false},
    {"source_R_ohm", "the source's R", false},
    {"source_X_ohm", "the source's X", false},
    {"load_R_ohm", "the load's R", false},
    {"load_X_ohm", "the load's X", false},
    {"reflection_magnitude", "the reflection magnitude", true},  // unbounded where Z = -Zs
    {"reflection_angle_deg", "the reflection angle", false},
    {"VSWR", "VSWR", true},                       // where |G| = 1
    {"return_loss_dB", "the return loss", true},  // a perfect match, or an unbounded reflection
};
static_assert(std::size(Columns) == ColumnCount, "one row per column");

// The columns of each table, in order.
constexpr ColumnId NodeColumns[] = {NodeNo, FrequencyMhz, ROhm, XOhm, SourceROhm, SourceXOhm,
                                    ReflectionMagnitude, ReflectionAngle, Vswr, ReturnLoss};
constexpr ColumnId LoadedColumns[] = {FrequencyMhz, ROhm, XOhm, SourceROhm, SourceXOhm, LoadROhm, LoadXOhm,
                                      ReflectionMagnitude, ReflectionAngle, Vswr, ReturnLoss};
constexpr ColumnId ElementColumns[] = {ElementNo, Kind, Placement, KindFlags, Listing, Quantity, Value, Unit};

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
    return std::isinf(c.number) ? (c.number > 0 ? "inf" : "-inf") : shortestText(c.number + 0.0);  // no -0
}
std::string jsonCell(const Cell& c) {
    if (c.kind == Cell::Text) return jsonString(c.text);
    if (c.kind == Cell::Empty || !std::isfinite(c.number)) return "null";
    return shortestText(c.number + 0.0);
}


// A table written row by row: CSV with a header row, or JSON {"design", "table", (the fields
// given), "rows"} with each row keyed by the same names. The first number that is undefined,
// or infinite where its quantity may not be, is kept as the reason to write nothing.
class TableWriter {
public:
    // With `counted`, the writer only counts: each piece is added to the count and dropped.
    TableWriter(std::string& out, std::span<const ColumnId> columns, bool json, size_t* counted = nullptr)
        : out_(out), columns_(columns), json_(json), counted_(counted) {}

    void begin(const std::string& title, std::string_view name, const std::string& fields = "") {
        if (json_) {
            out_ += "{\n  \"design\": " + jsonString(title) + ",\n  \"table\": \"" + std::string(name) + "\",\n" + fields +
                    "  \"rows\": [";
        } else {
            for (size_t c = 0; c < columns_.size(); ++c) {
                if (c > 0) out_ += ',';
                out_ += Columns[columns_[c]].name;
            }
            out_ += '\n';
        }
        count();
    }

    // One row, its cells in the table's column order; `where()` names it in a refusal.
    template <class Where>
    void row(std::span<const Cell> cells, const Where& where) {
        for (size_t c = 0; c < cells.size() && problem.empty(); ++c) {
            const double v = cells[c].number;
            const Column& column = Columns[columns_[c]];
            if (cells[c].kind == Cell::Number && (std::isnan(v) || (std::isinf(v) && !column.mayBeInfinite)))
                problem = where() + ": " + column.quantity + " is not finite (" + shortestText(v) + ")";
        }
        if (json_) {
            out_ += rows_ == 0 ? "\n    {" : ",\n    {";
            for (size_t c = 0; c < cells.size(); ++c) {
                if (c > 0) out_ += ", ";
                out_ += '"';
                out_ += Columns[columns_[c]].name;
                out_ += "\": ";
                out_ += jsonCell(cells[c]);
            }
            out_ += '}';
        } else {
            for (size_t c = 0; c < cells.size(); ++c) {
                if (c > 0) out_ += ',';
                out_ += csvCell(cells[c]);
            }
            out_ += '\n';
        }
        ++rows_;
        count();
    }

    void end() {
        if (json_) out_ += rows_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
        count();
    }

    std::string problem;

private:
    std::string& out_;
    std::span<const ColumnId> columns_;
    bool json_;
    size_t* counted_;
    size_t rows_ = 0;

    void count() {
        if (!counted_) return;
        *counted_ += out_.size();
        out_.clear();
    }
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

// VSWR = (1 + |G|) / (1 - |G|) describes a standing wave only while |G| <= 1.
Cell vswrCell(double magnitude) {
    return magnitude < 1 ? number((1 + magnitude) / (1 - magnitude)) : magnitude == 1 ? number(INFINITY) : empty();
}

// Every node at every frequency, in the design's frequency order.
void nodeTable(const Design& design, TableWriter& table) {
    analyseDesign(design);
    for (int node = 0; node <= design.elementCount; ++node) {
        for (int i = 0; i < design.frequencyCount; ++i) {
            const Impedance z = nodeImpedance(node, i);
            const NodeSample& conjugate = circuit.sourceConjugate[i];
            const SourceReflection g = reflectionAgainstSource(circuit.nodes[node][i], conjugate);
            const Cell row[] = {
                number(node),
                number(design.frequencies[i].frequency),
                number(z.resistance),
                number(z.reactance),
                number(conjugate.resistance * circuit.referenceImpedance),
                number(-conjugate.reactance * circuit.referenceImpedance),
                number(g.magnitude),
                g.angleDefined ? number(g.angle) : empty(),
                vswrCell(g.magnitude),
                // -20 log10 |G|: negative where the node reflects more than it receives.
                number(-20 * maths::log10(g.magnitude)),
            };
            static_assert(std::size(row) == std::size(NodeColumns), "one cell per node column");
            table.row(row, [&] { return "node " + std::to_string(node) + " at frequency " + std::to_string(i + 1); });
        }
    }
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

// The words of an element's kind and of where it stands: a line in the path is in series.
const char* kindWord(uint16_t kindFlags) {
    for (const ElementKindInfo& k : ElementKinds)
        if (k.kind == elementKind(kindFlags)) return k.screenWord;
    return "?";
}
const char* placementWord(uint16_t kindFlags) {
    return placementOf(kindFlags) == Placement::Shunt ? "shunt" : "series";
}

// Every value that every element holds, one row each, from the load on.
void elementTable(const Design& design, TableWriter& table) {
    putDesignInCircuit(design);  // the listing reads the circuit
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
            const Cell row[] = {number(j),       text(kindWord(e.kindFlags)), text(placementWord(e.kindFlags)),
                                text(flags),     text(listing),               text(v.quantity),
                                number(e.*v.field), text(v.unit)};
            static_assert(std::size(row) == std::size(ElementColumns), "one cell per element column");
            table.row(row, [&] { return "element " + std::to_string(j); });
        }
    }
}

std::string writeTable(const Design& design, const std::string& title, TableKind kind, bool json, std::string& problem) {
    std::string out;
    const bool nodes = kind == TableKind::Nodes;
    TableWriter table(out, nodes ? std::span<const ColumnId>(NodeColumns) : std::span<const ColumnId>(ElementColumns), json);
    table.begin(title, nodes ? "nodes" : "elements");
    if (nodes)
        nodeTable(design, table);
    else
        elementTable(design, table);
    table.end();
    problem = table.problem;
    if (!problem.empty()) return "";
    return out;  // moved, not copied as a conditional expression would
}

}  // namespace

std::string tableCsv(const Design& design, TableKind kind, std::string& problem) {
    return writeTable(design, "", kind, false, problem);
}

std::string tableJson(const Design& design, const std::string& title, TableKind kind, std::string& problem) {
    return writeTable(design, title, kind, true, problem);
}

std::string loadedTable(const Design& design, const std::string& title, const MeasuredLoad& load, bool json,
                        std::string& problem) {
    ComplexOhms source;
    problem = sweepSource(design, source);
    if (!problem.empty()) return "";
    std::vector<ComplexOhms> inputs;
    problem = loadedInputs(design, load, inputs);
    if (!problem.empty()) return "";
    // The rows are written twice: once to count the text's bytes, once into a text made in one
    // piece of that size. A text grown by doubling would at one moment hold its old and its new
    // copy, three times the rows' size.
    const auto write = [&](std::string& out, size_t* counted) {
        TableWriter table(out, LoadedColumns, json, counted);
        table.begin(title, "loaded", "  \"load\": " + jsonString(load.name) + ",\n");
        for (size_t k = 0; k < inputs.size(); ++k) {
            const ComplexOhms g = sourceReflection(inputs[k], source);
            const double magnitude = maths::abs(g);
            const Cell cells[] = {
                number(load.frequencies[k]),
                number(inputs[k].real()),
                number(inputs[k].imag()),
                number(source.real()),
                number(source.imag()),
                number(load.impedances[k].real()),
                number(load.impedances[k].imag()),
                number(magnitude),
                number(magnitude == 0 ? 0.0 : maths::arg(g) * 180 / std::numbers::pi),
                vswrCell(magnitude),
                number(-20 * maths::log10(magnitude)),  // a perfect match: inf
            };
            static_assert(std::size(cells) == std::size(LoadedColumns), "one cell per loaded column");
            table.row(cells, [&] { return "at " + shortestText(load.frequencies[k]) + " MHz"; });
            if (!table.problem.empty()) return table.problem;
        }
        table.end();
        return std::string();
    };
    size_t bytes = 0;
    std::string piece;
    problem = write(piece, &bytes);
    if (!problem.empty()) return "";
    std::string out;
    out.reserve(bytes);
    problem = write(out, nullptr);
    if (!problem.empty()) return "";
    return out;  // moved, not copied as a conditional expression would
}
