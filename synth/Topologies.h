// The forms a candidate may take, one row each, and where each form's search starts: the lumped
// ladders of two to four capacitors and inductors (every choice of kind in every slot), an L of
// resonator arms, the wide-band ladders of five and six parts (low-pass, high-pass and band-pass
// filters, started from Chebyshev filters over the band), and the line forms (a line and a stub,
// a quarter-wave transformer alone or with a stub, a double stub). A form is added here, in one
// row.
#pragma once

#include <vector>

#include "synth/LSection.h"
#include "synth/LadderSearch.h"
#include "synth/FilterStarts.h"
#include "synth/Ladders.h"
#include "synth/Objective.h"
#include "synth/SearchBoxes.h"

// A capacitor or an inductor in the series path or to ground, or a resonator arm: an L-C pair in
// series in the series path, or in parallel to ground; or one kind of part only, where a form
// stands for a filter and no other choice of kind fits it.
enum class Slot { Series, Shunt, SeriesArm, ShuntArm, SeriesC, SeriesL, ShuntC, ShuntL };

// Solutions of a form at the problem's frequency i, as starting points.
using FormSolutions = std::vector<std::vector<Placed>> (*)(const MatchProblem& problem, int i);

struct LumpedForm {
    const char* name;
    std::vector<Slot> slots;  // from the load
    FormSolutions solutions;  // nullptr: the search starts from its spread alone
    // At one frequency the closed-form L-networks are the candidates, unsearched, in its place (a
    // resonator arm is then one reactance, an L-network's part).
    bool solvedAtOneFrequency;
    Response response;  // the filter the form stands for, started from its Chebyshev values
};
extern const std::vector<LumpedForm> LumpedForms;

struct LineForm {
    const char* name;
    std::vector<int> entries;    // from the load
    std::vector<double> lengths;  // each line's length in wavelengths, kept; 0 where it is searched
};
extern const std::vector<LineForm> LineForms;

// The capacitors and inductors of the form: an arm is two.
int partsOf(const LumpedForm& form);

// Every choice of capacitor or inductor in the form's slots, as palette entries (an arm is always
// its L-C pair).
std::vector<std::vector<int>> everyKindOf(const LumpedForm& form);

// The L-networks that match the problem at frequency i.
std::vector<std::vector<Placed>> lSolutionsAt(const MatchProblem& problem, int i);

// The search's starting points (logarithms) for a lumped ladder of these entries: the form's
// solutions at any of the frequencies that have its kinds, at most four, and its filter's
// Chebyshev values.
std::vector<std::vector<double>> lumpedStarts(const MatchProblem& problem, LadderSearch& search, const LumpedForm& form,
                                              const std::vector<int>& entries);

// A line form's first values, set in the search's ladder, and its starting points.
std::vector<std::vector<double>> lineStarts(LadderSearch& search, const LineForm& form, const Boxes& boxes);
