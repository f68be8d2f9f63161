// zmatch-export's work: a design file out to the tools engineers use next. A SPICE netlist with
// a test bench or a subcircuit to include, the network's own S-parameters as Touchstone, the node
// table and the element list as CSV or JSON, the screens as PNG pictures, and the capacitors and
// inductors rounded to a standard series.
// Every number comes from the program's own analysis (model/) and drawing; the tool's main
// only parses its command line.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/MeasuredLoad.h"

#include "design/Design.h"
#include "model/StandardValues.h"
#include "model/Circuit.h"

// ---- The design in the circuit ----

// Puts the design into the circuit as `zmatch DESIGN` opens it and analyses it.
void analyseDesign(const Design& design);

// The impedance in ohms at node `node` (0: the load; elementCount: the input seen from the
// source end) and frequency index `frequency`, after analyseDesign.
Impedance nodeImpedance(int node, int frequency);

// What a design is called in the outputs: the file's name, with anything but printable ASCII
// replaced, so that no name can break a comment line of a netlist or a Touchstone file.
std::string designTitle(std::string_view path);

// The numbers of the outputs: the shortest text that reads back to the same double.
std::string shortestText(double value);

// A text as a JSON string: quotes and backslashes escaped (titles hold printable ASCII only).
std::string jsonString(const std::string& text);

// Whether element j is the first half of a DIST CAP pair, its second half right after it: the
// two are one section of the ladder.
bool startsPair(const Design& design, int j);

// ---- spice ----

// A DIST CAP whose capacitors have parasitic inductance is written as n sections of its line, each
// carrying its share of the capacitors; without it the loaded line is exact as one line. The
// count is chosen from the error it leaves: the ladder of n sections is compared with the
// program's model of the loaded line (its S-parameters against the design's ZO) at every
// frequency the netlist is made for, and n grows until they differ by at most
// DistCapBound there. A DIST CAP that no count up to MaxDistCapSections brings within the bound
// (a line of more than about two loaded wavelengths, a capacitor met at its resonance) is
// refused rather than written coarser: the simulator would then be knowingly off.
constexpr double DistCapBound = 1e-6;
constexpr int MaxDistCapSections = 10000;

// How far the ladder of `sections` sections is from the model: the largest |dS| (of S11 = S22 and
// S21 = S12) against `reference` ohms over `frequencies` (MHz), and the frequency where it is
// largest. Infinite where either has no finite S-parameters or the ladder is past its own
// cutoff (sections of more than half a loaded wavelength).
struct DistCapError {
    double worst = 0;
    double frequency = 0;
};
DistCapError distCapError(const Element& first, const Element* second, int sections,
                          const std::vector<double>& frequencies, double reference);

// The number of sections found within DistCapBound, and its error; 0 sections when none up to
// MaxDistCapSections is (the error then that of MaxDistCapSections).
struct DistCapSections {
    int count = 0;
    DistCapError error;
};
DistCapSections distCapSections(const Element& first, const Element* second, const std::vector<double>& frequencies,
                                double reference);

// The network as a subcircuit to include in any SPICE circuit: `.subckt NAME src load` (src at
// the source end, load at the load end, ground node 0), headed by comment lines that name the
// ports and list the elements; every other node is private, and nothing in it ends or controls a
// simulation. Comments stand on their own lines, so that ngspice and gnucap both read it. A
// node that no element ties to ground or a port at DC (behind a series capacitor) gets a path of
// 1e15 ohms to ground, so that the operating point before an AC analysis can be solved.
// Answers "" with `problem` set when the name is not one (subcircuitNameProblem) or an element
// cannot be written as SPICE elements.
// `sweep`: frequencies (MHz, ascending) that the subcircuit is to hold at besides the design's:
// its DIST CAPs' sections are chosen for both, and its header says where it holds.
std::string spiceSubcircuit(const Design& design, const std::string& title, const std::string& name,
                            std::string& problem, const std::vector<double>& sweep = {});

// A netlist that `ngspice -b` runs as it is: the subcircuit above and a test bench that prints
// the input impedance with the design's load at every design frequency as lines "rK = R" and
// "xK = X" (ohms, K = 1.. in the design's order).
std::string spiceNetlist(const Design& design, const std::string& title, const std::string& name,
                         std::string& problem, const std::vector<double>& sweep = {});

// The subcircuit's name unless one is given: the design's file name without its extension,
// anything but letters, digits and _ made _, and zm_ before it unless it begins with a letter.
std::string subcircuitName(std::string_view title);
// Why a name cannot name a subcircuit; "" when it can.
constexpr size_t MaxSubcircuitName = 64;
std::string subcircuitNameProblem(std::string_view name);

// ---- touchstone ----

constexpr int MaxSweepPoints = 1000001;
constexpr double MaxReferenceOhms = 1e9;
// What simulators and network analysers are referred to unless asked otherwise.
constexpr double DefaultReferenceOhms = 50.0;

// A linear sweep from `from` to `to` MHz of `points` frequencies; "" when it is possible: within
// the range, and every frequency above the one before (never the same number written twice).
std::string sweepProblem(double from, double to, long long points);
std::vector<double> sweepFrequencies(double from, double to, int points);
// The design's frequencies ascending, each once, as a Touchstone file holds them.
std::vector<double> designFrequenciesAscending(const Design& design);

// The sweep written when none is asked for: DefaultSweepPoints frequencies at equal steps over
// the design's frequencies with a margin on both sides (a quarter of their span, at least a fifth
// of the lowest, never below half the lowest), with each design frequency itself put in.
constexpr int DefaultSweepPoints = 401;
std::vector<double> defaultSweep(const Design& design);

// The network's two-port Touchstone 1.1 file: port 1 at the source end, port 2 at the load end,
// S-parameters in RI form against `reference` ohms at each frequency (MHz, ascending). The header
// comment names the ports, the reference, the design, its ZO and its frequencies. Answers ""
// with `problem` set when the network has no S-parameters at one of them.
std::string touchstoneText(const Design& design, const std::string& title, double reference,
                           const std::vector<double>& frequencies, std::string& problem);

// ---- table ----

// One table per output. The node table: every node at every frequency, R and X in ohms, the
// source's impedance there, and against the source the reflection G = (Z - Zs*) / (Z + Zs)
// (magnitude, angle in degrees), VSWR and the return loss -20 log10 |G| in dB, so that a node
// matched to the source shows |G| 0 and VSWR 1. A negative resistance may reflect more than it
// receives: |G| > 1, a negative return loss, and no VSWR (an empty cell, null in JSON). The
// element table: each value of each element, with its unit. Column names name their units; JSON
// holds {"design", "table", "rows"} with each row keyed by the same names. Infinite numbers are
// inf in CSV and null in JSON; any other number that is not finite answers "" with `problem`
// naming the node or element and the quantity.
enum class TableKind { Nodes, Elements };
std::string tableCsv(const Design& design, TableKind kind, std::string& problem);
std::string tableJson(const Design& design, const std::string& title, TableKind kind, std::string& problem);

// ---- The measured load (export/MeasuredLoad.cpp) ----

using ComplexOhms = std::complex<double>;


// The input impedance seen from the source end with the network ended in `loads[k]` at
// `frequencies[k]` (MHz): the sections' textbook two-ports applied one by one from the load.
// Not finite where the network has no finite input impedance (an element at an ideal open or
// short, a capacitor met at its resonance).
std::vector<ComplexOhms> inputImpedances(const Design& design, const std::vector<double>& frequencies,
                                         const std::vector<ComplexOhms>& loads);


// The reflection at the input against the source Zs, the mismatch that the return loss measures:
// G = (Z - conj(Zs)) / (Z + Zs); return loss -20 log10 |G| dB (negative when |G| > 1).
ComplexOhms sourceReflection(ComplexOhms input, ComplexOhms source);

// The loaded input at every point of the load: frequency, R, X, the reflection against the
// source (magnitude, angle in degrees), VSWR (empty or null when |G| >= 1) and the return loss.
// CSV or JSON; "" with `problem` set when a point has no finite input impedance.
std::string loadedTable(const Design& design, const std::string& title, const MeasuredLoad& load, bool json,
                        std::string& problem);
// The loaded input as a one-port Touchstone 1.1 file against `reference` ohms at the load's points.
std::string loadedTouchstone(const Design& design, const std::string& title, const MeasuredLoad& load,
                             double reference, std::string& problem);

// ---- plot (export/Plot.cpp) ----

// What a plot shows: the input impedance and the source at each frequency of its sweep.
struct PlotSweep {
    std::vector<double> frequencies;  // MHz, ascending
    std::vector<ComplexOhms> inputs;  // not finite where there is none: the curves break there
    std::vector<ComplexOhms> sources;
    std::string loadNote;             // what the network is ended in
    bool traced = false;              // points close enough to join into curves
};
// The design's own load at its frequencies (ascending), each with its own source.
PlotSweep designPlotSweep(const Design& design);
// The measured load at its points, with the design's one source; "" or why it cannot be.
std::string measuredPlotSweep(const Design& design, const MeasuredLoad& load, PlotSweep& sweep);

// The plot as an SVG document (text as text) on the 640x480 layout of the PNG.
std::string plotSvg(const Design& design, const std::string& title, const PlotSweep& sweep);
// The plot drawn into the framebuffer with the program's own drawing and fonts, for
// framebufferPng to write; "" or why it cannot be drawn.
std::string drawPlot(const Design& design, const std::string& title, const PlotSweep& sweep);

// ---- standard ----

// The series and the nearest value of one: model/StandardValues.h.

struct StandardPart {
    int element = 0;
    bool capacitor = true;  // else an inductor
    double value = 0.0;     // F or H
    double standard = 0.0;
};
struct StandardResult {
    Design rounded;                    // the design with the standard values
    std::vector<StandardPart> parts;   // each capacitor and inductor, from the load on
    std::vector<double> designLoss;    // return loss in dB at each design frequency
    std::vector<double> standardLoss;  // the same with the standard values
};
StandardResult roundToSeries(const Design& design, ESeries series);
// Why the result cannot be reported: a value or error that is not finite, a return loss that is
// undefined; "" when it can.
std::string standardProblem(const StandardResult& result);
std::string standardReport(const StandardResult& result, const ESeriesRow& series, const std::string& title);

// ---- picture ----

enum class PictureScreen { Tuning, Editor };
constexpr int MaxPictureScale = 3;

// Draws the screen as `zmatch DESIGN` shows it when opened (the tuning screen), or the circuit
// editor's first drawing of its schematic, into the framebuffer, without a window. Answers ""
// or why it cannot be drawn.
std::string drawPicture(const Design& design, PictureScreen screen);

// The framebuffer as a PNG file's bytes, each pixel `scale` times in both directions; "" when
// it cannot be made.
std::string framebufferPng(int scale);

// ---- output ----

struct OutputRules {
    std::string input;    // the design being exported, which is never written over
    bool design = false;  // the output is a design, which may replace another design
};

// Writes the text to standard output when `path` is empty. A new name or a plain file is written
// through a locked temporary file beside it (PATH.saving-XXXXXX) that is renamed over it, so that
// a failed or interrupted write leaves no partial output; SIGINT, SIGTERM and SIGHUP remove the
// temporary before the tool ends. A FIFO or a device is written as a stream. Refused with
// `problem` set: the input design itself (also through a link), a folder, and, unless the output
// is a design, a file that is a zmatch design.
bool writeOutput(const std::string& path, std::string_view text, std::string& problem,
                 const OutputRules& rules = {});

// Leftovers of interrupted writes are removed as a design's are (removeSaveLeftovers in
// design/DesignFile.h), except those that a live run still holds locked.
