// The design's network ended in a measured load: the input at every point of the load's file.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "design/Design.h"
#include "export/Touchstone.h"
#include "library/MeasuredLoad.h"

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

// The input impedance at every point of the load, or why one point has none.
std::string loadedInputs(const Design& design, const MeasuredLoad& load, std::vector<ComplexOhms>& inputs);

// The loaded input as a one-port Touchstone file in `form` at the load's points, or as
// Touchstone 1.1 in RI form and MHz against `reference` ohms.
std::string loadedTouchstone(const Design& design, const std::string& title, const MeasuredLoad& load,
                             const TouchstoneForm& form, std::string& problem);
std::string loadedTouchstone(const Design& design, const std::string& title, const MeasuredLoad& load,
                             double reference, std::string& problem);
