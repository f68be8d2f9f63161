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
//   frequency = 100.0                  MHz, 1e-45 to 1e39
//   loadResistance, loadReactance      ohm, as entered
//   sourceResistance, sourceReactance  ohm, as entered (not conjugated)
//
//   [[element]]                        0 to 99 of them, from the load towards the source
//   kindFlags = 0x0104                 one of the values the editor makes (model/Circuit.h);
//                                      0x2480 only right after a 0x2280
//   capacitance (F, above 0 for CAP, SLC, IND, PLC, DIST CAP), inductance (H),
//   lineImpedance (ohm), electricalLength (wavelengths at referenceFrequency),
//   referenceFrequency (MHz), inverseVelocity (s/cm), stripWidth (mil), physicalLength (mil),
//   schematicX, schematicY (the schematic anchor, pixels); lineImpedance and
//   referenceFrequency above 0 for the lines and DIST CAP
//
// The text is plain ASCII (tabs and line ends aside, no control characters), and its tables
// nest no deeper than the format's own (MaxDesignNesting). Every key is required and no other
// is allowed; every number must be finite and within what the program's screens can make (the
// limits below). Reals are written in the shortest decimal form that reads back to the same
// double (std::to_chars's form), always with a point or an exponent so that TOML reads them as
// floats; a reader may also give a whole number for a real. Comments and blank lines are free,
// except on the first line.
#include "design/DesignFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "model/ShortestReal.h"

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
    bool orZero = false;      // 0 is taken too: a value not entered (yet) for this element or board
    const char* unit = nullptr;
};

// How far the program's own screens reach, for the values that come from them. Typed values
// come from number fields of m characters after the sign (digits and one point, no exponent):
// at most 10^m - 1, and at least 10^-(m-2) above 0 ("0.0...1"). A value that tuning or the
// microstrip calculator computes reaches as far as its inputs let it. Each limit is rounded
// outwards to a power of ten, so that a value through a unit conversion and back (ohms through
// the normalised form) still reads.
struct ValueLimits {
    double least, greatest;
};
// Frequencies: typed "Freq:" (5 characters) 0.001 to 99999 MHz; a device from the library
// brings any positive finite single-precision number, 1.4e-45 to 3.4e38.
constexpr ValueLimits FrequencyLimits{1e-45, 1e39};
// Loads: typed "R:" and "X:" (10 characters) within +-9999999999 ohm; the library's singles
// reach +-3.4e38, of either sign.
constexpr ValueLimits LoadLimits{-1e39, 1e39};
// Sources are always typed: "R:" 0.00000001 to 9999999999 ohm (0 stands for 50), "X:" of
// either sign.
constexpr ValueLimits SourceResistanceLimits{1e-9, 1e10};
constexpr ValueLimits SourceReactanceLimits{-1e10, 1e10};
// The board: "H:", "T:" (10 characters, above 0) and "Er:" (at least 1) up to 9999999999; all
// 0 before the first line.
constexpr ValueLimits BoardLengthLimits{1e-9, 1e10};                  // mil
constexpr ValueLimits PermittivityLimits{1, 1e10};
// Capacitance: typed "C:" from 1e-8 pF; by reactance 1e-6 / (2 pi f XC) with XC 0 taken as
// NearZero and f from 1e-6 MHz ("MHz:", 8 characters): up to 1.6e29 F. Tuning stops at
// NearZero (model/ElementModels.h, CapacitanceRange).
constexpr ValueLimits CapacitanceLimits{1e-30, 1e30};                // F
// Inductance: typed "L:" up to 10 H; by reactance XL 1e-6 / (2 pi f): up to 1.6e9 H. Tuning
// steps down to 0.
constexpr ValueLimits InductanceLimits{0, 1e10};                     // H
// Line impedance: typed "Zo:" up to 9999999999 ohm; tuning keeps 0.01 to 9999.99. The
// microstrip calculator keeps any finite result above 0, and its model runs far outside its
// range for the strips the synthesis tries (a strip 1e-300 of the height wide has an effective
// permittivity near the largest double): over every board the dialogs take and every width,
// 1e-150 to 12274 ohm.
constexpr ValueLimits LineImpedanceLimits{1e-160, 1e10};             // ohm
// 1 / v of a strip, from the same calculator: 3.3e-11 (air) to 3.6e143 s/cm.
constexpr ValueLimits InverseVelocityLimits{1e-12, 1e150};           // s/cm
// Electrical length: typed "nL:" up to 99999999; by dimensions L x f x 2540 / v: up to about
// 2e21 (1e13 mil, 999999 MHz, and 0.071 s/cm, the slowest strip of a typed width). Tuning steps
// down to 0.
constexpr ValueLimits ElectricalLengthLimits{0, 1e25};               // wavelengths
// Reference frequency of a line: typed "MHz:" (6 characters), 0.0001 to 999999.
constexpr ValueLimits ReferenceFrequencyLimits{1e-5, 1e6};           // MHz
// Strip width: typed "W:" up to 9999999999 mil; the synthesis starts from H^2 sqrt(Er) / Zo
// (up to 1e33 mil) and halves or widens from there.
constexpr ValueLimits StripWidthLimits{0, 1e40};                     // mil
// Physical length: typed "L:" in inches, up to 1e13 mil; the synthesis gives
// electrical length / (f 2540 / v): up to about 1e30 mil.
constexpr ValueLimits PhysicalLengthLimits{0, 1e40};                 // mil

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

// A real field within `limits`, and 0 too when `orZero`.
template <class Record>
constexpr Field<Record> realField(const char* key, double Record::*real, ValueLimits limits, const char* unit,
                                  bool orZero = false) {
    return {.key = key, .real = real, .least = limits.least, .greatest = limits.greatest, .orZero = orZero, .unit = unit};
}

constexpr bool OrZero = true;

constexpr Field<BoardParameters> BoardFields[] = {
    realField("relativePermittivity", &BoardParameters::relativePermittivity, PermittivityLimits, "Er; 0 before the first line", OrZero),
    realField("dielectricHeight", &BoardParameters::dielectricHeight, BoardLengthLimits, "mil", OrZero),
    realField("conductorThickness", &BoardParameters::conductorThickness, BoardLengthLimits, "mil", OrZero),
};

constexpr Field<DesignFrequency> FrequencyFields[] = {
    realField("frequency", &DesignFrequency::frequency, FrequencyLimits, "MHz"),
    realField("loadResistance", &DesignFrequency::loadResistance, LoadLimits, "ohm"),
    realField("loadReactance", &DesignFrequency::loadReactance, LoadLimits, "ohm"),
    realField("sourceResistance", &DesignFrequency::sourceResistance, SourceResistanceLimits, "ohm"),
    realField("sourceReactance", &DesignFrequency::sourceReactance, SourceReactanceLimits, "ohm, not conjugated"),
};

// A value that an element's kind does not use keeps whatever the record held: 0 when never
// entered, or a value of its own kind of quantity.
constexpr Field<Element> ElementFields[] = {
    {.key = "kindFlags", .flags = &Element::kindFlags, .least = 0, .greatest = 0xFFFF},
    realField("capacitance", &Element::capacitance, CapacitanceLimits, "F", OrZero),
    realField("inductance", &Element::inductance, InductanceLimits, "H"),
    realField("lineImpedance", &Element::lineImpedance, LineImpedanceLimits, "ohm", OrZero),
    realField("electricalLength", &Element::electricalLength, ElectricalLengthLimits, "wavelengths"),
    realField("referenceFrequency", &Element::referenceFrequency, ReferenceFrequencyLimits, "MHz", OrZero),
    realField("inverseVelocity", &Element::inverseVelocity, InverseVelocityLimits, "s/cm", OrZero),
    realField("stripWidth", &Element::stripWidth, StripWidthLimits, "mil"),
    realField("physicalLength", &Element::physicalLength, PhysicalLengthLimits, "mil"),
    {.key = "schematicX", .integer = &Element::schematicX, .least = INT16_MIN, .greatest = INT16_MAX},
    {.key = "schematicY", .integer = &Element::schematicY, .least = INT16_MIN, .greatest = INT16_MAX},
};

// The rows that a line needs above 0.
constexpr size_t LineImpedanceRow = 3, ReferenceFrequencyRow = 5;
static_assert(ElementFields[LineImpedanceRow].real == &Element::lineImpedance);
static_assert(ElementFields[ReferenceFrequencyRow].real == &Element::referenceFrequency);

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

template <class Record>
std::string limitsText(const Field<Record>& f) {
    if (f.aboveLeast && f.greatest == Unbounded) return "is not above " + numberText(f.least);
    return "lies outside " + std::string(f.orZero ? "0 and " : "") + numberText(f.least) + " to " + numberText(f.greatest);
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
        if ((below || value > f.greatest) && !(f.orZero && value == 0))
            refuse(line, name + " " + numberText(value) + " " + limitsText(f));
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

// Editors on some systems start a UTF-8 file with a byte-order mark.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    return text;
}

// What follows "# zmatch design " on the first line, without the spaces and the carriage return
// after it; nullopt when the first line does not begin so.
std::optional<std::string_view> versionText(std::string_view text) {
    const std::string_view first = text.substr(0, text.find('\n'));
    if (first.substr(0, DesignFirstLinePrefix.size()) != DesignFirstLinePrefix) return std::nullopt;
    std::string_view rest = first.substr(DesignFirstLinePrefix.size());
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    return rest;
}

// The version number of that text; 0 when it is not one.
int versionNumber(std::string_view rest) {
    int version = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), version);
    return error != std::errc{} || end != rest.data() + rest.size() || rest.empty() || version < 1 ? 0 : version;
}

void checkFirstLine(std::string_view text) {
    const std::optional<std::string_view> rest = versionText(text);
    if (!rest) refuse(1, "not a zmatch design (its first line is not '# zmatch design 1')");
    const int version = versionNumber(*rest);
    if (version == 0) refuse(1, "not a zmatch design: version '" + shown(*rest) + "' is not a number");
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

// How deep the tables of a text nest, measured before the TOML parser sees it: the parser
// and its tables recurse once a level, so a line like a.a.a... of 60,000 keys would overflow
// the stack. Levels: a [header] adds one per dotted part ([[header]] one more, for its list),
// a key one per part, and inside a value each [ or { one, and each part of a key in an
// inline table. A design's deepest place is a key under [[element]]: 3.
constexpr int MaxDesignNesting = 3;

class NestingScan {
public:
    explicit NestingScan(std::string_view text) : text_(text) {}

    void run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
                if (open_.empty()) startStatement();
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else if (c == '"' || c == '\'') {
                skipString(c);
            } else if (c == '[' && atStatementStart_) {
                header();
            } else {
                if (c != ' ' && c != '\t' && c != '\r') atStatementStart_ = false;
                punctuation(c);
                ++at_;
            }
        }
    }

private:
    void deeper(int levels) {
        depth_ += levels;
        if (depth_ > MaxDesignNesting)
            refuse(line_, "damaged: tables nested deeper than a design's " + std::to_string(MaxDesignNesting) + " levels");
    }

    void startStatement() {
        atStatementStart_ = true;
        inKey_ = true;
        depth_ = headerDepth_;
        deeper(1);
    }

    void punctuation(char c) {
        if (inKey_) {
            if (c == '.') deeper(1);
            if (c == '=') inKey_ = false;
            return;
        }
        if (c == '[' || c == '{') {
            open_.push_back({c, depth_});
            deeper(1);
            if (c == '{') {
                inKey_ = true;
                deeper(1);
            }
        } else if ((c == ']' || c == '}') && !open_.empty()) {
            depth_ = open_.back().depth;
            open_.pop_back();
        } else if (c == ',' && !open_.empty()) {
            depth_ = open_.back().depth;
            deeper(1);
            if (open_.back().bracket == '{') {
                inKey_ = true;
                deeper(1);
            }
        }
    }

    // [a.b] or [[a.b]]: the table's depth, for the keys under it.
    void header() {
        atStatementStart_ = false;
        depth_ = 0;
        ++at_;
        if (at_ < text_.size() && text_[at_] == '[') {
            ++at_;
            deeper(1);
        }
        deeper(1);
        while (at_ < text_.size() && text_[at_] != ']' && text_[at_] != '\n') {
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                skipString(c);
                continue;
            }
            if (c == '.') deeper(1);
            ++at_;
        }
        headerDepth_ = depth_;
        inKey_ = false;  // nothing more is a key on this line
    }

    // A string of either kind, on one line or over several ("""...""", '''...'''); escapes only
    // in the double-quoted ones. An unterminated one runs to the end: the parser refuses it.
    void skipString(char quote) {
        const bool multiLine = text_.substr(at_, 3) == std::string(3, quote);
        at_ += multiLine ? 3 : 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\\' && quote == '"') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++line_;
                at_ += 2;
                continue;
            }
            if (c == '\n') {
                if (!multiLine) return;  // the newline ends the statement as usual
                ++line_;
            }
            if (c == quote && (!multiLine || text_.substr(at_, 3) == std::string(3, quote))) {
                at_ += multiLine ? 3 : 1;
                return;
            }
            ++at_;
        }
    }

    struct Open {
        char bracket;
        int depth;  // the depth at the bracket itself
    };
    std::string_view text_;
    size_t at_ = 0;
    int line_ = 1;
    int headerDepth_ = 0;
    int depth_ = 1;  // a key at the top
    bool atStatementStart_ = true;
    bool inKey_ = true;
    std::vector<Open> open_;
};

void checkNesting(std::string_view text) { NestingScan(text).run(); }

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
        // A line's model divides by its impedance and by its reference frequency; the dialogs
        // ask both above 0.
        for (const Field<Element>* f : {&ElementFields[LineImpedanceRow], &ElementFields[ReferenceFrequencyRow]})
            if (isBoardLine(e.kindFlags) && !(e.*f->real > 0))
                refuse(lineOf(*t.get(f->key)), where + ": " + f->key + " " + numberText(e.*f->real) + " is not above 0 for a line");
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

void holdToFileRange(DesignFrequency& frequency) {
    // At most a few roundings of ohms through the normalised form and back: further out, the
    // value is no rounding of one the file held, and the reader refuses it.
    constexpr double RoundingSlack = 1e-14;  // relative to the limit
    for (const Field<DesignFrequency>& f : FrequencyFields) {
        double& value = frequency.*f.real;
        if (value > f.greatest && value - f.greatest <= std::abs(f.greatest) * RoundingSlack) value = f.greatest;
        if (value < f.least && f.least - value <= std::abs(f.least) * RoundingSlack) value = f.least;
    }
}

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
    text = withoutByteOrderMark(text);
    try {
        if (text.size() > MaxDesignBytes) refuse(1, "too large to be a design");
        checkFirstLine(text);
        checkPlainText(text);
        checkNesting(text);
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

int declaredDesignVersion(std::string_view text) {
    const std::optional<std::string_view> rest = versionText(withoutByteOrderMark(text));
    return rest ? versionNumber(*rest) : 0;
}
