// The design file's text: every record read back bit for bit, and every kind of bad input
// refused with its line and its problem.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "design/DesignFormat.h"

namespace {

// Compares bit patterns, so 0.0 and -0.0 differ where == would call them equal; the -0.0 in
// everyKindDesign's first frequency depends on this.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// On a mismatch, prints the expression's text and both values.
#define EXPECT_SAME_BITS(a, b) EXPECT_TRUE(sameBits(a, b)) << #a << ": " << (a) << " vs " << (b)

// Counts are asserted first because the loops index both designs by a's counts; frequencies run
// from slot 0, elements from slot 1 to elementCount.
void expectSameDesign(const Design& a, const Design& b) {
    ASSERT_EQ(a.frequencyCount, b.frequencyCount);
    for (int i = 0; i < a.frequencyCount; ++i) {
        SCOPED_TRACE("frequency " + std::to_string(i + 1));
        EXPECT_SAME_BITS(a.frequencies[i].frequency, b.frequencies[i].frequency);
        EXPECT_SAME_BITS(a.frequencies[i].loadResistance, b.frequencies[i].loadResistance);
        EXPECT_SAME_BITS(a.frequencies[i].loadReactance, b.frequencies[i].loadReactance);
        EXPECT_SAME_BITS(a.frequencies[i].sourceResistance, b.frequencies[i].sourceResistance);
        EXPECT_SAME_BITS(a.frequencies[i].sourceReactance, b.frequencies[i].sourceReactance);
    }
    EXPECT_SAME_BITS(a.referenceImpedance, b.referenceImpedance);
    ASSERT_EQ(a.elementCount, b.elementCount);
    for (int k = 1; k <= a.elementCount; ++k) {
        SCOPED_TRACE("element " + std::to_string(k));
        const Element &x = a.elements[k], &y = b.elements[k];
        EXPECT_EQ(x.kindFlags, y.kindFlags);
        EXPECT_SAME_BITS(x.capacitance, y.capacitance);
        EXPECT_SAME_BITS(x.inductance, y.inductance);
        EXPECT_SAME_BITS(x.lineImpedance, y.lineImpedance);
        EXPECT_SAME_BITS(x.electricalLength, y.electricalLength);
        EXPECT_SAME_BITS(x.referenceFrequency, y.referenceFrequency);
        EXPECT_SAME_BITS(x.inverseVelocity, y.inverseVelocity);
        EXPECT_SAME_BITS(x.stripWidth, y.stripWidth);
        EXPECT_SAME_BITS(x.physicalLength, y.physicalLength);
        EXPECT_EQ(x.schematicX, y.schematicX);
        EXPECT_EQ(x.schematicY, y.schematicY);
    }
    EXPECT_SAME_BITS(a.board.relativePermittivity, b.board.relativePermittivity);
    EXPECT_SAME_BITS(a.board.dielectricHeight, b.board.dielectricHeight);
    EXPECT_SAME_BITS(a.board.conductorThickness, b.board.conductorThickness);
    const DesignTuning &s = a.tuning, &t = b.tuning;
    EXPECT_EQ(s.selectedElement, t.selectedElement);
    EXPECT_EQ(s.selectedNode, t.selectedNode);
    EXPECT_EQ(s.frequencyIndex, t.frequencyIndex);
    EXPECT_SAME_BITS(s.qValue, t.qValue);
    EXPECT_SAME_BITS(s.returnLossTarget, t.returnLossTarget);
    EXPECT_EQ(s.connectNodes, t.connectNodes);
    EXPECT_EQ(s.connectFreqs, t.connectFreqs);
    EXPECT_EQ(s.lastNodeOnly, t.lastNodeOnly);
    EXPECT_EQ(s.continuousStep, t.continuousStep);
    EXPECT_EQ(s.firstStepDigit, t.firstStepDigit);
    EXPECT_EQ(s.secondStepDigit, t.secondStepDigit);
    EXPECT_EQ(s.zoStepDigit, t.zoStepDigit);
    EXPECT_EQ(s.qStepDigit, t.qStepDigit);
    EXPECT_EQ(s.rlStepDigit, t.rlStepDigit);
}

// A double of any mantissa, its exponent drawn from least to greatest (both above 0), so that
// the small and the large values of a field are as likely.
double anyBetween(std::mt19937_64& random, double least, double greatest) {
    // frexp gives each bound as m·2^e with m in [0.5, 1); for least 1e-8 that is e = -26 (1e-8 ≈
    // 0.67·2^-26), and for greatest 9999999999 it is e = 34, so each of 61 exponents is equally
    // likely.
    int low = 0, high = 0;
    std::frexp(least, &low);
    std::frexp(greatest, &high);
    for (;;) {
        // random() >> 11 keeps the top 53 bits, a value below 2^53, and scaling by 0x1p-54 brings
        // it below 0.5.
        const double mantissa = 0.5 + double(random() >> 11) * 0x1p-54;  // [0.5, 1)
        // A draw in the lowest or highest binade can still fall outside the bounds, for example
        // 0.6·2^-26, which is below 1e-8; such values are drawn again.
        const double v = std::ldexp(mantissa, low + int(random() % unsigned(high - low + 1)));
        if (v >= least && v <= greatest) return v;
    }
}
// The magnitude starts at 1e-300, so the value is never 0 and its sign always shows.
double anySigned(std::mt19937_64& random, double greatest) {
    const double v = anyBetween(random, 1e-300, greatest);
    return random() % 2 ? -v : v;
}
// Used as the least value for fields whose range begins at 0, because anyBetween takes its
// exponent bounds from frexp and needs both bounds above 0.
constexpr double Tiny = 1e-300;  // of a value that may come down to 0

// Every element the editor makes, in an order it could make them (the DIST CAP pair last), a
// line entered by its dimensions, 11 frequencies, a board and a tuning state off its defaults;
// the values drawn at random from the whole of each value's range: what the program's screens
// can make, from the library's single-precision terminations to the microstrip calculator's
// extremes.
Design everyKindDesign(unsigned seed) {
    // A fixed seed makes each case reproducible from the seed printed by SCOPED_TRACE.
    std::mt19937_64 random(seed);
    Design d;
    d.frequencyCount = MaxFrequencies;
    // The bounds sit inside the reader's limits, as seen in the bad-input test: 1.4e-45 to 3.4e38
    // inside 1e-45 to 1e+39, and 1e-8 to 9999999999 inside 1e-09 to 1e+10.
    for (DesignFrequency& f : d.frequencies)
        f = {anyBetween(random, 1.4e-45, 3.4e38), anySigned(random, 3.4e38), anySigned(random, 3.4e38),
             anyBetween(random, 1e-8, 9999999999), anySigned(random, 9999999999)};
    // Fixed values: 100/3 has no short decimal, so every digit must be written, and the -0.0 comes
    // back with its sign only if the sign is written.
    d.frequencies[0] = {100.0 / 3, 10, 0, 50, -0.0};
    // Uniform over [0.01, 999.0), inside the reader's range of 0.01 to 999.
    d.referenceImpedance = 0.01 + std::uniform_real_distribution<double>(0, 998.99)(random);
    // The pre-increment puts the first element in slot 1, as expectSameDesign's 1-based loop
    // expects; int16_t(random()) keeps the low 16 bits, so positions cover -32768 to 32767.
    for (uint16_t flags : KindFlagsValues) {
        Element& e = d.elements[++d.elementCount];
        e = {flags,
             anyBetween(random, 1e-30, 1.6e29), anyBetween(random, Tiny, 1.6e9),
             anyBetween(random, 1e-150, 9999999999), anyBetween(random, Tiny, 2e21),
             anyBetween(random, 1e-4, 999999), anyBetween(random, 3.3e-11, 3.6e143),
             anyBetween(random, Tiny, 1e34), anyBetween(random, Tiny, 1e30),
             int16_t(random()), int16_t(random())};
    }
    // A TX LINE given by its dimensions: the strip gives Zo and the velocity.
    Element& line = d.elements[++d.elementCount];
    // Its many-digit values, such as 49.912345678901234 and 1234.5678901, must come back in every
    // digit.
    line = {0x1140, 0.0, 0.0, 49.912345678901234, 0.25, 100.0, 1.0 / 1.7e10, 57.123, 1234.5678901, 301, 360};
    // 31.0 / 3, like 100/3 above, has no short decimal form.
    d.board = {4.5, 31.0 / 3, 1.4};
    d.tuning = {7, 12, 10, 98.5, -0.1, 0, 1, 1, 1, 0, 7, 4, 2, 4};
    return d;
}

// Twenty seeds; beyond the bit-for-bit check, writing the read design again must give the same
// text, so reading and saving an unchanged design does not alter its file.
TEST(DesignFormat, EveryRecordReadsBackBitForBit) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Design written = everyKindDesign(seed);
        const std::string text = writeDesign(written);
        const DesignReading read = readDesign(text);
        ASSERT_TRUE(read.ok) << "line " << read.line << ": " << read.problem;
        expectSameDesign(written, read.design);
        EXPECT_EQ(writeDesign(read.design), text);  // and the file is stable
    }
}

// Checks the exact first line and that a whole-number frequency is written as "100.0" followed by
// its unit comment.
TEST(DesignFormat, ADesignWithoutElementsAndOneFrequency) {
    Design d;
    d.frequencyCount = 1;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    const std::string text = writeDesign(d);
    EXPECT_EQ(text.substr(0, text.find('\n')), "# zmatch design 1");
    EXPECT_NE(text.find("frequency = 100.0  # MHz\n"), std::string::npos) << text;
    const DesignReading read = readDesign(text);
    ASSERT_TRUE(read.ok) << read.problem;
    expectSameDesign(d, read.design);
}

// ---------------------------------------------------------------------------------------------
// Bad input.

// A small design to spoil: two frequencies, a series IND, a shunt CAP, a single DIST CAP.
std::string smallDesign() {
    Design d;
    d.frequencyCount = 2;
    d.frequencies[0] = {100, 10, 0, 50, 0};
    d.frequencies[1] = {200, 12, 3, 50, 0};
    d.elementCount = 3;
    // 1e-30 is the least nonzero value in the reader's capacitance range of 0 and 1e-30 to 1e+30;
    // the bad-input cases count on element 2 being the CAP and element 3 the DIST CAP.
    d.elements[1] = {0x0104, 1e-30, 31.831e-9, 0, 0, 0, 0, 0, 0, 535, 360};
    d.elements[2] = {0x0201, 63.662e-12, 0, 0, 0, 0, 0, 0, 0, 535, 360};
    d.elements[3] = {0x2280, 2e-12, 0.5e-9, 50, 0.1, 100, 0, 0, 0, 490, 360};
    d.tuning.selectedNode = 3;
    return writeDesign(d);
}

TEST(DesignFormat, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string text = smallDesign();
    // These three bytes are UTF-8's byte order mark; the marked text must read as the same design
    // as the unmarked one.
    const std::string mark = "\xEF\xBB\xBF";
    const DesignReading read = readDesign(mark + text);
    ASSERT_TRUE(read.ok) << "line " << read.line << ": " << read.problem;
    expectSameDesign(readDesign(text).design, read.design);
    // Only at the start, and only one.
    EXPECT_FALSE(readDesign(mark + mark + text).ok);
    EXPECT_FALSE(readDesign(text + mark).ok);
}

// The text with the value of `key` in the n-th (from 1) section headed `header` replaced, and
// the number of the line changed. Header "" is the top of the file.
struct Edited {
    std::string text;
    // The 1-based number of the changed line, or 0 where a case leaves the line unchecked.
    int line;
};
Edited replaceValue(const std::string& text, const std::string& header, int n, const std::string& key,
                    const std::string& value) {
    size_t from = 0;
    // Each pass finds the next header after the previous one, so n = 2 with "[[element]]" lands on
    // the second element; with header "" the key is searched for from the top.
    for (int k = 0; k < n && !header.empty(); ++k) from = text.find("\n" + header, from + 1);
    // The key is matched after a newline, and the +1 moves past that newline, so at is the first
    // character of the key's line.
    const size_t at = text.find("\n" + key + " = ", from) + 1;
    const size_t end = text.find('\n', at);
    Edited e{text, 0};
    e.text.replace(at, end - at, key + " = " + value);
    // The newlines before at, plus 1, give the line number; they are counted in the original text,
    // which is the same as the edited one up to at.
    e.line = 1 + int(std::count(text.begin(), text.begin() + at, '\n'));
    return e;
}

// The 1-based line of the first occurrence; for "" it is 1, since "" is found at position 0.
int lineOf(const std::string& text, const std::string& what) {
    return 1 + int(std::count(text.begin(), text.begin() + text.find(what), '\n'));
}

std::string repeated(const std::string& block, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += block;
    return s;
}

TEST(DesignFormat, BadInputIsRefusedWithItsLineAndProblem) {
    const std::string good = smallDesign();
    ASSERT_TRUE(readDesign(good).ok) << readDesign(good).problem;
    // Because good already ends in a newline, the leading newline makes each block 7 lines: a
    // blank line, the header and five keys.
    const std::string frequencyBlock = "\n[[frequency]]\nfrequency = 1.0\nloadResistance = 1.0\nloadReactance = 0.0\n"
                                       "sourceResistance = 50.0\nsourceReactance = 0.0\n";
    // The first element's block, from the newline before its header up to the newline before the
    // second element's header; 3 elements plus 97 copies make 100.
    const std::string elementBlock = good.substr(good.find("\n[[element]]"), good.find("\n[[element]]", good.find("\n[[element]]") + 1) - good.find("\n[[element]]"));
    const auto edit = [&](const char* header, int n, const char* key, const char* value) {
        return replaceValue(good, header, n, key, value);
    };
    struct Case {
        const char* what;
        Edited input;
        const char* problem;
    };
    // 2 frequencies plus 10 blocks make 12; the first appended "frequency = 1.0" plus 7·9 lines
    // reaches the tenth block's key, and -1 reaches its header, the twelfth frequency's, where the
    // error is expected.
    const Edited twelve{good + repeated(frequencyBlock, 10), lineOf(good + repeated(frequencyBlock, 10), "frequency = 1.0") + 7 * 9 - 1};
    const Edited hundred{good + repeated(elementBlock, 97), 0};
    // The replacement adds a second line whose key differs from qValue only in case, so the
    // expected line is one below the edited one.
    Edited unknownKey = edit("[tuning]", 1, "qValue", "1.0\nqvalue = 2.0");
    ++unknownKey.line;
    const int nextLine = lineOf(good + "@", "@");  // of a line added at the end
    // One message for keys, headers, arrays and inline tables nested too deep.
    const char* const deep = "damaged: tables nested deeper than a design's 3 levels";
    // In the cut-off and missing-key cases lineOf(good, "") is 1, so the expected line is 1 plus
    // the newlines before the last schematicX or the last [[element]] header.
    const Case cases[] = {
        {"keys nested 60,000 deep", {good + "junk" + repeated(".a", 60000) + " = 1\n", nextLine}, deep},
        {"a header nested 60,000 deep", {good + "[[junk" + repeated(".a", 60000) + "]]\n", nextLine}, deep},
        {"arrays nested 60,000 deep", {good + "junk = " + repeated("[", 60000) + "\n", nextLine}, deep},
        {"inline tables nested 60,000 deep", {good + "junk = " + repeated("{a = ", 60000) + "\n", nextLine}, deep},
        // Brackets in strings count for nothing: had the ']' closed t's list, [[1]] would fit.
        {"a list in a list in a list after strings",
         {"# zmatch design 1\ns = \"\"\"\n[[[[a.b.c.d]]]]\n\"\"\"\nt = [\n  'x.y.z]', [1],\n  [[1]] ]\n" +
              good.substr(good.find('\n') + 1), 7}, deep},
        {"an empty file", {"", 1}, "not a zmatch design"},
        {"another kind of file", {"{\"frequencies\": [100]}\n", 1}, "not a zmatch design"},
        {"a newer version", {"# zmatch design 2\n" + good.substr(good.find('\n') + 1), 1}, "version 2, newer than this program reads (1)"},
        {"a damaged value", edit("[[element]]", 2, "capacitance", "6.3.662e-11"), "damaged"},
        {"a cut-off file", {good.substr(0, good.rfind("schematicX = ") + 13), lineOf(good, "") + int(std::count(good.begin(), good.begin() + good.rfind("schematicX"), '\n'))}, "damaged"},
        {"a missing key", {good.substr(0, good.rfind("\nschematicY")) + "\n", lineOf(good, "") + int(std::count(good.begin(), good.begin() + good.rfind("[[element]]"), '\n'))}, "element 3 has no 'schematicY'"},
        {"an unknown key", unknownKey, "[tuning]: unknown key 'qvalue'"},
        {"a character beyond ASCII", edit("[tuning]", 1, "qValue", "1.0  # \xc5\x96"), "damaged: byte 0xC5 is not plain ASCII text"},
        {"a text for a number", edit("[board]", 1, "dielectricHeight", "\"31\""), "[board]: dielectricHeight is not a number"},
        {"twelve frequencies", twelve, "12 frequencies: a design holds 1 to 11"},
        {"a hundred elements", hundred, "100 elements: a design holds at most 99"},
        {"a kind the editor does not make", edit("[[element]]", 2, "kindFlags", "0x0105"), "element 2: kindFlags 0x0105 is not an element the editor makes"},
        {"a shunt CAP with two shunt bits", edit("[[element]]", 2, "kindFlags", "0x0601"), "kindFlags 0x0601 is not an element"},
        {"a second DIST CAP after an IND", edit("[[element]]", 2, "kindFlags", "0x2480"), "element 2: kindFlags 0x2480, the second of a DIST CAP pair, does not follow a 0x2280"},
        {"not a number", edit("[[element]]", 1, "inductance", "nan"), "element 1: inductance is not a finite number"},
        {"an infinite value", edit("[[frequency]]", 2, "loadReactance", "-inf"), "frequency 2: loadReactance is not a finite number"},
        {"a frequency of 0", edit("[[frequency]]", 2, "frequency", "0.0"), "frequency 2: frequency 0 lies outside 1e-45 to 1e+39"},
        {"a negative frequency", edit("[[frequency]]", 1, "frequency", "-100.0"), "frequency 1: frequency -100 lies outside"},
        {"a frequency of 5e-324 MHz", edit("[[frequency]]", 2, "frequency", "5e-324"), "frequency 2: frequency 5e-324 lies outside 1e-45 to 1e+39"},
        {"a load of 1e308 ohm", edit("[[frequency]]", 1, "loadResistance", "1e308"), "frequency 1: loadResistance 1e+308 lies outside -1e+39 to 1e+39"},
        {"a source of 0 ohm", edit("[[frequency]]", 2, "sourceResistance", "0.0"), "frequency 2: sourceResistance 0 lies outside 1e-09 to 1e+10"},
        {"a negative inductance", edit("[[element]]", 1, "inductance", "-1e-9"), "element 1: inductance -1e-09 lies outside 0 to 1e+10"},
        {"an inductance of 1e300 H", edit("[[element]]", 3, "inductance", "1e300"), "element 3: inductance 1e+300 lies outside 0 to 1e+10"},
        {"a capacitance of 1e300 F", edit("[[element]]", 2, "capacitance", "1e300"), "element 2: capacitance 1e+300 lies outside 0 and 1e-30 to 1e+30"},
        {"a DIST CAP line of 5e-324 ohm", edit("[[element]]", 3, "lineImpedance", "5e-324"), "element 3: lineImpedance 5e-324 lies outside 0 and 1e-160 to 1e+10"},
        {"a DIST CAP line of 0 ohm", edit("[[element]]", 3, "lineImpedance", "0.0"), "element 3: lineImpedance 0 is not above 0 for a line"},
        {"a DIST CAP line without its frequency", edit("[[element]]", 3, "referenceFrequency", "0.0"), "element 3: referenceFrequency 0 is not above 0 for a line"},
        {"a board below vacuum", edit("[board]", 1, "relativePermittivity", "0.5"), "[board]: relativePermittivity 0.5 lies outside 0 and 1 to 1e+10"},
        {"a CAP of 0 F", edit("[[element]]", 2, "capacitance", "0.0"), "element 2: capacitance 0 is not above 0"},
        {"a DIST CAP of negative capacitance", edit("[[element]]", 3, "capacitance", "-2e-12"), "element 3: capacitance -2e-12 lies outside 0 and 1e-30 to 1e+30"},
        {"ZO above 999", edit("", 0, "referenceImpedance", "1000.0"), "referenceImpedance 1000 lies outside 0.01 to 999"},
        {"ZO below 0.01", edit("", 0, "referenceImpedance", "0.001"), "referenceImpedance 0.001 lies outside 0.01 to 999"},
        {"a first step digit of 6", edit("[tuning]", 1, "firstStepDigit", "6"), "[tuning]: firstStepDigit 6 lies outside 0 to 5"},
        {"a Q step digit of 1", edit("[tuning]", 1, "qStepDigit", "1"), "[tuning]: qStepDigit 1 lies outside 2 to 4"},
        {"a switch of 2", edit("[tuning]", 1, "connectNodes", "2"), "[tuning]: connectNodes 2 lies outside 0 to 1"},
        {"a fractional step digit", edit("[tuning]", 1, "rlStepDigit", "3.0"), "[tuning]: rlStepDigit is not a whole number"},
        {"Q above 99", edit("[tuning]", 1, "qValue", "99.5"), "[tuning]: qValue 99.5 lies outside 0 to 99"},
        {"a selected element beyond the circuit", edit("[tuning]", 1, "selectedElement", "4"), "[tuning] selectedElement 4 lies outside 1 to 3 for this design"},
        {"a frequency index beyond the list", edit("[tuning]", 1, "frequencyIndex", "2"), "[tuning] frequencyIndex 2 lies outside 0 to 1 for this design"},
        {"a schematic position beyond 16 bits", edit("[[element]]", 1, "schematicX", "40000"), "element 1: schematicX 40000 lies outside -32768 to 32767"},
    };
    // Every case must be refused with its problem in the message; the line is compared only where
    // a case gives one above 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DesignReading read = readDesign(c.input.text);
        ASSERT_FALSE(read.ok);
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
        if (c.input.line > 0) {
            EXPECT_EQ(read.line, c.input.line) << read.problem;
        }
    }
}

TEST(DesignFormat, OnlyTablesCountAsNesting) {
    // Dots and brackets in comments, strings and numbers nest nothing; TOML's other spellings of
    // the format's own depth are still read.
    std::string text = smallDesign();
    // The inserted line is a comment full of brackets, dots and braces, placed just before
    // [tuning].
    text.insert(text.find("\n[tuning]") + 1, "# [[[[a.b.c.d]]]] {{{{ e.f.g.h = [[[[\n");
    // Adds a [board] header with its own trailing comment just before the existing header.
    text.insert(text.find("\n[board]") + 1, "[board]  # the board.of.the.lines [[[[ ]]]]\n");
    // Finds the newline ending the new header and erases it together with the old "[board]", 8
    // characters in all, so the board's keys fall under the new header and [board] is not named
    // twice.
    text.erase(text.find("\n[board]\n", text.find("[board]  #")), 8);
    const DesignReading read = readDesign(text);
    EXPECT_TRUE(read.ok) << "line " << read.line << ": " << read.problem << "\n" << text;
}

TEST(DesignFormat, TextFromTheFileIsMadeSafeToPrint) {
    const std::string bad = "# zmatch design 1\n\"\\u001b[2J\\u0007\" = 1\n";
    const DesignReading read = readDesign(bad);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.line, 2);
    // Every character of the problem must be printable ASCII, from space to tilde, so the control
    // characters from the file do not reach the message raw.
    for (char c : read.problem) EXPECT_TRUE(c >= ' ' && c <= '~') << int(c);
}

}  // namespace
