// The design file: plain TOML (toml.io, version 1.0), UTF-8, one design per file.
//
//   # zmatch design 1                  first line: the format and its version, exactly so
//   referenceImpedance = 10.0          ZO of the chart, ohm, 0.01 to 999
//
//   [tuning]                           the tuning screen as it was left
//   selectedElement = 1                1 .. number of elements (1 without elements)
//   selectedNode = 2                   0 .. number of elements
//   frequencyIndex = 0                 0 .. number of frequencies - 1
//   qValue = 0.0                       0 .. 99
//   returnLossTarget = -20.0           dB, -99 .. 0
//   connectNodes = 1                   0 or 1, likewise connectFreqs, lastNodeOnly
//   continuousStep = 0                 0 STEP, 1 CONT
//   firstStepDigit = 3                 digit of each value's step: 1000 is 0, 0.0001 is 7;
//   secondStepDigit = 5                first 0..5, second 1..7, zoStepDigit 1..4,
//                                      qStepDigit 2..4, rlStepDigit 2..4
//   [board]                            the one microstrip board; 0.0 permittivity: none yet
//   relativePermittivity, dielectricHeight, conductorThickness     (Er; H and T in mils)
//
//   [[frequency]]                      1 to 11 of them, in the order entered
//   frequency = 100.0                  MHz, above 0
//   loadResistance, loadReactance      ohm, as entered
//   sourceResistance, sourceReactance  ohm, as entered (not conjugated)
//
//   [[element]]                        0 to 99 of them, from the load towards the source
//   kindFlags = 0x0104                 one of the values the editor makes (model/Circuit.h);
//                                      0x2480 only right after a 0x2280
//   capacitance (F, above 0 for CAP, SLC, IND, PLC, DIST CAP), inductance (H),
//   lineImpedance (ohm), electricalLength (wavelengths at referenceFrequency),
//   referenceFrequency (MHz), inverseVelocity (s/cm), stripWidth (mil), physicalLength (mil),
//   schematicX, schematicY (the schematic anchor, pixels)
//
// The text is plain ASCII (tabs and line ends aside, no control characters). Every key is
// required and no other is allowed; every number must be finite. Reals are
// written in the shortest decimal form that reads back to the same double (std::to_chars's form),
// always with a point or an exponent so that TOML reads them as floats; a reader may also
// give a whole number for a real. Comments and blank lines are free, except on the first
// line.
#include "design/DesignFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "design/ShortestReal.h"

namespace {

constexpr double Unbounded = std::numeric_limits<double>::infinity();
constexpr double ExactIntegerLimit = 9007199254740992.0;  // 2^53: larger integers lose digits
constexpr size_t MaxShownText = 40;                        // of a key or a first line in messages
constexpr size_t MaxShownMessage = 160;                    // of the TOML reader's own message

// One value of a record: its key, where it lives, its limits, and the unit written after it.
template <class Record>
struct Field {
    const char* key;
    double Record::*real = nullptr;
    int16_t Record::*integer = nullptr;
    uint16_t Record::*flags = nullptr;  // written in hexadecimal
    double least = -Unbounded;
    double greatest = Unbounded;
    bool aboveLeast = false;  // least itself is refused
    const char* unit = nullptr;
};

constexpr Field<Design> TopFields[] = {
    {.key = "referenceImpedance", .real = &Design::referenceImpedance, .least = 0.01, .greatest = 999, .unit = "ohm (ZO)"},
};

constexpr Field<DesignTuning> TuningFields[] = {
    {.key = "selectedElement", .integer = &DesignTuning::selectedElement, .least = 1, .greatest = MaxElements},
    {.key = "selectedNode", .integer = &DesignTuning::selectedNode, .least = 0, .greatest = MaxElements},
    {.key = "frequencyIndex", .integer = &DesignTuning::frequencyIndex, .least = 0, .greatest = MaxFrequencies - 1},
    {.key = "qValue", .real = &DesignTuning::qValue, .least = 0, .greatest = 99},
    {.key = "returnLossTarget", .real = &DesignTuning::returnLossTarget, .least = -99, .greatest = 0, .unit = "dB"},
    {.key = "connectNodes", .integer = &DesignTuning::connectNodes, .least = 0, .greatest = 1},
    {.key = "connectFreqs", .integer = &DesignTuning::connectFreqs, .least = 0, .greatest = 1},
    {.key = "lastNodeOnly", .integer = &DesignTuning::lastNodeOnly, .least = 0, .greatest = 1},
    {.key = "continuousStep", .integer = &DesignTuning::continuousStep, .least = 0, .greatest = 1, .unit = "0 STEP, 1 CONT"},
    {.key = "firstStepDigit", .integer = &DesignTuning::firstStepDigit, .least = FirstDigitRange.least, .greatest = FirstDigitRange.greatest},
    {.key = "secondStepDigit", .integer = &DesignTuning::secondStepDigit, .least = SecondDigitRange.least, .greatest = SecondDigitRange.greatest},
    {.key = "zoStepDigit", .integer = &DesignTuning::zoStepDigit, .least = ZoDigitRange.least, .greatest = ZoDigitRange.greatest},
    {.key = "qStepDigit", .integer = &DesignTuning::qStepDigit, .least = QDigitRange.least, .greatest = QDigitRange.greatest},
    {.key = "rlStepDigit", .integer = &DesignTuning::rlStepDigit, .least = RlDigitRange.least, .greatest = RlDigitRange.greatest},
};

constexpr Field<BoardParameters> BoardFields[] = {
    {.key = "relativePermittivity", .real = &BoardParameters::relativePermittivity, .unit = "Er; 0 before the first line"},
    {.key = "dielectricHeight", .real = &BoardParameters::dielectricHeight, .unit = "mil"},
    {.key = "conductorThickness", .real = &BoardParameters::conductorThickness, .unit = "mil"},
};

constexpr Field<DesignFrequency> FrequencyFields[] = {
    {.key = "frequency", .real = &DesignFrequency::frequency, .least = 0, .aboveLeast = true, .unit = "MHz"},
    {.key = "loadResistance", .real = &DesignFrequency::loadResistance, .unit = "ohm"},
    {.key = "loadReactance", .real = &DesignFrequency::loadReactance, .unit = "ohm"},
    {.key = "sourceResistance", .real = &DesignFrequency::sourceResistance, .unit = "ohm"},
    {.key = "sourceReactance", .real = &DesignFrequency::sourceReactance, .unit = "ohm, not conjugated"},
};

constexpr Field<Element> ElementFields[] = {
    {.key = "kindFlags", .flags = &Element::kindFlags, .least = 0, .greatest = 0xFFFF},
    {.key = "capacitance", .real = &Element::capacitance, .unit = "F"},
    {.key = "inductance", .real = &Element::inductance, .unit = "H"},
    {.key = "lineImpedance", .real = &Element::lineImpedance, .unit = "ohm"},
    {.key = "electricalLength", .real = &Element::electricalLength, .unit = "wavelengths"},
    {.key = "referenceFrequency", .real = &Element::referenceFrequency, .unit = "MHz"},
    {.key = "inverseVelocity", .real = &Element::inverseVelocity, .unit = "s/cm"},
    {.key = "stripWidth", .real = &Element::stripWidth, .unit = "mil"},
    {.key = "physicalLength", .real = &Element::physicalLength, .unit = "mil"},
    {.key = "schematicX", .integer = &Element::schematicX, .least = INT16_MIN, .greatest = INT16_MAX},
    {.key = "schematicY", .integer = &Element::schematicY, .least = INT16_MIN, .greatest = INT16_MAX},
};

// The kinds whose models divide by the capacitance (IND holds 1e-30 there).
bool dividesByCapacitance(uint16_t kindFlags) {
    switch (elementKind(kindFlags)) {
        case Cap: case Slc: case Ind: case Plc: case DistCap: return true;
        default: return false;
    }
}

bool madeByEditor(uint16_t kindFlags) {
    for (uint16_t v : KindFlagsValues)
        if (v == kindFlags) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writing.

// The shortest text that reads back to the same double, as a TOML float.
std::string realText(double value) {
    std::string text = shortestRealText(value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "n": inf and nan
    return text;
}

// Kind flags as written and quoted: 0x and four upper-case hexadecimal digits.
std::string flagsText(uint16_t flags) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(flags));
    return hex;
}

template <class Record, size_t N>
void writeFields(std::string& out, const Record& record, const Field<Record> (&fields)[N]) {
    for (const Field<Record>& f : fields) {
        std::string line = std::string(f.key) + " = ";
        if (f.real) {
            line += realText(record.*f.real);
        } else if (f.flags) {
            line += flagsText(record.*f.flags);
        } else {
            line += std::to_string(record.*f.integer);
        }
        if (f.unit) line += std::string("  # ") + f.unit;
        out += line + "\n";
    }
}

const char* kindWord(uint16_t kindFlags) {
    for (const ElementKindInfo& k : ElementKinds)
        if (k.kind == elementKind(kindFlags)) return k.screenWord;
    return "?";
}

// ---------------------------------------------------------------------------------------------
// Reading.

constexpr bool KeysChecked = true;

struct Refusal {
    int line;
    std::string problem;
};

[[noreturn]] void refuse(int line, std::string problem) { throw Refusal{line < 1 ? 1 : line, std::move(problem)}; }

int lineOf(const toml::node& node) { return int(node.source().begin.line); }

// Text from the file, made safe to print: printable ASCII only, and not too long.
std::string shown(std::string_view text, size_t limit = MaxShownText) {
    std::string s;
    for (char c : text.substr(0, limit)) s += (c >= ' ' && c <= '~') ? c : '?';
    if (text.size() > limit) s += "...";
    return s;
}

std::string numberText(double value) {
    std::string s = realText(value);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string limitsText(double least, double greatest, bool aboveLeast) {
    if (aboveLeast && greatest == Unbounded) return "is not above " + numberText(least);
    return "lies outside " + numberText(least) + " to " + numberText(greatest);
}

template <class Record, size_t N>
void readFields(const toml::table& table, Record& record, const Field<Record> (&fields)[N], const std::string& where,
                bool keysChecked = false) {
    const std::string prefix = where.empty() ? "" : where + ": ";
    for (auto&& [key, node] : table) {
        if (keysChecked) break;
        bool known = false;
        for (const Field<Record>& f : fields) known = known || key.str() == f.key;
        if (!known) refuse(lineOf(node), prefix + "unknown key '" + shown(key.str()) + "'");
    }
    for (const Field<Record>& f : fields) {
        const toml::node* node = table.get(f.key);
        if (!node) refuse(lineOf(table), (where.empty() ? std::string("the design") : where) + " has no '" + f.key + "'");
        const int line = lineOf(*node);
        const std::string name = prefix + f.key;
        double value = 0;
        if (const auto* i = node->as_integer()) {
            value = double(i->get());
            if (f.real && std::abs(value) > ExactIntegerLimit) refuse(line, name + " is too large a whole number");
        } else if (const auto* x = node->as_floating_point(); x && f.real) {
            value = x->get();
        } else {
            refuse(line, name + (f.real ? " is not a number" : " is not a whole number"));
        }
        if (!std::isfinite(value)) refuse(line, name + " is not a finite number");
        const bool below = f.aboveLeast ? !(value > f.least) : value < f.least;
        if (below || value > f.greatest) refuse(line, name + " " + numberText(value) + " " + limitsText(f.least, f.greatest, f.aboveLeast));
        if (f.real) record.*f.real = value;
        else if (f.flags) record.*f.flags = uint16_t(value);
        else record.*f.integer = int16_t(value);
    }
}

const toml::table& subTable(const toml::table& root, const char* key) {
    const toml::node* node = root.get(key);
    if (!node) refuse(1, std::string("the design has no [") + key + "]");
    if (!node->is_table()) refuse(lineOf(*node), std::string(key) + " is not a table");
    return *node->as_table();
}

// The [[key]] tables in order; none when the key is absent.
std::vector<const toml::table*> tableArray(const toml::table& root, const char* key) {
    std::vector<const toml::table*> tables;
    const toml::node* node = root.get(key);
    if (!node) return tables;
    const toml::array* array = node->as_array();
    if (!array) refuse(lineOf(*node), std::string(key) + " is not a list of [[" + key + "]] tables");
    for (const toml::node& item : *array) {
        if (!item.is_table()) refuse(lineOf(item), std::string(key) + " is not a list of [[" + key + "]] tables");
        tables.push_back(item.as_table());
    }
    return tables;
}

void checkFirstLine(std::string_view text) {
    const std::string_view first = text.substr(0, text.find('\n'));
    if (first.substr(0, DesignFirstLinePrefix.size()) != DesignFirstLinePrefix)
        refuse(1, "not a zmatch design (its first line is not '# zmatch design 1')");
    std::string_view rest = first.substr(DesignFirstLinePrefix.size());
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    int version = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), version);
    if (error != std::errc{} || end != rest.data() + rest.size() || rest.empty() || version < 1)
        refuse(1, "not a zmatch design: version '" + shown(rest) + "' is not a number");
    if (version > DesignVersion)
        refuse(1, "a design of version " + std::to_string(version) + ", newer than this program reads (" +
                      std::to_string(DesignVersion) + ")");
}

// The file is plain ASCII. Besides keeping it simple to read and to diff, this keeps other
// text from the TOML parser: toml++ 3.3 classifies some non-ASCII characters as whitespace by
// running into __builtin_unreachable (U+00A1 to U+049A, for one), which is undefined.
void checkPlainText(std::string_view text) {
    int line = 1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') ++line;
        else if (byte != '\t' && byte != '\r' && (byte < 0x20 || byte >= 0x7F)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", unsigned(byte));
            refuse(line, std::string("damaged: byte ") + hex + " is not plain ASCII text");
        }
    }
}

void readRecords(const toml::table& root, Design& d) {
    for (auto&& [key, node] : root) {
        static constexpr std::string_view Sections[] = {"tuning", "board", "frequency", "element"};
        bool known = false;
        for (const auto& f : TopFields) known = known || key.str() == f.key;
        for (std::string_view s : Sections) known = known || key.str() == s;
        if (!known) refuse(lineOf(node), "unknown key '" + shown(key.str()) + "'");
    }

    const auto frequencies = tableArray(root, "frequency");
    if (frequencies.empty()) refuse(1, "the design has no [[frequency]]: it needs 1 to 11");
    if (frequencies.size() > size_t(MaxFrequencies))
        refuse(lineOf(*frequencies[MaxFrequencies]), std::to_string(frequencies.size()) + " frequencies: a design holds 1 to 11");
    d.frequencyCount = int(frequencies.size());
    for (int i = 0; i < d.frequencyCount; ++i)
        readFields(*frequencies[i], d.frequencies[i], FrequencyFields, "frequency " + std::to_string(i + 1));

    const auto elements = tableArray(root, "element");
    if (elements.size() > size_t(MaxElements))
        refuse(lineOf(*elements[MaxElements]), std::to_string(elements.size()) + " elements: a design holds at most 99");
    d.elementCount = int(elements.size());
    for (int k = 1; k <= d.elementCount; ++k) {
        const toml::table& t = *elements[k - 1];
        const std::string where = "element " + std::to_string(k);
        Element& e = d.elements[k];
        readFields(t, e, ElementFields, where);
        const int flagsLine = lineOf(*t.get("kindFlags"));
        if (!madeByEditor(e.kindFlags))
            refuse(flagsLine, where + ": kindFlags " + flagsText(e.kindFlags) + " is not an element the editor makes");
        if (e.kindFlags == DistCapSecond && d.elements[k - 1].kindFlags != DistCapFirst)
            refuse(flagsLine, where + ": kindFlags 0x2480, the second of a DIST CAP pair, does not follow a 0x2280");
        if (dividesByCapacitance(e.kindFlags) && !(e.capacitance > 0))
            refuse(lineOf(*t.get("capacitance")), where + ": capacitance " + numberText(e.capacitance) + " is not above 0");
    }

    readFields(subTable(root, "board"), d.board, BoardFields, "[board]");
    const toml::table& tuning = subTable(root, "tuning");
    readFields(tuning, d.tuning, TuningFields, "[tuning]");
    const auto within = [&](const char* key, int value, int least, int greatest) {
        if (value < least || value > greatest)
            refuse(lineOf(*tuning.get(key)), std::string("[tuning] ") + key + " " + std::to_string(value) + " lies outside " +
                                                 std::to_string(least) + " to " + std::to_string(greatest) + " for this design");
    };
    within("selectedElement", d.tuning.selectedElement, 1, std::max(1, d.elementCount));
    within("selectedNode", d.tuning.selectedNode, 0, d.elementCount);
    within("frequencyIndex", d.tuning.frequencyIndex, 0, d.frequencyCount - 1);

    // The sections beside it were checked above.
    readFields(root, d, TopFields, "", KeysChecked);
}

}  // namespace

std::string writeDesign(const Design& d) {
    std::string out;
    out += std::string(DesignFirstLinePrefix) + std::to_string(DesignVersion) + "\n";
    out += "# Written by zmatch, kept saved as it changes. Plain TOML; every key is required.\n";
    writeFields(out, d, TopFields);
    out += "\n[tuning]\n";
    writeFields(out, d.tuning, TuningFields);
    out += "\n[board]\n";
    writeFields(out, d.board, BoardFields);
    for (int i = 0; i < d.frequencyCount; ++i) {
        out += "\n[[frequency]]  # " + std::to_string(i + 1) + "\n";
        writeFields(out, d.frequencies[i], FrequencyFields);
    }
    for (int k = 1; k <= d.elementCount; ++k) {
        out += "\n[[element]]  # " + std::to_string(k) + ": " + kindWord(d.elements[k].kindFlags) + "\n";
        writeFields(out, d.elements[k], ElementFields);
    }
    return out;
}

DesignReading readDesign(std::string_view text) {
    DesignReading reading;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    try {
        if (text.size() > MaxDesignBytes) refuse(1, "too large to be a design");
        checkFirstLine(text);
        checkPlainText(text);
        toml::table root;
        try {
            root = toml::parse(text);
        } catch (const toml::parse_error& error) {
            refuse(int(error.source().begin.line), "damaged: " + shown(error.description(), MaxShownMessage));
        }
        readRecords(root, reading.design);
        reading.ok = true;
    } catch (const Refusal& r) {
        reading = DesignReading{};
        reading.line = r.line;
        reading.problem = r.problem;
    }
    return reading;
}
