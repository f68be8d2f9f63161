/*
 * Checks readTouchstone against small Touchstone texts written inline, each read with the port
 * count its file name would give. The first test runs a table of accepted files through the
 * reader. It compares the frequencies in MHz, the two reference resistances and the first point's
 * four scattering parameters. A second test converts a two-port Z matrix whose ports have
 * different references. The refusal test matches each exact error string, line number included,
 * and checks that a refused read returns no points. The last test covers how portsOfFileName takes
 * the count from a file name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/Touchstone.h"

namespace {

// An absolute tolerance, used for both the parameters and the frequencies in MHz. At 2000 MHz one
// unit of a double's last place is 2^-42, about 2.3e-13, so 1e-12 still demands a frequency within
// about four units.
constexpr double Tolerance = 1e-12;

// Real and imaginary parts are checked separately, so a failure shows which part is off; `what`
// names the case and the parameter.
void expectNear(Complex actual, Complex expected, const std::string& what) {
    EXPECT_NEAR(actual.real(), expected.real(), Tolerance) << what;
    EXPECT_NEAR(actual.imag(), expected.imag(), Tolerance) << what;
}

// ---- Files that are read ----

TEST(TouchstoneReader, ReadsEachFormatUnitAndParameterType) {
    // One accepted file. portsOfName is what the name would give, 0 where the text must declare
    // the count itself. frequencies are the expected values after conversion to MHz. reference
    // holds both ports' resistances. A 1-port leaves S21, S12 and S22 at 0.
    struct Case {
        const char* what;
        std::string text;
        int portsOfName;
        std::vector<double> frequencies;  // MHz
        double reference[2];
        Complex s11, s21, s12, s22;  // of the first point
    };
    // The imaginary unit, for expected values such as 0.5j in the DB case.
    const Complex j(0.0, 1.0);
    // With no option line the defaults are GHz, S, MA and 50 ohms, so 1 and 2 become 1000 and 2000
    // MHz and 0.1 becomes 100 MHz. A 1-port reports its one reference for both ports. Order 12_21
    // puts 0.2 in S12 and 0.3 in S21. The Lower matrix gives three values, with S12 copied from
    // S21.
    const Case cases[] = {
        {"defaults: GHz, S, MA, 50 ohms", "1 0.5 0\n2 0.4 -30\n", 1, {1000, 2000}, {50, 50}, 0.5, 0, 0, 0},
        {"RI in MHz, tabs", "# MHz S RI\n100\t0.3\t-0.4\n", 1, {100}, {50, 50}, {0.3, -0.4}, 0, 0, 0},
        // -6.0206 dB is a magnitude of 0.5 (20 log10 0.5).
        {"DB in kHz", "# kHz S DB\n500 -6.020599913279624 90\n", 1, {0.5}, {50, 50}, 0.5 * j, 0, 0, 0},
        {"Hz", "# Hz S RI\n1e8 0 0\n1.5E+08 0 0\n", 1, {100, 150}, {50, 50}, 0, 0, 0, 0},
        {"#MHz without a space, any order and case", "#mhz ri s r 75\n100 0.1 0.2\n", 1, {100}, {75, 75},
         {0.1, 0.2}, 0, 0, 0},
        // Version 1 Z is normalised to R: z = 2 + j, S = (z - 1)/(z + 1) = (1 + j)/(3 + j) = 0.4 + 0.2j.
        {"version 1 Z, normalised", "# MHz Z RI R 75\n100 2 1\n", 1, {100}, {75, 75}, {0.4, 0.2}, 0, 0, 0},
        // y = 0.5: S = (1 - y)/(1 + y) = 1/3.
        {"version 1 Y, normalised", "# MHz Y RI R 50\n100 0.5 0\n", 1, {100}, {50, 50}, 1.0 / 3, 0, 0, 0},
        // 100 ohms at 50: z = 2, S = 1/3.
        {"version 2 Z in ohms", "[Version] 2.0\n# MHz Z RI R 50\n[Number of Ports] 1\n[Network Data]\n100 100 0\n",
         1, {100}, {50, 50}, 1.0 / 3, 0, 0, 0},
        // 0.04 S at a 75-ohm reference: y = 3, S = (1 - 3)/(1 + 3) = -0.5.
        {"version 2 Y in siemens, 75-ohm [Reference]",
         "[Version] 2.0\n# MHz Y RI\n[Number of Ports] 1\n[Reference] 75\n[Network Data]\n100 0.04 0\n[End]\n", 1,
         {100}, {75, 75}, -0.5, 0, 0, 0},
        {"2-port order S11 S21 S12 S22, continued on a second line",
         "# MHz S RI\n100 0.1 0 0.2 0\n   0.3 0 0.4 0\n200 0 0 0 0 0 0 0 0\n", 2, {100, 200}, {50, 50}, 0.1, 0.2,
         0.3, 0.4},
        {"version 1 noise block after the data",
         "# MHz S RI R 50\n100 0.1 0 0.2 0 0.3 0 0.4 0\n200 0 0 0 0 0 0 0 0\n100 1.5 0.5 30 0.4\n200 1.6 0.4 35 "
         "0.4\n",
         2, {100, 200}, {50, 50}, 0.1, 0.2, 0.3, 0.4},
        {"version 2 order 12_21, a reference per port, noise data",
         "[Version] 2.0\n# MHz S RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
         "[Number of Frequencies] 1\n[Number of Noise Frequencies] 1\n[Reference] 50\n  75\n[Network Data]\n"
         "100 0.1 0 0.2 0 0.3 0 0.4 0\n[Noise Data]\n100 1.5 0.5 30 0.4\n[End]\n",
         0, {100}, {50, 75}, 0.1, 0.3, 0.2, 0.4},
        {"version 2 lower matrix", "[Version] 2.0\n# MHz S RI\n[Number of Ports] 2\n[Matrix Format] Lower\n"
         "[Begin Information]\nanything [at all]\n[End Information]\n[Network Data]\n100 0.1 0 0.2 0 0.4 0\n",
         2, {100}, {50, 50}, 0.1, 0.2, 0.2, 0.4},
        {"comments, blank lines, CR LF", "! made by hand\r\n\r\n# MHz S RI ! options\r\n! between\r\n"
         "100 0.1 0 ! a point\r\n\r\n",
         1, {100}, {50, 50}, 0.1, 0, 0, 0},
        {"a UTF-8 byte-order mark before the first line",
         "\xEF\xBB\xBF"
         "# MHz S RI\n100 0.1 0.2\n",
         1, {100}, {50, 50}, {0.1, 0.2}, 0, 0, 0},
        {"a byte-order mark before [Version]",
         "\xEF\xBB\xBF"
         "[Version] 2.0\n[Number of Ports] 1\n[Network Data]\n0.1 0.1 0\n",
         0, {100}, {50, 50}, 0.1, 0, 0, 0},
        {"only the first option line counts", "# MHz S RI\n# GHz S MA R 75\n100 0.1 0.2\n", 1, {100}, {50, 50},
         {0.1, 0.2}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const TouchstoneRead read = readTouchstone(k.text, k.portsOfName);
        // ASSERT, not EXPECT, for the error and the point count: the checks below index points[0]
        // and points[i], which would read past the vector after a refused or short read.
        ASSERT_EQ(read.error, "") << k.what;
        const TouchstoneNetwork& n = read.network;
        ASSERT_EQ(n.points.size(), k.frequencies.size()) << k.what;
        for (size_t i = 0; i < k.frequencies.size(); ++i)
            EXPECT_NEAR(n.points[i].frequency, k.frequencies[i], Tolerance) << k.what;
        // Compared exactly, because each expected reference is a whole number of ohms, taken from
        // the text or from the 50-ohm default.
        EXPECT_EQ(n.reference[0], k.reference[0]) << k.what;
        EXPECT_EQ(n.reference[1], k.reference[1]) << k.what;
        expectNear(n.points[0].s11, k.s11, std::string(k.what) + ": S11");
        expectNear(n.points[0].s21, k.s21, std::string(k.what) + ": S21");
        expectNear(n.points[0].s12, k.s12, std::string(k.what) + ": S12");
        expectNear(n.points[0].s22, k.s22, std::string(k.what) + ": S22");
    }
    // MA at -30 degrees, the second point of the first case.
    const TouchstoneRead ma = readTouchstone(cases[0].text, 1);
    // The table checks only the first point, so the MA angle is checked here: acos(-1) is pi, and
    // -30 degrees is -pi/6 radians.
    expectNear(ma.network.points[1].s11, std::polar(0.4, -std::acos(-1.0) / 6), "0.4 at -30 degrees");
}

// Z12 = Z21 = 10, so the 21_12 data order cannot change the result. The check goes through the
// terminated input and output impedances instead of the full matrix conversion.
TEST(TouchstoneReader, ConvertsTwoPortZInOhmsWithTheReferenceOfEachPort) {
    // Z = [60+5j 10; 10 80-5j] ohms at 50 and 75 ohms: z_ij = Z_ij / sqrt(R_i R_j), S = (z-1)(z+1)^-1.
    // Port 1 with port 2 in 75 ohms: Zin = Z11 - Z12 Z21 / (Z22 + 75); S11 = (Zin - 50)/(Zin + 50).
    const TouchstoneRead read = readTouchstone(
        "[Version] 2.0\n# MHz Z RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n[Reference] 50 75\n"
        "[Network Data]\n100 60 5 10 0 10 0 80 -5\n",
        2);
    ASSERT_EQ(read.error, "");
    // Z12 Z21 = 100, and Z22 + 75 = 155 - 5j, with port 2 loaded by its own reference.
    const Complex zin = Complex(60, 5) - 100.0 / Complex(155, -5);
    // The ports are swapped: Z22 - 100/(Z11 + 50) = 80 - 5j - 100/(110 + 5j). S22 is then taken
    // against port 2's 75 ohms.
    const Complex zout = Complex(80, -5) - 100.0 / Complex(110, 5);
    expectNear(read.network.points[0].s11, (zin - 50.0) / (zin + 50.0), "S11");
    expectNear(read.network.points[0].s22, (zout - 75.0) / (zout + 75.0), "S22");
}

// ---- Files that are refused ----

TEST(TouchstoneReader, RefusesWithTheLineAndTheReason) {
    // One refused file, with the whole message expected, starting with the line the reader blames.
    struct Case {
        const char* what;
        std::string text;
        int portsOfName;
        std::string error;
    };
    // The eight numbers after a two-port frequency. Appended after "100", it makes a complete
    // nine-number record on one line.
    const std::string twoPortLine = " 0.1 0 0.2 0 0.3 0 0.4 0\n";
    const Case cases[] = {
        {"descending frequencies", "# MHz S RI\n200 0 0\n100 0 0\n", 1,
         "line 3: frequencies must ascend (100 after 200)"},
        {"a repeated frequency, version 2 2-port",
         "[Version] 2.0\n# MHz S RI\n[Number of Ports] 2\n[Network Data]\n100" + twoPortLine + "100" +
             twoPortLine,
         0, "line 6: frequencies must ascend (100 after 100)"},
        {"3 ports by name", "# MHz S RI\n100 0 0\n", 3,
         "line 1: 3-port data is not supported: a device has one input and one output, so only 1- and 2-port "
         "files can be imported"},
        {"3 ports by keyword", "[Version] 2.0\n# MHz S RI\n[Number of Ports] 3\n", 0,
         "line 3: 3-port data is not supported: a device has one input and one output, so only 1- and 2-port "
         "files can be imported"},
        {"an unknown word", "# MHz S XY\n100 0 0\n", 1,
         "line 1: bad option line: unknown word 'XY' (expected Hz, kHz, MHz or GHz; S, Y or Z; RI, MA or DB; R "
         "and a resistance)"},
        {"G-parameters", "# MHz G RI\n", 1, "line 1: bad option line: G-parameters are not supported (S, Y or Z only)"},
        {"R without a value", "# MHz S RI R\n", 1, "line 1: bad option line: R needs a resistance above 0 ohms"},
        {"a complex R", "# MHz S RI R (50+50j)\n100 0 0\n", 1,
         "line 1: bad option line: a complex reference impedance is not supported (R needs a resistance above 0 "
         "ohms)"},
        {"a complex [Reference]", "[Version] 2.0\n[Number of Ports] 1\n[Reference] 50+j25\n", 0,
         "line 3: a complex reference impedance is not supported (a reference must be a resistance above 0 ohms)"},
        {"two units", "# MHz GHz\n", 1, "line 1: bad option line: two frequency units"},
        {"the option line after the data", "100 0 0\n# MHz\n", 1, "line 2: the option line must come before the data"},
        {"a truncated line", "# MHz S RI\n100 0.1 0 0.2 0 0.3 0\n200" + twoPortLine, 2,
         "line 2: 7 of the 9 numbers of one frequency, and line 3 does not complete them (a truncated line?)"},
        {"truncated at the end", "# MHz S RI\n100 0.1 0 0.2\n", 2,
         "line 2: 4 of the 9 numbers of one frequency, and the file ends there (a truncated line?)"},
        {"too many numbers", "# MHz S RI\n100 0.1 0 0.2\n", 1, "line 2: 4 numbers; a 1-port needs 3 for one frequency"},
        // A version 1 2-port's noise block starts only at a line of five numbers: a full line whose
        // frequency repeats or falls is a fault of the data, not the end of it.
        {"a repeated frequency, version 1 2-port", "# MHz S RI\n100" + twoPortLine + "200" + twoPortLine + "200" +
             twoPortLine + "300" + twoPortLine,
         2, "line 4: frequencies must ascend (200 after 200)"},
        {"a falling frequency, version 1 2-port", "# MHz S RI\n100" + twoPortLine + "200" + twoPortLine + "150" +
             twoPortLine,
         2, "line 4: frequencies must ascend (150 after 200)"},
        // A record split after five numbers looks like a noise line until the next line.
        {"a falling frequency on a split line, version 1 2-port",
         "# MHz S RI\n100" + twoPortLine + "200" + twoPortLine + "150 0.1 0 0.2 0\n 0.3 0 0.4 0\n", 2,
         "line 5: a line of the noise block (from line 4, where the frequency stops rising) needs 5 numbers: "
         "frequency, minimum noise figure, the optimum reflection's magnitude and angle, noise resistance"},
        {"a data line after the noise block",
         "# MHz S RI\n100" + twoPortLine + "200" + twoPortLine + "100 1.5 0.5 30 0.4\n300" + twoPortLine, 2,
         "line 5: a line of the noise block (from line 4, where the frequency stops rising) needs 5 numbers: "
         "frequency, minimum noise figure, the optimum reflection's magnitude and angle, noise resistance"},
        {"not a number", "100 0.1 abc\n", 1, "line 1: 'abc' is not a number"},
        {"a frequency past any unit", "1e306 0 0\n", 1, "line 1: a frequency out of range"},
        {"two frequencies that are one in MHz", "# Hz S RI\n1e-320 0 0\n2e-320 0 0\n", 1,
         "line 3: frequencies must ascend (2e-320 after 1e-320)"},
        {"not finite", "100 nan 0\n", 1, "line 1: 'nan' is not a number"},
        {"a keyword in a version 1 file", "# MHz\n[Reference] 50\n", 1, "line 2: [Reference] in a version 1 file"},
        {"version 3", "[Version] 3.0\n", 0, "line 1: Touchstone version 3.0 is not supported (1.x and 2.0)"},
        {"no [Network Data]", "[Version] 2.0\n# MHz\n[Number of Ports] 1\n100 0 0\n", 0,
         "line 4: data before [Network Data]"},
        {"a count that disagrees",
         "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 2\n[Network Data]\n1 0 0\n", 0,
         "line 6: [Number of Frequencies] is 2 but the file has 1"},
        {"a reference of 0", "[Version] 2.0\n[Number of Ports] 1\n[Reference] 0\n", 0,
         "line 3: a reference must be a resistance above 0 ohms"},
        {"a name without a port count", "100 0 0\n", 0, "line 1: the port count is unknown: name the file .s1p or .s2p"},
        {"no data", "! nothing\n# MHz\n", 1, "line 3: no network data"},
        {"y = -1, no S equivalent", "# MHz Y RI\n100 -1 0\n", 1, "line 2: these parameters have no scattering equivalent"},
    };
    for (const Case& k : cases) {
        const TouchstoneRead read = readTouchstone(k.text, k.portsOfName);
        EXPECT_EQ(read.error, k.error) << k.what;
        // Every refusal must also return no points, even when earlier lines parsed, as in the
        // descending case whose first point is valid.
        EXPECT_TRUE(read.network.points.empty()) << k.what;
    }
}

TEST(TouchstoneReader, TakesThePortCountFromTheName) {
    // The count is the digits between s and p, in either case and with any number of digits, so 12
    // gives 12. A 3 is returned here although readTouchstone refuses 3 ports. A bare "s2p", an
    // extension without digits, or one with a non-digit gives 0.
    for (auto [name, ports] : {std::pair{"amp.s2p", 2}, {"LOAD.S1P", 1}, {"x.s3p", 3}, {"x.s12p", 12},
                               {"x.txt", 0}, {"s2p", 0}, {"x.sp", 0}, {"x.sxp", 0}})
        EXPECT_EQ(portsOfFileName(name), ports) << name;
}

}  // namespace
