// zmatch-export: a design file of zmatch out to the tools engineers use next: a SPICE netlist,
// the network's Touchstone file, the node table, a picture of the screen, and the capacitors and
// inductors at standard values. The work lives in export/; this file only parses.
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "export/Export.h"
#include "platform/Paths.h"

namespace {

constexpr const char* ToolName = "zmatch-export";

enum ExitStatus : int { Done = 0, Refused = 1, BadUsage = 2 };

// ---- The options ----

enum class Option { Output, Resume, Ref, From, To, Points, Json, Screen, Scale, Series, Write, Count };

struct OptionRow {
    Option option;
    std::string_view name;
    bool takesValue;
};
constexpr OptionRow Options[] = {
    {Option::Output, "-o", true},        {Option::Resume, "--resume", false}, {Option::Ref, "--ref", true},
    {Option::From, "--from", true},      {Option::To, "--to", true},          {Option::Points, "--points", true},
    {Option::Json, "--json", false},     {Option::Screen, "--screen", true},  {Option::Scale, "--scale", true},
    {Option::Series, "--series", true},  {Option::Write, "--write", true},
};
static_assert(std::size(Options) == size_t(Option::Count), "one row per option");

// ---- The verbs ----

enum class Verb { Spice, Touchstone, Table, Picture, Standard };

struct VerbRow {
    Verb verb;
    std::string_view name;
    std::vector<Option> options;  // beyond -o and --resume, which every verb takes
    std::string_view usage;
    std::string_view help;
};
const VerbRow Verbs[] = {
    {Verb::Spice, "spice", {}, "spice DESIGN [-o FILE.cir]",
     "Writes a netlist that ngspice runs as it is (ngspice -b FILE.cir): the matching network as the\n"
     "subcircuit zmatch_network with ports (source end, load end), every element as SPICE elements\n"
     "(capacitors and inductors; L-C pairs as their two parts; stubs and series lines as lossless\n"
     "lines of the element's impedance and delay), and a test bench that prints the input impedance\n"
     "seen from the source end with the design's load at every design frequency K as \"rK = R\" and\n"
     "\"xK = X\" in ohms. A DIST CAP is its loaded line: exact as one line when its capacitors have no\n"
     "parasitic inductance, otherwise lumped sections of its line (each at most 1/100 of the loaded\n"
     "line's wavelength at every design frequency; at least 20) each carrying its share of the\n"
     "capacitors. One that would need more than 10000 sections is refused (status 1)."},
    {Verb::Touchstone, "touchstone", {Option::Ref, Option::From, Option::To, Option::Points},
     "touchstone DESIGN [--ref OHMS] [--from MHZ --to MHZ --points N] [-o FILE.s2p]",
     "Writes the network's own S-parameters as a two-port Touchstone 1.1 file: port 1 at the source\n"
     "end, port 2 at the load end, RI form, frequencies in MHz. They are referred to the design's ZO,\n"
     "or to --ref OHMS; at the design's frequencies (ascending, each once), or at N points from\n"
     "--from to --to (N up to 1000001, each frequency above the one before). An ideal short to\n"
     "ground or open in series passes nothing (S21 = S12 = 0)."},
    {Verb::Table, "table", {Option::Json}, "table DESIGN [--json] [-o FILE]",
     "Writes every node's impedance at every frequency (R and X in ohms, the reflection coefficient\n"
     "against ZO as magnitude and angle in degrees, VSWR, and the return loss in dB against the\n"
     "source as the tuning screen computes it), then every element's values with their units.\n"
     "Node 0 is the load; the last node is the input seen from the source. CSV, or JSON with\n"
     "--json; numbers read back to the same double (infinite: inf in CSV, null in JSON)."},
    {Verb::Picture, "picture", {Option::Screen, Option::Scale},
     "picture DESIGN -o FILE.png [--screen tuning|editor] [--scale 1|2|3]",
     "Draws the tuning screen as zmatch DESIGN shows it when opened, with the program's own drawing\n"
     "and without a window, or with --screen editor the circuit editor with the schematic. The PNG\n"
     "is 640x480 times the scale (default 1). The text has the window's glyphs, built in."},
    {Verb::Standard, "standard", {Option::Series, Option::Write},
     "standard DESIGN --series E12|E24|E48|E96 [--write NEW.zmatch] [-o FILE]",
     "For each capacitor and inductor, the nearest value of the series (by ratio) and its error, and\n"
     "the return loss at each design frequency with the standard values beside the design's.\n"
     "--write NEW.zmatch writes the design with the standard values, to open in zmatch."},
};
static_assert(std::size(Verbs) == size_t(Verb::Standard) + 1, "one row per verb");

constexpr std::string_view CommonHelp =
    "DESIGN is a design file of zmatch; --resume takes the autosaved design instead. The output\n"
    "goes to standard output, or to -o FILE, written beside it and renamed over it so that no\n"
    "partial file is ever left (a FIFO or a device is written as a stream). -o never replaces\n"
    "the design being exported, nor any zmatch design. Status: 0 done, 1 refused (a design that\n"
    "cannot be exported so, a number that would not be finite), 2 a usage error, a sweep whose\n"
    "frequencies would repeat, a design that zmatch would refuse, or an output that cannot be\n"
    "written.\n";

void printToolHelp() {
    std::cout << "usage: " << ToolName << " VERB DESIGN|--resume [OPTIONS]\n\nVerbs:\n";
    for (const VerbRow& row : Verbs) std::cout << "  " << row.usage << "\n";
    std::cout << "\n" << CommonHelp << "\n" << ToolName << " VERB --help tells more about one verb.\n";
}

void printVerbHelp(const VerbRow& row) {
    std::cout << "usage: " << ToolName << " " << row.usage << "\n       (--resume in place of DESIGN)\n\n"
              << row.help << "\n\n" << CommonHelp;
}

int refuse(const std::string& what, int status = Refused) {
    std::cerr << ToolName << ": " << what << "\n";
    return status;
}

// ---- Arguments ----

struct Arguments {
    std::optional<std::string> values[size_t(Option::Count)];
    bool help = false;
    std::vector<std::string> operands;  // the verb first
    bool has(Option o) const { return values[size_t(o)].has_value(); }
    const std::string& value(Option o) const { return *values[size_t(o)]; }
};

std::string parseArguments(const std::vector<std::string>& args, Arguments& out) {
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            out.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        const OptionRow* found = nullptr;
        std::string value;
        for (const OptionRow& row : Options) {
            if (arg == row.name) {
                found = &row;
                if (row.takesValue) {
                    if (i + 1 >= args.size()) return std::string(row.name) + " needs a value";
                    value = args[++i];
                }
            } else if (row.takesValue && arg.size() > row.name.size() && arg.starts_with(row.name) &&
                       arg[row.name.size()] == '=') {
                found = &row;
                value = arg.substr(row.name.size() + 1);
            }
        }
        if (!found) return "unknown option " + arg;
        if (out.has(found->option)) return std::string(found->name) + " given twice";
        out.values[size_t(found->option)] = value;
    }
    return "";
}

bool parseNumber(const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool parseCount(const std::string& text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// ---- The verbs' work ----

// The design being exported, which no output may replace.
std::string inputPath;

int writeOrRefuse(const std::string& path, std::string_view text, bool design = false) {
    std::string problem;
    if (!writeOutput(path, text, problem, {.input = inputPath, .design = design})) return refuse(problem, BadUsage);
    return Done;
}

int exportSpice(const Design& design, const std::string& title, const Arguments& args) {
    std::string problem;
    const std::string netlist = spiceNetlist(design, title, problem);
    if (!problem.empty()) return refuse(title + ": " + problem);
    return writeOrRefuse(args.has(Option::Output) ? args.value(Option::Output) : "", netlist);
}

int exportTouchstone(const Design& design, const std::string& title, const Arguments& args) {
    double reference = design.referenceImpedance;
    if (args.has(Option::Ref) && (!parseNumber(args.value(Option::Ref), reference) || !(reference > 0) ||
                                  reference > MaxReferenceOhms))
        return refuse("--ref: a reference impedance above 0 and at most 1e9 ohms is needed", BadUsage);
    std::vector<double> frequencies;
    const bool sweep = args.has(Option::From) || args.has(Option::To) || args.has(Option::Points);
    if (sweep) {
        if (!args.has(Option::From) || !args.has(Option::To) || !args.has(Option::Points))
            return refuse("a sweep needs --from, --to and --points together", BadUsage);
        double from = 0, to = 0;
        long long points = 0;
        if (!parseNumber(args.value(Option::From), from)) return refuse("--from: a frequency in MHz is needed", BadUsage);
        if (!parseNumber(args.value(Option::To), to)) return refuse("--to: a frequency in MHz is needed", BadUsage);
        if (!parseCount(args.value(Option::Points), points)) return refuse("--points: a whole number is needed", BadUsage);
        const std::string problem = sweepProblem(from, to, points);
        if (!problem.empty()) return refuse(problem, BadUsage);
        frequencies = sweepFrequencies(from, to, int(points));
    } else {
        frequencies = designFrequenciesAscending(design);
    }
    std::string problem;
    const std::string text = touchstoneText(design, title, reference, frequencies, problem);
    if (!problem.empty()) return refuse(title + ": " + problem);
    return writeOrRefuse(args.has(Option::Output) ? args.value(Option::Output) : "", text);
}

int exportTable(const Design& design, const std::string& title, const Arguments& args) {
    std::string problem;
    const std::string text = args.has(Option::Json) ? tableJson(design, title, problem) : tableCsv(design, problem);
    if (!problem.empty()) return refuse(title + ": " + problem);
    return writeOrRefuse(args.has(Option::Output) ? args.value(Option::Output) : "", text);
}

int exportPicture(const Design& design, const Arguments& args) {
    if (!args.has(Option::Output)) return refuse("picture needs -o FILE.png", BadUsage);
    PictureScreen screen = PictureScreen::Tuning;
    if (args.has(Option::Screen)) {
        const std::string& name = args.value(Option::Screen);
        if (name == "editor") screen = PictureScreen::Editor;
        else if (name != "tuning") return refuse("--screen: tuning or editor", BadUsage);
    }
    long long scale = 1;
    if (args.has(Option::Scale) && (!parseCount(args.value(Option::Scale), scale) || scale < 1 || scale > MaxPictureScale))
        return refuse("--scale: 1, 2 or 3", BadUsage);
    const std::string problem = drawPicture(design, screen);
    if (!problem.empty()) return refuse(problem);
    const std::string png = framebufferPng(int(scale));
    if (png.empty()) return refuse("the picture could not be made");
    return writeOrRefuse(args.value(Option::Output), png);
}

int exportStandard(const Design& design, const std::string& title, const Arguments& args) {
    if (!args.has(Option::Series)) return refuse("standard needs --series " + seriesNames(), BadUsage);
    const ESeriesRow* series = findSeries(args.value(Option::Series));
    if (!series) return refuse("--series: " + args.value(Option::Series) + " is not one of " + seriesNames(), BadUsage);
    const StandardResult result = roundToSeries(design, series->series);
    const std::string problem = standardProblem(result);
    if (!problem.empty()) return refuse(title + ": " + problem);
    if (args.has(Option::Write)) {
        const std::string text = writeDesign(result.rounded);
        const DesignReading check = readDesign(text);
        if (!check.ok) return refuse("the rounded design would not read back: line " + std::to_string(check.line) + ": " + check.problem);
        const int status = writeOrRefuse(args.value(Option::Write), text, true);
        if (status != Done) return status;
    }
    return writeOrRefuse(args.has(Option::Output) ? args.value(Option::Output) : "",
                         standardReport(result, *series, title));
}

int run(const std::vector<std::string>& argv) {
    Arguments args;
    const std::string usageError = parseArguments(argv, args);
    if (!usageError.empty()) return refuse(usageError + " (" + ToolName + " --help)", BadUsage);
    if (args.operands.empty()) {
        if (args.help) {
            printToolHelp();
            return Done;
        }
        return refuse("no verb given (" + std::string(ToolName) + " --help)", BadUsage);
    }
    const VerbRow* verb = nullptr;
    for (const VerbRow& row : Verbs)
        if (row.name == args.operands[0]) verb = &row;
    if (!verb) return refuse("unknown verb '" + args.operands[0] + "' (" + ToolName + " --help)", BadUsage);
    if (args.help) {
        printVerbHelp(*verb);
        return Done;
    }
    const std::string usage = "usage: " + std::string(ToolName) + " " + std::string(verb->usage);
    const bool resume = args.has(Option::Resume);
    if (args.operands.size() != (resume ? 1u : 2u)) return refuse(usage, BadUsage);
    for (const OptionRow& row : Options) {
        if (!args.has(row.option) || row.option == Option::Output || row.option == Option::Resume) continue;
        bool allowed = false;
        for (Option o : verb->options) allowed = allowed || o == row.option;
        if (!allowed) return refuse(std::string(row.name) + " does not belong to " + std::string(verb->name), BadUsage);
    }

    const std::string path = resume ? autosavePath() : args.operands[1];
    if (path.empty()) return refuse("--resume: neither XDG_STATE_HOME nor HOME names a folder");
    const DesignFileReading reading = readDesignFile(path);
    if (reading.status == DesignFileReading::Status::Missing)
        return refuse(path + ": no such design" + (resume ? " (nothing autosaved)" : ""));
    if (reading.status == DesignFileReading::Status::Refused) return refuse(reading.message, BadUsage);
    const std::string title = designTitle(path);
    inputPath = path;

    switch (verb->verb) {
        case Verb::Spice: return exportSpice(reading.design, title, args);
        case Verb::Touchstone: return exportTouchstone(reading.design, title, args);
        case Verb::Table: return exportTable(reading.design, title, args);
        case Verb::Picture: return exportPicture(reading.design, args);
        case Verb::Standard: return exportStandard(reading.design, title, args);
    }
    return Done;
}

}  // namespace

int main(int argc, char** argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }
