// The return loss and the Smith chart of a design as a plot, SVG or drawn for a PNG.
#pragma once

#include <string>
#include <vector>

#include "design/Design.h"
#include "export/MeasuredLoad.h"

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
