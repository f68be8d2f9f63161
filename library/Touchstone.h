// Touchstone network files (.s1p, .s2p), versions 1.x and 2.0, read into scattering parameters.
// The rules are those of the Touchstone file format, Rev 1.1 (EIA/IBIS Open Forum,
// 2002) for files without [Version], and of its Version 2.0 (IBIS Open Forum, 2009) for files
// that begin with [Version] 2.0; a file declaring [Version] 2.1 is read by the same 2.0 rules.
// Only the standard library: the fuzz target compiles this file directly.
#pragma once

#include <complex>
#include <string>
#include <string_view>
#include <vector>

using Complex = std::complex<double>;

// A device has an input and an output: 1- and 2-port files only.
constexpr int MaxTouchstonePorts = 2;

// One frequency of the network, as scattering parameters referred to the ports' own references
// (Y and Z data are converted when read). A 1-port uses s11 alone.
struct ScatteringPoint {
    double frequency = 0.0;  // MHz
    Complex s11, s21, s12, s22;
};

struct TouchstoneNetwork {
    int ports = 0;                                        // 1 or 2
    double reference[MaxTouchstonePorts] = {50.0, 50.0};  // ohms, per port
    std::vector<ScatteringPoint> points;                  // frequencies strictly ascending
};

struct TouchstoneRead {
    TouchstoneNetwork network;
    std::string error;  // empty when the file was read; otherwise what is wrong, with its line
};

// The port count that a file name's extension gives (".s2p", ".S1P": 2, 1), 0 when none.
int portsOfFileName(std::string_view name);

// Reads a whole file's text. A version 1 file takes its port count from `portsOfName` (the
// extension); a version 2 file states it with [Number of Ports].
TouchstoneRead readTouchstone(std::string_view text, int portsOfName);
