// The Bode-Fano limit: how well any lossless network can match a load of a resistance with a
// capacitance across it, or with an inductance in series, over a band (Fano 1950; Pozar,
// Microwave Engineering, 4th ed., section 5.9):
//   R‖C:  ∫ ln(1/|Γ(ω)|) dω <= π / (R C)
//   R+L:  ∫ ln(1/|Γ(ω)|) dω <= π R / L
// Over bands of total width Δω the worst |Γ| in them can do no better than the integral spread
// evenly over them and nothing outside, so the worst return loss is at most
//   RL_max = 20 log10(e) · π / (R C Δω)   or   20 log10(e) · π R / (L Δω)   dB.
// The limit holds for the continuous bands; a ladder judged only at a few frequencies in them can
// seem to do better, between which it then falls.
#pragma once

#include <string>
#include <vector>

#include "synth/Objective.h"

// A load that is one resistance with one reactive part, the same at every frequency.
struct SimpleLoad {
    enum Kind { None, ParallelRC, SeriesRL } kind = None;
    double resistance = 0.0;  // ohm
    double reactive = 0.0;    // the capacitance in F (R‖C) or the inductance in H (R+L)
};

// The problem's load as R‖C or as R+L, when every point of it is one (within a thousandth) and
// the source is one resistance at every point: the terminations the limit speaks of. None for a
// load of one frequency, which has no band, or for any other.
SimpleLoad simpleLoadOf(const MatchProblem& problem);

// The most worst-case return loss (dB) that any lossless network holds over bands of total width
// `bandwidth` (rad/s) on this load; infinite for no load the limit speaks of or no width.
double bodeFanoLimit(const SimpleLoad& load, double bandwidth);

// The total width of the bands in rad/s (ends in MHz).
double bandsWidth(const std::vector<Band>& bands);

// The limit as the line printed under the table: the load and the bands' width, and what no
// lossless network betters; "" when the load is none the limit speaks of.
std::string bodeFanoNote(const SimpleLoad& load, const std::vector<Band>& bands);
