// Tolerances: every capacitor and inductor of a ladder off its nominal value by up to a stated
// fraction, and the worst return loss the ladder keeps over every corner (each value at its low
// or its high end), so that a ladder that only works at its nominal values is seen as such.
#pragma once

#include <string>
#include <vector>

#include "model/Circuit.h"
#include "synth/Objective.h"

// The most a tolerance may be.
constexpr double GreatestTolerance = 0.5;

struct Tolerance {
    double capacitance = 0;  // a fraction: 0.02 is ±2 %
    double inductance = 0;
};

// "2%" (both kinds), or per kind "C5%,L2%" (a kind left out has none; the % may be left out).
// Answers "" or what is wrong with the text.
std::string parseTolerance(const std::string& text, Tolerance& tolerance);

// With at most this many toleranced values every corner is tried; with more, the corners are
// walked one value at a time towards the worst, until no flip lowers it.
constexpr int MostCornerValues = 12;

// The ladder's worst return loss over the problem's frequencies at its worst corner.
double cornerReturnLoss(const MatchProblem& problem, const std::vector<Element>& ladder, const Tolerance& tolerance);
