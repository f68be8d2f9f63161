// zmatch-synth: matching networks for a design's terminations, ranked by their worst return loss
// over the design's frequencies and written as designs that zmatch opens on the tuning screen;
// or a design's own ladder with its values refined.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "design/DesignCircuit.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "library/MeasuredLoad.h"
#include "model/ShortestReal.h"
#include "platform/Paths.h"
#include "synth/BodeFano.h"
#include "synth/CandidateFolder.h"
#include "synth/Candidates.h"
#include "synth/Synthesis.h"
#include "synth/Tolerance.h"

namespace {

using enum cli::Status;
using enum cli::OptionKind;

// Used when -o is given without --write: the first five candidates of the table are written as
// designs.
constexpr int DefaultWritten = 5;
// Upper bound that parseWritten accepts for --write, so the numbered designs run from 1.zmatch to
// at most 99.zmatch.
constexpr int MostWritten = 99;

// ---- The options ----

enum class Option {
    // Each option's enum value; Count stays last so the static_assert below can compare it with
    // the number of rows in Options.
    Output, Series, Write, Resume, Lines, Replace, Refine, Load, LoadPort, Band, Source, Tolerance, InductorQ, CapacitorQ,
    Elements, Progress, Count
};

// The table cli::readArguments reads the command line with: each row gives an option's enum value,
// its spelling, whether it takes a value and, for -o, a second spelling. --band is Valued and read
// through args.values, so it may be given more than once.
constexpr cli::OptionRow<Option> Options[] = {
    {Option::Output, "-o", Valued, "--output"},
    {Option::Series, "--series", Valued},
    {Option::Write, "--write", Valued},
    {Option::Resume, "--resume", Flag},
    {Option::Lines, "--lines", Flag},
    {Option::Replace, "--replace", Flag},
    {Option::Refine, "--refine", Flag},
    {Option::Load, "--load", Valued},
    {Option::LoadPort, "--load-port", Valued},
    {Option::Band, "--band", Valued},  // again for every band
    {Option::Source, "--source", Valued},
    {Option::Tolerance, "--tolerance", Valued},
    {Option::InductorQ, "--q-l", Valued},
    {Option::CapacitorQ, "--q-c", Valued},
    {Option::Elements, "--elements", Valued},
    {Option::Progress, "--progress", Flag},
};
// Checks only that the row count matches the enum count. A missing row and a duplicated row
// together would still pass.
static_assert(std::size(Options) == size_t(Option::Count), "one row per option");

// ---- The modes ----

enum class Mode { Search, Refine };

// One mode's help: the option that selects it, its usage lines and its long help, printed by
// printToolHelp and cli::printVerbHelp.
struct ModeRow {
    Mode mode;
    std::string_view option;  // "" for the search, which needs none
    std::string_view usage;
    std::string_view help;
};
// Indexed by size_t(mode) in run, so the rows must stay in the order of the Mode enum: Search
// first, then Refine.
constexpr ModeRow Modes[] = {
    {Mode::Search, "",
     "DESIGN.zmatch|--resume [-o DIR [--replace]] [--write N] [--lines] [--series E12|E24|E48|E96]\n"
     "    [--tolerance PCT|CPCT,LPCT] [--q-l Q[@MHZ]] [--q-c Q[@MHZ]] [--elements N] [--progress]\n"
     "    [--load FILE.s1p|FILE.s2p [--load-port 1|2] --band LOW:HIGH [--band LOW:HIGH ...] [--source OHMS]]",
     "Finds matching networks for the design's terminations (its frequencies, loads and sources;\n"
     "its elements are ignored): every ladder of series and shunt capacitors and inductors of 2\n"
     "to 4 elements (the L-networks in both orders, pi, T and two L sections in a row), an L of\n"
     "resonator arms (a series L-C in the series path, a parallel L-C to ground: 'arms') and, with\n"
     "--lines, a series line with an open or shorted stub on either side ('stub'), a quarter-wave\n"
     "transformer alone ('qw') or with a stub ('qw+stub'), its line a quarter wave long, and a\n"
     "double stub, its stubs an eighth of a wave apart ('2stub'); lines and stubs are searched up\n"
     "to a wavelength long.\n"
     "--elements N (2 to 6, default 4) is the most capacitors and inductors a ladder has (an arm\n"
     "is two); 5 and 6 add the wide-band ladders: low-pass ('lp': shunt C, series L, ... from\n"
     "either end), high-pass ('hp': series C, shunt L, ...) and band-pass ('bp': three arms, or\n"
     "two after a shunt L or a series C that resonates with the load's own C or L, with or\n"
     "without a last part to trim the match), started from Chebyshev filters over the band that\n"
     "take a load of R with C across it (or L in series) into their first element, and from\n"
     "Fano's best such filter. The search takes about half as long again.\n"
     "--progress tells on standard error how far the search is, as each ladder (a form with its\n"
     "kinds of part) has been searched: 'zmatch-synth: searched N of M ladders' (at most one line\n"
     "for each hundredth of the ladders); the table and the files are the same.\n"
     "For one frequency the L-networks are solved exactly (both solutions where they exist, none\n"
     "where the load lies out of that form's reach); every other form, and every form at several\n"
     "frequencies, is optimised for the best worst-case return loss.\n"
     "Prints the candidates: first those that meet the design's return-loss target (the tuning\n"
     "screen's RL target), the fewest parts first (an arm is two), then the others; best first\n"
     "within each. A ladder does at least as well as any smaller one within it, and one that\n"
     "does as well without a part (an arm's too) is left out. Each\n"
     "row: the worst return loss, the return loss at each frequency (both in dB, as the tuning\n"
     "screen's graph measures it, at most 100), the form and the elements from the load towards\n"
     "the source. Under the table, the values no one can buy or place, with the limit that\n"
     "binds: a capacitor below 0.1 pF, an inductor below 0.5 nH, a value held at a limit of the\n"
     "search. Beside it, a note when a row falls more than 3 dB below its worst half way between\n"
     "two of the design's frequencies (the load and source taken as straight lines between them):\n"
     "they are too sparse to stand for a band. When the load is a resistance with a capacitance\n"
     "across it or an inductance in series (at every frequency, within a thousandth) and the\n"
     "source one resistance, the last lines give the Bode-Fano limit: the most return loss any\n"
     "lossless network holds everywhere in the band (the design's lowest to highest frequency,\n"
     "or the bands), 20 log10(e) pi / (R C dw) or 20 log10(e) pi R / (L dw) dB for bands dw wide\n"
     "in all; a table that claims more does so only at its frequencies, too few for the band.\n"
     "-o DIR writes the first N (--write, default 5)\n"
     "as DIR/1.zmatch, DIR/2.zmatch ..., designs that zmatch opens on the tuning screen: the whole\n"
     "set or, when a file cannot be written, none. A folder that holds numbered designs already\n"
     "(an earlier run's), or that no file can be made in, is refused before the search; --replace\n"
     "replaces them and removes those numbered past the new set. The design read is never\n"
     "written over. A run stopped while its set goes into place (a kill, a power cut; SIGINT and\n"
     "SIGTERM wait for the whole set) is finished or undone by the next run into the folder.\n"
     "--load FILE takes the load from a Touchstone file instead, read as zmatch-library reads it\n"
     "(S11; --load-port 2: a 2-port's S22), over the bands given by --band LOW:HIGH in MHz (once\n"
     "for each band, at most 5): the worst return loss is that over every measured point inside\n"
     "the bands, nothing invented between them; a band's ends take a point a few units in the\n"
     "last place away (1.001 GHz read as 1000.9999999999999 MHz). Bands that overlap are joined,\n"
     "and a band past the file's first or last point is held to it, with a warning naming the\n"
     "part without data; the line 'bands:' gives each band searched with its points, the first\n"
     "and the last. The source is the design's (one for all its\n"
     "frequencies) or --source OHMS. Each design written holds 11 of those points (every band's\n"
     "ends, the rest spread between them) with the file's load there, so that it opens and tunes\n"
     "in zmatch; the table's worst is over every point and its design column over the 11.\n"
     "With --q-l or --q-c the candidates are searched for, and ranked by, the best worst-case\n"
     "transducer gain with the parts' losses (the column 'gain', best first, the fewer parts among\n"
     "equals), the return-loss target set aside."},
    {Mode::Refine, "--refine",
     "--refine DESIGN.zmatch|--resume [-o DIR] [--series E12|E24|E48|E96] [--tolerance PCT|CPCT,LPCT]\n"
     "    [--q-l Q[@MHZ]] [--q-c Q[@MHZ]]\n"
     "    [--load FILE.s1p|FILE.s2p [--load-port 1|2] --band LOW:HIGH [--band LOW:HIGH ...] [--source OHMS]]",
     "Keeps the design's own elements and kinds and optimises their values (C, L, a line's Zo and\n"
     "length) for the best worst-case return loss over the design's frequencies (with --q-l or\n"
     "--q-c, the best worst-case transducer gain with the parts' losses). Prints the return\n"
     "losses before and after, and writes the refined design as NAME.refined.zmatch beside the\n"
     "design (or in DIR with -o DIR), replacing an earlier one; the design itself is left as it is.\n"
     "With --series the values are standard ones, searched around the refined values and around\n"
     "the design's own: a design of that series already never comes back worse.\n"
     "With --load and --band, as for the search: the values are refined for every measured point\n"
     "inside the bands, and the refined design holds 11 of those points with the file's load\n"
     "there in place of the design's frequencies."},
};
// Checks only the count of rows; the order that run's indexing relies on is kept by hand.
static_assert(std::size(Modes) == size_t(Mode::Refine) + 1, "one row per mode");

// Help shared by both modes. It describes --resume, --series, --tolerance, the Q options and the
// exit statuses. It is handed to Tool and printed after the usage lines by printToolHelp.
constexpr std::string_view CommonHelp =
    "--resume takes zmatch's autosaved design. --series gives the capacitors and inductors values\n"
    "of that standard series, searched as such: no set of the values within three steps of each\n"
    "does better.\n"
    "--tolerance 2% (or per kind, C5%,L2%; from 0 to 50 %) adds the column 'corners': the worst\n"
    "return loss with every capacitor and inductor at either end of its tolerance, every corner\n"
    "tried (with more than 12 such values, a walk one value at a time towards the worst).\n"
    "--q-l Q[@MHZ] and --q-c Q[@MHZ] give the inductors and the capacitors a finite Q: every\n"
    "capacitor and inductor, the L-C pairs of the arms and the parts of every form; lines, stubs\n"
    "and a DIST CAP's capacitors stay lossless. The model: an inductor has a series resistance\n"
    "R = wL/Q(f) with Q(f) = Q*sqrt(f/MHZ) (skin effect: R grows as sqrt(f)); a capacitor has a\n"
    "series resistance R = 1/(w0*C*Q), w0 = 2*pi*MHZ, the same at every frequency (a constant\n"
    "ESR); without @MHZ the Q is the same at every frequency (R = wL/Q, R = 1/(wC*Q)). The table\n"
    "then adds 'gain', the worst transducer gain G_T = P_load/P_available over the points\n"
    "(mismatch and dissipation together), 'RL', the worst return loss with the losses, and\n"
    "'loss', the dissipative loss 10*log10(P_in/P_load) at the point of the worst gain (all in\n"
    "dB); the other columns (corners among them) and the written design are the lossless\n"
    "network zmatch shows. A ladder whose worst gain is no better than the load's alone is left out.\n"
    "Every file is written beside its final name and renamed into place.\n"
    "Status: 0 done; 1 a design it cannot use (unreadable, no frequencies, a resistance of 0\n"
    "that no lossless network can match, or no candidate better than the load alone: nothing\n"
    "is written then), a load file it cannot read or a measured resistance of 0 in a band, a\n"
    "folder it may not write into (an earlier run's designs without --replace, the design read\n"
    "among them) or a file it cannot write; 2 usage (a Q not above 0 or not Q[@MHZ] among them),\n"
    "a load file that is no Touchstone file the tool can use, or a band inside out or without a\n"
    "measured point (nothing is written).\n";

// Tool's name heads every refusal and progress line; refuse and refuseUsage go through it.
constexpr cli::Tool Tool = {
    .name = "zmatch-synth",
    .commonHelp = CommonHelp,
};

// The general help, printed only when --help is the sole argument. It lists each mode's usage line
// from Modes, then the common help, then points to the per-mode help.
void printToolHelp() {
    std::cout << "usage:\n";
    for (const ModeRow& row : Modes) std::cout << "  " << Tool.name << " " << row.usage << "\n";
    std::cout << "\n"
              << CommonHelp << "\n"
              << "zmatch-synth DESIGN.zmatch --help tells more about the search (its forms, --lines,\n"
                 "--elements, --progress, --load and --band, and the table); zmatch-synth --refine --help\n"
                 "about --refine.\n";
}

// Refusals default to Refused, status 1 in the help. Callers pass BadUsage for usage errors, which
// the help gives as status 2.
int refuse(const std::string& what, int status = Refused) { return Tool.refuse(what, status); }

// --progress: a line on standard error as each ladder has been searched, at most one for each
// hundredth of the run, and the last.
void tellProgress(int done, int total) {
    // Progress is throttled to whole hundredths of the run.
    constexpr int Steps = 100;
    // A line is printed only when done crosses into a new hundredth, or at the last ladder. With
    // total 250, done 3 gives 300/250 = 1 against 200/250 = 0, so it prints; done 4 gives 400/250
    // = 1 against 300/250 = 1, so it stays silent. With 100 ladders or fewer, every ladder prints.
    if (done < total && done * Steps / total == (done - 1) * Steps / total) return;
    // %.*s with an explicit length, because Tool.name is a string_view and need not end in a null.
    std::fprintf(stderr, "%.*s: searched %d of %d ladders\n", int(Tool.name.size()), Tool.name.data(), done, total);
    // Flushed at once so each line shows while the search goes on.
    std::fflush(stderr);
}

// ---- Arguments ----

std::string parseSeries(const std::string& text, int& series) {
    // Accepts 'E' or 'e' followed by exactly the digits of one of StandardSeries: "e24" gives 24,
    // but "E024" matches nothing. Like the other parsers here, it returns "" on success and the
    // message on failure, which run chains through error.empty().
    for (int s : StandardSeries)
        if (!text.empty() && (text[0] == 'E' || text[0] == 'e') && text.substr(1) == std::to_string(s)) {
            series = s;
            return "";
        }
    return "--series: '" + text + "' is not E12, E24, E48 or E96";
}

// Splits at the first colon and reads each side with wholeNumber: "88:108" gives low 88 and high
// 108. Whether low lies below high is not checked here.
std::string parseBand(const std::string& text, Band& band) {
    const size_t colon = text.find(':');
    const auto number = [](const std::string& part, double& value) {
        const std::optional<double> read = wholeNumber(part);
        if (read) value = *read;
        return read.has_value();
    };
    // No colon, or either side unreadable, gives the usage message; band may then hold a partly
    // read value, but run stops on the error.
    if (colon == std::string::npos || !number(text.substr(0, colon), band.low) ||
        !number(text.substr(colon + 1), band.high))
        return "--band: '" + text + "' is not LOW:HIGH in MHz";
    return "";
}

std::string parseParts(const std::string& text, int& parts) {
    // from_chars must consume the whole text: "4 " and "+4" are refused, as is any count outside
    // LeastParts..MostParts.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parts);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || parts < LeastParts ||
        parts > MostParts)
        return "--elements: '" + text + "' is not a count of parts from " + std::to_string(LeastParts) + " to " +
               std::to_string(MostParts);
    return "";
}

// The same whole-text rule as parseParts. An empty text fails inside from_chars, so no separate
// empty check is needed.
std::string parseWritten(const std::string& text, int& count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // Counts from 1 to MostWritten only: 0 would make -o write nothing.
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > MostWritten)
        return "--write: '" + text + "' is not a count from 1 to " + std::to_string(MostWritten);
    return "";
}

// ---- The table ----

std::string frequencyHeading(double mhz) {
    // %.6g keeps at most six significant digits and drops trailing zeros: 433.92 gives
    // "433.92MHz", 1000 gives "1000MHz".
    char text[32];
    std::snprintf(text, sizeof text, "%.6gMHz", mhz);
    return text;
}

// One width per design frequency: the heading's length plus one space, but at least 7, so a return
// loss up to "100.00" (six characters) still has a space before it. "433.92MHz" (9 characters)
// gives 10.
std::vector<int> columnWidths(const Design& d) {
    std::vector<int> widths;
    for (int i = 0; i < d.frequencyCount; ++i)
        widths.push_back(std::max(7, int(frequencyHeading(d.frequencies[i].frequency).size()) + 1));
    return widths;
}

// The corners column, when tolerances are given.
struct Corners {
    bool shown = false;
    Tolerance tolerance;
    const MatchProblem* problem = nullptr;
};

// A measured load's table shows the worst over the design's frequencies beside the worst over
// every point.
void printHeading(const Design& d, const std::vector<int>& widths, const char* first, const Corners& corners,
                  bool measured, bool lossy) {
    // The column order here must match printRow's: label, form, the three loss columns, worst,
    // design, corners, one column per frequency, elements.
    char text[64];
    std::printf("%4s  %-8s ", first, "form");
    if (lossy) std::printf("%6s %6s %6s ", "gain", "RL", "loss");
    std::printf("%6s ", "worst");
    if (measured) std::printf("%6s ", "design");
    if (corners.shown) std::printf("%8s ", "corners");
    for (int i = 0; i < d.frequencyCount; ++i) {
        // Each heading is right-aligned in its frequency's width from columnWidths, the same width
        // printRow uses for that column's values.
        std::snprintf(text, sizeof text, "%*s", widths[size_t(i)], frequencyHeading(d.frequencies[i].frequency).c_str());
        std::printf("%s", text);
    }
    std::printf("  elements from the load\n");
}

void printRow(const std::string& label, const Candidate& c, const std::vector<int>& widths, const Corners& corners,
              bool measured) {
    std::printf("%4s  %-8s ", label.c_str(), c.form.c_str());
    // Gain, return loss and dissipative loss with the parts' Q, in the same order as
    // printHeading's "gain RL loss".
    if (c.lossy) std::printf("%6.2f %6.2f %6.2f ", c.withLosses.gain, c.withLosses.returnLoss, c.withLosses.dissipation);
    std::printf("%6.2f ", c.worst);
    if (measured) std::printf("%6.2f ", c.designWorst);
    // The corner return loss is computed here, as each row is printed, from the problem and the
    // row's elements; nothing is stored in the candidate.
    if (corners.shown) std::printf("%8.2f ", cornerReturnLoss(*corners.problem, c.elements, corners.tolerance));
    // c.returnLoss is indexed like the design's frequencies, one width per frequency.
    for (size_t i = 0; i < widths.size(); ++i) std::printf("%*.2f", widths[i], c.returnLoss[i]);
    std::printf("  %s\n", describeElements(c.elements).c_str());
}

// Under the table: the values of these rows (labelled as in the table) that no one can buy or
// place, with the limit that binds.
void printWarnings(const std::vector<std::string>& labels, const std::vector<const Candidate*>& rows) {
    // The heading line is printed once, before the first warning of any row, and not at all when
    // no row has one.
    bool first = true;
    for (size_t k = 0; k < rows.size(); ++k)
        for (const std::string& warning : valueWarnings(*rows[k])) {
            if (first) std::printf("values no one can buy or place:\n");
            first = false;
            std::printf("  %s: %s\n", labels[k].c_str(), warning.c_str());
        }
}

// Beside the table: whether the design's frequencies are too sparse to stand for a band, told
// by the first row that falls between them.
void printSparseNote(const std::vector<std::string>& labels, const std::vector<const Candidate*>& rows,
                     const Design& design) {
    // falling counts the rows whose return loss drops between frequencies; first and shown
    // remember only the first such row and its point, which the note names.
    size_t falling = 0, first = 0;
    SparsePoint shown;
    for (size_t k = 0; k < rows.size(); ++k) {
        SparsePoint point;
        if (!sparseBetween(design, *rows[k], point)) continue;
        // The comma expression sets both the row index and its point when the first falling row is
        // found.
        if (falling++ == 0) first = k, shown = point;
    }
    // No row falls between the frequencies, so no note is printed.
    if (falling == 0) return;
    std::printf("note: the design's frequencies are too sparse to stand for a band: half way between %.6g and\n"
                "%.6g MHz (the load and source taken as straight lines between them) %s gives %.2f dB against\n"
                "its worst of %.2f dB; %zu of %zu rows fall so between the frequencies\n",
                shown.below, shown.above, labels[first].c_str(), shown.returnLoss, rows[first]->worst, falling,
                rows.size());
}

// Above a table of lossy parts: what its loss columns hold.
void printLossesHeading(const Losses& losses) {
    // Without any finite Q the table has no loss columns, so this heading is skipped.
    if (!losses.any()) return;
    const auto part = [](const char* name, const PartQ& q) {
        char text[96];
        // A Q not above 0 marks that kind of part lossless; the !(> 0) form also treats NaN as
        // lossless. With a frequency it reads as, for example, "inductors Q 50 at 100 MHz".
        if (!(q.q > 0)) std::snprintf(text, sizeof text, "%s lossless", name);
        else if (q.frequency > 0) std::snprintf(text, sizeof text, "%s Q %.6g at %.6g MHz", name, q.q, q.frequency);
        else std::snprintf(text, sizeof text, "%s Q %.6g", name, q.q);
        return std::string(text);
    };
    std::printf("lossy parts (%s, %s): gain is the worst transducer gain, RL the worst return loss\n"
                "with the losses, loss the parts' dissipative loss at the point of the worst gain (all dB);\n"
                "worst and the frequencies' columns are the lossless network as written\n",
                part("inductors", losses.inductor).c_str(), part("capacitors", losses.capacitor).c_str());
}

// ---- Writing ----

// The design's text, or "" with `problem` set (naming `path`) when zmatch could not open it:
// such a text is never written.
std::string checkedText(const Design& design, const std::filesystem::path& path, std::string& problem) {
    // The text is parsed back with readDesign and returned only if it reads. Callers treat "" as a
    // refusal and write nothing.
    const std::string text = writeDesign(design);
    const DesignReading check = readDesign(text);
    if (check.ok) return text;
    problem = path.string() + ": the design would not read back (line " + std::to_string(check.line) + ": " +
              check.problem + "), so nothing is written";
    return "";
}

// Creates the folder and any parents, then checks that the path is a directory. This also catches
// an existing plain file of that name.
bool makeFolder(const std::filesystem::path& folder, std::string& problem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        problem = folder.string() + ": cannot create the folder: " + error.message();
        return false;
    }
    return true;
}

// ---- The modes' work ----

// Under a measured load's heading: the points each band takes, its first and last among them.
void printBandPoints(const MatchProblem& problem) {
    // Only a measured load has bands of points to list; a design's own frequencies print nothing
    // here.
    if (problem.measured) std::printf("bands: %s\n", bandPointsText(problem).c_str());
}

// Under the table, for a load of a resistance with a capacitance across it or an inductance in
// series: the most any lossless network holds over the bands (a design's own: from its lowest to
// its highest frequency), and whether the table's best claims more, which only frequencies too
// sparse for the band allow.
void printBodeFano(const MatchProblem& problem, const std::vector<Band>& bands, double best) {
    // Reduces the problem to a resistance with a capacitance across it or an inductance in series.
    const SimpleLoad load = simpleLoadOf(problem);
    const std::string note = bodeFanoNote(load, bands);
    // An empty note means the load or the source is not of that simple kind, so no limit is given.
    if (note.empty()) return;
    std::printf("%s\n", note.c_str());
    // The best worst-case in the table can beat the lossless limit only because it is measured at
    // discrete points. This line tells so.
    if (best > bodeFanoLimit(load, bandsWidth(bands)))
        std::printf("  the table claims more only at its %s, between which the ladders fall below it\n",
                    problem.measured ? "measured points" : "frequencies");
}

// `loadName`: the measured load's, "" for the design's own terminations.
int search(const cli::Arguments& args, const std::string& path, const Design& design,
           const MatchProblem& problem, const SynthesisOptions& options, const Corners& corners, int written,
           const std::string& loadName) {
    // Candidates come back already ranked: those meeting the target first, fewest parts first,
    // then the others.
    const std::vector<Candidate> candidates = synthesise(design, problem, options);
    // No candidate at all means none beats the load alone. The run stops with status 1 before
    // printing or writing anything.
    if (candidates.empty())
        return refuse(path + ": no candidate does better than the load alone at every " +
                      (problem.measured ? "measured point" : "frequency") + "; nothing is written");

    if (problem.measured)
        std::printf("%s: load %s, %d measured point%s in the bands, %d of them in the designs, ZO %.6g ohm;\n"
                    "return loss in dB, worst over every point, design over the design's frequencies\n",
                    path.c_str(), loadName.c_str(), problem.count, problem.count == 1 ? "" : "s", design.frequencyCount,
                    design.referenceImpedance);
    else
        std::printf("%s: %d frequenc%s, ZO %.6g ohm; return loss in dB\n", path.c_str(), design.frequencyCount,
                    design.frequencyCount == 1 ? "y" : "ies", design.referenceImpedance);
    // The band list and the loss heading sit between the summary line and the table's heading.
    printBandPoints(problem);
    printLossesHeading(options.losses);
    const std::vector<int> widths = columnWidths(design);
    printHeading(design, widths, "#", corners, problem.measured, options.losses.any());
    std::vector<std::string> labels;
    std::vector<const Candidate*> rows;
    for (size_t k = 0; k < candidates.size(); ++k) {
        // The table's label is the bare number; the warnings and note below use "#N" so they can
        // be told apart from other numbers.
        printRow(std::to_string(k + 1), candidates[k], widths, corners, problem.measured);
        labels.emplace_back(1, '#');  // in steps: GCC 12 warns (-Wrestrict, wrongly) at "literal" + a temporary
        labels.back() += std::to_string(k + 1);
        rows.push_back(&candidates[k]);
    }
    // The sparseness note needs frequencies that stand for a band. A measured load's worst is
    // already over every measured point, so it is skipped there.
    if (!problem.measured) printSparseNote(labels, rows, design);
    printWarnings(labels, rows);
    // The Bode-Fano bands are the measured bands, or else one band from the lowest to the highest
    // design frequency: 100, 150 and 120 MHz give 100:150.
    std::vector<Band> bands = problem.bands;
    if (bands.empty()) {
        const auto [low, high] = std::minmax_element(problem.frequencies.begin(), problem.frequencies.end());
        bands.push_back({*low, *high});
    }
    // The best worst-case over all candidates, compared with the Bode-Fano limit; it starts at 0
    // dB.
    double best = 0;
    for (const Candidate& c : candidates) best = std::max(best, c.worst);
    printBodeFano(problem, bands, best);

    // Without -o the run ends after the table, with status 0 and no file touched.
    if (!args.has(Option::Output)) return Done;
    const std::string& folder = args.value(Option::Output);
    std::string problemText;
    std::vector<std::string> texts;
    // Writes at most `written` designs, fewer when the search found fewer candidates.
    for (size_t k = 0; k < std::min(candidates.size(), size_t(written)); ++k) {
        const std::filesystem::path file = std::filesystem::path(folder) / (std::to_string(k + 1) + ".zmatch");
        // Every text is built and checked before any file is written, so a design that would not
        // read back refuses the whole set and leaves the folder as it was.
        texts.push_back(checkedText(candidateDesign(design, candidates[k].elements), file, problemText));
        if (texts.back().empty()) return refuse(problemText);
    }
    std::vector<std::string> said;
    // The whole set goes into place together, replacing earlier numbered designs only with
    // --replace. said collects the lines that report what was done.
    if (!writeCandidateSet(folder, path, args.has(Option::Replace), texts, said, problemText))
        return refuse(problemText);
    for (const std::string& line : said) std::printf("%s\n", line.c_str());
    return Done;
}

// `design`: for a measured load, the design as written, holding a few of the problem's points.
int refine(const cli::Arguments& args, const std::string& path, const Design& design,
           const MatchProblem& problem, const SynthesisOptions& options, const Corners& corners,
           const std::string& loadName) {
    // A design with no elements has nothing to refine; status 1, nothing written.
    if (design.elementCount == 0) return refuse(path + ": the design has no elements to refine; nothing is written");
    Candidate before;
    before.form = "design";
    // The design's elements are stored from index 1, so elementCount of them start at elements +
    // 1.
    before.elements.assign(design.elements + 1, design.elements + 1 + design.elementCount);
    // The "before" row is scored the same way as the refined one: first settled through the
    // circuit, then judged over the problem's points with the same losses.
    settleThroughCircuit(design, before);
    judgeOnProblem(problem, options.losses, before);
    const Candidate after = refineLadder(design, problem, options);

    // For a measured load the summary comes first and the band list under it. For the design's own
    // frequencies there is no band list, and the summary is printed after it.
    if (problem.measured)
        std::printf("%s: load %s, %d measured point%s in the bands, %d of them in the design, %d elements;\n"
                    "return loss in dB, worst over every point, design over the design's frequencies\n",
                    path.c_str(), loadName.c_str(), problem.count, problem.count == 1 ? "" : "s",
                    design.frequencyCount, design.elementCount);
    printBandPoints(problem);
    if (!problem.measured)
        std::printf("%s: %d frequenc%s, %d elements; return loss in dB\n", path.c_str(), design.frequencyCount,
                    design.frequencyCount == 1 ? "y" : "ies", design.elementCount);
    printLossesHeading(options.losses);
    const std::vector<int> widths = columnWidths(design);
    printHeading(design, widths, "", corners, problem.measured, options.losses.any());
    // Two rows with empty labels: the design's own values first, then the refined ones.
    printRow("", before, widths, corners, problem.measured);
    printRow("", after, widths, corners, problem.measured);
    // Only the refined row is checked for sparseness and unbuyable values, labelled "refined" in
    // the messages.
    if (!problem.measured) printSparseNote({"refined"}, {&after}, design);
    printWarnings({"refined"}, {&after});

    const std::filesystem::path source = path;
    // With -o the refined design goes into that folder; otherwise it goes beside the design read.
    const std::filesystem::path folder =
        args.has(Option::Output) ? std::filesystem::path(args.value(Option::Output)) : source.parent_path();
    std::string problemText;
    // Only the -o folder may need creating: the design's own folder already holds the design.
    if (args.has(Option::Output) && !makeFolder(folder, problemText)) return refuse(problemText);
    // The name is the design's stem plus ".refined.zmatch": "amp.zmatch" becomes
    // "amp.refined.zmatch".
    const std::filesystem::path file = folder / (source.stem().string() + ".refined.zmatch");
    std::error_code error;
    // Refuses when the output path names the same file as the design read, so the design is never
    // written over. If the file does not exist yet, the check gives false and the run goes on.
    if (std::filesystem::equivalent(file, source, error))
        return refuse(file.string() + " is the design read: give another folder; nothing is written");
    // Only chooses the word "replaced" or "wrote" in the last line.
    const bool earlier = std::filesystem::exists(file, error);
    Design refined = design;
    // The refined values overwrite the copied design's elements from index 1, keeping its
    // frequencies, terminations and other settings.
    std::copy(after.elements.begin(), after.elements.end(), refined.elements + 1);
    const std::string text = checkedText(refined, file, problemText);
    if (text.empty()) return refuse(problemText);
    // The checked text is saved by saveDesignText; a failure refuses with status 1.
    if (!saveDesignText(file.string(), text, problemText)) return refuse(problemText);
    std::printf("%s %s\n", earlier ? "replaced" : "wrote", file.string().c_str());
    return Done;
}

int run(const std::vector<std::string>& argv) {
    // Any unknown option or missing value comes back in args.problem and is refused as usage
    // before anything else.
    const cli::Arguments args = cli::readArguments(argv, Options);
    if (!args.problem.empty()) return Tool.refuseUsage(args.problem);
    // --refine picks the refine mode; everything else is the search.
    const Mode mode = args.has(Option::Refine) ? Mode::Refine : Mode::Search;
    if (args.help) {
        // --help alone prints the general help. With anything else beside it ("DESIGN --help",
        // "--refine --help") the chosen mode's own help is printed.
        if (mode == Mode::Search && argv.size() == 1) printToolHelp();
        else cli::printVerbHelp(Tool, Modes[size_t(mode)].usage, Modes[size_t(mode)].help);
        return Done;
    }
    const bool resume = args.has(Option::Resume);
    // Exactly one design: a single operand, or --resume with no operand.
    if (args.operands.size() + (resume ? 1 : 0) != 1) return Tool.refuseUsage("give one design, or --resume");
    // Options that only the search reads; with --refine they are refused, not ignored.
    const bool searchOnly = args.has(Option::Lines) || args.has(Option::Write) || args.has(Option::Replace) ||
                            args.has(Option::Elements) || args.has(Option::Progress);
    if (mode == Mode::Refine && searchOnly)
        return refuse("--lines, --write, --replace, --elements and --progress belong to the search, not to --refine",
                      BadUsage);
    const bool measured = args.has(Option::Load);
    if (!measured && (args.has(Option::Band) || args.has(Option::Source) || args.has(Option::LoadPort)))
        return refuse("--band, --source and --load-port are for a measured load: give --load FILE", BadUsage);
    if (measured && !args.has(Option::Band)) return refuse("--load needs a band: give --band LOW:HIGH in MHz", BadUsage);
    if (args.has(Option::Write) && !args.has(Option::Output))
        return refuse("--write counts the designs -o writes: give -o DIR", BadUsage);
    if (args.has(Option::Replace) && !args.has(Option::Output))
        return refuse("--replace is for the designs -o writes: give -o DIR", BadUsage);
    SynthesisOptions options;
    options.lines = args.has(Option::Lines);
    // The callback is set only with --progress. Without it, options.progress keeps its default.
    if (args.has(Option::Progress)) options.progress = tellProgress;
    int written = DefaultWritten;
    std::string error;
    // The parsers run in turn, and each runs only while no earlier one has failed, so at most one
    // message is reported.
    if (args.has(Option::Series)) error = parseSeries(args.value(Option::Series), options.series);
    if (error.empty() && args.has(Option::Write)) error = parseWritten(args.value(Option::Write), written);
    if (error.empty() && args.has(Option::Elements)) error = parseParts(args.value(Option::Elements), options.mostParts);
    std::vector<Band> bands;
    for (const std::string& text : args.values(Option::Band))
        if (error.empty()) error = parseBand(text, bands.emplace_back());
    int port = 1;
    // "1" keeps the default port; only "2" changes it, and any other text is an error.
    if (error.empty() && args.has(Option::LoadPort) && args.value(Option::LoadPort) != "1") {
        if (args.value(Option::LoadPort) == "2") port = 2;
        else error = "--load-port: 1 or 2";
    }
    double sourceOhms = 0;
    if (error.empty() && args.has(Option::Source)) {
        const std::string& text = args.value(Option::Source);
        // Unreadable text becomes 0, so it fails the test below along with negatives; !(> 0) also
        // refuses NaN.
        sourceOhms = wholeNumber(text).value_or(0.0);
        if (!(sourceOhms > 0))
            error = "--source: '" + text + "' is not a resistance above 0 ohms";
    }
    Corners corners;
    corners.shown = args.has(Option::Tolerance);
    if (error.empty() && corners.shown) error = parseTolerance(args.value(Option::Tolerance), corners.tolerance);
    if (error.empty() && args.has(Option::InductorQ))
        error = parseQ("--q-l", args.value(Option::InductorQ), options.losses.inductor);
    if (error.empty() && args.has(Option::CapacitorQ))
        error = parseQ("--q-c", args.value(Option::CapacitorQ), options.losses.capacitor);
    // All argument errors end here with BadUsage, before the design or the load file is read.
    if (!error.empty()) return refuse(error, BadUsage);

    // --resume reads zmatch's autosaved design. An empty path means no state folder could be
    // found.
    const std::string path = resume ? autosaveToRead() : args.operands[0];
    if (path.empty()) return refuse("neither XDG_STATE_HOME nor HOME names a folder: no autosaved design");
    // A missing design and a refused one give different messages, both with status 1.
    const DesignFileReading reading = readDesignFile(path);
    if (reading.status == DesignFileReading::Status::Missing) return refuse(path + ": no such design");
    if (reading.status == DesignFileReading::Status::Refused) return refuse(reading.message);
    MatchProblem problem;
    // Copied so that a measured load can replace it with the written design of 11 points; the
    // design read stays in reading.design.
    Design design = reading.design;
    MeasuredLoad load;
    if (measured) {
        int status = 0;
        // The reader sets status itself, so an unreadable file and one the tool cannot use can
        // refuse with different codes.
        const std::string unread = readMeasuredLoad(args.value(Option::Load), port, load, status);
        if (!unread.empty()) return refuse(unread + "; nothing is written", status);
        // The source is --source as a pure resistance; without it, sweepSource takes the source
        // from the design, which must be one for all its frequencies.
        std::complex<double> source(sourceOhms, 0);
        if (!args.has(Option::Source)) {
            const std::string unknown = sweepSource(reading.design, source);
            if (!unknown.empty()) return refuse(path + ": " + unknown + " (or give --source OHMS); nothing is written");
        }
        bool usage = false;
        std::vector<std::string> notes;
        // Builds both the problem over the measured points in the bands and the design holding 11
        // of them. usage marks band errors (inside out, no point) that refuse as BadUsage.
        const std::string unusable = bandProblemOf(reading.design, load.frequencies, load.impedances, bands, source,
                                                   problem, design, usage, &notes);
        if (!unusable.empty())
            return refuse(args.value(Option::Load) + ": " + unusable + "; nothing is written", usage ? BadUsage : Refused);
        // Warnings about bands held to the file's range go to standard error; the run continues.
        for (const std::string& note : notes)
            std::cerr << Tool.name << ": " << args.value(Option::Load) << ": " << note << "\n";
    } else {
        const std::string unusable = matchProblemOf(reading.design, problem);
        if (!unusable.empty()) return refuse(path + ": " + unusable + "; nothing is written");
    }
    // Points at the local problem, which outlives every use: refine and search both return before
    // run does.
    corners.problem = &problem;

    // The refine mode ends here; the -o folder checks below belong to the search.
    if (mode == Mode::Refine) return refine(args, path, design, problem, options, corners, load.name);
    // The folder is looked at before the search, which takes a while.
    if (args.has(Option::Output)) {
        const std::string unwritable =
            checkCandidateFolder(args.value(Option::Output), path, args.has(Option::Replace));
        // An earlier run's designs without --replace, or a folder no file can be made in, refuse
        // here with status 1 before any search work.
        if (!unwritable.empty()) return refuse(unwritable);
    }
    return search(args, path, design, problem, options, corners, written, load.name);
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so argv.size() == 1 in run means a single argument, as the
    // --help check expects.
    return cli::runRefusingOutOfMemory(Tool, [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
