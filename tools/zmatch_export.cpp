// zmatch-export: a design file of zmatch out to the tools engineers use next: a SPICE netlist or
// subcircuit, the network's Touchstone file, the node table or element list (also over a measured
// load), a plot, a picture of the screen, and the capacitors and inductors at standard values. The
// work lives in export/; this file only parses.
#include <charconv>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "export/Export.h"
#include "model/ShortestReal.h"
#include "platform/Paths.h"

namespace {

using enum cli::Status;
using enum cli::OptionKind;

// ---- The options ----

enum class Option { Output, Resume, Ref, From, To, Points, Json, Screen, Scale, Series, Write, Subckt, Elements, DesignFrequencies, Load, LoadPort, Bom, Z0, Format, Unit, Version,
                    // Count follows the real options, so that its value equals the number of rows
                    // the table must hold.
                    Count };

// Maps each Option to its spelling and kind. Valued takes a value, Flag takes none, and
// OptionalWord lets --subckt stand alone or take a name.
constexpr cli::OptionRow<Option> Options[] = {
    {Option::Output, "-o", Valued},
    {Option::Resume, "--resume", Flag},
    {Option::Ref, "--ref", Valued},
    {Option::From, "--from", Valued},
    {Option::To, "--to", Valued},
    {Option::Points, "--points", Valued},
    {Option::Json, "--json", Flag},
    {Option::Screen, "--screen", Valued},
    {Option::Scale, "--scale", Valued},
    {Option::Series, "--series", Valued},
    {Option::Write, "--write", Valued},
    {Option::Subckt, "--subckt", OptionalWord},
    {Option::Elements, "--elements", Flag},
    {Option::DesignFrequencies, "--design-frequencies", Flag},
    {Option::Load, "--load", Valued},
    {Option::LoadPort, "--load-port", Valued},
    {Option::Bom, "--bom", Valued},
    {Option::Z0, "--z0", Valued},
    {Option::Format, "--format", Valued},
    {Option::Unit, "--unit", Valued},
    {Option::Version, "--version", Valued},
};
// The build fails when an Option has no row. It checks the count only, not the order.
static_assert(std::size(Options) == size_t(Option::Count), "one row per option");

// ---- The verbs ----

enum class Verb { Spice, Touchstone, Table, Picture, Standard, Plot };

// One verb: its word on the command line, the options it accepts, and its usage and help text.
struct VerbRow {
    Verb verb;
    std::string_view name;
    std::vector<Option> options;  // beyond -o and --resume, which every verb takes
    // Given to refuseVerbUsage when the number of operands is wrong.
    std::string_view usage;
    std::string_view help;
};
// Each verb's extra options are checked in run(). Any option a verb does not list, apart from -o
// and --resume, is refused there with status 2.
const VerbRow Verbs[] = {
    {Verb::Spice, "spice", {Option::Subckt, Option::From, Option::To, Option::Points},
     "spice DESIGN [--subckt [NAME]] [--from MHZ --to MHZ --points N] [-o FILE.cir]",
     "Writes a netlist that ngspice runs as it is (ngspice -b FILE.cir): the matching network as a\n"
     "subcircuit with ports (source end, load end), every element as SPICE elements (capacitors and\n"
     "inductors; L-C pairs as their two parts; stubs and series lines as lossless lines of the\n"
     "element's impedance and delay), and a test bench that prints the input impedance seen from\n"
     "the source end with the design's load at every design frequency K as \"rK = R\" and\n"
     "\"xK = X\" in ohms. A DIST CAP is its loaded line: exact as one line when its capacitors have no\n"
     "parasitic inductance, otherwise lumped sections of its line, each carrying its share of the\n"
     "capacitors, as many as bring the sections' S-parameters (against ZO) within 1e-6 of zmatch's\n"
     "model at every design frequency, and at every frequency of the sweep --from, --to and\n"
     "--points N when one is given (the test bench still prints at the design frequencies). The\n"
     "netlist says where it holds. One that more than 10000 sections would not bring within 1e-6\n"
     "is refused (status 1).\n"
     "\n"
     "--subckt [NAME] writes the subcircuit alone, to .include in a circuit of your own:\n"
     "\".subckt NAME src load\" (ground is node 0), its ports and elements listed in comment lines\n"
     "above it, every other node private, nothing that ends or controls a simulation, comments only\n"
     "on their own lines: ngspice and gnucap both read it unchanged. A node that no element ties to\n"
     "ground or a port at DC gets 1e15 ohms to ground for the operating point; the ports need their\n"
     "DC paths in your circuit. NAME (letters, digits and _, beginning with a letter; also\n"
     "--subckt=NAME) is by default the design's file name without its extension, so that two\n"
     "designs (an input and an output match) can share one circuit; the test bench uses it too."},
    {Verb::Touchstone, "touchstone",
     {Option::Ref, Option::Z0, Option::Format, Option::Unit, Option::Version, Option::From, Option::To, Option::Points,
      Option::DesignFrequencies, Option::Load, Option::LoadPort},
     "touchstone DESIGN [--z0 OHMS] [--format ri|ma|db] [--unit hz|khz|mhz|ghz] [--version 1|2]\n"
     "                  [--from MHZ --to MHZ --points N | --design-frequencies |\n"
     "                  --load FILE [--load-port 1|2] [--from MHZ] [--to MHZ]] [-o FILE.s2p]",
     "Writes the network's own S-parameters as a two-port Touchstone file: port 1 at the source\n"
     "end, port 2 at the load end, against 50 ohms or --z0 OHMS (also --ref OHMS). By default\n"
     "Touchstone 1.1, RI form, frequencies in MHz; --format ma (magnitude, angle in degrees) or db\n"
     "(dB, angle), --unit hz, khz or ghz, --version 2 (Touchstone 2.0: [Version], [Number of\n"
     "Ports], [Two-Port Data Order] 21_12, [Number of Frequencies], [Network Data], [End]). A\n"
     "magnitude of 0 (S21 past an ideal short) has no dB: --format db refuses it (status 1).\n"
     "The sweep covers the design's frequencies with a margin on both sides (a quarter of their\n"
     "span, at least a fifth of the lowest) in 400 to 800 steps of a round size (1, 2, 2.5 or 5\n"
     "times a power of ten MHz), each design frequency put in exactly;\n"
     "--design-frequencies writes the design's frequencies alone; --from, --to and --points N a\n"
     "sweep of N points (up to 1000001, each frequency above the one before). An ideal short to\n"
     "ground or open in series passes nothing (S21 = S12 = 0).\n"
     "With --load FILE (a Touchstone file as zmatch-library reads it; --load-port 2 takes a\n"
     "two-port's S22, the default 1 its S11) the network is ended in the measured load and the\n"
     "input is written as a one-port file at every point of FILE, or those from --from to --to\n"
     "(which must lie within the file); nothing is interpolated.\n"
     "-o FILE.sNp must name the file's ports: .s2p for the network, .s1p with --load."},
    {Verb::Table, "table", {Option::Json, Option::Elements, Option::Load, Option::LoadPort, Option::From, Option::To},
     "table DESIGN [--elements] [--json] [--load FILE [--load-port 1|2] [--from MHZ] [--to MHZ]]\n"
     "             [-o FILE]",
     "Writes one table: every node's impedance at every frequency, or with --elements every\n"
     "element's values. CSV with a header row, or JSON with --json: {\"design\", \"table\", \"rows\"},\n"
     "each row an object keyed by the CSV's column names, which name their units and are the same\n"
     "in every table. Numbers read back to the same double; none is written as -0.\n"
     "\n"
     "The node table: node (0 is the load; the last is the input seen from the source; each node's\n"
     "rows in the design's frequency order), frequency_MHz, R_ohm and X_ohm, the source's impedance\n"
     "there (source_R_ohm, source_X_ohm), and against the source the reflection coefficient\n"
     "G = (Z - Zs*) / (Z + Zs) as reflection_magnitude and reflection_angle_deg, VSWR and\n"
     "return_loss_dB = -20 log10 |G|: a node matched to the source shows |G| 0, VSWR 1. A negative\n"
     "resistance reflects more than it receives (|G| > 1): its return loss is negative and its VSWR\n"
     "is left empty (null in JSON), since no standing-wave ratio describes it. Infinite numbers (a\n"
     "perfect match's return loss, the VSWR where |G| = 1) are inf in CSV and null in JSON.\n"
     "\n"
     "The element table (--elements): element, kind (CAP, SLC, IND, PLC, TX OPEN, TX SHRT, TX LINE,\n"
     "DIST CAP), placement (series or shunt; a line in the path is in series), kind_flags, listing\n"
     "(as the printout lists it), quantity, value, unit: one row for each value an element holds\n"
     "(F, H, ohm, wavelengths, MHz, mil).\n"
     "\n"
     "With --load FILE the network is ended in the measured load at every point of FILE (or\n"
     "from --from to --to within it): frequency_MHz, the input's R_ohm and X_ohm, the source's\n"
     "(which must be the same at every design frequency) and the load's impedances (source_R_ohm,\n"
     "source_X_ohm, load_R_ohm, load_X_ohm), and the reflection, VSWR and return loss as in the\n"
     "node table; its JSON: {\"design\", \"table\": \"loaded\", \"load\", \"rows\"}."},
    {Verb::Picture, "picture", {Option::Screen, Option::Scale},
     "picture DESIGN -o FILE.png [--screen tuning|editor] [--scale 1|2|3]",
     "Draws the tuning screen as zmatch DESIGN shows it when opened, with the program's own drawing\n"
     "and without a window, or with --screen editor the circuit editor with the schematic. The PNG\n"
     "is 640x480 times the scale (default 1). The text has the window's glyphs, built in."},
    {Verb::Standard, "standard", {Option::Series, Option::Write, Option::Bom},
     "standard DESIGN --series E12|E24|E48|E96 [--write NEW.zmatch] [--bom FILE.csv] [-o FILE]",
     "For each capacitor and inductor, the nearest value of the series (by ratio) and its error, and\n"
     "the return loss at each design frequency with the standard values beside the design's. A\n"
     "standard value that no one can buy or place (a capacitor below 0.1 pF, an inductor below\n"
     "0.5 nH) is named under the parts, with the limit that binds.\n"
     "--write NEW.zmatch writes the design with the standard values, to open in zmatch.\n"
     "--bom FILE.csv writes a bill of materials: reference (C3, L2: the element's number),\n"
     "kind, value (pF or nH), series and tolerance (E12 10%, E24 5%, E48 2%, E96 1%).\n"
     "The report, the design and the bill are written together or not at all: when one of them is\n"
     "refused or cannot be written, none is."},
    {Verb::Plot, "plot", {Option::Load, Option::LoadPort, Option::From, Option::To},
     "plot DESIGN [-o FILE.svg|FILE.png] [--load FILE [--load-port 1|2] [--from MHZ] [--to MHZ]]",
     "Plots the return loss of the matched input against the source over frequency beside the\n"
     "input impedance on a Smith chart normalised to ZO, the design's frequencies marked, the\n"
     "target line drawn, in zmatch's colours. Without --load the design's own load at its\n"
     "frequencies; with --load FILE every point of the measured load (as for table). SVG (the\n"
     "default, and for -o FILE.svg) or PNG 640x480 for -o FILE.png."},
};
// Holds only while Plot is the last enumerator of Verb.
static_assert(std::size(Verbs) == size_t(Verb::Plot) + 1, "one row per verb");

// The help text shared by every verb. It states the exit statuses that the refuse calls in this
// file return.
constexpr std::string_view CommonHelp =
    "DESIGN is a design file of zmatch; --resume takes the autosaved design instead. The output\n"
    "goes to standard output, or to -o FILE, written beside it and renamed over it so that no\n"
    "partial file is ever left (a FIFO or a device is written as a stream). -o never replaces\n"
    "the design being exported, nor any zmatch design. Status: 0 done, 1 refused (a design that\n"
    "cannot be exported so, a number that would not be finite), 2 a usage error, a sweep whose\n"
    "frequencies would repeat, a design that zmatch would refuse, or an output that cannot be\n"
    "written.\n";

// The tool's name, synopsis and common help, used for usage messages and refusals.
constexpr cli::Tool Tool = {
    .name = "zmatch-export",
    .synopsis = "VERB DESIGN|--resume [OPTIONS]",
    .verbNote = "       (--resume in place of DESIGN)\n",
    .commonHelp = CommonHelp,
};

// By default a refusal returns Refused. Usage errors pass BadUsage explicitly.
int refuse(const std::string& what, int status = Refused) { return Tool.refuse(what, status); }

// ---- Arguments ----

bool parseNumber(const std::string& text, double& value) {
    // On failure value is left unchanged and false is returned.
    const std::optional<double> number = wholeNumber(text);
    if (number) value = *number;
    return number.has_value();
}

// from_chars accepts a leading minus but no plus or spaces, and all of the text must be consumed.
// "12x" fails, "" fails, and a count too large for long long fails with result_out_of_range. "-3"
// parses, and callers then check the range.
bool parseCount(const std::string& text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// ---- The verbs' work ----

// The design being exported, which no output may replace.
std::string inputPath;

// A failed write returns BadUsage, so an output that cannot be written exits with 2. inputPath
// lets writeOutput refuse to replace the design being exported.
int writeOrRefuse(const std::string& path, std::string_view text, bool design = false) {
    std::string problem;
    if (!writeOutput(path, text, problem, {.input = inputPath, .design = design})) return refuse(problem, BadUsage);
    return Done;
}

// The sweep of --from, --to and --points, given together; status 0 when read, and no frequencies
// when none is asked for.
int readSweep(const cli::Arguments& args, std::vector<double>& frequencies) {
    // With none of the three given, frequencies stays empty and the caller uses its own
    // frequencies.
    if (!args.has(Option::From) && !args.has(Option::To) && !args.has(Option::Points)) return Done;
    // Any one or two of the three without the rest is a usage error.
    if (!args.has(Option::From) || !args.has(Option::To) || !args.has(Option::Points))
        return refuse("a sweep needs --from, --to and --points together", BadUsage);
    double from = 0, to = 0;
    long long points = 0;
    if (!parseNumber(args.value(Option::From), from)) return refuse("--from: a frequency in MHz is needed", BadUsage);
    if (!parseNumber(args.value(Option::To), to)) return refuse("--to: a frequency in MHz is needed", BadUsage);
    if (!parseCount(args.value(Option::Points), points)) return refuse("--points: a whole number is needed", BadUsage);
    // The narrowing of points to int below follows sweepProblem's check of the count.
    const std::string problem = sweepProblem(from, to, points);
    if (!problem.empty()) return refuse(problem, BadUsage);
    frequencies = sweepFrequencies(from, to, int(points));
    return Done;
}

// Builds the full netlist, or the subcircuit alone, and writes it.
int exportSpice(const Design& design, const std::string& title, const cli::Arguments& args) {
    std::vector<double> sweep;
    // The sweep is read first, so its usage errors come before any netlist is built.
    const int status = readSweep(args, sweep);
    if (status != Done) return status;
    const bool alone = args.has(Option::Subckt);
    // A bare --subckt leaves its value empty, so the name falls back to subcircuitName(title).
    const std::string name = alone && !args.value(Option::Subckt).empty() ? args.value(Option::Subckt)
                                                                          : subcircuitName(title);
    // A bad name is a usage error (status 2). problem is empty after this check and is reused as
    // the builders' out-parameter.
    std::string problem = subcircuitNameProblem(name);
    if (!problem.empty()) return refuse(problem, BadUsage);
    const std::string netlist =
        alone ? spiceSubcircuit(design, title, name, problem, sweep) : spiceNetlist(design, title, name, problem, sweep);
    // A design the builders cannot express returns status 1, prefixed with the design's title.
    if (!problem.empty()) return refuse(title + ": " + problem);
    return writeOrRefuse(args.value(Option::Output), netlist);
}

// The measured load of --load, --load-port, --from and --to; status 0 when read.
int readLoad(const cli::Arguments& args, MeasuredLoad& load) {
    // Without --load-port, port 1 (the file's S11) is taken.
    long long port = 1;
    if (args.has(Option::LoadPort) && (!parseCount(args.value(Option::LoadPort), port) || port < 1 || port > 2))
        return refuse("--load-port: 1 or 2", BadUsage);
    // --points is refused here because the measured load supplies its own frequency points.
    if (args.has(Option::Points)) return refuse("--points does not go with --load: the load's own points are taken", BadUsage);
    std::optional<double> from, to;
    double value = 0;
    // --from and --to are each optional and read separately; value is reused for both.
    if (args.has(Option::From)) {
        if (!parseNumber(args.value(Option::From), value)) return refuse("--from: a frequency in MHz is needed", BadUsage);
        from = value;
    }
    if (args.has(Option::To)) {
        if (!parseNumber(args.value(Option::To), value)) return refuse("--to: a frequency in MHz is needed", BadUsage);
        to = value;
    }
    int status = 0;
    // readMeasuredLoad chooses its own refusal status, passed on unchanged.
    const std::string problem = readMeasuredLoad(args.value(Option::Load), int(port), load, status);
    if (!problem.empty()) return refuse(problem, status);
    // Trims the load to the --from..--to range. A bound outside the file is refused with status 2.
    const std::string outside = keepLoadRange(load, from, to);
    if (!outside.empty()) return refuse(outside, BadUsage);
    return Done;
}

// The Touchstone form of --z0 (or --ref), --format, --unit and --version; status 0 when read.
int readTouchstoneForm(const cli::Arguments& args, TouchstoneForm& form) {
    // --ref and --z0 set the same reference impedance, so giving both is refused.
    if (args.has(Option::Ref) && args.has(Option::Z0)) return refuse("--ref and --z0 are the same: give one", BadUsage);
    // Whichever of the two was given is read, and its own spelling is used in the error message.
    const Option z0 = args.has(Option::Ref) ? Option::Ref : Option::Z0;
    const std::string name = z0 == Option::Ref ? "--ref" : "--z0";
    // !(form.reference > 0) rejects zero, negatives and NaN alike. When the option is absent, form
    // keeps its default reference.
    if (args.has(z0) && (!parseNumber(args.value(z0), form.reference) || !(form.reference > 0) ||
                         form.reference > MaxReferenceOhms))
        return refuse(name + ": a reference impedance above 0 and at most 1e9 ohms is needed", BadUsage);
    // findFormat and findUnit are only called when their option is given; otherwise form's
    // defaults stand.
    if (args.has(Option::Format) && !findFormat(args.value(Option::Format), form.format))
        return refuse("--format: ri, ma or db", BadUsage);
    if (args.has(Option::Unit) && !findUnit(args.value(Option::Unit), form.unit))
        return refuse("--unit: hz, khz, mhz or ghz", BadUsage);
    if (args.has(Option::Version)) {
        const std::string& version = args.value(Option::Version);
        if (version != "1" && version != "2") return refuse("--version: 1 or 2", BadUsage);
        form.version = version == "1" ? 1 : 2;
    }
    return Done;
}

// An output named FILE.sNp (any case) says how many ports it holds: it must be `ports`.
int checkPortsOfName(const std::string& path, int ports) {
    // Only a name ending in a dot and exactly three characters is checked. An empty path (standard
    // output) or "out.txt" passes. "OUT.S2P" is lowercased to "s2p": it passes with 2 ports and is
    // refused with 1.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot != 4) return Done;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension[0] != 's' || extension[2] != 'p' || !std::isdigit(static_cast<unsigned char>(extension[1])) ||
        extension[1] - '0' == ports)
        return Done;
    const std::string what = ports == 1 ? "the loaded input is a one-port: name it .s1p" : "the network is a two-port: name it .s2p";
    return refuse(path + ": " + what, BadUsage);
}

// Reads the form first, then writes either the one-port input over a measured load or the
// network's two-port S-parameters.
int exportTouchstone(const Design& design, const std::string& title, const cli::Arguments& args) {
    TouchstoneForm form;
    const int read = readTouchstoneForm(args, form);
    if (read != Done) return read;
    const std::string& path = args.value(Option::Output);
    if (args.has(Option::Load)) {
        if (args.has(Option::DesignFrequencies)) return refuse("--design-frequencies does not go with --load", BadUsage);
        // The output name is checked before the load file is read, so a wrongly named output fails
        // fast.
        const int named = checkPortsOfName(path, 1);
        if (named != Done) return named;
        MeasuredLoad load;
        const int status = readLoad(args, load);
        if (status != Done) return status;
        std::string problem;
        const std::string text = loadedTouchstone(design, title, load, form, problem);
        if (!problem.empty()) return refuse(title + ": " + problem);
        return writeOrRefuse(path, text);
    }
    // --load-port has nothing to select without --load.
    if (args.has(Option::LoadPort)) return refuse("--load-port goes with --load", BadUsage);
    const int named = checkPortsOfName(path, 2);
    if (named != Done) return named;
    std::vector<double> frequencies;
    // Any one of the three sweep options counts as a sweep here. readSweep then insists on all
    // three.
    const bool sweep = args.has(Option::From) || args.has(Option::To) || args.has(Option::Points);
    if (sweep && args.has(Option::DesignFrequencies))
        return refuse("--design-frequencies does not go with a sweep", BadUsage);
    if (sweep) {
        const int status = readSweep(args, frequencies);
        if (status != Done) return status;
    } else if (args.has(Option::DesignFrequencies)) {
        // In order of preference: a given sweep, then the design's own frequencies, then the
        // default sweep around them.
        frequencies = designFrequenciesAscending(design);
    } else {
        frequencies = defaultSweep(design);
    }
    std::string problem;
    // A problem here is in the design's values, so it returns status 1 with the title.
    const std::string text = touchstoneText(design, title, form, frequencies, problem);
    if (!problem.empty()) return refuse(title + ": " + problem);
    return writeOrRefuse(path, text);
}

// Writes one of three tables: the loaded table with --load, otherwise the element or node table.
int exportTable(const Design& design, const std::string& title, const cli::Arguments& args) {
    if (args.has(Option::Load)) {
        // The element table does not depend on a load, so --elements is refused with --load.
        if (args.has(Option::Elements)) return refuse("--elements does not go with --load", BadUsage);
        MeasuredLoad load;
        const int status = readLoad(args, load);
        if (status != Done) return status;
        std::string problem;
        const std::string text = loadedTable(design, title, load, args.has(Option::Json), problem);
        if (!problem.empty()) return refuse(title + ": " + problem);
        return writeOrRefuse(args.value(Option::Output), text);
    }
    // --points is not checked here: table does not list it, so run() has already refused it.
    if (args.has(Option::LoadPort) || args.has(Option::From) || args.has(Option::To))
        return refuse("--load-port, --from and --to go with --load", BadUsage);
    std::string problem;
    const TableKind kind = args.has(Option::Elements) ? TableKind::Elements : TableKind::Nodes;
    // The CSV builder takes no title; only the JSON form carries the design's name.
    const std::string text =
        args.has(Option::Json) ? tableJson(design, title, kind, problem) : tableCsv(design, kind, problem);
    if (!problem.empty()) return refuse(title + ": " + problem);
    return writeOrRefuse(args.value(Option::Output), text);
}

// Draws one screen into the framebuffer and writes it as a PNG.
int exportPicture(const Design& design, const cli::Arguments& args) {
    // A PNG is not written to standard output, so -o is required.
    if (!args.has(Option::Output)) return refuse("picture needs -o FILE.png", BadUsage);
    PictureScreen screen = PictureScreen::Tuning;
    if (args.has(Option::Screen)) {
        const std::string& name = args.value(Option::Screen);
        if (name == "editor") screen = PictureScreen::Editor;
        else if (name != "tuning") return refuse("--screen: tuning or editor", BadUsage);
    }
    long long scale = 1;
    // The scale is parsed as a whole number and bounded by MaxPictureScale.
    if (args.has(Option::Scale) && (!parseCount(args.value(Option::Scale), scale) || scale < 1 || scale > MaxPictureScale))
        return refuse("--scale: 1, 2 or 3", BadUsage);
    // drawPicture draws into the framebuffer, and framebufferPng then encodes it scaled. An empty
    // encoding is refused with status 1.
    const std::string problem = drawPicture(design, screen);
    if (!problem.empty()) return refuse(problem);
    const std::string png = framebufferPng(int(scale));
    if (png.empty()) return refuse("the picture could not be made");
    return writeOrRefuse(args.value(Option::Output), png);
}

// Rounds the design's capacitors and inductors to an E series and writes the report, plus any new
// design and bill of materials.
int exportStandard(const Design& design, const std::string& title, const cli::Arguments& args) {
    // --series is required; the message lists the names findSeries accepts.
    if (!args.has(Option::Series)) return refuse("standard needs --series " + seriesNames(), BadUsage);
    const ESeriesRow* series = findSeries(args.value(Option::Series));
    if (!series) return refuse("--series: " + args.value(Option::Series) + " is not one of " + seriesNames(), BadUsage);
    const StandardResult result = roundToSeries(design, series->series);
    const std::string problem = standardProblem(result);
    if (!problem.empty()) return refuse(title + ": " + problem);
    const std::string report = standardReport(result, *series, title);
    // The report is always the first output. Its path may be empty, meaning standard output.
    std::vector<Output> outputs = {{args.value(Option::Output), report, {.input = inputPath}}};
    std::string designText, bom;
    if (args.has(Option::Write)) {
        // The rounded design is read back before anything is written, so an unreadable design file
        // is never produced.
        designText = writeDesign(result.rounded);
        const DesignReading check = readDesign(designText);
        if (!check.ok) return refuse("the rounded design would not read back: line " + std::to_string(check.line) + ": " + check.problem);
        outputs.push_back({args.value(Option::Write), designText, {.input = inputPath, .design = true}});
    }
    if (args.has(Option::Bom)) {
        bom = billOfMaterials(result, *series);
        outputs.push_back({args.value(Option::Bom), bom, {.input = inputPath}});
    }
    std::string writing;
    // writeOutputs receives every output at once; a failure is reported with status 2.
    if (!writeOutputs(outputs, writing)) return refuse(writing, BadUsage);
    return Done;
}

// Writes the return loss and Smith chart plot, as SVG text or as a 640x480 PNG.
int exportPlot(const Design& design, const std::string& title, const cli::Arguments& args) {
    // Without -o the path is empty: SVG text goes to standard output.
    const std::string path = args.has(Option::Output) ? args.value(Option::Output) : "";
    // The last four characters decide the format. "PLOT.PNG" lowercases to ".png"; a name shorter
    // than four characters gives SVG.
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool png = extension == ".png";  // anything else is the SVG, also a stream
    PlotSweep sweep;
    if (args.has(Option::Load)) {
        MeasuredLoad load;
        const int status = readLoad(args, load);
        if (status != Done) return status;
        const std::string problem = measuredPlotSweep(design, load, sweep);
        if (!problem.empty()) return refuse(title + ": " + problem);
    } else {
        if (args.has(Option::LoadPort) || args.has(Option::From) || args.has(Option::To))
            return refuse("--load-port, --from and --to go with --load: the design's load is known at its frequencies only",
                          BadUsage);
        // With no frequencies there is nothing to plot, and the design is refused with status 1.
        if (design.frequencyCount == 0) return refuse(title + ": the design has no frequencies to plot");
        sweep = designPlotSweep(design);
    }
    // SVG is built as text. The PNG is drawn into the framebuffer at scale 1 and then encoded.
    if (!png) return writeOrRefuse(path, plotSvg(design, title, sweep));
    const std::string problem = drawPlot(design, title, sweep);
    if (!problem.empty()) return refuse(problem);
    const std::string bytes = framebufferPng(1);
    if (bytes.empty()) return refuse("the plot could not be made");
    return writeOrRefuse(path, bytes);
}

// Reads the arguments, picks the verb, checks operands and options against the verb's row, reads
// the design, and dispatches.
int run(const std::vector<std::string>& argv) {
    // An option given twice is refused by the reader.
    const cli::Arguments args = cli::readArguments(argv, Options, cli::Repeats::Refused);
    int status = Done;
    // When no verb can be chosen, status holds the exit status.
    const VerbRow* verb = cli::chooseVerb(Tool, args, Verbs, status);
    if (!verb) return status;
    const bool resume = args.has(Option::Resume);
    // The verb word is operands[0]. "touchstone amp.zmatch" makes two operands; with --resume only
    // the verb may be given, so adding a design file is a usage error.
    if (args.operands.size() != (resume ? 1u : 2u)) return Tool.refuseVerbUsage(verb->usage);
    // Every option given must appear in the chosen verb's list, apart from -o and --resume.
    for (const cli::OptionRow<Option>& row : Options) {
        if (!args.has(row.option) || row.option == Option::Output || row.option == Option::Resume) continue;
        bool allowed = false;
        for (Option o : verb->options) allowed = allowed || o == row.option;
        if (!allowed) return refuse(std::string(row.name) + " does not belong to " + std::string(verb->name), BadUsage);
    }

    // With --resume the autosaved design is read. An empty path means no folder could be named for
    // it.
    const std::string path = resume ? autosaveToRead() : args.operands[1];
    if (path.empty()) return refuse("--resume: neither XDG_STATE_HOME nor HOME names a folder");
    const DesignFileReading reading = readDesignFile(path);
    // A missing design returns status 1; one the reader refuses returns status 2.
    if (reading.status == DesignFileReading::Status::Missing)
        return refuse(path + ": no such design" + (resume ? " (nothing autosaved)" : ""));
    if (reading.status == DesignFileReading::Status::Refused) return refuse(reading.message, BadUsage);
    const std::string title = designTitle(path);
    // Set before dispatch so that writeOrRefuse and exportStandard can keep outputs off the design
    // being exported.
    inputPath = path;

    switch (verb->verb) {
        case Verb::Spice: return exportSpice(reading.design, title, args);
        case Verb::Touchstone: return exportTouchstone(reading.design, title, args);
        case Verb::Table: return exportTable(reading.design, title, args);
        case Verb::Picture: return exportPicture(reading.design, args);
        case Verb::Standard: return exportStandard(reading.design, title, args);
        case Verb::Plot: return exportPlot(reading.design, title, args);
    }
    return Done;
}

}  // namespace

// argv + 1 drops the program's name, so the verb is the first argument run sees. run's status
// becomes the exit status through Tool's wrapper.
int main(int argc, char** argv) {
    return cli::runRefusingOutOfMemory(Tool, [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
