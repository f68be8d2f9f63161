#include "library/Touchstone.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

#include "maths/Maths.h"
#include "model/ShortestReal.h"

namespace {

// ---- The option line's words ----

// A word of the option line (lower case) and what it sets.
template <typename T>
struct Named {
    std::string_view name;
    T value;
};

// The value the table names `word` with, or nothing.
template <typename T, size_t N>
const T* lookUp(const Named<T> (&table)[N], std::string_view word) {
    for (const Named<T>& row : table)
        if (row.name == word) return &row.value;
    return nullptr;
}

constexpr Named<double> FrequencyUnits[] = {  // MHz per unit
    {"hz", 1e-6},
    {"khz", 1e-3},
    {"mhz", 1.0},
    {"ghz", 1e3},
};

enum class ParameterKind { Scattering, Admittance, Impedance };
constexpr Named<ParameterKind> ParameterNames[] = {
    {"s", ParameterKind::Scattering},
    {"y", ParameterKind::Admittance},
    {"z", ParameterKind::Impedance},
};

// How a pair of numbers makes one complex value.
enum class PairFormat { RealImaginary, MagnitudeAngle, DecibelAngle };
constexpr Named<PairFormat> FormatNames[] = {
    {"ri", PairFormat::RealImaginary},
    {"ma", PairFormat::MagnitudeAngle},
    {"db", PairFormat::DecibelAngle},
};

struct Options {
    double megahertz = 1e3;  // GHz
    ParameterKind kind = ParameterKind::Scattering;
    PairFormat format = PairFormat::MagnitudeAngle;
    double resistance = 50.0;  // ohms
};

// The order of a 2-port's values on a data line.
enum class TwoPortOrder { Order21_12, Order12_21 };  // S11 S21 S12 S22 (version 1), or S11 S12 S21 S22
enum class MatrixFormat { Full, Lower, Upper };

// A version 1 2-port file may end in a noise block. It starts at a line of the noise block's
// shape, five numbers (frequency, minimum noise figure in dB, the optimum source reflection as
// magnitude and angle, the normalised noise resistance), whose frequency does not rise above the
// network data's last. Any other line whose frequency does not rise is a fault of the data.
constexpr size_t NoiseLineNumbers = 5;

// ---- Text ----

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word of `rest`, taken off its front; empty when none is left. Words are taken one at a
// time, never listed: a line of a file may be megabytes long.
std::string_view nextWord(std::string_view& rest) {
    size_t start = 0;
    while (start < rest.size() && isBlank(rest[start])) ++start;
    size_t end = start;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

size_t wordCount(std::string_view text) {
    size_t count = 0;
    while (!nextWord(text).empty()) ++count;
    return count;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A finite decimal number, the whole word. from_chars reads no leading '+', which files use.
std::optional<double> number(std::string_view word) {
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    return wholeNumber(word);
}

// A message of several pieces, appended one after the other. Messages are never built as a
// literal + a std::string temporary: GCC 12 at -O2 wrongly warns (-Wrestrict) about the
// memcpy inside that operator+ of its own <string> (a false positive of that compiler version).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view piece : pieces) out.append(piece);
    return out;
}

// A complex reference such as "(50+50j)" or "50+j50", which no port of a device can have.
bool complexReference(std::string_view word) {
    return !word.empty() && (word.front() == '(' || word.find_first_of("jJ") != std::string_view::npos);
}

std::string shown(double value) { return shortestRealText(value); }

// ---- Values ----

// RI: a + jb. MA: m at an angle in degrees. DB: 20 log10 m at an angle in degrees.
Complex pairValue(PairFormat format, double a, double b) {
    const double angle = b * std::numbers::pi / 180.0;
    switch (format) {
        case PairFormat::RealImaginary:
            return {a, b};
        case PairFormat::MagnitudeAngle:
            return maths::polar(1.0, angle) * a;  // polar() wants m >= 0; a negative m turns by 180
        case PairFormat::DecibelAngle:
            return maths::polar(maths::pow(10.0, a / 20.0), angle);
    }
    return {};
}

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

struct Matrix2 {
    Complex a11, a12, a21, a22;
};

// S = (z - 1)(z + 1)^-1 for normalised impedances, S = (1 - y)(1 + y)^-1 for normalised
// admittances: the matrix form of the one-port reflection, for real port references
// (textbooks on microwave networks give it beside the Z, Y and S matrix definitions).
std::optional<Matrix2> scatteringOf(const Matrix2& m, ParameterKind kind) {
    const bool z = kind == ParameterKind::Impedance;
    const Matrix2 n = z ? Matrix2{m.a11 - 1.0, m.a12, m.a21, m.a22 - 1.0}
                        : Matrix2{1.0 - m.a11, -m.a12, -m.a21, 1.0 - m.a22};
    const Matrix2 d{m.a11 + 1.0, m.a12, m.a21, m.a22 + 1.0};
    const Complex det = d.a11 * d.a22 - d.a12 * d.a21;
    if (det == Complex(0.0) || !finite(det)) return {};
    const Matrix2 inv{d.a22 / det, -d.a12 / det, -d.a21 / det, d.a11 / det};
    return Matrix2{n.a11 * inv.a11 + n.a12 * inv.a21, n.a11 * inv.a12 + n.a12 * inv.a22,
                   n.a21 * inv.a11 + n.a22 * inv.a21, n.a21 * inv.a12 + n.a22 * inv.a22};
}

// ---- The reader ----

struct Reader {
    TouchstoneRead result;
    int version = 1;
    bool sawFirst = false;     // the first line with content decides the version
    bool sawOptions = false;   // only the first option line counts
    bool inData = false;       // version 2: after [Network Data]
    bool done = false;         // [Noise Data] or [End]: the rest is not network data
    bool inNoise = false;      // version 1 2-port: the noise block, to the end of the file
    int noiseStart = 0;        // its first line
    bool inInformation = false;
    int ports = 0;
    int referencesWanted = 0;  // [Reference] values still to come
    int referencesGot = 0;
    bool referencesGiven = false;
    int portsOfName = 0;
    long declaredFrequencies = -1;
    TwoPortOrder order = TwoPortOrder::Order21_12;
    MatrixFormat matrix = MatrixFormat::Full;
    Options options;

    std::vector<double> record;  // the numbers of the frequency being read
    int recordLine = 0;
    double lastFrequency = 0.0;  // in the file's unit, for messages
    int line = 0;

    bool fail(std::string_view what, int at = -1) {
        result.error = joined({"line ", std::to_string(at < 0 ? line : at), ": ", what});
        return false;
    }
    bool fail(std::initializer_list<std::string_view> pieces, int at = -1) { return fail(joined(pieces), at); }

    bool portCount(long count) {
        if (count > MaxTouchstonePorts)
            return fail({std::to_string(count),
                         "-port data is not supported: a device has one input and one output, so only "
                         "1- and 2-port files can be imported"});
        if (count < 1) return fail("the port count must be 1 or 2");
        ports = int(count);
        result.network.ports = ports;
        return true;
    }

    size_t valuesPerFrequency() const {
        const size_t n = size_t(ports);
        const size_t matrixValues = matrix == MatrixFormat::Full ? n * n : n * (n + 1) / 2;
        return 1 + 2 * matrixValues;
    }

    bool optionLine(std::string_view text) {
        if (sawOptions) return true;
        if (inData || !result.network.points.empty() || !record.empty())
            return fail("the option line must come before the data");
        sawOptions = true;
        std::string_view rest = text.substr(1);  // "#MHz" is "# MHz"
        bool unitSeen = false, kindSeen = false, formatSeen = false, resistanceSeen = false;
        const std::string expected = " (expected Hz, kHz, MHz or GHz; S, Y or Z; RI, MA or DB; R and a resistance)";
        for (std::string_view given = nextWord(rest); !given.empty(); given = nextWord(rest)) {
            const std::string word = lowered(given);
            bool known = false;
            if (const double* megahertz = lookUp(FrequencyUnits, word)) {
                if (unitSeen) return fail("bad option line: two frequency units");
                options.megahertz = *megahertz;
                unitSeen = known = true;
            }
            if (const ParameterKind* kind = lookUp(ParameterNames, word)) {
                if (kindSeen) return fail("bad option line: two parameter types");
                options.kind = *kind;
                kindSeen = known = true;
            }
            if (const PairFormat* format = lookUp(FormatNames, word)) {
                if (formatSeen) return fail("bad option line: two data formats");
                options.format = *format;
                formatSeen = known = true;
            }
            if (word == "g" || word == "h")
                return fail({"bad option line: ", given, "-parameters are not supported (S, Y or Z only)"});
            if (word == "r") {
                const std::string_view value = nextWord(rest);
                const std::optional<double> r = number(value);
                if (resistanceSeen) return fail("bad option line: two reference resistances");
                if (!r && complexReference(value))
                    return fail("bad option line: a complex reference impedance is not supported "
                                "(R needs a resistance above 0 ohms)");
                if (!r || !(*r > 0.0)) return fail("bad option line: R needs a resistance above 0 ohms");
                options.resistance = *r;
                resistanceSeen = known = true;
            }
            if (!known) return fail({"bad option line: unknown word '", given, "'", expected});
        }
        return true;
    }

    bool keyword(std::string_view text) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return fail("a keyword without its closing ']'");
        const std::string name = lowered(text.substr(1, close - 1));
        const std::string_view argument = trimmed(text.substr(close + 1));
        auto wholeNumber = [&](long& out) {
            const std::optional<double> value = wordCount(argument) == 1 ? number(argument) : std::nullopt;
            if (!value || *value != std::floor(*value) || *value < 0 || *value > 1e9)
                return fail({"[", text.substr(1, close - 1), "] needs a whole number"});
            out = long(*value);
            return true;
        };

        if (!sawFirst) {
            sawFirst = true;
            if (name != "version")
                return fail({"[", text.substr(1, close - 1),
                             "] in a version 1 file (a version 2 file begins with [Version])"});
            const std::string v = lowered(argument);
            if (v != "2.0" && v != "2.1")
                return fail({"Touchstone version ", argument, " is not supported (1.x and 2.0)"});
            version = 2;
            return true;
        }
        if (version == 1) return fail({"[", text.substr(1, close - 1), "] in a version 1 file"});
        if (inInformation) {
            if (name == "end information") inInformation = false;
            return true;
        }
        if (name == "begin information") {
            inInformation = true;
            return true;
        }
        if (name == "version") return fail("[Version] given twice");
        if (name == "number of ports") {
            long count = 0;
            if (ports != 0) return fail("[Number of Ports] given twice");
            return wholeNumber(count) && portCount(count);
        }
        if (name == "two-port data order") {
            if (ports != 2) return fail("[Two-Port Data Order] belongs to a 2-port file");
            if (argument == "12_21") order = TwoPortOrder::Order12_21;
            else if (argument == "21_12") order = TwoPortOrder::Order21_12;
            else return fail("[Two-Port Data Order] must be 12_21 or 21_12");
            return true;
        }
        if (name == "number of frequencies") return wholeNumber(declaredFrequencies);
        if (name == "number of noise frequencies") {
            long ignored = 0;
            return wholeNumber(ignored);
        }
        if (name == "reference") {
            if (ports == 0) return fail("[Reference] before [Number of Ports]");
            if (referencesGiven) return fail("[Reference] given twice");
            referencesWanted = ports;
            referencesGot = 0;
            referencesGiven = true;
            return references(argument);
        }
        if (name == "matrix format") {
            const std::string f = lowered(argument);
            if (f == "full") matrix = MatrixFormat::Full;
            else if (f == "lower") matrix = MatrixFormat::Lower;
            else if (f == "upper") matrix = MatrixFormat::Upper;
            else return fail("[Matrix Format] must be Full, Lower or Upper");
            return true;
        }
        if (name == "mixed-mode order") return fail("mixed-mode data is not supported");
        if (name == "network data") {
            if (ports == 0) return fail("[Network Data] before [Number of Ports]");
            if (referencesWanted > 0) return fail("[Reference] has fewer values than ports");
            inData = true;
            defaultReferences();
            return true;
        }
        if (name == "noise data" || name == "end") {
            done = true;
            return true;
        }
        return fail({"unknown keyword [", text.substr(1, close - 1), "]"});
    }

    // Without [Reference] every port is referred to the option line's R.
    void defaultReferences() {
        if (!referencesGiven) result.network.reference[0] = result.network.reference[1] = options.resistance;
        if (ports == 1) result.network.reference[1] = result.network.reference[0];
    }

    bool references(std::string_view text) {
        for (std::string_view word = nextWord(text); !word.empty(); word = nextWord(text)) {
            if (referencesWanted == 0) return fail("[Reference] has more values than ports");
            const std::optional<double> r = number(word);
            if (!r && complexReference(word))
                return fail("a complex reference impedance is not supported (a reference must be a resistance "
                            "above 0 ohms)");
            if (!r || !(*r > 0.0)) return fail("a reference must be a resistance above 0 ohms");
            result.network.reference[referencesGot++] = *r;
            --referencesWanted;
        }
        return true;
    }

    bool dataLine(std::string_view text) {
        if (version == 2 && !inData) return fail("data before [Network Data]");
        if (ports == 0) return fail("the port count is unknown: name the file .s1p or .s2p");
        const size_t needed = valuesPerFrequency();
        const size_t before = record.size();  // numbers of this frequency on the lines above
        if (before == 0) recordLine = line;
        size_t count = 0;  // numbers on this line; past one too many they are counted, not kept
        std::string_view rest = text;
        for (std::string_view word = nextWord(rest); !word.empty(); word = nextWord(rest), ++count) {
            const std::optional<double> value = number(word);
            if (!value) return fail({"'", word, "' is not a number"});
            if (record.empty()) {
                // Compared in MHz, as they will be kept: two tiny values in Hz can become one.
                const double megahertz = *value * options.megahertz;
                const bool later = !result.network.points.empty();
                const bool rising = !later || megahertz > result.network.points.back().frequency;
                if (!rising && version == 1 && ports == 2 && wordCount(text) == NoiseLineNumbers) {
                    inNoise = true;
                    noiseStart = line;
                    return noiseLine(text);
                }
                if (*value < 0.0) return fail("a frequency below 0");
                if (!std::isfinite(megahertz)) return fail("a frequency out of range");
                if (!rising)
                    return fail({"frequencies must ascend (", shown(*value), " after ", shown(lastFrequency), ")"});
            }
            if (record.size() <= needed) record.push_back(*value);
        }
        if (before + count > needed) {
            if (before == 0)
                return fail({std::to_string(count), " numbers; a ", std::to_string(ports), "-port needs ",
                             std::to_string(needed), " for one frequency"});
            return fail({std::to_string(before), " of the ", std::to_string(needed),
                         " numbers of one frequency, and line ", std::to_string(line),
                         " does not complete them (a truncated line?)"},
                        recordLine);
        }
        if (record.size() == needed) return takeRecord();
        return true;
    }

    // A line of the noise block: its numbers are checked, not kept.
    bool noiseLine(std::string_view text) {
        if (wordCount(text) != NoiseLineNumbers)
            return fail({"a line of the noise block (from line ", std::to_string(noiseStart),
                         ", where the frequency stops rising) needs 5 numbers: frequency, minimum noise figure, the "
                         "optimum reflection's magnitude and angle, noise resistance"});
        for (std::string_view word = nextWord(text); !word.empty(); word = nextWord(text))
            if (!number(word)) return fail({"'", word, "' is not a number"});
        return true;
    }

    bool takeRecord() {
        std::vector<Complex> values;
        for (size_t k = 1; k + 1 < record.size(); k += 2) {
            values.push_back(pairValue(options.format, record[k], record[k + 1]));
            if (!finite(values.back())) return fail("a value out of range", recordLine);
        }
        Matrix2 m{values[0], 0.0, 0.0, 0.0};
        if (ports == 2) {
            // A triangle (S11 S21 S22 or S11 S12 S22) stands for a symmetric matrix.
            if (matrix != MatrixFormat::Full) m = {values[0], values[1], values[1], values[2]};
            else if (order == TwoPortOrder::Order21_12) m = {values[0], values[2], values[1], values[3]};
            else m = {values[0], values[1], values[2], values[3]};
        }
        ScatteringPoint point;
        point.frequency = record[0] * options.megahertz;
        if (options.kind == ParameterKind::Scattering) {
            point.s11 = m.a11, point.s12 = m.a12, point.s21 = m.a21, point.s22 = m.a22;
        } else {
            // Version 1 data are normalised to R already; version 2 data are in ohms or siemens:
            // z_ij = Z_ij / sqrt(R_i R_j), y_ij = Y_ij sqrt(R_i R_j).
            if (version == 2) {
                const double* r = result.network.reference;
                const bool z = options.kind == ParameterKind::Impedance;
                auto scale = [&](int i, int j) {
                    const double root = std::sqrt(r[i] * r[j]);
                    return z ? 1.0 / root : root;
                };
                m = {m.a11 * scale(0, 0), m.a12 * scale(0, 1), m.a21 * scale(1, 0), m.a22 * scale(1, 1)};
            }
            if (ports == 1) m.a22 = 1.0, m.a12 = m.a21 = 0.0;  // a matched dummy second port
            const std::optional<Matrix2> s = scatteringOf(m, options.kind);
            if (!s) return fail("these parameters have no scattering equivalent", recordLine);
            point.s11 = s->a11, point.s12 = s->a12, point.s21 = s->a21, point.s22 = ports == 2 ? s->a22 : 0.0;
            if (ports == 1) point.s12 = point.s21 = 0.0;
        }
        for (Complex s : {point.s11, point.s12, point.s21, point.s22})
            if (!finite(s)) return fail("a value out of range", recordLine);
        lastFrequency = record[0];
        result.network.points.push_back(point);
        record.clear();
        return true;
    }

    bool lineOf(std::string_view text) {
        const size_t bang = text.find('!');
        if (bang != std::string_view::npos) text = text.substr(0, bang);
        text = trimmed(text);
        if (text.empty() || done) return true;
        if (inInformation && text[0] != '[') return true;
        if (inNoise) return noiseLine(text);
        if (referencesWanted > 0 && text[0] != '[' && text[0] != '#') return references(text);
        if (text[0] == '[') return keyword(text);
        if (!sawFirst) {
            // Not [Version]: a version 1 file, whose port count comes from its name.
            sawFirst = true;
            if (portsOfName == 0) return fail("the port count is unknown: name the file .s1p or .s2p");
            if (!portCount(portsOfName)) return false;
        }
        if (text[0] == '#') return optionLine(text);
        return dataLine(text);
    }

    bool read(std::string_view text) {
        for (size_t at = 0; at <= text.size() && !done;) {
            const size_t end = std::min(text.find('\n', at), text.size());
            ++line;
            if (!lineOf(text.substr(at, end - at))) return false;
            at = end + 1;
        }
        if (!record.empty())
            return fail({std::to_string(record.size()), " of the ", std::to_string(valuesPerFrequency()),
                         " numbers of one frequency, and the file ends there (a truncated line?)"},
                        recordLine);
        if (version == 2 && !inData && referencesWanted > 0) return fail("[Reference] has fewer values than ports");
        if (version == 2 && !inData) return fail("no [Network Data]");
        if (result.network.points.empty()) return fail("no network data", line);
        if (declaredFrequencies >= 0 && size_t(declaredFrequencies) != result.network.points.size())
            return fail({"[Number of Frequencies] is ", std::to_string(declaredFrequencies), " but the file has ",
                         std::to_string(result.network.points.size())});
        defaultReferences();
        return true;
    }
};

}  // namespace

int portsOfFileName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string ext = lowered(name.substr(dot + 1));
    if (ext.size() < 3 || ext.front() != 's' || ext.back() != 'p') return 0;
    int ports = 0;
    for (size_t i = 1; i + 1 < ext.size(); ++i) {
        if (ext[i] < '0' || ext[i] > '9' || ports > 1000) return 0;
        ports = ports * 10 + (ext[i] - '0');
    }
    return ports;
}

TouchstoneRead readTouchstone(std::string_view text, int portsOfName) {
    // Editors on some systems begin a UTF-8 file with a byte-order mark; it is not part of the text.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    Reader reader;
    reader.portsOfName = portsOfName;
    if (!reader.read(text)) {
        reader.result.network = {};
        return reader.result;
    }
    return reader.result;
}
