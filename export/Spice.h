// The network for SPICE: a subcircuit to include, or a netlist with a test bench that ngspice
// runs as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "design/Design.h"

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
